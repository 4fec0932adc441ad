// The wavetable-LFO panel as far as it is built: its controls bound and
// connected with real drags and drops in MOD1 and MOD5, and the marker.

#include "engine/OrvaneSynthesizer.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/OrvaneWavetableLFO.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/SlotPanelFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <limits>
#include <memory>

namespace lfo_slot_test
{
namespace
{
// Source index that showSources puts in the sources row; connected() only counts connections from
// this source.
constexpr int keyFollow = 1;

class LfoPanel : public guitest::SlotPanelFixture<OrvaneModulationSlot>
{
protected:
    // Shows MOD k+1 on library slot 11 + k (slot 11 for k = 0, slot 15 for k = 4), switches that
    // slot to kind 1 and on, then shows one source row.
    void build (int k)
    {
        showSlot (std::make_unique<OrvaneModulationSlot> (&editor(), makeMain (400, 180), k, 11 + k), { 0, 0, 380, 122 });
        real.library().setSlotKind (11 + k, 1);
        real.library().setSlotState (11 + k, true);
        showSources ({ { keyFollow, 0 } }, 130);
    }

    // Panel 1 of the slot is expected to be the LFO; a reference dynamic_cast throws std::bad_cast
    // if it is another type, which fails the test.
    OrvaneWavetableLFO& lfo() { return dynamic_cast<OrvaneWavetableLFO&> (*slot->panels[1]); }

    // Walks every connection of the synthesizer and accepts only one from source keyFollow in
    // connection slot 0 that lands on the given module input.
    bool connected (int module, int input)
    {
        for (const auto& key : guitest::connectionsOf (*editor().getSynthesizer()))
            if (key.module == module && key.input == input && key.slot == 0 && key.source == keyFollow)
                return true;
        return false;
    }
};

TEST_F (LfoPanel, ControlsBoundAndZonesConnectedInMod1AndMod5)
{
    // The same checks run for MOD1 (k = 0) and MOD5 (k = 4). Parameter indices step by 12 per
    // slot, so rate is 199 in MOD1 and 199 + 48 = 247 in MOD5.
    for (int k : { 0, 4 })
    {
        build (k);
        SCOPED_TRACE (k);
        auto& p = lfo();
        EXPECT_TRUE (p.hasSubpresetButton);
        EXPECT_EQ (p.rateKnob->getPosition(), juce::Point<int> (213, 61));
        EXPECT_EQ (p.levelKnob->getPosition(), juce::Point<int> (273, 61));
        EXPECT_EQ (p.rateKnob->knob->parameterIndex, 199 + 12 * k);
        EXPECT_EQ (p.levelKnob->knob->parameterIndex, 201 + 12 * k);
        EXPECT_EQ (p.fadeInSlider->parameterIndex, 206 + 12 * k);
        EXPECT_EQ (p.delaySlider->parameterIndex, 207 + 12 * k);
        EXPECT_EQ (p.waveMixTarget->getBounds(), juce::Rectangle<int> (104, 102, 12, 12));

        // Zones in MOD5 must report popup side 1, and zones in MOD1 side 2.
        const int side = k == 4 ? 1 : 2;
        struct Zone { ConnectionTarget* zone; int input; };
        // Each zone feeds one input of module 46 + k: the rate zone input 1, the level zone input
        // 5 and the wave-mix zone input 6. A drop on each must create exactly that connection.
        for (auto z : { Zone { p.rateKnob->targets[0], 1 }, Zone { p.levelKnob->targets[0], 5 }, Zone { p.waveMixTarget, 6 } })
        {
            EXPECT_EQ (z.zone->popupSide, side);
            dropOn (*z.zone);
            EXPECT_TRUE (connected (46 + k, z.input)) << "input " << z.input;
        }

        // The level knob written by a real drag.
        const float before = editor().getParameter (201 + 12 * k);
        // Index 200 + 12k is read before the drag so the test can show the level drag leaves it
        // alone.
        const float rate2 = editor().getParameter (200 + 12 * k);
        auto centre = guitest::InputDriver::centreOf (*p.levelKnob->knob);
        // Drags 40 px down when the level is above 0.5 and up otherwise, so the value always has
        // room to change, in 8 steps.
        mouse.drag (*p.levelKnob->knob, centre, centre + juce::Point<float> (0.0f, before > 0.5f ? 40.0f : -40.0f), 8);
        deliver();
        EXPECT_NE (editor().getParameter (201 + 12 * k), before);
        EXPECT_EQ (editor().getParameter (200 + 12 * k), rate2);   // Rate2 has no control
        // TearDown is called by hand so that the second pass starts from a fresh panel. gtest
        // calls TearDown again after the body, so it must tolerate a second call.
        TearDown();
    }
}

TEST_F (LfoPanel, MarkerMapping)
{
    // -1: not a number, the marker stays where it is.
    const struct { float published; int x; } rows[] = {
        { 127.5f, 42 }, { 300.0f, 84 }, { -3.0f, 0 }, { 0.0f, 0 }, { 255.0f, 84 },
        { std::numeric_limits<float>::quiet_NaN(), -1 }, { std::numeric_limits<float>::infinity(), -1 },
        { -std::numeric_limits<float>::infinity(), -1 }
    };
    // Width 84: 127.5 gives 42, which is half of 84 for half of 255. Values of 255 and above clamp
    // to 84, zero and below clamp to 0, and NaN or infinity give -1.
    for (const auto& row : rows)
        EXPECT_EQ (OrvaneWavetableLFO::markerXFor (row.published, 84), row.x) << row.published;
}

TEST_F (LfoPanel, TimerRunsOnlyWhileOn)
{
    // The timer runs only while slot 11 is both on and of kind 1. Switching it off, or switching
    // it to kind 0 while it is on, stops it.
    build (0);
    EXPECT_TRUE (lfo().isTicking());
    real.library().setSlotState (11, false);
    EXPECT_FALSE (lfo().isTicking());
    real.library().setSlotState (11, true);
    real.library().setSlotKind (11, 0);
    EXPECT_FALSE (lfo().isTicking());
}
} // namespace
} // namespace lfo_slot_test
