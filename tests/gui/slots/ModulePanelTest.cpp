// The module panel base: a press closes the amount pop-ups and starts a
// drag-scroll, and the sub-preset button's menu saves, loads and deletes
// snapshot files of a real library in a temporary root.

#include "presets/PresetFiles.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/gui/GuiTestEnvironment.h"
#include "tests/support/gui/ImageProbes.h"

namespace slottest
{
namespace module_panel_test
{
namespace
{
using Lines = std::vector<std::string>;

// The fixture builds the slot, shows the envelope by setting the modulation slot to kind 0, and
// puts the slot on the desktop so that mouse input is real.
class ModulePanel : public SlotFixture
{
protected:
    ModulePanel()
    {
        makeSlot();
        library().setSlotKind (modulationSlot, 0);
        host = std::make_unique<guitest::DesktopHost> (*slot);
    }
    ~ModulePanel() override { host.reset(); }

    std::unique_ptr<guitest::DesktopHost> host;

    // The envelope's alternative is entry 0 of the modulation slot's model; the snapshot state the
    // tests read is stored there.
    ModuleAlternative& alternative() { return *library().getSlotModel (modulationSlot)->alternatives[0]; }
    // Snapshots are listed per module type, so this is the list of every envelope snapshot.
    SnapshotList& envelopeSnapshots() { return library().getSnapshotList (envelope->identifier->moduleType); }

    // Saves the envelope's values under each name, then detaches it.
    void saveSnapshots (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            ASSERT_EQ (library().saveSnapshot (alternative(), name), SnapshotResult::saved) << name;
        // Detaches the alternative after saving, so each test starts with no snapshot in use and
        // an empty button.
        alternative().usesSnapshot = false;
        alternative().snapshotName = {};
        envelope->updateSubpresetButton();
    }

    // Marks the envelope as using the snapshot, as a load does (the button
    // follows only when asked to refresh).
    void use (const juce::String& name, bool refresh = true)
    {
        alternative().usesSnapshot = true;
        alternative().snapshotName = name;
        if (refresh)
            envelope->updateSubpresetButton();
    }

    juce::MemoryBlock bytesOf (const juce::String& name)
    {
        juce::MemoryBlock data;
        fileOf (name).loadFileAsData (data);
        return data;
    }

    // Called only with names the library accepts, such as soft, hard and pad; the result is
    // dereferenced without a check.
    juce::File fileOf (const juce::String& name) { return *library().getSnapshotFile (name); }

    void setAttack (float value)
    {
        processor().getParameterManager()->setParameterNormalised (librarytest::attackParameter, value);
        // deliver() runs after the write, so the parameter change is delivered before the next
        // step saves or loads.
        deliver();
    }

    juce::StringArray snapshotNames()
    {
        juce::StringArray names;
        for (auto* entry : envelopeSnapshots())
            names.add (entry->name);
        return names;
    }

    // Clicks the sub-preset button; the scripted menu answers `result`.
    void choose (int result)
    {
        // The scripted menu answers with result instead of waiting for a user. The click must show
        // exactly one menu, attached to the button.
        ScriptedMenus menus (result);
        mouse.click (*envelope->subpresetButton);
        ASSERT_EQ (menus.shown.size(), 1u);
        EXPECT_EQ (menus.targets[0], envelope->subpresetButton);
    }

