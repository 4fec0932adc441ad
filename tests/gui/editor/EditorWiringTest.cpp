// The product editor with the browser, the dialogs, the preset pop-up and
// the keyboard-follow sources in place: what the main panel, the toolbar,
// the bottom bar and the keyboard page build and open.

#include "app/OrvaneAudioProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/browser/AddBankDialog.h"
#include "gui/browser/DeleteBankDialog.h"
#include "gui/browser/DeletePresetDialog.h"
#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/OrvanePresetBrowserCallout.h"
#include "gui/browser/SaveAsDialog.h"
#include "gui/browser/SaveAsSubPresetDialog.h"
#include "gui/editor/DrawerPage.h"
#include "gui/editor/OrvaneBottomBar.h"
#include "gui/editor/OrvaneKeyboardPanel.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEKPresetButton.h"
#include "gui/slots/ConnectionSource.h"
#include "presets/OrvaneModuleSlotModel.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>

#include <functional>

namespace editor_wiring_test
{
using editortest::ProductEditorFixture;

namespace
{
// Each test starts the fixture with "Warm" and "Cold" and shows the editor; teardown dismisses any
// open pop-up menu and drains the message queue, so a menu or a queued callback left by one test
// cannot act during the next.
class EditorWiring : public ProductEditorFixture
{
protected:
    void SetUp() override
    {
        start ({}, { "Warm", "Cold" });
        show();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::drainMessages();
    }

    // Walks the main panel's children in order and keeps the last BrowserDialog found, which is
    // the one JUCE draws on top; returns null when no dialog is open, so callers can test for null
    // to see that a dialog has closed.
    juce::Component* topOverlay()
    {
        auto& panel = mainPanel();
        juce::Component* top = nullptr;
        for (auto* child : panel.getChildren())
            if (dynamic_cast<BrowserDialog*> (child) != nullptr)
                top = child;
        return top;
    }

    // Null when the patches drawer page is not an OrvanePresetBrowser, which the first test checks
    // before others use the page.
    OrvanePresetBrowser* browserPage()
    {
        return dynamic_cast<OrvanePresetBrowser*> (mainPanel().getDrawer().panels[patchesPage]);
    }

    guitest::InputDriver input;
};

// One row of the open/close table: the action text sent to the main panel and a check on the type
// of dialog it should put up.
struct DialogCase
{
    const char* action;
    std::function<bool (juce::Component*)> isExpected;
};

// The predicate is true only for a component whose dynamic type is Dialog or derives from it; a
// null pointer casts to null and gives false.
template <typename Dialog>
std::function<bool (juce::Component*)> is()
{
    return [] (juce::Component* c) { return dynamic_cast<Dialog*> (c) != nullptr; };
}
} // namespace

TEST_F (EditorWiring, ThePatchesPageIsThePresetBrowser)
{
    auto* page = browserPage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 18, 1055, 202));
}

TEST_F (EditorWiring, EachOpenActionShowsItsDialogAndCloseCurrentWindowRemovesIt)
{
    const DialogCase cases[] = {
        { "open save as window", is<SaveAsDialog>() },
        { "open delete preset window", is<DeletePresetDialog>() },
        { "open new bank window", is<AddBankDialog>() },
        { "open delete bank window:User", is<DeleteBankDialog>() },
    };
    // Each row opens and closes its dialog within its own pass, so the overlay count is back to
    // zero before the next action; the check for exactly one overlay relies on this.
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.action);
        mainPanel().actionListenerCallback (row.action);
        ASSERT_EQ (mainPanel().getNumOverlays(), 1);
        auto* dialog = topOverlay();
        // Checked before the null assert on purpose: the predicate returns false for null, so a
        // missing dialog is reported as the wrong type without dereferencing it.
        EXPECT_TRUE (row.isExpected (dialog));
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 1069, 682));
        EXPECT_TRUE (dialog->isShowing());
        // The same close text is used for every dialog type, so closing does not depend on which
        // dialog is on top.
        mainPanel().actionListenerCallback ("close current window");
        EXPECT_EQ (mainPanel().getNumOverlays(), 0);
    }
}

TEST_F (EditorWiring, ADialogsOwnCancelClosesIt)
{
    mainPanel().actionListenerCallback ("open new bank window");
    auto* dialog = dynamic_cast<AddBankDialog*> (topOverlay());
    ASSERT_NE (dialog, nullptr);
    juce::Component* cancel = nullptr;
    // Only direct children of the dialog are searched, and the button is found by its name
    // "Cancel"; a button nested deeper or renamed would leave cancel null and fail the assert.
    for (auto* child : dialog->getChildren())
        if (child->getName() == "Cancel")
            cancel = child;
    ASSERT_NE (cancel, nullptr);
    input.click (*cancel);
    // Messages are drained before counting, so a close that the click queues on the message loop
    // has already run.
    testsupport::drainMessages();
    EXPECT_EQ (mainPanel().getNumOverlays(), 0);
    EXPECT_EQ (topOverlay(), nullptr);
}

