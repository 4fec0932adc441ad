// A save or a bank delete that fails, and what a scan of the presets folder
// skips, are said in the window with their cause, through the real editor on
// the real processor and the real mouse; the computer keys still play after
// it. The troubles are real: a read-only bank (testsupport::ReadOnlyFolder,
// also as root), a bank that is a link, names that are not UTF-8 or cannot
// be preset names, a link that leads back to itself.

#include "gui/browser/DeleteBankDialog.h"
#include "gui/browser/FolderListBox.h"
#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/SaveAsDialog.h"
#include "gui/browser/ZEKPresetListBox.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEKPresetButton.h"
#include "presets/OrvanePresetManager.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RowName.h"
#include "tests/support/gui/GuiTestSeams.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/PlayingWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

namespace library_notice_test
{
namespace
{
using editortest::ProductEditorFixture;

// A file whose name holds bytes that are not UTF-8 (JUCE cannot make one).
void writeRawName (const juce::File& folder, const char* name)
{
    folder.createDirectory();
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    ::close (fd);
}

void writeSound (const juce::File& root, const juce::String& bank, const juce::String& name)
{
    librarytest::Preset preset;
    preset.fullSound = true;
    preset.infoName = name;
    librarytest::writePreset (root, bank, name + ".op2", preset);
}

enum class Action
{
    none,         // the editor opens, nothing more
    save,         // "Alpha" changed, then "save"
    saveAs,       // "save as", then its "Save"
    deleteBank    // "patches", the bank's row, "delete bank", OK
};

struct Row
{
    const char* name;
    std::function<void (const juce::File& root)> arrange;   // before the library starts
    Action action;
    const char* readOnlyBank;    // made read-only before the action; null: none
    const char* bankToDelete;
    juce::String listNotice;     // what the browser's preset list says
    juce::String dialogMessage;  // what the open dialog says
};

void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }

const Row rows[] = {
    { "save into a read-only bank", nullptr, Action::save, "User", nullptr,
      "\"Alpha\" is not saved: the bank \"User\" is read-only.", {} },
    { "save as into a read-only bank", nullptr, Action::saveAs, "User", nullptr,
      {}, "Not saved: the bank \"User\" is read-only" },
    { "delete a bank that is a link",
      [] (const juce::File& root) {
          writeSound (root, "Elsewhere", "Kept");
          ASSERT_TRUE (root.getChildFile ("Presets/Elsewhere").createSymbolicLink (root.getChildFile ("Presets/Linked"), true));
      },
      Action::deleteBank, nullptr, "Linked", {},
      "\"Linked\" could not be deleted: it is a link to another folder." },
    { "delete a bank holding a name that is not UTF-8",
      [] (const juce::File& root) {
          writeSound (root, "Odd", "Plain");
          writeRawName (root.getChildFile ("Presets/Odd"), "Bad\xff.op2");
      },
      Action::deleteBank, nullptr, "Odd",
      // Said when the editor opened; the delete's rescan of what stays finds it again.
      "In the bank \"Odd\", 1 entry is skipped: its name is not UTF-8.",
      "\"Odd\" could not be deleted: it keeps 1 file whose name is not UTF-8." },
    { "preset names that are not UTF-8",
      [] (const juce::File& root) {
          writeRawName (root.getChildFile ("Presets/User"), "A\xc0\xaf.op2");
          writeRawName (root.getChildFile ("Presets/User"), "B\xfe.op2");
      },
      Action::none, nullptr, nullptr, "In the bank \"User\", 2 entries are skipped: their names are not UTF-8.", {} },
    { "a preset name holding a newline",
      [] (const juce::File& root) { writeSound (root, "User", "Two\nLines"); },
      Action::none, nullptr, nullptr,
      juce::CharPointer_UTF8 ("In the bank \"User\", \"Two\xef\xbf\xbdLines.op2\" is skipped: its name cannot be a preset name."), {} },
    { "a bank that is a link loop",
      [] (const juce::File& root) {
          root.getChildFile ("Presets").createDirectory();
          ASSERT_EQ (::symlink ("Loop", root.getChildFile ("Presets/Loop").getFullPathName().toRawUTF8()), 0);
      },
      Action::none, nullptr, nullptr, "The bank \"Loop\" is skipped: it is a link that leads back to itself.", {} },
};

class LibraryNotice : public ProductEditorFixture, public ::testing::WithParamInterface<Row>
{
protected:
    // "Alpha" and "Beta" in "User", then what the row arranges; the editor in
    // a window that plays the keys and holds the focus.
    void open (const std::function<void (const juce::File&)>& arrange)
    {
        for (auto name : { "Alpha", "Beta" })
            writeSound (presetRoot.getFile(), "User", name);
        if (arrange)
            arrange (presetRoot.getFile());
        start();
        window = std::make_unique<guitest::PlayingWindow> (1069, 682, processor().getMidiMessageProcessor());
        window->addAndMakeVisible (editor());
        editor().setTopLeftPosition (0, 0);
        windowHost = std::make_unique<guitest::DesktopHost> (*window);
        librarytest::deliverQueued();
        window->toFront (true);
        window->grabKeyboardFocus();
        ASSERT_TRUE (testsupport::pumpMessages ([this] { return windowHasFocus(); }, 3000))
            << "the display gives the test window no focus";
    }