    juce::String buttonText() { return envelope->subpresetButton->text; }
};

// -------------------------------------------------------------- mouse

TEST_F (ModulePanel, APressClosesEveryAmountPopupOfTheEditor)
{
    // A single press must call hide exactly once on every connection listener of the editor.
    CountingZone a, b;
    editor().addConnectionListener (&a);
    editor().addConnectionListener (&b);
    mouse.click (*envelope, { 40.0f, 80.0f });
    EXPECT_EQ (a.hides, 1);
    EXPECT_EQ (b.hides, 1);
    editor().removeConnectionListener (&a);
    editor().removeConnectionListener (&b);
}

TEST_F (ModulePanel, AVerticalDragScrollsOnlyWhileTheScrollerIsActive)
{
    for (bool active : { false, true })
    {
        mainPanel.moves.clear();
        mainPanel.active = active;
        // A press always starts a drag at the press height (y 50), whether or not the scroller is
        // active.
        mouse.down (*envelope, { 40.0f, 50.0f });
        EXPECT_TRUE (mainPanel.dragging);
        EXPECT_EQ (mainPanel.dragStartY, 50);
        mouse.dragTo (*envelope, { 40.0f, 80.0f }, 3);
        mouse.up (*envelope, { 40.0f, 80.0f });
        EXPECT_FALSE (mainPanel.dragging);
        // Going from y 50 to y 80 in three steps moves by 10, 20 and 30 from the start. The moves
        // are recorded only while the scroller is active.
        const std::vector<int> expected = active ? std::vector<int> { 10, 20, 30 } : std::vector<int> {};
        EXPECT_EQ (mainPanel.moves, expected) << active;
    }
}

TEST_F (ModulePanel, TheSubpresetButtonSitsAtTheTopRight)
{
    // The button sits at x 283 = 380 - 97, y 5, and is 84 by 22. A panel made with false as its
    // last argument gets no button and no children.
    EXPECT_EQ (envelope->subpresetButton->getBounds(), juce::Rectangle<int> (380 - 97, 5, 84, 22));
    EXPECT_EQ (envelope->subpresetButton->getName(), "subpreset");
    EXPECT_FALSE (envelope->subpresetButton->getWantsKeyboardFocus());
    RecordingPanel plain (&editor(), "mixer", "mixer", 19, false);
    EXPECT_EQ (plain.subpresetButton, nullptr);
    EXPECT_EQ (plain.getNumChildComponents(), 0);
}

// A sub-preset's name in the button: whole when it fits, else cut with an
// ellipsis; either way it ends short of the up-and-down arrows at the right.
struct NameCase
{
    const char* name;
    const char* text;
    bool cut;
};

// Printing a case as its name keeps gtest's failure output readable.
std::ostream& operator<< (std::ostream& os, const NameCase& c) { return os << c.name; }

class SubpresetName : public ModulePanel, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P (SubpresetName, EndsShortOfTheArrowsAndACutNameEndsInAnEllipsis)
{
    use (GetParam().text);
    auto& button = *envelope->subpresetButton;
    const auto image = guitest::snapshot (button);
    const int w = image.getWidth(), h = image.getHeight();
    // The arrows take the last quarter of the up-arrow image's width, counted from the button's
    // right edge.
    const int arrowsLeft = w - button.upArrowImage.getWidth() / 4;
    // A pixel counts as part of the text when its alpha is above 0x40.
    const auto lit = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0x40; };