TEST_F (EditorWiring, TheDeleteBankDialogTakesItsNamesFromThePageNotTheText)
{
    // Nothing asked for on the page: the names in the text are not used.
    mainPanel().actionListenerCallback ("open delete bank window:User");
    auto* dialog = dynamic_cast<DeleteBankDialog*> (topOverlay());
    ASSERT_NE (dialog, nullptr);
    // The dialog's list must equal the page's pending list, here empty, rather than the "User"
    // carried in the action text.
    EXPECT_EQ (dialog->names, browserPage()->getPendingBankDeletion());
    EXPECT_TRUE (dialog->names.isEmpty());
}

TEST_F (EditorWiring, SavingASubPresetOpensItsDialogWithoutOverwrite)
{
    // Slot model 11 and its first alternative must exist in the library the fixture loaded; the
    // asserts stop the test otherwise.
    auto* slot = library().getSlotModel (11);
    ASSERT_NE (slot, nullptr);
    mainPanel().showSaveAsSubPresetDialog (*slot->alternatives[0]);
    auto* dialog = dynamic_cast<SaveAsSubPresetDialog*> (topOverlay());
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->isOverwriteMode());
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 1069, 682));
    dialog->close();
    testsupport::drainMessages();
    EXPECT_EQ (mainPanel().getNumOverlays(), 0);
}

TEST_F (EditorWiring, ThePresetNameButtonBuildsAFreshPopupOnEachPress)
{
    auto& toolbar = mainPanel().getToolBar();
    auto& button = guitest::toolBarPresetButton (toolbar);
    EXPECT_EQ (toolbar.getPresetCallout(), nullptr);
    input.click (button);
    // The callout exists only after a press; 351 by 510 is its expected size.
    auto* first = toolbar.getPresetCallout();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getWidth(), 351);
    EXPECT_EQ (first->getHeight(), 510);
    // Dismissing and draining closes the first pop-up before the second press, so the count of 2
    // shows that a new pop-up is requested on each press.
    juce::PopupMenu::dismissAllActiveMenus();
    testsupport::drainMessages();
    input.click (button);
    EXPECT_NE (toolbar.getPresetCallout(), nullptr);
    EXPECT_EQ (OrvaneToolBar::TestSeam::presetPopupRequests (toolbar), 2);
}

TEST_F (EditorWiring, KeyboardFollowHandlesAreConnectionSourcesOfModuleOne)
{
    auto* module = processor().getSynthesizerObject()->getModuleIdentifier (1);
    ASSERT_NE (module, nullptr);
    auto* manager = editor().getConnectionManager();
    ASSERT_NE (manager, nullptr);

    auto* page = dynamic_cast<OrvaneKeyboardPanel*> (mainPanel().getDrawer().panels[DrawerPage::keyboardPage]);
    ASSERT_NE (page, nullptr);

    // The arrays pair up by position: output 0 sits at x 833, output 1 at 909 and output 3 at 985,
    // each 76 pixels apart, 26 pixels square at y 50.
    const int outputs[] = { 0, 1, 3 };
    const int pageX[] = { 833, 909, 985 };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* barSource = dynamic_cast<ConnectionSource*> (mainPanel().getBottomBar().getSource (i));
        ASSERT_NE (barSource, nullptr);
        EXPECT_EQ (barSource->sourceModule, module);
        EXPECT_EQ (barSource->outputIndex, outputs[i]);
        // Both the bottom-bar handle and the page handle for each output must be registered with
        // the connection manager and share a colour; that makes six handles, which the count below
        // confirms.
        EXPECT_TRUE (manager->connectionSources.contains (barSource->asSourceListener()));

        ConnectionSource* pageSource = nullptr;
        for (auto* child : page->getChildren())
            if (auto* s = dynamic_cast<ConnectionSource*> (child))
                if (s->outputIndex == outputs[i])
                    pageSource = s;
        ASSERT_NE (pageSource, nullptr);
        EXPECT_EQ (pageSource->sourceModule, module);
        EXPECT_EQ (pageSource->getBounds(), juce::Rectangle<int> (pageX[i], 50, 26, 26));
        EXPECT_TRUE (manager->connectionSources.contains (pageSource->asSourceListener()));
        EXPECT_EQ (pageSource->colour, barSource->colour);
    }

    // Six keyboard-follow handles in all; the slots' own dots are other modules'.
    int keyboardFollowSources = 0;
    // The lambda recurses through every descendant and counts only sources whose module is module
    // one, so the slots' own source dots are not counted.
    std::function<void (juce::Component&)> count = [&] (juce::Component& c)
    {
        if (auto* s = dynamic_cast<ConnectionSource*> (&c); s != nullptr && s->sourceModule == module)
            ++keyboardFollowSources;
        for (auto* child : c.getChildren())
            count (*child);
    };
    count (editor());
    if (! editor().isParentOf (page))   // a closed drawer page is nobody's child
        count (*page);
    EXPECT_EQ (keyboardFollowSources, 6);

    // They leave the manager's list as the editor goes (its manager goes with it).
    deleteEditor();
}
} // namespace editor_wiring_test
