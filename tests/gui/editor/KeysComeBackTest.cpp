// The computer keys always come back to the window: every text field of the
// product editor hands the keyboard focus back when its edit ends (Return,
// Escape, a press anywhere outside it, its page or dialog going), and a
// closed drawer never holds it. The editor sits in a window that takes the
// focus, as in the application. Real window focus: these tests run alone.

#include "gui/browser/AddBankDialog.h"
#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/OrvanePresetBrowserCallout.h"
#include "gui/browser/OrvanePresetInfo.h"
#include "gui/browser/SaveAsDialog.h"
#include "gui/browser/Spotlight.h"
#include "gui/browser/ZEKPresetListBox.h"
#include "gui/editor/OrvaneBottomBar.h"
#include "gui/editor/OrvaneControlPanel.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/editor/OrvaneTopPanel.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKPresetButton.h"
#include "presets/OrvanePresetManager.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/MenuWindowDriver.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace keys_come_back_test
{
using editortest::ProductEditorFixture;

namespace
{
// The application's window: it takes the focus and plays the keys (here it
// counts the key changes that reach it).
struct KeyWindow : guitest::HostPanel
{
    KeyWindow() : guitest::HostPanel (1069, 682) { setWantsKeyboardFocus (true); }
    bool keyStateChanged (bool) override
    {
        ++keyChanges;
        return true;
    }
    int keyChanges = 0;
};

template <typename T>
T* findShowing (juce::Component& root, const std::function<bool (T&)>& accept = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && child->isShowing() && (! accept || accept (*t)))
            return t;
        if (auto* found = findShowing<T> (*child, accept))
            return found;
    }
    return nullptr;
}

// A point of `c` (within `visible`, in c's coordinates) where a press lands
// on c itself, not on a child.
std::optional<juce::Point<float>> bareSpotOf (juce::Component& c, juce::Rectangle<int> visible)
{
    for (int y = visible.getY() + 3; y < visible.getBottom() - 3; y += 4)
        for (int x = visible.getX() + 3; x < visible.getRight() - 3; x += 4)
            if (c.getComponentAt (juce::Point<int> (x, y)) == &c)
                return juce::Point<float> ((float) x, (float) y);
    return std::nullopt;
}

class KeysComeBack : public ProductEditorFixture
{
protected:
    void SetUp() override
    {
        start ({}, { "Alpha", "Beta", "Gamma" });
        window = std::make_unique<KeyWindow>();
        window->addAndMakeVisible (editor());
        editor().setTopLeftPosition (0, 0);
        host = std::make_unique<guitest::DesktopHost> (*window);
        mainPanel().clock = [this] { return now; };
        librarytest::deliverQueued();

        window->toFront (true);
        if (! giveTheWindowTheFocus())
            GTEST_SKIP() << "the display gives the test window no focus";
    }

    void TearDown() override
    {
        guitest::dismissAllMenus();
        host.reset();
        if (window != nullptr && productEditor != nullptr)
            window->removeChildComponent (productEditor);
        window.reset();
        librarytest::deliverQueued();
    }

    bool giveTheWindowTheFocus()
    {
        window->grabKeyboardFocus();
        return testsupport::pumpMessages ([this] { return windowHasFocus(); }, 3000);
    }

    bool windowHasFocus() const { return juce::Component::getCurrentlyFocusedComponent() == window.get(); }

    ZEKBottomTabButton& tab (int page) { return *mainPanel().getBottomBar().getTab (page); }

    void finishSlide()
    {
        for (int steps = 0; mainPanel().isSliding() && steps < 40; ++steps)
        {
            now += 10.0;
            mainPanel().timerCallback();
        }
    }

    // Opens the drawer on that page (from closed or from another page).
    void openPage (int page)
    {
        if (mainPanel().isDrawerOpen() && mainPanel().getDrawer().selectedIndex == page)
            return;
        input.click (tab (page));
        finishSlide();
        librarytest::deliverQueued();
    }

    OrvanePresetBrowser& browser() { return *dynamic_cast<OrvanePresetBrowser*> (mainPanel().getDrawer().panels[0]); }
    OrvaneControlPanel& controlPage() { return *dynamic_cast<OrvaneControlPanel*> (mainPanel().getDrawer().panels[4]); }
    juce::TextEditor& searchField() { return browser().getSearchField().getEditor(); }

