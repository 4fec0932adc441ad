// The step-sequencer panel: pointer mapping, the interpolated fill of a fast
// drag with one write per changed step, the immediate actions' bar values,
// the loop columns and the playing-step highlight.

#include "gui/framework/ZEKLoopSelection.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneModSeq.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/SeqModulationModule.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <memory>

namespace sequencer_slot_test
{
namespace
{
// Parameter numbers on channel 0: the sixteen steps are 262..277, so 278 is the first parameter
// past them.
constexpr int firstStep = 262, note = 617, loopStart = 259, loopEnd = 260;

// A step editor on a recording editor interface.
class StepEditor : public ::testing::Test
{
protected:
    // recorder is declared before seq, so it is constructed first and seq is handed a pointer to a
    // live recorder.
    StepEditor() : seq (&recorder, loopStart, loopEnd, firstStep, note, juce::Colour (0xFF7AFD00u)) {}

    // Only the "set " calls count as writes; any other recorded call is ignored.
    std::vector<std::string> writes() const { return recorder.callsStartingWith ("set "); }

    // Builds the expected write for a step: write (4, 0.5f) names parameter 266 with the value
    // printed by juce::String.
    static std::string write (int step, float p)
    {
        return "set " + std::to_string (firstStep + step) + " " + juce::String (p).toStdString();
    }

