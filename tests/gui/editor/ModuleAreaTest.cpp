// The module area: where its sixteen slots sit and where its own background
// shows.

#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/ModuleAreaSlots.h"
#include "gui/editor/OrvaneTopPanel.h"
#include "gui/effects/OrvaneFilterSlot.h"
#include "gui/effects/OrvaneInsertFxSlot.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/slots/OrvaneFeedbackSlot.h"
#include "gui/slots/OrvaneMixerSlot.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/OrvaneNoiseSlot.h"
#include "gui/slots/OrvaneOscillatorModule.h"
#include "gui/slots/OrvaneVcaSlot.h"
#include "gui/slots/WaveformComponent.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

namespace module_area_test
{
using editortest::ProductEditorFixture;

// The left column holds ids 1–6 at x 7, width 320. The middle holds 7, 8, 10, 9, 20 at x 329,
// width 351, and id 10 spans two rows: 202 = 100 + 2 + 100. The right holds 11–15 at x 682, width
// 380, in rows 120 high, the last 122. Rows are 100 high with 2 px gaps, and every column ends at
// y 610.
TEST_F (ProductEditorFixture, ModuleAreaSlotsSitInThreeColumns)
{
    start();
    const struct
    {
        int slotId;
        juce::Rectangle<int> bounds;
    } rows[] = {
        { 1, { 7, 0, 320, 100 } },     { 2, { 7, 102, 320, 100 } },   { 3, { 7, 204, 320, 100 } },
        { 4, { 7, 306, 320, 100 } },   { 5, { 7, 408, 320, 100 } },   { 6, { 7, 510, 320, 100 } },
        { 7, { 329, 0, 351, 100 } },   { 8, { 329, 102, 351, 100 } }, { 10, { 329, 204, 351, 202 } },
        { 9, { 329, 408, 351, 100 } }, { 20, { 329, 510, 351, 100 } }, { 11, { 682, 0, 380, 120 } },
        { 12, { 682, 122, 380, 120 } }, { 13, { 682, 244, 380, 120 } }, { 14, { 682, 366, 380, 120 } },
        { 15, { 682, 488, 380, 122 } },
    };

    auto& top = mainPanel().getTopPanel();
    // Exactly sixteen children, so the area holds nothing but the slots.
    ASSERT_EQ (top.getNumChildComponents(), 16);
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (rows[i].slotId);
        EXPECT_EQ (moduleAreaPlacements[i].slotId, rows[i].slotId);
        EXPECT_EQ (top.getSlots()[i]->getBounds(), rows[i].bounds);
        // Child order matches slot order, which is also the placement table's order checked just
        // above.
        EXPECT_EQ (top.getChildComponent ((int) i), top.getSlots()[i]);
        EXPECT_TRUE (top.getSlots()[i]->isVisible());
    }
}

TEST_F (ProductEditorFixture, ModuleAreaBackgroundShowsOnlyAroundTheSlots)
{
    start();
    auto& top = mainPanel().getTopPanel();
    const auto image = guitest::snapshot (top);
    // The area's own background. Pixels are compared with a tolerance of 1 per channel.
    const juce::Colour background (0xFF0A0A0A);

    // The column gaps and the margins, from top to bottom.
    for (int x : { 0, 3, 6, 327, 328, 680, 681, 1062, 1065, 1068 })
        for (int y : { 5, 150, 300, 450, 605 })
            EXPECT_TRUE (guitest::pixelIs (image, x, y, background, 1)) << x << ", " << y;

    // The row gaps of the left column.
    for (int y : { 100, 101, 202, 203 })
        EXPECT_TRUE (guitest::pixelIs (image, 100, y, background, 1)) << y;

    // Not along a slot's own edges (its panel may draw dark parts inside), but
    // at its rounded corners (radius 10).
    for (auto* slot : top.getSlots())
    {
        const auto bounds = slot->getBounds();
        // Strips 1 px wide, 2 px inside each side edge and 10 px clear of top and bottom, so the
        // rounded corners are left out. No background pixel may show there.
        const auto sides = bounds.reduced (2, 10);
        for (auto area : { sides.withWidth (1), sides.withLeft (sides.getRight() - 1) })
            EXPECT_EQ (guitest::countPixels (image, area, background, 1), 0) << slot->getName();
        // Only ModuleSlot components get the corner check: their top-left pixel lies outside the
        // rounded corner, so the background shows.
        if (dynamic_cast<ModuleSlot*> (slot) != nullptr)
        {
            EXPECT_TRUE (guitest::pixelIs (image, bounds.getX(), bounds.getY(), background, 1)) << slot->getName();
        }
    }
}

