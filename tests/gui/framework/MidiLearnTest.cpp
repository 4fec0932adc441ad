// MIDI learn end to end: real overlays on small learnable test controls in a
// real window, clicks injected through the window, controllers played
// through the real processor's processBlock, and the mapping news delivered
// back through the editor.

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "gui/framework/MidiLearnRemoveButton.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace midi_learn_test
{
namespace
{
// A single learnable control as the widget families implement the contract:
// one overlay over its whole area while learn mode is on, none for a
// parameter the host cannot see.
class LearnableControl : public juce::Component, public ZEKGUIParameterListener
{
public:
    // Takes no keyboard focus so clicks on it leave the keys free. It reads the parameter's info
    // when a manager exists and registers with the editor for learn-mode and mapping news.
    LearnableControl (ZEKEditorInterface& e, int parameterIndex) : editor (e), index (parameterIndex)
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        if (auto* manager = editor.getParameterManager())
            info = manager->getParameterInfo (index);
        editor.addParameterListener (index, this);
    }

    // Unregisters so the editor never calls a destroyed control, which the deletion test relies
    // on.
    ~LearnableControl() override { editor.removeParameterListener (index, this); }

    void refreshParameters() override {}
    void parameterChanged (int, float, float) override {}

    void midiLearnModeChanged (bool on) override
    {
        // Controls with no info, or whose parameter is not host-visible, never get an overlay,
        // which is how hiddenIndex stays uncovered.
        if (info == nullptr || info->hostVisible == 0)
            return;
        // A fresh overlay starts from the remembered controller, so a mapping learnt before learn
        // mode was turned off shows again when it is turned back on.
        if (on && overlay == nullptr)
        {
            overlay = std::make_unique<MidiLearnToggleButton> (&editor, index, controller, juce::String());
            overlay->setBounds (getLocalBounds());
            addAndMakeVisible (*overlay);
        }
        else if (! on)
            overlay.reset();
    }

    void midiCcAssigned (int, int cc, bool repaintNow) override
    {
        // Remembered even while no overlay exists, for the next overlay to show.
        controller = cc;
        if (overlay != nullptr)
            overlay->setCC (cc, repaintNow);
    }

    void midiCcRemoved (int, int, bool repaintNow) override
    {
        controller = -1;
        if (overlay != nullptr)
            overlay->setCC (-1, repaintNow);
    }

    void refreshMidiCcAssignments() override
    {
        // Stays -1 when the editor has no MIDI processor to ask.
        int cc = -1;
        if (auto* midi = editor.getMidiMessageProcessor())
            midi->getCCForParam (index, &cc);
        controller = cc;
        if (overlay != nullptr)
            overlay->setCC (cc, true);
    }

    ZEKEditorInterface& editor;
    const int index;
    ParameterInfo* info = nullptr;
    int controller = -1;
    std::unique_ptr<MidiLearnToggleButton> overlay;
};

constexpr int indexA = 3;
constexpr int indexB = 10;
constexpr int hiddenIndex = 600;   // not host-visible

class MidiLearnOverlays : public guitest::RealProcessorFixture
{
protected:
    // Lays three 40 by 40 controls side by side on a 200 by 60 panel and puts the panel in a
    // desktop window, so injected clicks reach the real overlays.
    void SetUp() override
    {
        panel = std::make_unique<guitest::HostPanel> (200, 60);
        a = std::make_unique<LearnableControl> (editor(), indexA);
        b = std::make_unique<LearnableControl> (editor(), indexB);
        hidden = std::make_unique<LearnableControl> (editor(), hiddenIndex);
        for (auto* c : { a.get(), b.get(), hidden.get() })
            panel->addAndMakeVisible (*c);
        a->setBounds (10, 10, 40, 40);
        b->setBounds (60, 10, 40, 40);
        hidden->setBounds (110, 10, 40, 40);
        host = std::make_unique<guitest::DesktopHost> (*panel);
    }

    // Tears down in reverse: the window first, then the controls, each unregistering from the
    // editor, and the panel last.
    void TearDown() override
    {
        host.reset();
        a.reset();
        b.reset();
        hidden.reset();
        panel.reset();
    }

    MidiMessageProcessor& midi() { return *processor().getMidiProcessorObject(); }

    void playController (int controller)
    {
        // Sends one controller change on channel 1 with value 64 through the processor's block
        // processing. The resulting mapping news stays queued until deliver() runs.
        real.play ({ juce::MidiMessage::controllerEvent (1, controller, 64) });
    }

    std::unique_ptr<guitest::HostPanel> panel;
    std::unique_ptr<LearnableControl> a, b, hidden;
    std::unique_ptr<guitest::DesktopHost> host;
    guitest::InputDriver input;
};

TEST_F (MidiLearnOverlays, ModeOnClearsTheTargetAndCoversOnlyHostVisibleControls)
{
    // A target set before learn mode is turned on must be cleared by turning it on.
    midi().setLearnTarget (indexB);
    editor().setMidiLearnMode (true);

    EXPECT_TRUE (midi().isLearning());
    EXPECT_EQ (midi().getLearnTarget(), -1);
    ASSERT_NE (a->overlay, nullptr);
    ASSERT_NE (b->overlay, nullptr);
    EXPECT_EQ (hidden->overlay, nullptr);

    EXPECT_EQ (a->overlay->getBounds(), a->getLocalBounds());
    EXPECT_EQ (a->overlay->getName(), "MidiLearnToggleButton");
    EXPECT_TRUE (a->overlay->isAlwaysOnTop());
    EXPECT_FALSE (a->overlay->getWantsKeyboardFocus());
    EXPECT_FALSE (a->overlay->getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (a->overlay->getToggleState());
    EXPECT_EQ (a->overlay->getController(), -1);
    EXPECT_EQ (a->overlay->getRemoveButton(), nullptr);
}

TEST_F (MidiLearnOverlays, ArmingASecondOverlayDisarmsTheFirstAndClickingTheArmedOneAgainDoesNothing)
{
    editor().setMidiLearnMode (true);

    input.click (*a->overlay);
    EXPECT_TRUE (a->overlay->getToggleState());
    EXPECT_TRUE (a->overlay->isTimerRunning());
    EXPECT_EQ (midi().getLearnTarget(), indexA);
    EXPECT_EQ (editor().getArmedLearnButton(), a->overlay.get());

    input.click (*b->overlay);
    EXPECT_FALSE (a->overlay->getToggleState());
    EXPECT_FALSE (a->overlay->isTimerRunning());
    EXPECT_TRUE (b->overlay->getToggleState());
    EXPECT_EQ (midi().getLearnTarget(), indexB);
    EXPECT_EQ (editor().getArmedLearnButton(), b->overlay.get());

    // Were B's click to reach the editor again, the MIDI processor would be
    // armed for B once more.
    midi().setLearnTarget (indexA);
    input.click (*b->overlay);
    EXPECT_EQ (midi().getLearnTarget(), indexA);
    EXPECT_TRUE (b->overlay->getToggleState());
    EXPECT_TRUE (b->overlay->isTimerRunning());
}

TEST_F (MidiLearnOverlays, APlayedControllerShowsOnTheOverlayAndItsXRemovesTheMappingWhenTheNewsComesBack)
{
    editor().setMidiLearnMode (true);
    input.click (*a->overlay);

    playController (20);
    EXPECT_EQ (a->overlay->getController(), -1) << "the news is queued";
    deliver();

    EXPECT_EQ (a->overlay->getController(), 20);
    ASSERT_NE (a->overlay->getRemoveButton(), nullptr);
    EXPECT_EQ (a->overlay->getRemoveButton()->getBounds(), juce::Rectangle<int> (1, 1, 7, 7));
    EXPECT_EQ (a->overlay->getRemoveButton()->getName(), "Remove Button");
    EXPECT_FALSE (a->overlay->getRemoveButton()->getWantsKeyboardFocus());
    EXPECT_FALSE (a->overlay->hasKeyboardFocus (true)) << "the click left the keyboard to the notes";
    int cc = -1;
    midi().getCCForParam (indexA, &cc);
    EXPECT_EQ (cc, 20);

    // The x's click, without the driver's pumping.
    a->overlay->buttonClicked (a->overlay->getRemoveButton());
    midi().getCCForParam (indexA, &cc);
    EXPECT_EQ (cc, -1) << "the mapping is gone at once";
    EXPECT_EQ (a->overlay->getController(), 20) << "the display waits for the news";
    EXPECT_TRUE (a->overlay->getToggleState()) << "the x does not disarm";

    deliver();
    EXPECT_EQ (a->overlay->getController(), -1);
    EXPECT_EQ (a->overlay->getRemoveButton(), nullptr);

    // The target stays: another controller maps the same parameter, and a
    // click on its x in the window removes it.
    playController (22);
    deliver();
    ASSERT_EQ (a->overlay->getController(), 22);
    input.click (*a->overlay->getRemoveButton());
    deliver();
    midi().getCCForParam (indexA, &cc);
    EXPECT_EQ (cc, -1);
    EXPECT_EQ (a->overlay->getController(), -1);
    EXPECT_EQ (a->overlay->getRemoveButton(), nullptr);
}

TEST_F (MidiLearnOverlays, TheXOfAParameterWithoutAMappingSendsNothingAndChangesNothing)
{
    editor().setMidiLearnMode (true);
    // Only the overlay's display is set, so the x is shown for a controller the MIDI processor
    // never mapped.
    a->overlay->setCC (33, true);   // shown, but the MIDI processor has no such mapping

    input.click (*a->overlay->getRemoveButton());
    deliver();

    EXPECT_EQ (a->overlay->getController(), 33);
    EXPECT_NE (a->overlay->getRemoveButton(), nullptr);
    EXPECT_FALSE (a->overlay->getToggleState());
    EXPECT_EQ (midi().getLearnTarget(), -1);
}

TEST_F (MidiLearnOverlays, ModeOffDeletesTheOverlaysAndForgetsTheArmedOneAndModeOnAgainShowsTheRememberedController)
{
    editor().setMidiLearnMode (true);
    input.click (*a->overlay);
    playController (21);
    deliver();

    editor().setMidiLearnMode (false);
    EXPECT_EQ (a->overlay, nullptr);
    EXPECT_EQ (b->overlay, nullptr);
    EXPECT_EQ (editor().getArmedLearnButton(), nullptr);
    EXPECT_FALSE (midi().isLearning());
    EXPECT_EQ (midi().getLearnTarget(), -1);

    editor().setMidiLearnMode (true);
    ASSERT_NE (a->overlay, nullptr);
    EXPECT_EQ (a->overlay->getController(), 21);
    EXPECT_NE (a->overlay->getRemoveButton(), nullptr);
    EXPECT_FALSE (a->overlay->getToggleState());
    EXPECT_EQ (midi().getLearnTarget(), -1) << "no target until an overlay is clicked";
}

TEST_F (MidiLearnOverlays, DeletingAControlWhoseOverlayIsArmedThenArmingAnotherIsSafe)
{
    editor().setMidiLearnMode (true);
    input.click (*a->overlay);
    ASSERT_EQ (editor().getArmedLearnButton(), a->overlay.get());

    a.reset();   // the sanitizer build sees any later use of its overlay
    // Destroying the control destroys its armed overlay, and the editor must forget it, or the
    // click on B below would disarm a freed button.
    EXPECT_EQ (editor().getArmedLearnButton(), nullptr);

    input.click (*b->overlay);
    EXPECT_TRUE (b->overlay->getToggleState());
    EXPECT_EQ (midi().getLearnTarget(), indexB);
}

//==============================================================================
// The overlay on its own, with the recording editor.

TEST (MidiLearnOverlay, TheBlinkRunsUpAndDownBetweenPointOneFiveAndPointFiveInSinglePrecision)
{
    guitest::RecordingEditorInterface editor;
    MidiLearnToggleButton overlay (&editor, indexA, -1, {});
    // Blinking starts at 0.1 and rising. The first tick already reaches 0.15, and from then on the
    // alpha stays within 0.15 to 0.5.
    EXPECT_EQ (overlay.getBlinkAlpha(), 0.1f);
    EXPECT_TRUE (overlay.isRising());

    // Each step computed as the overlay does: float plus or minus 0.05f.
    const float up[] = { 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f };
    const float down[] = { 0.45f, 0.4f, 0.35f, 0.3f, 0.25f, 0.2f, 0.15f };
    std::vector<float> expected;
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        // Only the first rise starts at 0.15. Later rises begin at 0.2 because the fall already
        // ended on 0.15, giving 8 + 7 ticks, then 14 per cycle, 43 in all.
        expected.insert (expected.end(), cycle == 0 ? std::begin (up) : std::begin (up) + 1, std::end (up));
        expected.insert (expected.end(), std::begin (down), std::end (down));
    }
    ASSERT_EQ (expected.size(), 8u + 7u + 2u * 14u);

    for (size_t tick = 0; tick < expected.size(); ++tick)
    {
        overlay.timerCallback();
        const float alpha = overlay.getBlinkAlpha();
        EXPECT_NEAR (alpha, expected[tick], 1.0e-5f) << "tick " << tick;
        EXPECT_GE (alpha, 0.15f - 1.0e-6f) << "tick " << tick;
        EXPECT_LE (alpha, 0.5f + 1.0e-6f) << "tick " << tick;
    }
}

TEST (MidiLearnOverlay, AClickArmsItOnceAndTellsTheEditorOnce)
{
    guitest::RecordingEditorInterface editor;
    guitest::HostPanel panel (60, 60);
    MidiLearnToggleButton overlay (&editor, indexB, -1, {});
    panel.addAndMakeVisible (overlay);
    overlay.setBounds (10, 10, 40, 40);
    guitest::DesktopHost host (panel);
    guitest::InputDriver input;

    input.click (overlay);
    input.click (overlay);
    // The second click on the armed overlay and the right click must neither disarm it nor notify
    // the editor again, so the editor records exactly one "learnTarget 10".
    input.click (overlay, guitest::mods::right);

    EXPECT_EQ (editor.callsStartingWith ("learnTarget"), (std::vector<std::string> { "learnTarget 10" }));
    EXPECT_EQ (editor.lastLearnButton, &overlay);
    EXPECT_TRUE (overlay.getToggleState());
    EXPECT_TRUE (overlay.isTimerRunning());
}

TEST (MidiLearnOverlay, IdleItIsYellowAtHalfAlphaWithTheControllerInSmallTextAtTheBottom)
{
    guitest::RecordingEditorInterface editor;
    MidiLearnToggleButton idle (&editor, indexA, -1, {});
    idle.setSize (48, 48);
    MidiLearnToggleButton mapped (&editor, indexA, 20, {});
    mapped.setSize (48, 48);

    const auto plain = guitest::snapshot (idle);
    // Idle means the highlight yellow at alpha 0x7F, both at the centre and at the left edge,
    // within a tolerance of 2.
    EXPECT_TRUE (guitest::pixelIs (plain, 24, 24, juce::Colour (0x7FFED114), 2));
    EXPECT_TRUE (guitest::pixelIs (plain, 0, 24, juce::Colour (0x7FFED114), 2));
    const int yellowPixels = guitest::countPixels (plain, plain.getBounds(), juce::Colour (0x7FFED114), 2);
    // At most 16 pixels, four per corner, may differ, but at least one must, or the corners were
    // not rounded.
    EXPECT_GE (yellowPixels, 48 * 48 - 4 * 4) << "everything but the rounded corners";
    EXPECT_LT (yellowPixels, 48 * 48) << "the corners are rounded";

    // Text pixels: darker than the yellow, only in the bottom rows of a height-10 font.
    const auto shot = guitest::snapshot (mapped);
    int rowsWithText = 0, lowestTextRow = -1, highestTextRow = 1000;
    for (int y = 0; y < shot.getHeight(); ++y)
    {
        bool text = false;
        // Starting at x 10 skips the remove x drawn in (1, 1, 7, 7), so only the controller text
        // is counted.
        for (int x = 10; x < shot.getWidth(); ++x)   // right of the "x"
            if (shot.getPixelAt (x, y).getBrightness() < 0.35f && shot.getPixelAt (x, y).getAlpha() > 0x60)
                text = true;
        if (text)
        {
            ++rowsWithText;
            lowestTextRow = y;
            highestTextRow = juce::jmin (highestTextRow, y);
        }
    }
    EXPECT_GT (rowsWithText, 4);
    EXPECT_GE (lowestTextRow, 48 - 4);
    // Every text row lies in the lowest 12 rows and the last one in the lowest 4, which places
    // text of height 10 at the bottom.
    EXPECT_GE (highestTextRow, 48 - 12) << "text of height 10 at the bottom";

    // The "x": black strokes inside (1, 1, 7, 7).
    EXPECT_LT (shot.getPixelAt (4, 4).getBrightness(), 0.3f);
}

TEST (MidiLearnOverlay, ArmedItFillsAtTheBlinkAlpha)
{
    guitest::RecordingEditorInterface editor;
    MidiLearnToggleButton overlay (&editor, indexA, -1, {});
    overlay.setSize (20, 20);
    overlay.setToggleState (true, juce::dontSendNotification);
    for (int tick = 0; tick < 7; ++tick)   // 0.45 on the way up
        overlay.timerCallback();

    // 0.45 * 255.996 truncated is 115.
    EXPECT_TRUE (guitest::pixelIs (guitest::snapshot (overlay), 10, 10, juce::Colour (0xFFFED114).withAlpha ((juce::uint8) 115), 2));
}
} // namespace