    // A press into the field, and a digit typed (the in port takes only
    // digits): it lands in the field.
    void startEditing (juce::TextEditor& field)
    {
        input.click (field);
        librarytest::deliverQueued();
        testsupport::pumpMessages ([&] { return field.hasKeyboardFocus (false); }, 3000);
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        const auto before = field.getText();
        // Two presses in a row at one point make a double-click, which selects.
        field.moveCaretToEnd();
        input.keyPress (*window, juce::KeyPress ('1', {}, '1'));
        librarytest::deliverQueued();
        ASSERT_EQ (field.getText(), before + "1");
    }

    // The edit is over: the window holds the keys and a letter no longer
    // reaches the field.
    void expectKeysBack (juce::TextEditor* field)
    {
        librarytest::deliverQueued();
        EXPECT_TRUE (windowHasFocus()) << "focus on "
                                       << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                               ? juce::Component::getCurrentlyFocusedComponent()->getName()
                                               : juce::String ("nothing"));
        if (field == nullptr)
            return;
        EXPECT_FALSE (field->hasKeyboardFocus (false));
        const auto before = field->getText();
        input.keyPress (*window, juce::KeyPress ('s', {}, 's'));
        librarytest::deliverQueued();
        EXPECT_EQ (field->getText(), before);
    }

    // Where a press outside the field may land.
    void pressOnAKnob()
    {
        auto& area = mainPanel().getViewport();
        auto* knob = findShowing<OrvaneKnob> (mainPanel().getTopPanel(), [&] (OrvaneKnob& k) {
            return area.getScreenBounds().contains (k.getScreenBounds());
        });
        ASSERT_NE (knob, nullptr);
        input.click (*knob);
    }

    void pressOnBare (juce::Component& c, juce::Rectangle<int> visible)
    {
        const auto spot = bareSpotOf (c, visible);
        ASSERT_TRUE (spot.has_value()) << c.getName();
        input.click (c, *spot);
    }

    void pressOnTheModuleArea()
    {
        auto& area = mainPanel().getViewport();
        auto& top = mainPanel().getTopPanel();
        pressOnBare (top, top.getLocalArea (&area, area.getLocalBounds()));
    }

    void pressOnTheToolbar() { pressOnBare (mainPanel().getToolBar(), mainPanel().getToolBar().getLocalBounds()); }

    std::unique_ptr<KeyWindow> window;
    guitest::InputDriver input;
    double now = 1000.0;
};

struct Landing
{
    const char* name;
    std::function<void()> end;
    bool drawerStaysOpen = true;
};

} // namespace

