// The LFO's wave display and shape grid: layout, phase drags, shapes,
// double-clicks, the mix display and the learn overlays.

#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/LfoWaveDrawing.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace waveform_lfo_test
{
namespace
{
// LFO 1 (k = 0).
constexpr int phase1 = 202, phase2 = 203, type1 = 204, type2 = 205, mixRow = 208;

// Each test starts from LFO 1 with its five parameters registered and the editor double wired to
// the store and to `main`. Shapes 9 and 5 and a mix of 1 are seeded, and the selector is built at
// 192 by 70. `refreshParameters` reads those values, so the wave tables already match them before
// any test body runs.
class LfoDisplay : public ::testing::Test
{
protected:
    LfoDisplay()
    {
        for (int i : { phase1, phase2, type1, type2, mixRow })
            store.add (i, "LFO1/P" + juce::String (i), "P" + juce::String (i));
        editor.parameterManager = &store;
        editor.mainComponent = &main;
        // Shape indices are stored as index / 8191, so 9 / 8191 selects shape 9 and 5 / 8191
        // selects shape 5, as `LayoutAt192By70` checks.
        editor.values[type1] = 9.0f / 8191.0f;
        editor.values[type2] = 5.0f / 8191.0f;
        editor.values[mixRow] = 1.0f;
        // The arguments are the editor, the lit colour, the LFO index (0), the two shape ids, the
        // mix id and then the two phase ids. The display tests probe for this same colour.
        selector = std::make_unique<LFOWavetableSelector> (&editor, juce::Colour (0xFF7AFD00), 0, type1, type2, mixRow, phase1, phase2);
        selector->setBounds (0, 0, 192, 70);
        selector->refreshParameters();
    }

    // Real mouse input needs the selector on a desktop host, so the drag and double-click tests
    // call this first. The grid test hosts `main` instead, because the grid is placed there.
    void show() { host = std::make_unique<guitest::DesktopHost> (*selector); }

    guitest::ParameterStoreDouble store;
    guitest::RecordingEditorInterface editor;
    // Shape grids opened by the selector become children of this panel, as
    // `DestroyingItWithTheGridOpenTakesTheGridAlong` counts.
    guitest::HostPanel main { 1069, 682 };
    std::unique_ptr<LFOWavetableSelector> selector;
    guitest::InputDriver mouse;
    std::unique_ptr<guitest::DesktopHost> host;
};

TEST_F (LfoDisplay, LayoutAt192By70)
{
    // The wave area is 88 px wide. Wave 1's button sits at y 3 and wave 2's at y 38, and the fader
    // at x 91 to 101 separates the waves from the mix display, which starts at x 106.
    EXPECT_EQ (selector->waveAreaWidth, 88);
    EXPECT_EQ (selector->fader->getBounds(), juce::Rectangle<int> (91, 3, 11, 67));
    EXPECT_EQ (selector->nameButtons[0]->getBounds(), juce::Rectangle<int> (68, 3, 20, 10));
    EXPECT_EQ (selector->nameButtons[1]->getBounds(), juce::Rectangle<int> (68, 38, 20, 10));
    EXPECT_EQ (selector->mixDisplay->getBounds(), juce::Rectangle<int> (106, 6, 84, 58));
    EXPECT_EQ (selector->waveTable[0], lfowave::shape (9));
    EXPECT_EQ (selector->waveTable[1], lfowave::shape (5));
}

TEST (LfoPhase, DragsMoveThePhaseAgainstThePointerAndWrap)
{
    // The phase moves against the pointer by dx / width and wraps into [0, 1). From 0.75, a 44 px
    // move gives 0.75 - 44/88 = 0.25, and -44 px from 0.1 gives 0.6. A full width returns the
    // start, and a NaN start is read as 0, so 0 - 22/88 wraps to 0.75.
    EXPECT_FLOAT_EQ (LFOWavetableSelector::draggedPhase (0.75f, 44, 88), 0.25f);
    EXPECT_FLOAT_EQ (LFOWavetableSelector::draggedPhase (0.1f, -44, 88), 0.6f);
    EXPECT_FLOAT_EQ (LFOWavetableSelector::draggedPhase (0.3f, 88, 88), 0.3f);
    EXPECT_FLOAT_EQ (LFOWavetableSelector::draggedPhase (std::nanf (""), 22, 88), 0.75f);
}

TEST_F (LfoDisplay, APhaseDragOpensAGestureWritesTheLastStepAndCloses)
{
    editor.values[phase1] = 0.75f;
    selector->refreshParameters();
    show();
    // The 44 px drag at y 15, in the upper half, moves wave 1 (id 202) from 0.75 to 0.25. Only the
    // last step is checked, because the step values in between depend on how the driver splits the
    // drag.
    mouse.drag (*selector, { 20.0f, 15.0f }, { 64.0f, 15.0f }, 4);
    const auto calls = editor.calls;
    ASSERT_GE (calls.size(), 3u);
    EXPECT_EQ (calls.front(), "begin 202");
    EXPECT_EQ (calls.back(), "end 202");
    EXPECT_EQ (calls[calls.size() - 2], "set 202 0.25");
    // After release, -1 means that no wave is being dragged.
    EXPECT_EQ (selector->dragWave, -1);

    // Wave 2 below the middle; a press right of the displays drags nothing.
    editor.calls.clear();
    mouse.drag (*selector, { 20.0f, 50.0f }, { 30.0f, 50.0f }, 2);
    EXPECT_EQ (editor.calls.front(), "begin 203");
    editor.calls.clear();
    // x 103 is right of the fader, which ends at 101, and left of the mix display, which starts at
    // 106.
    mouse.drag (*selector, { 103.0f, 50.0f }, { 104.0f, 60.0f }, 2); // between the fader and the mix display
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (LfoDisplay, DoubleClicksResetAPhaseOrTheMix)
{
    show();
    // Double-clicks in the upper and lower halves of the wave area reset the matching phase to 0.
    // One at (105, 2) resets the mix (id 208) to its middle value, 0.5.
    mouse.doubleClick (*selector, { 30.0f, 10.0f });
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 202 0");
    mouse.doubleClick (*selector, { 30.0f, 60.0f });
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 203 0");
    mouse.doubleClick (*selector, { 105.0f, 2.0f });
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 208 0.5");
}

TEST_F (LfoDisplay, TheGridChoosesAShapeAndAnythingOutsideIsIgnored)
{
    // `shapeAt` maps a point in the 240 by 240 grid to a shape 0 to 15. The bottom-right corner
    // gives 15, and a point right of the grid gives -1.
    EXPECT_EQ (LFOTableSelector::shapeAt ({ 10, 10 }), 0);
    EXPECT_EQ (LFOTableSelector::shapeAt ({ 230, 230 }), 15);
    EXPECT_EQ (LFOTableSelector::shapeAt ({ 250, 10 }), -1);

    // For LFO 1, the grid for wave 2 opens at (760, 90) inside `main`.
    auto* grid = selector->openShapeGrid (1);
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (grid->getBounds(), juce::Rectangle<int> (760, 90, 240, 240));
    host = std::make_unique<guitest::DesktopHost> (main);
    // One click picks shape 15. It closes the popup, writes 15 / 8191 to the second shape
    // parameter and updates `waveTable[1]` at once.
    mouse.click (*grid, { 230.0f, 230.0f });
    EXPECT_EQ (selector->tablePopup, nullptr);
    EXPECT_EQ (editor.callsStartingWith ("set").back(), "set 205 " + juce::String (15.0f / 8191.0f).toStdString());
    EXPECT_EQ (selector->waveTable[1], lfowave::shape (15));

    // Values beyond shape 15 (16 / 8191 and 1.0) leave the table at shape 9, while 0 is a valid
    // index and selects shape 0.
    selector->parameterChanged (type1, 16.0f / 8191.0f, 0.0f);
    selector->parameterChanged (type1, 1.0f, 0.0f);
    EXPECT_EQ (selector->waveTable[0], lfowave::shape (9));
    selector->parameterChanged (type1, 0.0f, 0.0f);
    EXPECT_EQ (selector->waveTable[0], lfowave::shape (0));
}

TEST_F (LfoDisplay, TheLowerChannelsOpenTheGridLowerDown)
{
    // The fourth LFO (index 3) has its own ids, and its grid opens at y 370 instead of the y 90
    // that LFO 1 uses.
    LFOWavetableSelector fourth (&editor, juce::Colours::pink, 3, 240, 241, 244, 238, 239);
    auto* grid = fourth.openShapeGrid (0);
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (grid->getY(), 370);
    auto* other = selector->openShapeGrid (1);
    EXPECT_EQ (other->getY(), 90);
}

TEST_F (LfoDisplay, TheMixShowsWave1AtOneWave2AtZeroAndPosition256ReadsPoint0)
{
    auto& mix = *selector->mixDisplay;
    // `renderMix` redraws `curveImage` on each call, so each result is copied; otherwise both
    // sides of a comparison could share one image.
    auto rendered = [&] (const float* a, const float* b, float m)
    {
        mix.renderMix (a, b, 0.0f, 0.0f, m, 84, 54);
        return mix.curveImage.createCopy();
    };
    const auto* s9 = lfowave::shape (9);
    const auto* s5 = lfowave::shape (5);
    auto same = [] (const juce::Image& x, const juce::Image& y)
    {
        for (int j = 0; j < x.getHeight(); ++j)
            for (int i = 0; i < x.getWidth(); ++i)
                if (x.getPixelAt (i, j) != y.getPixelAt (i, j))
                    return false;
        return true;
    };
    // A mix of 1 draws only wave 1 and a mix of 0 only wave 2, each compared against a half mix of
    // that wave with itself. A half mix of two different waves differs from either.
    EXPECT_TRUE (same (rendered (s9, s5, 1.0f), rendered (s9, s9, 0.5f)));
    EXPECT_TRUE (same (rendered (s9, s5, 0.0f), rendered (s5, s5, 0.5f)));
    EXPECT_FALSE (same (rendered (s9, s5, 0.5f), rendered (s9, s9, 0.5f)));
    // An index of 256 wraps to the table's first sample.
    EXPECT_FLOAT_EQ (lfowave::at (s9, 256), s9[0]);
}

TEST_F (LfoDisplay, ThePlayedPartIsLitUpToTheMarkerAndTheModuleOffGreysEverything)
{
    auto& mix = *selector->mixDisplay;
    // With the marker at x 42, the lit colour (tolerance 90) appears in columns 20 to 39 and
    // nowhere in columns 50 to 69.
    mix.markerX = 42;
    auto image = guitest::snapshot (mix);
    const int litLeft = guitest::countPixels (image, { 20, 0, 20, 58 }, juce::Colour (0xFF7AFD00), 90);
    const int litRight = guitest::countPixels (image, { 50, 0, 20, 58 }, juce::Colour (0xFF7AFD00), 90);
    EXPECT_GT (litLeft, 5);
    EXPECT_EQ (litRight, 0);

    // With the module off, no pixel anywhere comes within 60 of the lit colour, and the wave area
    // shows the grey 2C2C2C.
    selector->setModuleEnabled (false);
    image = guitest::snapshot (*selector);
    EXPECT_EQ (guitest::countPixels (image, image.getBounds(), juce::Colour (0xFF7AFD00), 60), 0);
    EXPECT_GT (guitest::countPixels (image, { 0, 0, 88, 70 }, juce::Colour (0xFF2C2C2C), 0), 20);
}

TEST_F (LfoDisplay, OverlaysOnlyOnThePhasesAndAMixControllerShowsOnNeither)
{
    // Learn mode creates one overlay per wave, over the same y ranges as the two name buttons.
    editor.setMidiLearnMode (true);
    ASSERT_NE (selector->midiLearnOverlay[0], nullptr);
    ASSERT_NE (selector->midiLearnOverlay[1], nullptr);
    EXPECT_EQ (selector->midiLearnOverlay[0]->getBounds(), juce::Rectangle<int> (0, 3, 88, 32));
    EXPECT_EQ (selector->midiLearnOverlay[1]->getBounds(), juce::Rectangle<int> (0, 38, 88, 32));
    // A controller on the mix row reaches neither overlay; one on phase 2 goes to overlay 1.
    selector->midiCcAssigned (mixRow, 9, false);
    EXPECT_EQ (selector->midiLearnOverlay[0]->getController(), -1);
    EXPECT_EQ (selector->midiLearnOverlay[1]->getController(), -1);
    selector->midiCcAssigned (phase2, 11, false);
    EXPECT_EQ (selector->midiLearnOverlay[1]->getController(), 11);
    editor.setMidiLearnMode (false);
    EXPECT_EQ (selector->midiLearnOverlay[0], nullptr);
}

TEST_F (LfoDisplay, DestroyingItWithTheGridOpenTakesTheGridAlong)
{
    // The grid is added to `main`, and destroying the selector removes it again.
    selector->openShapeGrid (0);
    EXPECT_EQ (main.getNumChildComponents(), 1);
    selector.reset();
    EXPECT_EQ (main.getNumChildComponents(), 0);
}
} // namespace
} // namespace waveform_lfo_test
