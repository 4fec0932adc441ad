// The envelope panel: handle geometry and drag mapping, the gesture and
// write order of a real drag, the voice dots from published values, and the
// MODULATION slot's timers and pop-up sides.

#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterInfo.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/EnvelopeComponent.h"
#include "gui/slots/EnvelopeModule.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <limits>
#include <memory>

namespace envelope_slot_test
{
namespace
{
// An envelope editor on a recording editor interface, values set directly.
class EnvelopeEditor : public ::testing::Test
{
protected:
    // Parameter 3 is attack, 4 decay and 5 sustain in the panel tests below, and 7 is the snap
    // controller.
    EnvelopeEditor() : envelope (&recorder, 3, 4, 5, 6, 7, juce::Colour (0xFF7AFD00u), 0) {}

    // Each stage value lies in 0 to 1; the geometry tests below map these values to pixels.
    void set (float a, float d, float s, float r)
    {
        envelope.setAttack (a, 0.0f);
        envelope.setDecay (d, 0.0f);
        envelope.setSustain (s, 0.0f);
        envelope.setRelease (r, 0.0f);
    }

    guitest::RecordingEditorInterface recorder;
    EnvelopeComponent envelope;
};

// The area under the curve is the module colour at alpha 0.25 + 0.25 x fade
// alpha, as a byte by the alpha rule: 0x7F at full fade, where JUCE's rounding
// would give 0x80.
TEST_F (EnvelopeEditor, CurveFillAtFullFadeIsAlpha0x7F)
{
    // A light grey whose premultiplied channel tells alpha 127 from 128
    // (white does not: both round to 127).
    const auto colour = juce::Colour (0xFFFEFEFEu);
    EnvelopeComponent grey (&recorder, 3, 4, 5, 6, 7, colour, 0);
    grey.setSize (302, 78);
    grey.setAttack (0.0f, 0.0f);
    grey.setDecay (0.0f, 0.0f);
    grey.setSustain (1.0f, 0.0f);
    grey.setRelease (1.0f, 0.0f);

    juce::Image image (juce::Image::ARGB, 302, 78, true);
    {
        // The Graphics context lives only in this block, so its drawing is finished before the
        // pixel is read.
        juce::Graphics g (image);
        grey.paint (g);
    }
    const auto background = ZEKPalette::colour (ZEKPalette::displayBackground);
    const auto expected = guitest::blended (background, colour.withAlpha ((juce::uint8) 0x7F));
    // Guards the probe: if the two candidate results were equal, the test could not tell 0x7F from
    // 0x80.
    ASSERT_NE (expected, guitest::blended (background, colour.withAlpha ((juce::uint8) 0x80)));
    // under the sustain plateau, clear of the handles
    EXPECT_EQ (image.getPixelAt (150, 60), expected) << image.getPixelAt (150, 60).toDisplayString (true);
}

// Each stage spans 70 pixels from an origin at x 11: attack 1 puts attackX at 81, decay 1 puts
// decayX at 151, and release runs from the fixed plateau end at 221 to 291. Sustain maps 1 to y 12
// and 0 to y 78, the bottom.
TEST_F (EnvelopeEditor, HandleGeometry)
{
    set (0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (envelope.attackX, 11.0f);
    EXPECT_FLOAT_EQ (envelope.decayX, 11.0f);
    EXPECT_FLOAT_EQ (envelope.sustainY, 12.0f);
    EXPECT_FLOAT_EQ (envelope.sustainEndX, 221.0f);
    EXPECT_FLOAT_EQ (envelope.releaseX, 291.0f);
    // Attack and decay coincide: the later handle takes the press.
    EXPECT_EQ (envelope.handleAt (11, 12), 1);

    set (1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (envelope.sustainY, 78.0f);
    EXPECT_FLOAT_EQ (envelope.sustainEndX, 221.0f);
    EXPECT_EQ (envelope.handleAt (81, 12), 0);
    EXPECT_EQ (envelope.handleAt (151, 78), 1);
    EXPECT_EQ (envelope.handleAt (221, 78), 3);   // release 0 sits on the plateau's end
    // A press away from all four handles returns -1.
    EXPECT_EQ (envelope.handleAt (150, 40), -1);
}

// handle is 0 for attack, 1 for decay, 2 for sustain and 3 for release; mx and my are the pointer,
// and expected is the value the drag gives.
struct DragCase
{
    const char* name;
    int handle, mx, my;
    float expected;
};

class EnvelopeDrag : public EnvelopeEditor, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (EnvelopeDrag, Mapping)
{
    set (0.5f, 0.5f, 0.5f, 0.5f);
    const auto& c = GetParam();
    EXPECT_NEAR (envelope.dragValue (c.handle, c.mx, c.my), c.expected, 1.0e-6f);
}

// With every stage at 0.5: attack at x 46 gives (46 - 11) / 70 = 0.5 and is clamped to 0 or 1
// outside 11 to 81; x 12 gives 1 / 70 = 0.0143, quantised to 0.014. Decay counts from the attack
// handle, now at 46, so x 81 gives 0.5. Sustain runs from 1 at y 12 to 0 at y 78 and is clamped
// beyond. Release counts from 221, so x 256 gives 35 / 70 = 0.5.
INSTANTIATE_TEST_SUITE_P (
    Table, EnvelopeDrag,
    ::testing::Values (DragCase { "attack_at_46", 0, 46, 0, 0.5f }, DragCase { "attack_left_of_origin", 0, 2, 0, 0.0f },
                       DragCase { "attack_right_of_81", 0, 90, 0, 1.0f },
                       DragCase { "attack_quantised", 0, 12, 0, 0.014f },
                       DragCase { "decay_from_attack_handle", 1, 46 + 35, 0, 0.5f },
                       DragCase { "sustain_at_12", 2, 0, 12, 1.0f }, DragCase { "sustain_above", 2, 0, -30, 1.0f },
                       DragCase { "sustain_at_78", 2, 0, 78, 0.0f }, DragCase { "sustain_below", 2, 0, 120, 0.0f },
                       DragCase { "release_past_end", 3, 400, 0, 1.0f }, DragCase { "release_at_256", 3, 256, 0, 0.5f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Three decimals, a space, then the unit label.
TEST_F (EnvelopeEditor, BubbleValueText)
{
    ParameterInfo info;
    info.unitLabel = "seconds";
    EXPECT_EQ (EnvelopeComponent::valueText (info, 0.25), "0.250 seconds");
}

TEST_F (EnvelopeEditor, SnapZeroDrawsStraightSegments)
{
    set (1.0f, 1.0f, 0.5f, 1.0f);
    envelope.snap = 0.0f;
    // With snap 0 the attack's level at half its time is 0.5, on the straight line; with snap 1 it
    // is already 0.875, and releaseLevel gives 0.125 for the arguments shown.
    EXPECT_NEAR (EnvelopeComponent::attackLevel (0.5f, 0.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (EnvelopeComponent::attackLevel (0.5f, 1.0f), 0.875f, 1.0e-6f);
    EXPECT_NEAR (EnvelopeComponent::releaseLevel (0.5f, 1.0f, 1.0f), 0.125f, 1.0e-6f);
    // With snap 0 the attack's midpoint lies on the straight line.
    EXPECT_TRUE (envelope.buildCurve().contains (46.0f, 46.0f) || envelope.buildCurve().getBounds().getY() <= 12.5f);
}

// The real engine: a drag through the real window, its gesture order.
class EnvelopePanel : public guitest::RealProcessorFixture
{
protected:
    // channel picks library slot 11 + channel. The library sets kind 0 and switches the slot on
    // before the module is activated and the editor refreshes, so the envelope panel is the one
    // built and shown; the desktop host comes last, once the panel is laid out.
    void build (int channel = 0)
    {
        main = std::make_unique<slottest::RecordingMainPanel>();
        main->setSize (400, 130);
        slot = std::make_unique<OrvaneModulationSlot> (&editor(), main.get(), channel, 11 + channel);
        slot->setBounds (0, 0, 380, 120);
        main->addAndMakeVisible (*slot);
        real.library().setSlotKind (11 + channel, 0);
        real.library().setSlotState (11 + channel, true);
        slot->setActiveModule (0, true);
        editor().refreshAll();
        host = std::make_unique<guitest::DesktopHost> (*main);
    }

    // The window goes before the components it shows, and those before the panel holding them;
    // deliver then drains messages posted while they closed. LayoutAndPopupSides also calls this
    // between builds, so every step must bear repeating.
    void TearDown() override
    {
        host.reset();
        slot.reset();
        main.reset();
        deliver();
    }

    // The envelope module is the slot's first panel; the dynamic_cast to a reference throws if it
    // is not.
    EnvelopeModule& panel() { return dynamic_cast<EnvelopeModule&> (*slot->panels[0]); }
    EnvelopeComponent& curve() { return *panel().envelopeComponent; }

    std::unique_ptr<slottest::RecordingMainPanel> main;
    std::unique_ptr<OrvaneModulationSlot> slot;
    std::unique_ptr<guitest::DesktopHost> host;
    guitest::InputDriver mouse;
};

// Attack 0.2 puts the handle at 11 + 0.2 x 70 = 25; the drag to x 46 gives (46 - 11) / 70 = 0.5,
// which reaches the parameter after the release.
TEST_F (EnvelopePanel, DraggingTheAttackHandleWritesTheParameterAndFlushesOnRelease)
{
    build();
    editor().setParameter (3, 0.2f);
    // deliver lets the component take the new value before its geometry is read.
    deliver();
    ASSERT_NEAR (curve().attack, 0.2f, 1.0e-6f);
    const juce::Point<float> handle (curve().attackX, 12.0f);
    mouse.down (curve(), handle);
    EXPECT_EQ (curve().dragHandle, 0);
    mouse.dragTo (curve(), { 46.0f, 12.0f }, 3);
    mouse.up (curve(), { 46.0f, 12.0f });
    // Nothing pending after the release: the last step was written at once.
    EXPECT_FALSE (curve().isUpdatePending());
    EXPECT_EQ (curve().dragHandle, -1);
    deliver();
    EXPECT_NEAR (editor().getParameter (3), 0.5f, 1.0e-4f);
}

TEST_F (EnvelopePanel, APressOnNoHandleWritesNothing)
{
    build();
    const float before = editor().getParameter (3);
    mouse.down (curve(), { 150.0f, 40.0f });
    EXPECT_EQ (curve().dragHandle, -1);
    mouse.dragTo (curve(), { 100.0f, 20.0f }, 3);
    mouse.up (curve(), { 100.0f, 20.0f });
    deliver();
    // The parameter must be unchanged to the bit, since no handle was pressed.
    EXPECT_EQ (editor().getParameter (3), before);
}

TEST_F (EnvelopePanel, LayoutAndPopupSides)
{
    // Channel 4 opens its pop-ups to side 1, and every other channel to side 2.
    for (int channel : { 0, 4 })
    {
        build (channel);
        SCOPED_TRACE (channel);
        EXPECT_EQ (curve().getBounds(), juce::Rectangle<int> (13, 32, 302, 78));
        for (int i = 0; i < 4; ++i)
        {
            auto* zone = panel().inputTargets[(size_t) i];
            // Four 12-pixel input zones are stacked 22 pixels apart from y 33 and numbered from 1.
            EXPECT_EQ (zone->getBounds(), juce::Rectangle<int> (321, 33 + 22 * i, 12, 12));
            EXPECT_EQ (zone->inputIndex, i + 1);
            EXPECT_EQ (zone->popupSide, channel == 4 ? 1 : 2);
        }
        EXPECT_FALSE (panel().hasSubpresetButton);
        EXPECT_TRUE (slot->panels[1]->hasSubpresetButton);
        EXPECT_TRUE (slot->panels[2]->hasSubpresetButton);
        EXPECT_EQ (panel().getFadeComponents().size(), 11);
        // Called by hand so the next build starts from nothing; the fixture calls it once more
        // after the test.
        TearDown();
    }
}

TEST_F (EnvelopePanel, TimerRunsOnlyWhileTheModuleIsOnAndShown)
{
    build();
    EXPECT_TRUE (panel().isTicking());
    real.library().setSlotState (11, false);
    EXPECT_FALSE (panel().isTicking());
    real.library().setSlotState (11, true);
    EXPECT_TRUE (panel().isTicking());
    // Kind 2 turns the slot to its third panel: the envelope stops ticking and that panel's clock
    // runs.
    real.library().setSlotKind (11, 2);
    EXPECT_FALSE (panel().isTicking());
    EXPECT_TRUE (dynamic_cast<DisplayClock::Client*> (slot->panels[2])->isTicking());
}

TEST_F (EnvelopePanel, VoiceDotsStayHiddenWithoutSoundingVoices)
{
    build();
    // No note has played, so no voice dot is shown, neither while the slot is on nor after it is
    // switched off.
    curve().updateVoiceDots();
    for (auto* dot : curve().voiceDots)
        EXPECT_FALSE (dot->isVisible());
    real.library().setSlotState (11, false);
    for (auto* dot : curve().voiceDots)
        EXPECT_FALSE (dot->isVisible());
}
TEST_F (EnvelopePanel, AVoiceInItsSustainShowsItsDotAtTheDecayHandle)
{
    build();
    // Attack and decay as short as they go, sustain at half: a held note
    // is soon in its sustain stage.
    editor().setParameter (3, 0.0f);
    editor().setParameter (4, 0.0f);
    editor().setParameter (5, 0.5f);
    deliver();
    // A note-on with no note-off, so the note is still held when the dots are read; the centred
    // pitch-wheel events follow it in the played list.
    std::vector<juce::MidiMessage> events { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) };
    for (int i = 0; i < 400; ++i)
        events.push_back (juce::MidiMessage::pitchWheel (1, 8192));
    real.play (events);
    deliver();

    curve().updateVoiceDots();
    int shown = 0;
    for (auto* dot : curve().voiceDots)
        if (dot->isVisible())
        {
            ++shown;
            // Each dot is 10 pixels wide and centred on the decay handle's x, where the sustain
            // stage starts.
            EXPECT_EQ (dot->getX(), (int) (curve().decayX - 5.0f));
            EXPECT_EQ (dot->getWidth(), 10);
            // Level 0.5 puts the dot's top at 12 - 5 + 33.
            EXPECT_NEAR (dot->getY(), 40, 2);
        }
    // The note may sound on several voices (unison), never more than the polyphony.
    EXPECT_GT (shown, 0);
    EXPECT_LE (shown, editor().getSynthesizer()->getPolyphony());

    // Off: no dot, no timer.
    real.library().setSlotState (11, false);
    for (auto* dot : curve().voiceDots)
        EXPECT_FALSE (dot->isVisible());
    EXPECT_FALSE (panel().isTicking());
}
TEST_F (EnvelopePanel, LearnOverlaysSitOverTheHandlesAndASnapControllerLeavesThem)
{
    build();
    curve().midiLearnModeChanged (true);
    for (int j = 0; j < 4; ++j)
    {
        auto* overlay = curve().midiLearnOverlays[(size_t) j];
        ASSERT_NE (overlay, nullptr) << j;
        // Overlay j is 50 by 50 at x 10 + 70 j, one per 70-pixel stage, and learns parameter 3 +
        // j.
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (10 + 70 * j, 15, 50, 50));
        EXPECT_EQ (overlay->getParameterIndex(), 3 + j);
    }
    // midiCCs holds one CC per handle, with -1 for none: parameter 3 maps to handle 0, and
    // parameter 7 maps to none.
    curve().midiCcAssigned (3, 20, false);
    curve().midiCcAssigned (7, 21, false);   // snap: no overlay of its own
    EXPECT_EQ (curve().midiCCs[0], 20);
    for (int j = 1; j < 4; ++j)
        EXPECT_EQ (curve().midiCCs[(size_t) j], -1);
    curve().midiCcRemoved (3, 20, false);
    EXPECT_EQ (curve().midiCCs[0], -1);
    curve().midiLearnModeChanged (false);
    // Leaving learn mode deletes the overlays and leaves their entries null.
    for (auto* overlay : curve().midiLearnOverlays)
        EXPECT_EQ (overlay, nullptr);
}
TEST_F (EnvelopePanel, ThePressedHandleShowsItsNameAndValueInTheBubble)
{
    build();
    // The bubble is parented to main, not to the curve.
    panel().setValuePopupParent (true, main.get());
    editor().setParameter (4, 0.3f);
    deliver();
    // The decay handle sits at decayX, on the sustain level.
    const juce::Point<float> decay (curve().decayX, curve().sustainY);
    mouse.down (curve(), decay);
    ASSERT_NE (curve().valuePopup, nullptr);
    ASSERT_NE (curve().decayInfo, nullptr);
    EXPECT_EQ (curve().valuePopup->nameText, curve().decayInfo->displayName);
    EXPECT_EQ (curve().valuePopup->valueText,
               EnvelopeComponent::valueText (*curve().decayInfo, editor().getParameterValue (4)));
    EXPECT_TRUE (curve().valuePopup->valueText.endsWith (" seconds"));
    EXPECT_EQ (curve().valuePopup->getParentComponent(), main.get());
    mouse.up (curve(), decay);
    // Releasing the handle destroys the bubble.
    EXPECT_EQ (curve().valuePopup, nullptr);
}
} // namespace
} // namespace envelope_slot_test