// The user's path: "patches", into the search field, type, then anything
// but the field.
TEST_F (KeysComeBack, TheSearchFieldHandsTheKeysBackWhereverTheEditEnds)
{
    const Landing landings[] = {
        { "return_key", [this] { input.keyPress (*window, juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "escape_key", [this] { input.keyPress (*window, juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "a_knob", [this] { pressOnAKnob(); } },
        { "module_area_background", [this] { pressOnTheModuleArea(); } },
        { "toolbar_background", [this] { pressOnTheToolbar(); } },
        { "page_background", [this] { pressOnBare (browser(), browser().getLocalBounds()); } },
        { "a_preset_row", [this] { input.click (browser().getPresetList(), { 60.0f, 8.0f }); } },
        { "another_drawer_tab", [this] { input.click (tab (2)); finishSlide(); } },
        { "the_drawer_tab_closing_it", [this] { input.click (tab (0)); finishSlide(); }, false },
    };

    for (const auto& landing : landings)
    {
        SCOPED_TRACE (landing.name);
        ASSERT_TRUE (giveTheWindowTheFocus());
        openPage (0);
        searchField().setText ({}, true);
        librarytest::deliverQueued();
        startEditing (searchField());
        landing.end();
        expectKeysBack (&searchField());
        EXPECT_EQ (mainPanel().isDrawerOpen(), landing.drawerStaysOpen);
        EXPECT_EQ (library().getSearchText(), "1") << "the typed text is kept, nothing more";
    }
}

// Focus that JUCE moves off a field that goes never lands in another field.
TEST_F (KeysComeBack, AClosedDrawerAndAClosedDialogNeverHoldTheKeys)
{
    // The field holds the focus (given directly, no press), the drawer closes.
    openPage (0);
    searchField().grabKeyboardFocus();
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return searchField().hasKeyboardFocus (false); }, 3000));
    mainPanel().buttonClicked (&tab (0));
    finishSlide();
    EXPECT_FALSE (mainPanel().isDrawerOpen());
    expectKeysBack (&searchField());

    // A dialog's field takes the focus by itself; with "patches" open under
    // it, closing it gives the window the keys, not the search field.
    openPage (0);
    struct Close
    {
        const char* name;
        std::function<void (juce::Component&)> act;
    };
    const Close closes[] = {
        { "cancel", [this] (juce::Component& d) {
              input.click (*findShowing<juce::Button> (d, [] (juce::Button& b) { return b.getName() == "Cancel"; }));
          } },
        { "press_outside_its_box", [this] (juce::Component& d) { input.click (d, { 5.0f, 5.0f }); } },
    };
    for (const auto& close : closes)
    {
        SCOPED_TRACE (close.name);
        ASSERT_TRUE (giveTheWindowTheFocus());
        mainPanel().actionListenerCallback ("open save as window");
        librarytest::deliverQueued();
        auto* dialog = findShowing<SaveAsDialog> (mainPanel());
        ASSERT_NE (dialog, nullptr);
        testsupport::pumpMessages ([&] { return dialog->nameEditor.hasKeyboardFocus (false); }, 3000);
        EXPECT_TRUE (dialog->nameEditor.hasKeyboardFocus (false)) << "the dialog's first field takes the keys";
        close.act (*dialog);
        librarytest::deliverQueued();
        ASSERT_EQ (mainPanel().getNumOverlays(), 0);
        expectKeysBack (&searchField());
    }

    // A confirmation has no field: the window keeps the keys.
    ASSERT_TRUE (giveTheWindowTheFocus());
    mainPanel().actionListenerCallback ("open delete preset window");
    librarytest::deliverQueued();
    ASSERT_EQ (mainPanel().getNumOverlays(), 1);
    expectKeysBack (&searchField());
    mainPanel().closeTopOverlay();
}

// Every other text field of the editor: Escape ends its edit, and so does a
// press on the toolbar.
TEST_F (KeysComeBack, EveryTextFieldOfTheEditorFollowsTheSameRule)
{
    struct Field
    {
        const char* name;
        // Opens its page or dialog; the field.
        std::function<juce::TextEditor*()> open;
        // Takes its dialog away after the case.
        bool isDialog = false;
    };
    const auto dialogField = [this] (const char* action, auto pick) -> juce::TextEditor* {
        if (mainPanel().getNumOverlays() == 0)
        {
            mainPanel().actionListenerCallback (action);
            librarytest::deliverQueued();
        }
        return pick (mainPanel());
    };
    const Field fields[] = {
        { "info_author", [this] { openPage (0); return &browser().getInfoPanel().authorField; } },
        { "info_note", [this] { openPage (0); return &browser().getInfoPanel().noteField; } },
        { "control_out_host", [this] { openPage (4); return controlPage().getOutHostField(); } },
        { "control_out_port", [this] { openPage (4); return controlPage().getOutPortField(); } },
        { "control_in_port", [this] { openPage (4); return controlPage().getInPortField(); } },
        { "save_as_name", [=] { return dialogField ("open save as window", [] (juce::Component& p) {
              auto* d = findShowing<SaveAsDialog> (p); return d != nullptr ? &d->nameEditor : nullptr; }); }, true },
        { "save_as_author", [=] { return dialogField ("open save as window", [] (juce::Component& p) {
              auto* d = findShowing<SaveAsDialog> (p); return d != nullptr ? &d->authorEditor : nullptr; }); }, true },
        { "save_as_note", [=] { return dialogField ("open save as window", [] (juce::Component& p) {
              auto* d = findShowing<SaveAsDialog> (p); return d != nullptr ? &d->noteEditor : nullptr; }); }, true },
        { "new_bank_name", [=] { return dialogField ("open new bank window", [] (juce::Component& p) {
              auto* d = findShowing<AddBankDialog> (p); return d != nullptr ? &d->nameEditor : nullptr; }); }, true },
    };

    for (const auto& f : fields)
    {
        for (const bool byEscape : { true, false })
        {
            SCOPED_TRACE (juce::String (f.name) + (byEscape ? ", escape" : ", a press on the toolbar"));
            ASSERT_TRUE (giveTheWindowTheFocus());
            juce::Component::SafePointer<juce::TextEditor> field (f.open());
            ASSERT_NE (field, nullptr);
            startEditing (*field);
            if (byEscape)
                input.keyPress (*window, juce::KeyPress (juce::KeyPress::escapeKey));
            else if (f.isDialog)
                input.click (*field->getParentComponent(), { 3.0f, 3.0f });   // the dimmed area: closes it
            else
                pressOnTheToolbar();
            expectKeysBack (field != nullptr && field->isShowing() ? field.getComponent() : nullptr);
            if (f.isDialog && ! byEscape)
            {
                EXPECT_EQ (mainPanel().getNumOverlays(), 0);
            }
        }
        while (mainPanel().getNumOverlays() > 0)
            mainPanel().closeTopOverlay();
    }
}

// The preset pop-up is a menu window of its own, which holds the keyboard
// while it is open: it passes the key changes on to the editor's window,
// except while its search field is edited, and an edit there ends the same
// way as anywhere.
TEST_F (KeysComeBack, ThePresetPopUpPassesTheKeysOnExceptWhileItsSearchIsEdited)
{
    for (const bool byEscape : { true, false })
    {
        SCOPED_TRACE (byEscape ? "escape" : "a press on the pop-up's tags");
        ASSERT_TRUE (giveTheWindowTheFocus());
        auto& toolbar = mainPanel().getToolBar();
        input.click (guitest::toolBarPresetButton (toolbar));
        ASSERT_TRUE (testsupport::pumpMessages ([&] {
            return toolbar.getPresetCallout() != nullptr && toolbar.getPresetCallout()->isShowing();
        }, 3000));
        auto& callout = *toolbar.getPresetCallout();
        ASSERT_NE (callout.getTopLevelComponent(), window.get()) << "the pop-up is a window of its own";
        auto& field = callout.getSearchField().getEditor();

        // A key going down (a field takes those; the ups pass, and change nothing).
        const auto reachesTheWindow = [&] {
            const int before = window->keyChanges;
            input.keyStateChange (callout, true);
            return window->keyChanges > before;
        };

        // Open: the pop-up holds the keys for the window.
        ASSERT_TRUE (testsupport::pumpMessages ([&] { return callout.hasKeyboardFocus (false); }, 3000));
        EXPECT_TRUE (reachesTheWindow());

        // Edited: the field takes them.
        input.click (field);
        ASSERT_TRUE (testsupport::pumpMessages ([&] { return field.hasKeyboardFocus (false); }, 3000));
        input.keyPress (field, juce::KeyPress ('1', {}, '1'));
        librarytest::deliverQueued();
        ASSERT_EQ (field.getText(), "1");
        EXPECT_FALSE (reachesTheWindow());

        // Ended: back to the pop-up, which passes them on; the field gets no more.
        if (byEscape)
            input.keyPress (field, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            input.click (callout.getTagCloud(), { 3.0f, 3.0f });
        librarytest::deliverQueued();
        EXPECT_TRUE (testsupport::pumpMessages ([&] { return callout.hasKeyboardFocus (false); }, 3000));
        EXPECT_FALSE (field.hasKeyboardFocus (false));
        EXPECT_TRUE (reachesTheWindow());
        input.keyPress (callout, juce::KeyPress ('s', {}, 's'));
        librarytest::deliverQueued();
        EXPECT_EQ (field.getText(), "1");

        EXPECT_TRUE (guitest::dismissAllMenus());
        library().setSearchText ({}, true);
        librarytest::deliverQueued();
    }
}
} // namespace keys_come_back_test