    guitest::RecordingEditorInterface recorder;
    OrvaneModSeq seq;
};

// The loop columns and the bars take their alpha bytes by the alpha rule: at
// full fade a column is 0.1 (0x19), a bar outside the loop 0.5 (0x7F) and one
// inside it opaque; JUCE's rounding would give 0x1A and 0x80.
struct StepColourCase
{
    const char* name;
    int x, y;
    juce::uint8 alpha;   // of the module colour over the display background
    // The alpha byte JUCE's rounding would give; it is equal to alpha where the two rules agree.
    juce::uint8 roundedAlpha;
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo (const StepColourCase& c, std::ostream* os) { *os << c.name; }

class StepColours : public StepEditor, public ::testing::WithParamInterface<StepColourCase>
{
};

TEST_P (StepColours, AlphaBytesAtFullFade)
{
    const auto& c = GetParam();
    // A light grey whose premultiplied channel tells neighbouring alphas apart
    // (white does not tell 127 from 128).
    const auto colour = juce::Colour (0xFFFEFEFEu);
    OrvaneModSeq grey (&recorder, loopStart, loopEnd, firstStep, note, colour);
    // The same size the panel layout gives the sequencer (193 by 70), so the columns and bars land
    // where they do in the slot.
    grey.setSize (193, 70);
    // loop steps 2..5; step 4 inside it and step 8 outside it at full height
    grey.setStepValue (4, 1.0f, false, false);
    grey.setStepValue (8, 1.0f, false, false);

    juce::Image image (juce::Image::ARGB, 193, 70, true);
    {
        juce::Graphics g (image);
        grey.paint (g);
    }
    const auto background = ZEKPalette::colour (ZEKPalette::displayBackground);
    const auto expected = guitest::blended (background, colour.withAlpha (c.alpha));
    // Where the two rules differ, the expected colours must differ too, or a match could not tell
    // the alpha rule from JUCE's rounding; the opaque case skips this.
    if (c.roundedAlpha != c.alpha)
    {
        ASSERT_NE (expected, guitest::blended (background, colour.withAlpha (c.roundedAlpha)));
    }
    EXPECT_EQ (image.getPixelAt (c.x, c.y), expected) << image.getPixelAt (c.x, c.y).toDisplayString (true);
}

// x = 12 * step + 6 is the middle of a 12-pixel step column: 42 is step 3 (loop column, low at y
// 60, below the bar), 102 is step 8 and 54 is step 4 (bars at y 25).
INSTANTIATE_TEST_SUITE_P (Table, StepColours, ::testing::Values (
    StepColourCase { "loop_column", 12 * 3 + 6, 60, 0x19, 0x1A },
    StepColourCase { "bar_outside_loop", 12 * 8 + 6, 25, 0x7F, 0x80 },
    StepColourCase { "bar_inside_loop", 12 * 4 + 6, 25, 0xFF, 0xFF }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (StepEditor, PointerMapping)
{
    // Values run linearly from +1 at y 13 through 0 at y 41 to -1 at y 69, 28 pixels each way, and
    // clamp outside that range.
    EXPECT_FLOAT_EQ (seq.valueAt (41), 0.0f);
    EXPECT_FLOAT_EQ (seq.valueAt (13), 1.0f);
    EXPECT_FLOAT_EQ (seq.valueAt (69), -1.0f);
    EXPECT_FLOAT_EQ (seq.valueAt (-20), 1.0f);
    EXPECT_FLOAT_EQ (seq.valueAt (200), -1.0f);
    // Steps are 12 pixels wide, so 37 / 12 gives step 3; x is clamped to steps 0..15.
    EXPECT_EQ (seq.stepAt (1), 0);
    EXPECT_EQ (seq.stepAt (37), 3);
    EXPECT_EQ (seq.stepAt (-40), 0);
    EXPECT_EQ (seq.stepAt (500), 15);

    seq.noteMode = true;
    // In note mode, y 39 (two pixels above centre) reads 1/12, which the bubble shows as one
    // semitone.
    EXPECT_NEAR (seq.valueAt (39), 1.0f / 12.0f, 1.0e-6f);
    seq.setStepValue (0, seq.valueAt (39), false, false);
    EXPECT_EQ (seq.bubbleText (0), " 1 Semitones");
    seq.noteMode = false;
    seq.setStepValue (0, 0.5f, false, false);
    EXPECT_TRUE (seq.bubbleText (0).startsWith ("\n0.50 "));
}

TEST_F (StepEditor, AFastDragFillsTheStepsBetweenAndWritesEachOnce)
{
    // The first drag sets step 2 at +1; the second jumps to step 6 at -1 and fills steps 3..5 on
    // the straight line between, so 0.5, 0 and -0.5.
    seq.dragTo (2, 1.0f);
    seq.dragTo (6, -1.0f);
    EXPECT_FLOAT_EQ (seq.stepValues[3], 0.5f);
    EXPECT_FLOAT_EQ (seq.stepValues[4], 0.0f);
    EXPECT_FLOAT_EQ (seq.stepValues[5], -0.5f);
    // Writes wait for the async update; none leave before handleUpdateNowIfNeeded.
    EXPECT_TRUE (writes().empty());
    seq.handleUpdateNowIfNeeded();
    // A bar b is written as (b + 1) * 0.5: +1 gives 1, 0.5 gives 0.75, 0 gives 0.5, -0.5 gives
    // 0.25, -1 gives 0.
    EXPECT_EQ (writes(), (std::vector<std::string> { write (2, 1.0f), write (3, 0.75f), write (4, 0.5f),
                                                     write (5, 0.25f), write (6, 0.0f) }));
    // Backwards from step 6 at -1 to step 3 at 0: steps 5 and 4 at -2/3 and
    // -1/3 (quantised), written in ascending order; step 6 is not rewritten.
    recorder.calls.clear();
    seq.dragTo (3, 0.0f);
    EXPECT_FLOAT_EQ (seq.stepValues[5], -0.67f);
    EXPECT_FLOAT_EQ (seq.stepValues[4], -0.33f);
    seq.handleUpdateNowIfNeeded();
    // Step 3 at bar 0 writes 0.5; steps 4 and 5 write their quantised bars mapped the same way.
    EXPECT_EQ (writes(), (std::vector<std::string> { write (3, 0.5f), write (4, (-0.33f + 1.0f) * 0.5f),
                                                     write (5, (-0.67f + 1.0f) * 0.5f) }));
}

TEST_F (StepEditor, ResetWritesTheCentreAndShowsItWithoutAnEcho)
{
    for (int i = 0; i < 16; ++i)
        seq.setStepValue (i, 0.7f, false, false);
    seq.resetSteps();
    // One write per step, sixteen in all, each 0.5, the centre.
    EXPECT_EQ (writes().size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ (seq.stepValues[(size_t) i], 0.0f) << i;
        EXPECT_EQ (writes()[(size_t) i], write (i, 0.5f));
    }
}

TEST_F (StepEditor, RandomInNoteModeGivesTwelfths)
{
    for (bool noteMode : { false, true })
    {
        recorder.calls.clear();
        seq.noteMode = noteMode;
        seq.randomiseSteps();
        ASSERT_EQ (writes().size(), 16u);
        for (int i = 0; i < 16; ++i)
        {
            const float bar = seq.stepValues[(size_t) i];
            const float p = (bar + 1.0f) * 0.5f;
            EXPECT_GE (p, 0.0f);
            // Outside note mode the written value stays below 1; in note mode it may reach 1 and
            // is a whole number of twelfths.
            EXPECT_LE (p, noteMode ? 1.0f : 0.99999f);
            if (noteMode)
            {
                EXPECT_NEAR (p * 12.0f, std::round (p * 12.0f), 1.0e-4f) << i;
            }
        }
    }
}

TEST_F (StepEditor, HighlightSitsOverTheBarAndIgnoresStepsPastFifteen)
{
    seq.setStepValue (3, 0.5f, false, false);
    seq.setPlayingStep (3);
    // The highlight starts 1 pixel into the step's column: 12 * 3 + 1 = 37, 11 pixels wide.
    EXPECT_EQ (seq.stepHighlight->getX(), 37);
    EXPECT_EQ (seq.stepHighlight->getWidth(), 11);
    // A bar of 0.5 rises 0.5 * 28 = 14 pixels above the centre at y 41, so the highlight sits at
    // its top, y 27.
    EXPECT_EQ (seq.stepHighlight->getY(), 41 - 14);
    EXPECT_EQ (seq.stepHighlight->getHeight(), 15);
    const auto before = seq.stepHighlight->getBounds();
    // Step 16 lies past the sixteen steps 0..15, so the highlight keeps its last bounds.
    seq.setPlayingStep (16);
    EXPECT_EQ (seq.stepHighlight->getBounds(), before);
}

TEST_F (StepEditor, ValuesAreClamped)
{
    seq.setStepValue (0, 3.0f, false, false);
    seq.setStepValue (1, -7.0f, false, false);
    seq.setStepValue (2, std::numeric_limits<float>::quiet_NaN(), false, false);
    EXPECT_FLOAT_EQ (seq.stepValues[0], 1.0f);
    EXPECT_FLOAT_EQ (seq.stepValues[1], -1.0f);
    // NaN falls to 0, the centre; finite values clamp to -1..1.
    EXPECT_FLOAT_EQ (seq.stepValues[2], 0.0f);
}

// The real panel in a MODULATION slot with real events.
class SequencerPanel : public guitest::RealProcessorFixture
{
protected:
    // The slot id is always 11 + channel, and kind 2 (the sequencer) is set and shown; the host
    // puts the panel on the desktop last.
    void build (int channel = 0)
    {
        main = std::make_unique<slottest::RecordingMainPanel>();
        main->setSize (400, 130);
        slot = std::make_unique<OrvaneModulationSlot> (&editor(), main.get(), channel, 11 + channel);
        slot->setBounds (0, 0, 380, 120);
        main->addAndMakeVisible (*slot);
        real.library().setSlotKind (11 + channel, 2);
        real.library().setSlotState (11 + channel, true);
        slot->setActiveModule (2, true);
        editor().refreshAll();
        host = std::make_unique<guitest::DesktopHost> (*main);
    }

    // Destroys the host first, then the slot before the main panel it was added to, then delivers;
    // also called by hand to rebuild within one test.
    void TearDown() override
    {
        host.reset();
        slot.reset();
        main.reset();
        deliver();
    }

    // Panel 2 is the sequencer module, the kind build activates.
    SeqModulationModule& panel() { return dynamic_cast<SeqModulationModule&> (*slot->panels[2]); }
    OrvaneModSeq& seq() { return *panel().sequencer; }

    std::unique_ptr<slottest::RecordingMainPanel> main;
    std::unique_ptr<OrvaneModulationSlot> slot;
    std::unique_ptr<guitest::DesktopHost> host;
    guitest::InputDriver mouse;
};

TEST_F (SequencerPanel, DrawingAcrossStepsWritesThemAndFlushesOnRelease)
{
    build();
    // y 13 is +1 and x 13 is step 1; the drag ends at x 85, step 7, at y 69, -1, in a single
    // event, so the steps between come only from interpolation.
    mouse.down (seq(), { 13.0f, 13.0f });        // step 1 at +1
    mouse.dragTo (seq(), { 85.0f, 69.0f }, 1);   // step 7 at -1 in one event
    mouse.up (seq(), { 85.0f, 69.0f });
    EXPECT_FALSE (seq().isUpdatePending());
    deliver();
    EXPECT_NEAR (editor().getParameter (firstStep + 1), 1.0f, 1.0e-4f);
    // Step 4 lies halfway between step 1 and step 7, so its bar is 0 and its parameter 0.5.
    EXPECT_NEAR (editor().getParameter (firstStep + 4), 0.5f, 1.0e-4f);
    EXPECT_NEAR (editor().getParameter (firstStep + 7), 0.0f, 1.0e-4f);
    for (int i = 2; i < 7; ++i)
        EXPECT_LT (editor().getParameter (firstStep + i), editor().getParameter (firstStep + i - 1)) << i;
}

TEST_F (SequencerPanel, DoubleClickCentresOneStep)
{
    build();
    editor().setParameter (firstStep + 5, 1.0f);
    editor().setParameter (firstStep + 6, 1.0f);
    deliver();
    // x 66 falls in step 5 (12 * 5 + 6); the double click centres only that step and leaves step 6
    // at 1.
    mouse.doubleClick (seq(), { 5.0f * 12.0f + 6.0f, 30.0f });
    deliver();
    EXPECT_NEAR (editor().getParameter (firstStep + 5), 0.5f, 1.0e-4f);
    EXPECT_NEAR (editor().getParameter (firstStep + 6), 1.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (seq().stepValues[5], 0.0f);
}

TEST_F (SequencerPanel, LayoutSidesAndLoop)
{
    for (int channel : { 0, 4 })
    {
        build (channel);
        SCOPED_TRACE (channel);
        EXPECT_EQ (seq().getBounds(), juce::Rectangle<int> (13, 31, 193, 70));
        EXPECT_EQ (panel().rateKnob->getPosition(), juce::Point<int> (213, 61));
        EXPECT_EQ (panel().smoothKnob->getPosition(), juce::Point<int> (273, 61));
        EXPECT_EQ (panel().rateKnob->targets[0]->inputIndex, 1);
        EXPECT_EQ (panel().smoothKnob->targets[0]->inputIndex, 2);
        for (auto* knob : { panel().rateKnob, panel().smoothKnob })
        {
            EXPECT_EQ (knob->numTargets, 1);
            // Zones open their popup on side 1 for channel 4 and side 2 for channel 0.
            EXPECT_EQ (knob->targets[0]->popupSide, channel == 4 ? 1 : 2);
        }
        EXPECT_TRUE (panel().hasSubpresetButton);
        TearDown();
    }
    build();
    // A loop start of 0.5 lands on step 7.
    editor().setParameter (loopStart, 0.5f);
    deliver();
    EXPECT_EQ (seq().loopStartStep, 7);
}

TEST_F (SequencerPanel, TimerAndHighlightFollowTheModule)
{
    build();
    EXPECT_TRUE (panel().isTicking());
    EXPECT_TRUE (seq().stepHighlight->isVisible());
    // The slot state alone, with no deliver, stops the panel's tick and hides the highlight.
    real.library().setSlotState (11, false);
    EXPECT_FALSE (panel().isTicking());
    EXPECT_FALSE (seq().stepHighlight->isVisible());
}
TEST_F (SequencerPanel, SixteenLearnOverlaysWithSmallNumbers)
{
    build();
    seq().midiLearnModeChanged (true);
    for (int i = 0; i < 16; ++i)
    {
        auto* overlay = seq().midiLearnOverlays[(size_t) i];
        ASSERT_NE (overlay, nullptr) << i;
        // One overlay per step column, x = 12 * i + 2, spanning y 13..69, the same range as the
        // bar values.
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (12 * i + 2, 13, 10, 56));
        EXPECT_FLOAT_EQ (overlay->font.getHeight(), 8.0f);
    }
    // A CC learned for parameter 278 belongs to no step, so every step keeps -1.
    seq().midiCcAssigned (firstStep + 16, 9, false);   // the first parameter past the steps
    for (int cc : seq().midiCCs)
        EXPECT_EQ (cc, -1);
    seq().midiLearnModeChanged (false);
    for (auto* overlay : seq().midiLearnOverlays)
        EXPECT_EQ (overlay, nullptr);
}
} // namespace
} // namespace sequencer_slot_test