// The slots built so far are the real ones, primed from the library as it
// stood when the editor opened (kinds and switched-off slots included); the
// mixer follows the fades of its six sources.
TEST_F (ProductEditorFixture, ModuleAreaSlotsArePrimedFromTheLibrary)
{
    start();
    // The editor is deleted, the library changed, and a new editor opened, so the new slots are
    // built from the changed state, not updated by news.
    deleteEditor();
    library().setSlotKind (2, 1);       // OSC2 wavetable
    library().setSlotState (3, false);  // OSC3 off
    library().setSlotState (5, false);  // NOISE off
    library().setSlotKind (12, 1);      // MODULATION2 LFO
    library().setSlotState (14, false); // MODULATION4 off
    library().setSlotKind (10, 1);      // FILTER dual
    reopenEditor();
    librarytest::deliverQueued();

    auto& top = mainPanel().getTopPanel();
    // Index 6 is slot id 7, the mixer, whose panel the fade listeners must point at.
    auto* mixerSlot = dynamic_cast<OrvaneMixerSlot*> (top.getSlots()[6]);
    ASSERT_NE (mixerSlot, nullptr);
    auto* mixer = mixerSlot->getMixerPanel();

    for (size_t i = 0; i < 16; ++i)
    {
        const auto& placement = moduleAreaPlacements[i];
        SCOPED_TRACE (placement.name);
        auto* component = top.getSlots()[i];
        auto* slot = dynamic_cast<ModuleSlot*> (component);
        ASSERT_NE (slot, nullptr);
        EXPECT_EQ (slot->slotId, placement.slotId);
        switch (placement.kind)
        {
            case SlotKind::oscillator: EXPECT_NE (dynamic_cast<OrvaneOscillatorModule*> (slot), nullptr); break;
            case SlotKind::noise: EXPECT_NE (dynamic_cast<OrvaneNoiseSlot*> (slot), nullptr); break;
            case SlotKind::feedback: EXPECT_NE (dynamic_cast<OrvaneFeedbackSlot*> (slot), nullptr); break;
            case SlotKind::mixer: EXPECT_NE (dynamic_cast<OrvaneMixerSlot*> (slot), nullptr); break;
            case SlotKind::vca: EXPECT_NE (dynamic_cast<OrvaneVcaSlot*> (slot), nullptr); break;
            case SlotKind::modulation: EXPECT_NE (dynamic_cast<OrvaneModulationSlot*> (slot), nullptr); break;
            case SlotKind::filter: EXPECT_NE (dynamic_cast<OrvaneFilterSlot*> (slot), nullptr); break;
            case SlotKind::insertFx:
                EXPECT_NE (dynamic_cast<OrvaneInsertFxSlot*> (slot), nullptr);
                // An insert FX slot holds numEffects panels, and the first one's module id follows
                // from its channel.
                EXPECT_EQ (slot->panels.size(), OrvaneInsertFxSlot::numEffects);
                EXPECT_EQ (slot->panels[0]->moduleId, OrvaneInsertFxSlot::firstModule (placement.channel));
                break;
            default: break;
        }

        const bool on = library().getSlotState (placement.slotId);
        // activeIndex equals the library's kind, e.g. 1 for OSC2 set to wavetable above.
        EXPECT_EQ (slot->activeIndex, library().getSlotKind (placement.slotId));
        EXPECT_EQ (slot->slotEnabled, on);
        // Alpha is exactly 1 or 0: a primed slot starts at its end value, with no fade running.
        EXPECT_FLOAT_EQ (slot->slotAlpha, on ? 1.0f : 0.0f);
        ASSERT_NE (slot->getShownPanel(), nullptr);
        EXPECT_EQ (slot->getShownPanel()->getParentComponent(), slot);

        // Mixer channel c listens to the slot with id c + 1, and only there.
        if (placement.slotId >= 1 && placement.slotId <= 6)
        {
            // Exactly one listener each: e.g. slot id 3 feeds mixer channel 2.
            ASSERT_EQ (slot->fadeListeners.size(), 1);
            EXPECT_EQ (slot->fadeListeners[0]->listener, mixer);
            EXPECT_EQ (slot->fadeListeners[0]->channel, placement.slotId - 1);
        }
        else
        {
            EXPECT_EQ (slot->fadeListeners.size(), 0);
        }
    }

    auto& osc2 = dynamic_cast<OrvaneOscillatorModule&> (*top.getSlots()[1]);
    // Kind 1 on OSC2 must show the wavetable panel, not the analog one.
    EXPECT_NE (dynamic_cast<WavetableOscillatorModule*> (osc2.getShownPanel()), nullptr);
    auto& osc3 = dynamic_cast<OrvaneOscillatorModule&> (*top.getSlots()[2]);
    EXPECT_FALSE (osc3.slotEnabled);
}