namespace
{
// The four looks of an overlay side by side over a control-grey panel: idle,
// idle with a controller, armed (blink 0.45) with a controller, and a
// multi-parameter editor's labelled one.
TEST (MidiLearnOverlay, TheFourLooksMatchTheReviewedImage)
{
    guitest::RecordingEditorInterface editor;
    // Four 48-pixel overlays with 8-pixel gaps and margins need 4 * 56 + 8 = 232 pixels; they sit
    // at x 8, 64, 120 and 176.
    guitest::HostPanel panel (4 * 56 + 8, 64);
    panel.background = juce::Colour (0xFF1E1E1E);

    MidiLearnToggleButton idle (&editor, 1, -1, {});
    MidiLearnToggleButton mapped (&editor, 2, 20, {});
    MidiLearnToggleButton armed (&editor, 3, 127, {});
    MidiLearnToggleButton labelled (&editor, 4, 7, "A");
    armed.setToggleState (true, juce::dontSendNotification);
    // Seven ticks from 0.1 reach 0.45 on the way up, the same armed look as the test above.
    for (int tick = 0; tick < 7; ++tick)
        armed.timerCallback();

    int x = 8;
    for (auto* overlay : { &idle, &mapped, &armed, &labelled })
    {
        panel.addAndMakeVisible (*overlay);
        overlay->setBounds (x, 8, 48, 48);
        x += 56;
    }

    // The panel's snapshot is checked by expectMatchesGolden under the name midi_learn_overlays.
    expectMatchesGolden (guitest::snapshot (panel), "midi_learn_overlays");
}
} // namespace
} // namespace midi_learn_test