    // The text's columns: the lit ones left of the arrows.
    int right = -1, top = h, bottom = -1;
    // Finds the rightmost lit column and the lit rows, looking only left of the arrows.
    for (int x = 0; x < arrowsLeft; ++x)
        for (int y = 0; y < h; ++y)
            if (lit (x, y))
            {
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    ASSERT_GE (right, 0) << "no text drawn";
    // The text must end at least two pixels before the arrows.
    EXPECT_LT (right, arrowsLeft - 2) << "the text runs into the arrows";

    // An ellipsis: its last glyph's pixels (as wide as the font's ellipsis)
    // all lie low, where a letter's never all do.
    const int ellipsisWidth = juce::roundToInt (button.font.getStringWidthFloat (juce::String::charToString (0x2026)));
    bool onlyLow = true;
    // A column counts as low when none of its lit pixels lie above the 60% line of the text. For
    // example, top 5 and bottom 15 put the line at y 11.
    for (int x = right - ellipsisWidth + 2; x <= right; ++x)
        for (int y = 0; y < h; ++y)
            if (lit (x, y) && y < top + (bottom - top) * 6 / 10)
                onlyLow = false;
    EXPECT_EQ (onlyLow, GetParam().cut);
}

// The first two names fit whole; only the long one is cut.
INSTANTIATE_TEST_SUITE_P (Names, SubpresetName, ::testing::Values (
    NameCase { "fits", "slow", false },
    NameCase { "fits_with_an_ascender", "soft bell", false },
    NameCase { "longer_than_the_button", "slow wobble of the filter", true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ModulePanel, TheFadeListHoldsEachWidgetOnceAndFollowsThePanel)
{
    struct Widget : juce::Component, ZEKComponent
    {
    };
    Widget a, b;
    RecordingPanel panel (&editor(), "noise", "noise", 56, false);
    panel.addFadeComponent (&a);
    panel.addFadeComponent (&b);
    // The repeated widget and the nullptr are both ignored, which leaves exactly two entries.
    panel.addFadeComponent (&a);
    panel.addFadeComponent (nullptr);
    EXPECT_EQ (panel.getFadeComponents().size(), 2);

    panel.setModuleAlpha (0.5f);
    // The call is qualified so that it reaches the base class's setModuleEnabled directly.
    panel.OrvaneModuleComponent::setModuleEnabled (false);
    EXPECT_FLOAT_EQ (a.moduleAlpha, 0.5f);
    EXPECT_FLOAT_EQ (b.moduleAlpha, 0.5f);
    EXPECT_FALSE (a.moduleEnabled);
    EXPECT_FALSE (panel.moduleEnabled);
    EXPECT_EQ (panel.identifier, editor().getSynthesizer()->getModuleIdentifier (56));
}

TEST_F (ModulePanel, APanelThatDeletesItsChildrenFirstLeavesNothingForTheBase)
{
    // This panel empties its children in its own destructor, so the base destructor runs after the
    // sub-preset button is already gone.
    struct Deleting : OrvaneModuleComponent
    {
        using OrvaneModuleComponent::OrvaneModuleComponent;
        ~Deleting() override { deleteAllChildren(); }
    };
    auto panel = std::make_unique<Deleting> (&editor(), "lfo", "wavetable LFO", lfoModule, true);
    panel->addAndMakeVisible (new juce::Component());
    ASSERT_NE (panel->subpresetButton, nullptr);
    EXPECT_NO_FATAL_FAILURE (panel.reset());
    // The notification would reach the deleted panel if it were still among the library's
    // listeners.
    library().notifyListeners (8, lfoModule);   // the panel left the library's listeners
}

// -------------------------------------------------------------- menu table

struct MenuCase
{
    const char* name;
    std::vector<const char*> snapshots;
    // When true, a second entry with the last name and a copy of the last element is appended,
    // giving two entries with equal names.
    bool duplicateLast;
    const char* uses;   // null: no snapshot
    Lines expected;
};

std::ostream& operator<< (std::ostream& os, const MenuCase& c) { return os << c.name; }

class SubpresetMenu : public ModulePanel, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P (SubpresetMenu, ListsTheModuleTypesSnapshotsAndTicksTheOneInUse)
{
    const auto& c = GetParam();
    for (auto* name : c.snapshots)
        ASSERT_EQ (library().saveSnapshot (alternative(), name), SnapshotResult::saved);
    // The copy gets its own entry, so the list holds that name twice.
    if (c.duplicateLast)
        envelopeSnapshots().add (new OrvaneSnapshotEntry (c.snapshots.back(), envelope->identifier->moduleType,
                                                          envelopeSnapshots().getLast()->element));
    alternative().usesSnapshot = c.uses != nullptr;
    alternative().snapshotName = c.uses != nullptr ? c.uses : "";

    ScriptedMenus menus;
    mouse.click (*envelope->subpresetButton);
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (describe (menus.shown[0]), c.expected);
}

// Expected items: 2 saves the current name, and is listed even when that name is missing from the
// list. 3 is save as. The delete submenu uses 10000 + index. Load items use 5 + index, and only
// the first entry with the current name is ticked (6, not 7).
INSTANTIATE_TEST_SUITE_P (Panel, SubpresetMenu, ::testing::Values (
    MenuCase { "emptyList", {}, false, nullptr, { "3 save as...", "delete []", "---" } },
    MenuCase { "emptyListNamed", {}, false, "gone", { "2 save gone", "3 save as...", "delete []", "---" } },
    MenuCase { "noCurrent", { "soft", "hard" }, false, nullptr,
               { "3 save as...", "delete [10000 soft, 10001 hard]", "---", "5 soft", "6 hard" } },
    MenuCase { "current", { "soft", "hard" }, false, "hard",
               { "2 save hard", "3 save as...", "delete [10000 soft, 10001 hard]", "---", "5 soft", "6 hard ticked" } },
    MenuCase { "currentMissing", { "soft" }, false, "other",
               { "2 save other", "3 save as...", "delete [10000 soft]", "---", "5 soft" } },
    MenuCase { "firstEqualName", { "soft", "hard" }, true, "hard",
               { "2 save hard", "3 save as...", "delete [10000 soft, 10001 hard, 10002 hard]", "---", "5 soft",
                 "6 hard ticked", "7 hard" } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ModulePanel, TheRealMenuWindowLoadsASnapshotFromItsItem)
{
    saveSnapshots ({ "soft", "hard" });
    // Drives the real popup window: the script presses the item labelled hard.
    guitest::MenuScript script ({ [] { return guitest::pressMenuItem ("hard"); } });
    mouse.click (*envelope->subpresetButton);
    ASSERT_TRUE (script.finished());
    EXPECT_TRUE (alternative().usesSnapshot);
    EXPECT_EQ (alternative().snapshotName, "hard");
    EXPECT_EQ (buttonText(), "hard");
}

TEST_F (ModulePanel, TheRealDeleteSubMenuDeletesTheSnapshot)
{
    saveSnapshots ({ "soft", "hard" });
    guitest::MenuScript script ({ [] { return guitest::pressMenuItem ("delete"); },
                                  [] { return guitest::pressMenuItem ("soft", 1); } });
    mouse.click (*envelope->subpresetButton);
    ASSERT_TRUE (script.finished());
    EXPECT_FALSE (fileOf ("soft").exists());
    EXPECT_EQ (snapshotNames(), juce::StringArray ({ "hard" }));
}

// -------------------------------------------------------------- actions

TEST_F (ModulePanel, SaveOverwritesTheCurrentSnapshotsFile)
{
    setAttack (0.2f);
    saveSnapshots ({ "pad" });
    const auto before = bytesOf ("pad");
    use ("pad");
    setAttack (0.8f);

    // Result 2 saves under the current name, overwriting the file's bytes without adding a new
    // entry.
    choose (2);

    EXPECT_NE (bytesOf ("pad"), before);
    EXPECT_EQ (snapshotNames(), juce::StringArray ({ "pad" }));
    EXPECT_EQ (buttonText(), "pad");
}

TEST_F (ModulePanel, LoadMarksTheModuleAndShowsTheName)
{
    setAttack (0.2f);
    saveSnapshots ({ "soft" });
    setAttack (0.7f);
    saveSnapshots ({ "hard" });
    setAttack (0.5f);

    // Result 5 loads entry 0, soft, so attack comes back to 0.2 within 1e-4.
    choose (5);

    EXPECT_TRUE (alternative().usesSnapshot);
    EXPECT_EQ (alternative().snapshotName, "soft");
    EXPECT_EQ (buttonText(), "soft");
    float attack = 0.0f;
    processor().getParameterManager()->getParameterNormalised (librarytest::attackParameter, &attack);
    EXPECT_NEAR (attack, 0.2f, 1.0e-4f);
}

TEST_F (ModulePanel, DeletingItsOwnSnapshotRemovesFileAndEntryAndDetachesTheModule)
{
    saveSnapshots ({ "soft", "hard" });
    use ("soft");
    ASSERT_EQ (buttonText(), "soft");
    librarytest::CodeLog codes (library());

    // Result 10000 deletes entry 0, which is the snapshot in use. The file and the entry go, the
    // module is detached, and exactly one snapshotChanged code is sent.
    choose (10000);

    EXPECT_FALSE (fileOf ("soft").exists());
    EXPECT_TRUE (fileOf ("hard").exists());
    EXPECT_EQ (snapshotNames(), juce::StringArray ({ "hard" }));
    EXPECT_FALSE (alternative().usesSnapshot);
    EXPECT_EQ (alternative().snapshotName, "");
    EXPECT_EQ (buttonText(), "");
    EXPECT_EQ (codes.codes(), std::vector<int> { PresetLibraryCode::snapshotChanged });
}

TEST_F (ModulePanel, DeletingAnotherSnapshotKeepsThisModulesName)
{
    saveSnapshots ({ "soft", "hard" });
    use ("hard");

    // Deleting soft while hard is in use leaves this module's name and the button as they were.
    choose (10000);

    EXPECT_FALSE (fileOf ("soft").exists());
    EXPECT_EQ (snapshotNames(), juce::StringArray ({ "hard" }));
    EXPECT_TRUE (alternative().usesSnapshot);
    EXPECT_EQ (alternative().snapshotName, "hard");
    EXPECT_EQ (buttonText(), "hard");
}

TEST_F (ModulePanel, ASnapshotWhoseFileIsGoneKeepsItsEntry)
{
    saveSnapshots ({ "soft" });
    use ("soft");
    // The file is removed on disk first. The delete then keeps the list entry, but still detaches
    // the module.
    ASSERT_TRUE (fileOf ("soft").deleteFile());

    choose (10000);

    EXPECT_EQ (snapshotNames(), juce::StringArray ({ "soft" }));
    EXPECT_FALSE (alternative().usesSnapshot) << "still detached from its own snapshot";
}

TEST_F (ModulePanel, AnIndexOutsideTheListOrARefusedNameDeletesNothing)
{
    saveSnapshots ({ "soft" });
    use ("soft");
    // Adds a second entry named ../soft. Result 10002 is past the two entries, 11000 is far past
    // them, and 10001 is that refused name. None of them may touch the disk, the list, the module
    // or the codes.
    envelopeSnapshots().add (new OrvaneSnapshotEntry ("../soft", envelope->identifier->moduleType,
                                                      envelopeSnapshots()[0]->element));
    const auto tree = librarytest::treeOf (presetRoot.getFile());
    librarytest::CodeLog codes (library());

    for (int result : { 10002, 10000 + 1000, 10001 })
    {
        envelope->handleSubpresetMenuResult (result);
        EXPECT_EQ (librarytest::treeOf (presetRoot.getFile()), tree) << result;
        EXPECT_EQ (envelopeSnapshots().size(), 2) << result;
        EXPECT_TRUE (alternative().usesSnapshot) << result;
    }
    EXPECT_TRUE (codes.codes().empty());
}

TEST_F (ModulePanel, AFailingSaveChangesNothingAndShowsTheAlert)
{
    setAttack (0.2f);
    saveSnapshots ({ "pad" });
    use ("pad");
    setAttack (0.8f);
    const auto tree = librarytest::treeOf (presetRoot.getFile());
    const auto element = envelopeSnapshots()[0]->element.toString();
    {
        // Writes fail only inside this scope, so the save attempt fails. The alert appears later,
        // which is why messages are pumped until it is found.
        librarytest::FailingWrites failing;
        choose (2);
    }

    juce::Component* alert = nullptr;
    ASSERT_TRUE (testsupport::pumpMessages ([&] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (w->getName() == OrvaneModuleComponent::saveFailedText)
                    alert = w;
        return alert != nullptr;
    }));
    // The alert says why.
    EXPECT_EQ (alert->getDescription(), juce::String (OrvaneModuleComponent::saveFailedText) + ". input/output error");
    EXPECT_EQ (librarytest::treeOf (presetRoot.getFile()), tree);
    EXPECT_EQ (envelopeSnapshots()[0]->element.toString(), element);
    EXPECT_EQ (alternative().snapshotName, "pad");
    EXPECT_EQ (buttonText(), "pad");
    // Closes the alert and pumps until no modal component is left, so nothing remains open for
    // later tests.
    alert->exitModalState (0);
    testsupport::pumpMessages ([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

TEST_F (ModulePanel, SaveAsReachesTheMainPanelWithThisPanelsAlternative)
{
    // Result 3 hands this panel's alternative to the main panel's dialog. Once the editor has no
    // main component, the same choice does nothing.
    choose (3);
    ASSERT_EQ (mainPanel.dialogsFor.size(), 1u);
    EXPECT_EQ (mainPanel.dialogsFor[0], &alternative());

    editor().setMainComponent (nullptr, false);
    choose (3);
    EXPECT_EQ (mainPanel.dialogsFor.size(), 1u) << "without a host nothing happens";
}

TEST_F (ModulePanel, NewsOfAnotherModulesSnapshotLeavesTheButton)
{
    // Code 8 refreshes the button only when its module is the envelope's. Any other code refreshes
    // it regardless of the module.
    use ("mine", false);
    library().notifyListeners (8, lfoModule);
    EXPECT_EQ (buttonText(), "");
    library().notifyListeners (8, envelopeModule);
    EXPECT_EQ (buttonText(), "mine");
    use ("other", false);
    library().notifyListeners (2, 0);
    EXPECT_EQ (buttonText(), "other") << "every other code refreshes";
}

TEST_F (ModulePanel, APanelWhoseModuleIsNoAlternativeOfItsSlotOpensNothing)
{
    // Module 19 is not an alternative of this slot. Refreshing keeps the old text, and a click
    // shows no menu and opens no dialog.
    auto* stray = new RecordingPanel (&editor(), "stray", "stray", 19, true);
    slot->addModule (stray);
    stray->setBounds (0, 0, 380, 120);
    stray->subpresetButton->text = "kept";
    stray->updateSubpresetButton();
    EXPECT_EQ (stray->subpresetButton->text, "kept");
    ScriptedMenus menus (3);
    stray->buttonClicked (stray->subpresetButton);
    EXPECT_TRUE (menus.shown.empty());
    EXPECT_TRUE (mainPanel.dialogsFor.empty());
}

TEST_F (ModulePanel, APanelDeletedWhileItsMenuIsOpenActsOnNothing)
{
    saveSnapshots ({ "soft" });
    use ("soft");
    auto* panel = new RecordingPanel (&editor(), "envelope", "envelope", envelopeModule, true);
    slot->addModule (panel);
    // The panel is taken out of the slot's list without being deleted, so the unique_ptr becomes
    // its only owner.
    slot->panels.removeObject (panel, false);
    std::unique_ptr<RecordingPanel> owned (panel);

    // The runner deletes the panel while the menu is open and then answers 10000. The result must
    // not delete soft or detach the module.
    slotmenu::setRunner ([&] (const juce::PopupMenu&, const juce::PopupMenu::Options&) {
        owned.reset();   // the editor closes while the menu runs
        return 10000;
    });
    panel->buttonClicked (panel->subpresetButton);
    // Restores the default runner so that later tests show real menus.
    slotmenu::setRunner ({});

    EXPECT_TRUE (fileOf ("soft").exists());
    EXPECT_TRUE (alternative().usesSnapshot);
}

// -------------------------------------------------------------- stand-in library

TEST (PanelOnStandIn, TheButtonStaysEmptyAndOpensNothing)
{
    // The processor here has no preset library: the button stays empty, a click shows no menu, and
    // result 10000 changes nothing.
    guitest::ensureFactoryWavetables();
    guitest::TestEditorInstall install;
    auto processor = proctest::makeProcessor();
    auto* editor = dynamic_cast<guitest::TestEditor*> (processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getPresetLibrary(), nullptr);
    {
        ModuleSlot s (editor, nullptr, modulationSlot, true, false);
        auto* panel = new RecordingPanel (editor, "envelope", "envelope", envelopeModule, true);
        s.addModule (panel);
        s.setBounds (0, 0, 380, 120);
        panel->updateSubpresetButton();
        s.setActiveModule (0, true);
        EXPECT_EQ (panel->subpresetButton->text, "");

        guitest::DesktopHost host (s);
        guitest::InputDriver mouse;
        ScriptedMenus menus (5);
        mouse.click (*panel->subpresetButton);
        EXPECT_TRUE (menus.shown.empty());
        panel->handleSubpresetMenuResult (10000);
        EXPECT_EQ (panel->subpresetButton->text, "");
    }
}
} // namespace
} // namespace module_panel_test
} // namespace slottest
