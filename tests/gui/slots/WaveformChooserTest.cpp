// The wavetable display and its chooser: stored positions, geometry, the
// choice, the marks, closing and lifetime, a table whose file gave none and
// a list with no table. Against a list of our own tables, and on the real
// processor with the factory set or without tables.

#include "dsp/WavetableEntry.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ZEKFolders.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/WaveformComponent.h"
#include "gui/slots/WaveformSelector.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/RecordingEditorInterface.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/app/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace waveform_chooser_test
{
namespace
{
constexpr int table1 = 28, table2 = 29, faderRow = 30; // OSC1

// A list of n tables, each one sine cycle, named "t<i>".
struct TableList
{
    explicit TableList (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            auto* e = entries.add (new WavetableEntry());
            e->displayName = "t" + juce::String (i);
            e->number = i + 1;
            e->numberText = juce::String (i + 1).paddedLeft ('0', 3);
            for (int s = 0; s < WavetableEntry::level0Size; ++s)
                e->levels[0][(size_t) s] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * s / WavetableEntry::level0Size);
            list.add (e);
        }
    }
    juce::OwnedArray<WavetableEntry> entries;
    juce::Array<WavetableEntry*> list;
};

// A double-click handed straight to the grid: its press, then the double-click.
// Real presses may lie further apart than the double-click time on a busy machine.
void doubleClickCell (WaveformSelectorViewportComponent& grid, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (int clicks)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &grid, &grid, now, at, now, clicks, false);
    };
    grid.mouseDown (event (2));
    grid.mouseDoubleClick (event (2));
}

class Chooser : public ::testing::Test
{
protected:
    Chooser()
    {
        editor.mainComponent = &main;
        editor.synthesizer = &synth; // its marks; the tables come from the test's own list
    }

    std::unique_ptr<WaveformComponent> make (const TableList& tables, int oscillator = 0)
    {
        auto w = std::make_unique<WaveformComponent> (&editor, oscillator, juce::Colour (0xFFFA0043), table1 + 7 * oscillator,
                                                      table2 + 7 * oscillator, faderRow + 7 * oscillator);
        w->bank = &tables.list;
        w->setBounds (8, 27, 114, 70);
        panel.addAndMakeVisible (*w);
        return w;
    }

    guitest::RecordingEditorInterface editor;
    OrvaneSynthesizer synth;
    guitest::HostPanel main { 1069, 682 };
    juce::Component panel;
    guitest::InputDriver mouse;
    std::unique_ptr<guitest::DesktopHost> host;
};

// The preview's caption: the table's number as its file writes it, so
// "044 Sync Saw 8.wdf" reads "044 Sync Saw 8" wherever it sits in the list.
TEST (WaveformChooserCaption, IsTheFilesNumberThenTheName)
{
    struct Case
    {
        const char* numberText;
        const char* name;
        const char* caption;
    };
    for (const auto& c : { Case { "044", "Sync Saw 8", "044 Sync Saw 8" }, Case { "7", "Seven", "7 Seven" },
                           Case { "", "lain", "lain" } })
    {
        WavetableEntry e;
        e.numberText = c.numberText;
        e.displayName = c.name;
        EXPECT_EQ (WaveformSelector::labelOf (e), c.caption);
    }
}

TEST (WaveformPositions, StoredValuesReadBackToTheNearestPosition)
{
    EXPECT_EQ (WaveformComponent::positionFor (3.0f / 8191.0f, 64), 3);
    EXPECT_EQ (WaveformComponent::positionFor (0.5f, 4097), 4096);
    EXPECT_EQ (WaveformComponent::positionFor (0.5f, 4096), -1);
    EXPECT_EQ (WaveformComponent::positionFor (64.0f / 8191.0f, 64), -1);
    EXPECT_EQ (WaveformComponent::positionFor (std::nanf (""), 64), -1);
    EXPECT_EQ (WaveformComponent::positionFor (-1.0f, 64), -1);
}

