// The mixer's channel knobs follow the slots that feed them: their on/off
// state through the real preset library, their fade through the slots'
// fade listener calls.

#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneMixerSlot.h"
#include "gui/slots/OrvaneModKnob.h"
#include "presets/OrvanePresetManager.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include <memory>

namespace mixer_slot_test
{
namespace
{
using slottest::RecordingMainPanel;
using slottest::RecordingPanel;

// Library slot of the second oscillator. Its mixer channel is osc2 - 1 = 1, so knob(1) and
// label(1) follow it.
constexpr int osc2 = 2;

// The library's slot listeners, read through the access a derived class has.
struct SlotListenersOf : OrvanePresetManager
{
    // The member pointer is formed through the derived class, which has protected access. Its type
    // is still a pointer to a base member, so it can be applied to any OrvanePresetManager.
    static const juce::Array<SlotListener*>& in (const OrvanePresetManager& library)
    {
        return library.*(&SlotListenersOf::slotListeners);
    }
};

class MixerFollow : public guitest::RealProcessorFixture
{
protected:
    OrvanePresetManager& library() { return real.library(); }

    // The library state must be set before this call: the tests expect the mixer's constructor to
    // read each channel's on/off state from the library.
    void makeMixer() { mixerSlot = std::make_unique<OrvaneMixerSlot> (&editor(), &mainPanel); }

    // An OSC2 slot with three stand-in panels, the mixer listening to its fade.
    void makeOsc2()
    {
        auto* e = &editor();
        // Builds a slot for library slot 2 with three panels. setActiveModule then picks one of
        // them from the library's current kind and state.
        osc = std::make_unique<ModuleSlot> (e, &mainPanel, osc2, true, false);
        for (auto* name : { "analog", "wavetable", "vps" })
            osc->addModule (new RecordingPanel (e, name, name, 12));
        osc->setBounds (0, 0, 320, 100);
        osc->setActiveModule (library().getSlotKind (osc2), library().getSlotState (osc2));
        // Registers the mixer for fades of this slot on channel 1. Without this call, ticks of the
        // slot would not reach the mixer.
        osc->addFadeListener (mixer(), osc2 - 1);
    }

    OrvaneMixerModule* mixer() { return mixerSlot->getMixerPanel(); }
    // Channels are numbered 0 to 5; channel c follows library slot c + 1.
    OrvaneKnob& knob (int channel) { return *mixer()->channelKnobs[(size_t) channel]->knob; }
    OrvaneLabel& label (int channel) { return *mixer()->channelLabels[(size_t) channel]; }

    RecordingMainPanel mainPanel;
    std::unique_ptr<OrvaneMixerSlot> mixerSlot;
    std::unique_ptr<ModuleSlot> osc;
};

TEST_F (MixerFollow, InitialStateComesFromTheLibrary)
{
    // Library slots 3 and 5 map to channels 2 and 4.
    library().setSlotState (3, false);
    library().setSlotState (5, true);
    makeMixer();
    EXPECT_FALSE (knob (2).moduleEnabled);
    EXPECT_TRUE (knob (4).moduleEnabled);
    // A disabled channel also disables every connection zone of its knob.
    for (int i = 0; i < mixer()->channelKnobs[2]->numTargets; ++i)
        EXPECT_FALSE (mixer()->channelKnobs[2]->targets[(size_t) i]->moduleEnabled);
}

TEST_F (MixerFollow, SwitchingOsc2OffDisablesItsKnobButAKindSwitchKeepsIt)
{
    library().setSlotState (osc2, true);
    makeMixer();
    makeOsc2();
    ASSERT_TRUE (knob (1).moduleEnabled);

    // Switches to whichever of kinds 1 and 2 is not current. A kind change alone must keep the
    // channel enabled.
    library().setSlotKind (osc2, library().getSlotKind (osc2) == 1 ? 2 : 1);
    EXPECT_TRUE (knob (1).moduleEnabled);

    library().setSlotState (osc2, false);
    EXPECT_FALSE (knob (1).moduleEnabled);
    // Channel 0 keeps following slot 1, whatever happens to slot 2.
    EXPECT_TRUE (knob (0).moduleEnabled == library().getSlotState (1));

    library().setSlotState (osc2, true);
    EXPECT_TRUE (knob (1).moduleEnabled);
}

TEST_F (MixerFollow, SlotsOutsideOneToSixChangeNothing)
{
    makeMixer();
    std::vector<bool> before;
    for (int c = 0; c < 6; ++c)
        before.push_back (knob (c).moduleEnabled);
    // Each call passes the opposite of channel 0's state, so any slot number outside 1 to 6 that
    // reached a channel would flip it.
    for (int other : { 0, 7, 10, 11, 20, -1 })
        mixer()->slotChanged (other, 0, ! before[0]);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (knob (c).moduleEnabled, before[(size_t) c]) << "channel " << c;
}

TEST_F (MixerFollow, KnobAndLabelFadeWithTheSourceSlotsTicks)
{
    library().setSlotState (osc2, true);
    makeMixer();
    makeOsc2();

    // Disabling starts a fade-out. Each timerCallback is one step, and two steps reach alpha 0
    // with a strictly falling value.
    osc->setModuleEnabled (false);
    std::vector<float> knobAlphas, labelAlphas;
    for (int i = 0; i < 2; ++i)
    {
        osc->timerCallback();
        knobAlphas.push_back (knob (1).moduleAlpha);
        labelAlphas.push_back (label (1).moduleAlpha);
    }
    ASSERT_EQ (knobAlphas.size(), 2u);
    EXPECT_GT (knobAlphas[0], knobAlphas[1]);
    EXPECT_FLOAT_EQ (knobAlphas[1], 0.0f);
    // The label takes the same alpha as the knob at every tick.
    EXPECT_EQ (knobAlphas, labelAlphas);
    // The other channels keep theirs.
    EXPECT_FLOAT_EQ (knob (0).moduleAlpha, 1.0f);
    EXPECT_FLOAT_EQ (label (0).moduleAlpha, 1.0f);

    // Re-enabling fades back in, and two ticks reach full alpha again.
    osc->setModuleEnabled (true);
    osc->timerCallback();
    osc->timerCallback();
    EXPECT_FLOAT_EQ (knob (1).moduleAlpha, 1.0f);
    EXPECT_FLOAT_EQ (label (1).moduleAlpha, 1.0f);
}

TEST_F (MixerFollow, ChannelsOutsideTheSixAreIgnored)
{
    makeMixer();
    // Channel 6 and source slot -1 both lie outside the six channels, so all alphas stay at 1.
    mixer()->setSourceSlotAlpha (6, 0.0f);
    mixer()->sourceSlotAlphaChanged (-1, 0.0f);
    for (int c = 0; c < 6; ++c)
        EXPECT_FLOAT_EQ (knob (c).moduleAlpha, 1.0f);
}

TEST_F (MixerFollow, TheMixerLeavesTheLibraryWhenDeleted)
{
    makeMixer();
    // The pointer is kept only to compare its address after the mixer is gone; it is never
    // dereferenced.
    SlotListener* listening = mixer();
    ASSERT_TRUE (SlotListenersOf::in (library()).contains (listening));
    mixerSlot.reset();
    EXPECT_FALSE (SlotListenersOf::in (library()).contains (listening));
    // If the mixer were still registered, these calls would reach a deleted listener.
    library().setSlotState (osc2, false);   // would reach a dead panel
    library().setSlotState (osc2, true);
}
} // namespace
} // namespace mixer_slot_test