    void TearDown() override
    {
        windowHost.reset();
        if (window != nullptr && productEditor != nullptr)
            window->removeChildComponent (productEditor);
        window.reset();
        librarytest::deliverQueued();
    }

    bool windowHasFocus() const { return juce::Component::getCurrentlyFocusedComponent() == window.get(); }

    OrvanePresetBrowser& browser() { return *dynamic_cast<OrvanePresetBrowser*> (mainPanel().getDrawer().panels[0]); }
    ZEKPresetListBox& presetList() { return browser().getPresetList(); }

    juce::Component& toolbarButton (const juce::String& name)
    {
        for (auto* c : mainPanel().getToolBar().getChildren())
            if (c->getName() == name)
                return *c;
        ADD_FAILURE() << "no toolbar button " << name;
        return mainPanel().getToolBar();
    }

    void click (juce::Component& c)
    {
        input.click (c);
        settle();
    }

    // Messages delivered and the drawer's slide at its end.
    void settle()
    {
        librarytest::deliverQueued();
        testsupport::pumpMessages ([this] { return ! mainPanel().isSliding(); }, 3000);
        librarytest::deliverQueued();
    }

    template <typename Dialog>
    Dialog* openDialog()
    {
        for (auto* c : mainPanel().getChildren())
            if (auto* d = dynamic_cast<Dialog*> (c))
                return d;
        return nullptr;
    }

    // What the dialog's error line says.
    static juce::String messageOf (juce::Component& dialog)
    {
        juce::StringArray texts;
        for (auto* c : dialog.getChildren())
            if (auto* label = dynamic_cast<OrvaneLabel*> (c); label != nullptr && label->isVisible())
                texts.addIfNotAlreadyThere (label->getText());
        texts.removeEmptyStrings();
        return texts.joinIntoString ("|");
    }

    void deleteBank (const juce::String& bank)
    {
        click (*mainPanel().getBottomBar().getTab (0));
        ASSERT_TRUE (mainPanel().isDrawerOpen());
        const int row = library().getBankNames().indexOf (bank);
        ASSERT_GE (row, 0) << bank;
        click (*browser().getBankList().getViewport().getRow (row));
        for (auto* c : browser().getChildren())
            if (c->getName() == "delete bank")
                click (*c);
        auto* dialog = openDialog<DeleteBankDialog>();
        ASSERT_NE (dialog, nullptr);
        click (dialog->okButton);
    }

    // A computer key, pressed now, starts a note the engine plays.
    bool aKeyPlays()
    {
        real->play ({});
        float left = 0.0f, right = 0.0f;
        processor().getSynthesizerObject()->getLevelMeters (&left, &right);
        if (left > 0.0f)
            ADD_FAILURE() << "not silent before the key";
        input.keyStateChange (*window, true);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer none;
        for (int i = 0; i < 200; ++i)
            processor().processBlock (buffer, none);
        processor().getSynthesizerObject()->getLevelMeters (&left, &right);
        input.keyStateChange (*window, false);
        processor().releaseResources();
        return left > 0.0f;
    }