TEST_F (Chooser, GeometryTakeOverAndTheCurve)
{
    TableList tables (20);
    auto w = make (tables);
    EXPECT_EQ (w->nameButtons[0]->getBounds(), juce::Rectangle<int> (0, 0, 75, 16));
    EXPECT_EQ (w->nameButtons[1]->getBounds(), juce::Rectangle<int> (0, 54, 75, 16));
    EXPECT_EQ (w->fader->getBounds(), juce::Rectangle<int> (86, 2, 11, 64));

    auto image = guitest::snapshot (*w);
    EXPECT_TRUE (guitest::pixelIs (image, 40, 35, juce::Colour (0xFF262626), 0)); // nothing taken over: background only
    EXPECT_EQ (w->tableIndex[0], -1);

    editor.values[table1] = 12.0f / 8191.0f;
    editor.values[table2] = 12.0f / 8191.0f;
    editor.values[faderRow] = 1.0f;
    w->refreshParameters();
    EXPECT_EQ (w->tableIndex[0], 12);
    EXPECT_EQ (w->nameButtons[0]->getButtonText(), "t12");
    image = guitest::snapshot (*w);
    // One sine cycle from x 4 to 72, 15 pixels either side of y 35.
    EXPECT_GT (guitest::countPixels (image, { 4, 18, 70, 6 }, juce::Colour (0xFFFA0043), 60), 3);
    EXPECT_GT (guitest::countPixels (image, { 4, 46, 70, 6 }, juce::Colour (0xFFFA0043), 60), 3);
    w->setModuleEnabled (false);
    image = guitest::snapshot (*w);
    EXPECT_GT (guitest::countPixels (image, { 4, 18, 70, 34 }, juce::Colour (0xFF2E2E2E), 2), 20);

    // Outside the list: nothing changes.
    w->parameterChanged (table1, 30.0f / 8191.0f, 0.0f);
    EXPECT_EQ (w->tableIndex[0], 12);
    EXPECT_EQ (w->nameButtons[0]->getButtonText(), "t12");
}

struct WidthRow
{
    const char* name;
    int tables;
    int width;
    bool scrolls;
};

class ChooserWidth : public Chooser, public ::testing::WithParamInterface<WidthRow> {};

TEST_P (ChooserWidth, TenColumnsAndRoomForTheScrollBarOnlyAbove110Tables)
{
    TableList tables (GetParam().tables);
    auto w = make (tables);
    auto* s = w->openChooser (0);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->width, GetParam().width);
    EXPECT_EQ (s->viewport->getBounds(), juce::Rectangle<int> (0, 101, GetParam().width, 331));
    EXPECT_EQ (s->viewport->getVerticalScrollBar().isVisible(), GetParam().scrolls);
    EXPECT_EQ (s->getHeight(), 431);
    w->closeChooser();
}