// Every panel's value bubbles open inside the module area.
TEST_F (ProductEditorFixture, ModuleAreaPanelsShowTheirBubblesInsideIt)
{
    start();
    auto& top = mainPanel().getTopPanel();
    // Index 0 is slot id 1, OSC1. Panel 0 is its analog panel, panel 1 its wavetable panel.
    auto& osc1 = dynamic_cast<OrvaneOscillatorModule&> (*top.getSlots()[0]);
    auto& analog = dynamic_cast<AnalogOscillatorModule&> (*osc1.panels[0]);
    EXPECT_TRUE (analog.widthKnob->knob->showValuePopup);
    EXPECT_EQ (analog.widthKnob->knob->valuePopupParent, &top);
    auto& wavetable = dynamic_cast<WavetableOscillatorModule&> (*osc1.panels[1]);
    EXPECT_EQ (wavetable.waveform->fader->valuePopupParent, &top);
    // Index 10 is slot id 20 in the placement order.
    auto& vca = dynamic_cast<OrvaneVcaSlot&> (*top.getSlots()[10]);
    for (auto* panel : vca.panels)
        for (auto* child : panel->getChildren())
            if (auto* knob = dynamic_cast<OrvaneModKnob*> (child))
            {
                EXPECT_EQ (knob->knob->valuePopupParent, &top);
            }
}

// Switching OSC3 off in the module area fades the mixer's "osc 3" knob and
// label with it, and the knob follows the slot's state; the others stay.
TEST_F (ProductEditorFixture, ModuleAreaMixerStripFollowsOsc3)
{
    start();
    // OSC3 is switched on first so the fade below starts from visible.
    library().setSlotState (3, true);
    auto& top = mainPanel().getTopPanel();
    auto& osc3 = dynamic_cast<OrvaneOscillatorModule&> (*top.getSlots()[2]);
    auto* mixer = dynamic_cast<OrvaneMixerSlot&> (*top.getSlots()[6]).getMixerPanel();
    // Channel 2 of the mixer belongs to slot id 3, OSC3; index 2 of the slots holds it.
    auto& knob = *mixer->channelKnobs[2]->knob;
    auto& label = *mixer->channelLabels[2];
    ASSERT_TRUE (knob.moduleEnabled);

    osc3.setModuleEnabled (false);
    // The test expects two timer ticks to carry the fade to its end.
    osc3.timerCallback();
    osc3.timerCallback();
    // The slot's switch reaches the library, and from it the mixer's knob.
    EXPECT_FALSE (library().getSlotState (3));
    EXPECT_FALSE (knob.moduleEnabled);
    EXPECT_FLOAT_EQ (knob.moduleAlpha, 0.0f);
    EXPECT_FLOAT_EQ (label.moduleAlpha, 0.0f);
    // Channel 1 (OSC2) keeps the alpha of its own slot's state, untouched by OSC3.
    EXPECT_FLOAT_EQ (mixer->channelLabels[1]->moduleAlpha, library().getSlotState (2) ? 1.0f : 0.0f);

    osc3.setModuleEnabled (true);
    osc3.timerCallback();
    osc3.timerCallback();
    EXPECT_TRUE (knob.moduleEnabled);
    EXPECT_FLOAT_EQ (knob.moduleAlpha, 1.0f);
    EXPECT_FLOAT_EQ (label.moduleAlpha, 1.0f);
}
} // namespace module_area_test