    std::unique_ptr<guitest::PlayingWindow> window;
    std::unique_ptr<guitest::DesktopHost> windowHost;
    guitest::InputDriver input;
};

TEST_P (LibraryNotice, TheWindowSaysWhatFailedOrWasSkippedAndWhyAndTheKeysStillPlay)
{
    const auto& row = GetParam();
    open (row.arrange);
    const auto alpha = presetRoot.getFile().getChildFile ("Presets/User/Alpha.op2");
    const auto alphaBytes = alpha.loadFileAsString();

    std::optional<testsupport::ReadOnlyFolder> readOnly;
    if (row.readOnlyBank != nullptr)
    {
        readOnly.emplace (presetRoot.getFile().getChildFile ("Presets").getChildFile (row.readOnlyBank));
        if (! readOnly->isReal())
            GTEST_SKIP() << "no read-only folder here: " << readOnly->whyNot();
    }

    juce::Component* dialog = nullptr;
    switch (row.action)
    {
        case Action::none:
            // Said when the editor opened; the user sees it on "patches".
            click (*mainPanel().getBottomBar().getTab (0));
            break;
        case Action::save:
            library().markCurrentPresetModified();
            click (toolbarButton ("save"));
            break;
        case Action::saveAs:
            click (toolbarButton ("save as"));
            ASSERT_NE (openDialog<SaveAsDialog>(), nullptr);
            click (openDialog<SaveAsDialog>()->saveButton);
            dialog = openDialog<SaveAsDialog>();
            break;
        case Action::deleteBank:
            deleteBank (row.bankToDelete);
            dialog = openDialog<DeleteBankDialog>();
            break;
    }
    readOnly.reset();

    EXPECT_EQ (presetList().getNoticeText(), row.listNotice);
    if (row.listNotice.isNotEmpty())
    {
        // Where the user looks: the "patches" page, open.
        EXPECT_TRUE (presetList().isShowing());
        EXPECT_TRUE (presetList().getLocalBounds().contains (presetList().getNoticeBounds()));
    }

    if (row.dialogMessage.isNotEmpty())
    {
        ASSERT_NE (dialog, nullptr) << "the dialog stays open";
        EXPECT_EQ (messageOf (*dialog), row.dialogMessage);
        click (row.action == Action::saveAs ? openDialog<SaveAsDialog>()->cancelButton
                                            : openDialog<DeleteBankDialog>()->cancelButton);
    }

    switch (row.action)
    {
        case Action::save:
            // Nothing was written, and the preset still shows it is changed.
            EXPECT_EQ (alpha.loadFileAsString(), alphaBytes);
            EXPECT_TRUE (guitest::toolBarPresetButton (mainPanel().getToolBar()).getButtonText().endsWith ("*"));
            EXPECT_TRUE (mainPanel().isDrawerOpen());
            break;
        case Action::saveAs:
            EXPECT_FALSE (alpha.getSiblingFile ("Alpha_2.op2").exists());
            break;
        case Action::deleteBank:
            // The bank stays listed, with what is left in it.
            EXPECT_TRUE (library().getBankNames().contains (row.bankToDelete));
            EXPECT_EQ (browser().getBankList().getNumRows(), library().getBankNames().size());
            break;
        case Action::none: break;
    }

    EXPECT_TRUE (windowHasFocus());
    EXPECT_TRUE (aKeyPlays());
}

INSTANTIATE_TEST_SUITE_P (Table, LibraryNotice, ::testing::ValuesIn (rows), testsupport::RowName());

// What a scan skipped is said once: the same skips found by the next scans
// are not said again; a new one is, alone.
TEST_F (LibraryNotice, TheSameSkipsAreSaidOnce)
{
    open ([] (const juce::File& root) { writeSound (root, "User", "Two\nLines"); });
    ASSERT_TRUE (presetList().isNoticeShowing());
    click (*mainPanel().getBottomBar().getTab (0));
    input.click (presetList(), presetList().getNoticeBounds().getCentre().toFloat());
    settle();
    ASSERT_FALSE (presetList().isNoticeShowing());

    const auto rescan = [this] {
        library().clearAndRescan();
        library().updateFilteredList();
        settle();
    };
    rescan();
    EXPECT_FALSE (presetList().isNoticeShowing());

    writeSound (presetRoot.getFile(), "User", "Tab\tHere");
    rescan();
    EXPECT_EQ (presetList().getNoticeText(),
               juce::String (juce::CharPointer_UTF8 ("In the bank \"User\", \"Tab\xef\xbf\xbdHere.op2\" is skipped: its name cannot be a preset name.")));
    EXPECT_TRUE (windowHasFocus());
}
} // namespace
} // namespace library_notice_test