INSTANTIATE_TEST_SUITE_P (Table, ChooserWidth, ::testing::Values (
    WidthRow { "t110_fits", 110, 600, false }, WidthRow { "t111_scrolls", 111, 614, true }, WidthRow { "empty", 0, 600, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Chooser, OpensBesideThePanelColumnAndPointsMapToCells)
{
    TableList tables (64);
    auto w = make (tables, 2);
    auto* s = w->openChooser (1);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getPosition(), juce::Point<int> (122, 134));
    EXPECT_EQ (s->getParentComponent(), &main);
    EXPECT_EQ (s->positionAt ({ 125, 70 }), 22);
    EXPECT_EQ (s->positionAt ({ 599, 0 }), 9);
    EXPECT_EQ (s->positionAt ({ 10, 190 }), 60);
    EXPECT_EQ (s->positionAt ({ 250, 190 }), -1); // 64.. do not exist
    EXPECT_EQ (s->hoverIndex, -1);                 // nothing taken over yet: no preview, no chosen cell
    EXPECT_EQ (s->chosenIndex, -1);
    w.reset(); // closes the chooser with it
    EXPECT_EQ (main.getNumChildComponents(), 0);
}

TEST_F (Chooser, AClickChoosesAndStaysOpenThePreviewClosesAndAClickBeforeAnOutsidePressIsKept)
{
    TableList tables (64);
    auto w = make (tables);
    host = std::make_unique<guitest::DesktopHost> (main);
    auto* s = w->openChooser (0);
    auto& grid = *s->grid;
    mouse.click (grid, { 125.0f, 70.0f });
    EXPECT_EQ (s->chosenIndex, 22);
    EXPECT_EQ (s->hoverIndex, 22);
    EXPECT_EQ (w->selector, s); // still open
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 28 " + juce::String (22.0f / 8191.0f).toStdString());
    EXPECT_EQ (w->nameButtons[0]->getButtonText(), "t22");

    // The chosen cell: slot colour behind a black curve; a marked cell: the colour x 0.2.
    auto image = guitest::snapshot (grid);
    EXPECT_TRUE (guitest::pixelIs (image, 122, 62, juce::Colour (0xFFFA0043), 0));
    doubleClickCell (grid, { 10.0f, 10.0f });
    EXPECT_TRUE ((*w->marksFor (0))[0]);
    EXPECT_FALSE ((*w->marksFor (1))[0]);
    doubleClickCell (grid, { 130.0f, 40.0f });
    doubleClickCell (grid, { 130.0f, 40.0f });
    EXPECT_FALSE ((*w->marksFor (0))[12]); // twice: unmarked again
    doubleClickCell (grid, { 130.0f, 70.0f });
    EXPECT_EQ (s->chosenIndex, 22);
    // Chosen and marked: white curve on the slot colour; marked only: the colour x 0.2 behind it.
    image = guitest::snapshot (grid);
    EXPECT_GT (guitest::countPixels (image, { 121, 61, 58, 28 }, juce::Colours::white, 60), 5);
    s->chosenIndex = 5;
    image = guitest::snapshot (grid);
    EXPECT_TRUE (guitest::pixelIs (image, 126, 66, juce::Colour (0xFF32000D), 1)); // inside the hover frame
    EXPECT_TRUE (guitest::pixelIs (image, 2, 2, juce::Colour (0xFF32000D), 1));

    // A click, then at once the close: the pending choice still lands.
    editor.calls.clear();
    mouse.down (grid, { 70.0f, 10.0f });
    w->closeChooser();
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 28 " + juce::String (1.0f / 8191.0f).toStdString());
    EXPECT_EQ (w->selector, nullptr);
    host.reset();

    // A press on the preview closes.
    host = std::make_unique<guitest::DesktopHost> (main);
    s = w->openChooser (0);
    EXPECT_EQ (s->hoverIndex, 1);
    mouse.click (*s, { 300.0f, 50.0f });
    EXPECT_EQ (w->selector, nullptr);
}

TEST_F (Chooser, AfterAWheelScrollWithoutAMoveTheClickedCellIsApplied)
{
    TableList tables (150);
    auto w = make (tables);
    host = std::make_unique<guitest::DesktopHost> (main);
    auto* s = w->openChooser (0);
    mouse.move (*s->grid, { 30.0f, 15.0f });
    EXPECT_EQ (s->hoverIndex, 0);
    mouse.wheel (*s->viewport, { 30.0f, 15.0f }, -1.0f);
    ASSERT_GT (s->viewport->getViewPositionY(), 0);
    const int under = s->positionAt ({ 30, 15 + s->viewport->getViewPositionY() });
    ASSERT_GT (under, 0);
    // Press without a move: the cell under the pointer, not the one previewed, is taken.
    mouse.down (*s->grid, { 30.0f, 15.0f + (float) s->viewport->getViewPositionY() });
    mouse.up (*s->grid, { 30.0f, 15.0f + (float) s->viewport->getViewPositionY() });
    EXPECT_EQ (s->chosenIndex, under);
    EXPECT_EQ (w->tableIndex[0], under);
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 28 " + juce::String ((float) under / 8191.0f).toStdString());
    w->closeChooser();
}

TEST_F (Chooser, ANameButtonOpensItModallyAndAPressOutsideClosesItKeepingTheChoice)
{
    TableList tables (64);
    auto w = make (tables);
    main.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 400, 200);
    host = std::make_unique<guitest::DesktopHost> (main);
    // Steps queued before the click run inside the modal loop.
    bool wasModal = false, closedByThePress = false;
    juce::MessageManager::callAsync ([&]
    {
        if (w->selector == nullptr)
            return;
        wasModal = w->selector->isCurrentlyModal();
        mouse.click (*w->selector->grid, { 250.0f, 10.0f });
        mouse.click (main, { 1000.0f, 600.0f });
        closedByThePress = w->selector == nullptr;
        w->closeChooser(); // in case the outside press did not close it, so the modal loop ends
    });
    w->buttonClicked (w->nameButtons[0].get());
    EXPECT_TRUE (wasModal);
    EXPECT_TRUE (closedByThePress) << "the press outside did not close the chooser";
    EXPECT_EQ (w->tableIndex[0], 4);
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 28 " + juce::String (4.0f / 8191.0f).toStdString());
}

// Escape closes the open chooser as a press outside does: the table chosen
// by a click stays, the one only previewed is not taken. Other keys go on to
// the window behind it (the computer keyboard), while it is open and after.
TEST_F (Chooser, EscapeClosesItWithTheChoiceAsItWasAndTheWindowKeepsTheKeys)
{
    struct KeyWatch : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { ++presses; return false; }
        bool keyStateChanged (bool, juce::Component*) override { ++changes; return false; }
        int presses = 0, changes = 0;
    } keys;

    TableList tables (64);
    editor.values[table1] = 7.0f / 8191.0f;
    auto w = make (tables);
    w->refreshParameters();
    main.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 400, 200);
    main.addKeyListener (&keys);
    host = std::make_unique<guitest::DesktopHost> (main);

    bool wasModal = false, letterUsed = true, openAfterLetter = false, escapeUsed = false, closedByEscape = false;
    int hovered = -1, changesWhileOpen = 0;
    juce::MessageManager::callAsync ([&]
    {
        auto* s = w->selector;
        if (s == nullptr)
            return;
        wasModal = s->isCurrentlyModal();
        mouse.move (*s->grid, { 130.0f, 40.0f }); // cell 12 previewed, not chosen
        hovered = s->hoverIndex;
        letterUsed = mouse.keyPress (main, juce::KeyPress ('s'));
        openAfterLetter = w->selector != nullptr;
        mouse.keyStateChange (main, true);
        mouse.keyStateChange (main, false);
        changesWhileOpen = keys.changes;
        escapeUsed = mouse.keyPress (main, juce::KeyPress (juce::KeyPress::escapeKey));
        closedByEscape = w->selector == nullptr;
        w->closeChooser(); // in case Escape did not close it, so the modal loop ends
    });
    w->buttonClicked (w->nameButtons[0].get());

    EXPECT_TRUE (wasModal);
    EXPECT_EQ (hovered, 12);
    EXPECT_FALSE (letterUsed);
    EXPECT_TRUE (openAfterLetter) << "a letter closed the chooser";
    EXPECT_EQ (keys.presses, 1) << "the letter did not reach the window";
    EXPECT_EQ (changesWhileOpen, 2) << "key changes did not reach the window";
    EXPECT_TRUE (escapeUsed) << "Escape was not taken";
    EXPECT_TRUE (closedByEscape) << "Escape did not close the chooser";
    EXPECT_EQ (w->tableIndex[0], 7);
    EXPECT_TRUE (editor.callsStartingWith ("set").empty());

    // Closed: the keys are the window's again.
    mouse.keyStateChange (main, true);
    mouse.keyStateChange (main, false);
    EXPECT_EQ (keys.changes, 4);
    EXPECT_FALSE (mouse.keyPress (main, juce::KeyPress ('s')));
    EXPECT_EQ (keys.presses, 2);
    main.removeKeyListener (&keys);
}

// A table whose file gave none keeps its cell, crossed out in the accent
// colour instead of drawn flat, and the preview says why in place of the curve.
TEST_F (Chooser, ATableWhoseFileGaveNoneIsCrossedOutAndThePreviewSaysWhy)
{
    TableList tables (20);
    auto& unreadable = *tables.entries[3];
    unreadable.readProblem = "holds 0 of 16376 bytes";
    for (auto& level : unreadable.levels)
        std::fill (level.begin(), level.end(), 0.0f);
    EXPECT_EQ (WaveformSelector::problemOf (unreadable), "unreadable: holds 0 of 16376 bytes");
    EXPECT_EQ (WaveformSelector::problemOf (*tables.entries[4]), "");

    auto w = make (tables);
    auto* s = w->openChooser (0);
    ASSERT_NE (s, nullptr);
    const auto accent = ZEKPalette::colour (ZEKPalette::accent);
    auto grid = guitest::snapshot (*s->grid);
    EXPECT_GT (guitest::countPixels (grid, s->grid->cellArea (3).reduced (2), accent, 60), 20);
    EXPECT_EQ (guitest::countPixels (grid, s->grid->cellArea (3).reduced (2), juce::Colours::white, 60), 0); // no curve
    EXPECT_EQ (guitest::countPixels (grid, s->grid->cellArea (4).reduced (2), accent, 60), 0);

    s->hoverCell (3);
    auto preview = guitest::snapshot (*s, { 0, 0, 600, 100 });
    EXPECT_GT (guitest::countPixels (preview, { 10, 35, 580, 24 }, accent, 60), 20);
    EXPECT_EQ (guitest::countPixels (preview, { 10, 60, 580, 35 }, juce::Colour (0xFFFA0043), 60), 0);
    s->hoverCell (4);
    preview = guitest::snapshot (*s, { 0, 0, 600, 100 });
    EXPECT_GT (guitest::countPixels (preview, { 10, 60, 580, 35 }, juce::Colour (0xFFFA0043), 60), 20);
    EXPECT_EQ (guitest::countPixels (preview, { 10, 35, 580, 24 }, accent, 60), 0);
    w->closeChooser();
}

// With no table the chooser says why and how to install them, over the
// whole of it, instead of showing a black panel.
TEST_F (Chooser, WithNoTableItSaysWhyInPlaceOfTheGrid)
{
    TableList none (0);
    auto w = make (none);
    auto* s = w->openChooser (0);
    ASSERT_NE (s, nullptr);
    // The synthesizer was never built: its notice is empty.
    EXPECT_EQ (s->emptyNotice, WaveformSelector::emptyNoticeFor ({}));
    EXPECT_TRUE (s->emptyNotice.contains ("orvane_wavetables --install"));
    const auto image = guitest::snapshot (*s);
    const auto text = ZEKPalette::colour (ZEKPalette::text);
    EXPECT_GT (guitest::countPixels (image, { 0, 0, 600, 100 }, text, 60), 50);
    EXPECT_GT (guitest::countPixels (image, { 0, 101, 600, 330 }, text, 60), 50);
    w->closeChooser();
}

//==============================================================================
// On the real processor: the factory tables and the marks' home.

class ChooserOnProcessor : public guitest::RealProcessorFixture {};

TEST_F (ChooserOnProcessor, MarksLiveWithTheSynthesizerNotTheEditor)
{
    guitest::HostPanel mainPanel (1069, 682);
    editor().setMainComponent (&mainPanel, false);
    {
        WaveformComponent w (&editor(), 1, juce::Colours::orange, 35, 36, 37);
        w.setBounds (8, 27, 114, 70);
        ASSERT_GE (w.numTables(), 64);
        auto* s = w.openChooser (0);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->width, 600);
        doubleClickCell (*s->grid, { 130.0f, 40.0f }); // cell 12
        EXPECT_TRUE ((*w.marksFor (0))[12]);
        EXPECT_FALSE ((*w.marksFor (1))[12]);
        w.closeChooser();
        deliver();
        EXPECT_NEAR (editor().getParameter (35), 12.0f / 8191.0f, 1e-7f);
        EXPECT_EQ (w.nameButtons[0]->getButtonText(), w.entry (12)->displayName);
    }
    editor().setMainComponent (nullptr, false);
    deleteEditor();

    guitest::HostPanel again (1069, 682);
    editor().setMainComponent (&again, false);
    {
        WaveformComponent w (&editor(), 1, juce::Colours::orange, 35, 36, 37);
        EXPECT_TRUE ((*w.marksFor (0))[12]); // same processor: the mark is still there
    }
    editor().setMainComponent (nullptr, false);
    deleteEditor();

    real.restart();
    {
        WaveformComponent w (&editor(), 1, juce::Colours::orange, 35, 36, 37);
        EXPECT_FALSE ((*w.marksFor (0))[12]); // a new processor starts without marks
    }
}

// A first start whose install of the factory set fails (the wavetable
// folder is read-only) leaves a chooser that names the folder and the cause
// and says how to install the tables.
TEST (ChooserWithoutTables, AFailedInstallIsToldInPlaceOfTheGrid)
{
    const auto folder = ZEKFolders::getInstance()->wavetablesFolder;
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    guitest::TestEditorInstall install;
    testsupport::TempFolder presetRoot;
    std::optional<librarytest::RealProcessor> real;
    {
        testsupport::ReadOnlyFolder readOnly (folder);
        if (! readOnly.isReal())
            GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
        proctest::resetApplicationFiles();
        real.emplace (presetRoot.getFile());
    }

    auto* editor = dynamic_cast<guitest::TestEditor*> ((*real)->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    guitest::HostPanel mainPanel (1069, 682);
    editor->setMainComponent (&mainPanel, false);
    {
        WaveformComponent w (editor, 1, juce::Colours::orange, 35, 36, 37);
        w.setBounds (8, 27, 114, 70);
        EXPECT_EQ (w.numTables(), 0);
        auto* s = w.openChooser (0);
        ASSERT_NE (s, nullptr);
        const auto& notice = s->emptyNotice;
        EXPECT_TRUE (notice.contains ("Factory wavetables not installed in " + folder.getFullPathName())) << notice;
        EXPECT_TRUE (notice.contains (std::strerror (EROFS)) || notice.contains (std::strerror (EACCES))) << notice;
        EXPECT_TRUE (notice.contains ("orvane_wavetables --install")) << notice;
        const auto image = guitest::snapshot (*s);
        EXPECT_GT (guitest::countPixels (image, { 0, 101, 600, 330 }, ZEKPalette::colour (ZEKPalette::text), 60), 50);
        w.closeChooser();
    }
    editor->setMainComponent (nullptr, false);
    delete editor;
    librarytest::deliverQueued();
}
} // namespace
} // namespace waveform_chooser_test
