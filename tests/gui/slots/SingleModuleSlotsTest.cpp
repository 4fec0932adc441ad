// The noise, feedback, mixer and VCA slots: every control and drop zone
// driven by real mouse events on the real engine, and the panels' layout.

#include "engine/OrvaneSynthesizer.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneNoHighlightToggleButton.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneFeedbackSlot.h"
#include "gui/slots/OrvaneMixerSlot.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneNoiseSlot.h"
#include "gui/slots/OrvaneVcaSlot.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/SlotPanelFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <functional>
#include <memory>

namespace single_module_slots_test
{
namespace
{
using guitest::ConnectionKey;

enum class Kind { noise, feedback, mixer, vca };

// Gives SCOPED_TRACE a readable kind; any value past mixer reads as "vca".
const char* nameOf (Kind k)
{
    switch (k)
    {
        case Kind::noise:    return "noise";
        case Kind::feedback: return "feedback";
        case Kind::mixer:    return "mixer";
        default:             return "vca";
    }
}

constexpr int lfo1 = 46;

// One slot of the kind under test at (0, 0) of the stand-in main panel, a
// dot of LFO 1 below it, on the desktop.
class SingleSlotArea : public guitest::SlotPanelFixture<ModuleSlot>
{
protected:
    // Mixer and VCA slots are 351 wide, the others 320; the LFO 1 dot is placed at y 120, below
    // the 100-high slot.
    void build (Kind kind)
    {
        auto* e = &editor();
        auto* m = makeMain (400, 170);
        std::unique_ptr<ModuleSlot> made;
        switch (kind)
        {
            case Kind::noise:    made = std::make_unique<OrvaneNoiseSlot> (e, m); break;
            case Kind::feedback: made = std::make_unique<OrvaneFeedbackSlot> (e, m); break;
            case Kind::mixer:    made = std::make_unique<OrvaneMixerSlot> (e, m); break;
            case Kind::vca:      made = std::make_unique<OrvaneVcaSlot> (e, m); break;
        }
        showSlot (std::move (made), { 0, 0, kind == Kind::mixer || kind == Kind::vca ? 351 : 320, 100 });
        // Switched on, so that no panel is drawn inactive while it is driven.
        if (auto* library = editor().getPresetLibrary())
            if (slot->hasEnableButton)
                library->setSlotState (slot->slotId, true);
        slot->setActiveModule (0, true);
        showSources ({ { lfo1, 0 } }, 120);
    }

    // The single module the slot holds, the one setActiveModule (0) shows.
    OrvaneModuleComponent& panel() { return *slot->panels[0]; }

    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }

    // True only for a connection that matches every field, from LFO 1 pin 0 into this module's
    // input at the given slot index; false if none does.
    bool hasLfoConnection (int module, int input, int slotIndex)
    {
        for (const auto& k : guitest::connectionsOf (synth()))
            if (k.module == module && k.input == input && k.slot == slotIndex && k.source == lfo1 && k.pin == 0)
                return true;
        return false;
    }
};

// One modulatable knob of a panel as its table gives it.
struct KnobRow
{
    const char* name;
    Kind kind;
    // Position among the panel's direct OrvaneModKnob children, so other child components do not
    // shift it.
    int knobIndex;      // among the panel's OrvaneModKnob children, in child order
    int parameter;
    int module, input;
    juce::Point<int> at;
    // zones is the knob's expected numTargets; each zone index is also the connection slot checked
    // after the drop.
    int style, zones;
    int popupSide;
};

// Looks only at direct children, keeping child order and skipping anything that is not an
// OrvaneModKnob.
std::vector<OrvaneModKnob*> modKnobsOf (juce::Component& panel)
{
    std::vector<OrvaneModKnob*> knobs;
    for (auto* c : panel.getChildren())
        if (auto* k = dynamic_cast<OrvaneModKnob*> (c))
            knobs.push_back (k);
    return knobs;
}

class SingleSlotKnobs : public SingleSlotArea, public ::testing::WithParamInterface<KnobRow>
{
};

TEST_P (SingleSlotKnobs, PlacedBoundAndEveryZoneConnects)
{
    const auto& row = GetParam();
    build (row.kind);
    auto knobs = modKnobsOf (panel());
    ASSERT_GT ((int) knobs.size(), row.knobIndex);
    auto& control = *knobs[(size_t) row.knobIndex];

    EXPECT_EQ (control.getPosition(), row.at);
    EXPECT_EQ (control.knobStyle, row.style);
    ASSERT_EQ (control.numTargets, row.zones);
    EXPECT_EQ (control.knob->parameterIndex, row.parameter);

    // A drag upwards writes the parameter the knob shows.
    const float before = editor().getParameter (row.parameter);
    auto centre = guitest::InputDriver::centreOf (*control.knob);
    // The drag goes 40 pixels down when the value is above 0.5 and up otherwise, so the value
    // always has room to change.
    mouse.drag (*control.knob, centre, centre + juce::Point<float> (0.0f, before > 0.5f ? 40.0f : -40.0f), 8);
    deliver();
    const float after = editor().getParameter (row.parameter);
    EXPECT_NE (after, before);
    // The written parameter must equal the knob's own value, which proves the knob is bound to
    // row.parameter.
    EXPECT_NEAR (after, (float) control.knob->getValue(), 1.0e-4f);

    for (int i = 0; i < control.numTargets; ++i)
    {
        auto& zone = *control.targets[(size_t) i];
        EXPECT_EQ (zone.popupSide, row.popupSide) << "zone " << i;
        EXPECT_EQ (zone.inputIndex, row.input);
        // Every zone is dropped on in turn; zone i must connect LFO 1 into the row's module and
        // input at slot i.
        dropOn (zone);
        EXPECT_TRUE (hasLfoConnection (row.module, row.input, i)) << "zone " << i;
    }
}

std::string rowName (const ::testing::TestParamInfo<KnobRow>& info) { return info.param.name; }

// Mixer knobs sit 57 pixels apart on y 42 (5, 62, ..., 290), each with two zones; the feedback
// level knob has style 0 and a single zone.
INSTANTIATE_TEST_SUITE_P (
    Table, SingleSlotKnobs,
    ::testing::Values (
        KnobRow { "noise_frequency", Kind::noise, 0, 370, 56, 0, { 132, 42 }, 3, 3, 2 },
        KnobRow { "feedback_tune", Kind::feedback, 0, 194, 42, 0, { 132, 42 }, 3, 3, 1 },
        KnobRow { "feedback_level", Kind::feedback, 1, 195, 42, 1, { 197, 42 }, 0, 1, 1 },
        KnobRow { "mixer_osc1", Kind::mixer, 0, 96, 19, 6, { 5, 42 }, 3, 2, 2 },
        KnobRow { "mixer_osc2", Kind::mixer, 1, 97, 19, 7, { 62, 42 }, 3, 2, 2 },
        KnobRow { "mixer_osc3", Kind::mixer, 2, 98, 19, 8, { 119, 42 }, 3, 2, 2 },
        KnobRow { "mixer_osc4", Kind::mixer, 3, 99, 19, 9, { 176, 42 }, 3, 2, 2 },
        KnobRow { "mixer_noise", Kind::mixer, 4, 100, 19, 10, { 233, 42 }, 3, 2, 2 },
        KnobRow { "mixer_feedback", Kind::mixer, 5, 101, 19, 11, { 290, 42 }, 3, 2, 2 },
        KnobRow { "vca_level", Kind::vca, 0, 193, 41, 1, { 149, 42 }, 3, 3, 1 }),
    rowName);

class SingleSlotPanels : public SingleSlotArea
{
};

TEST_F (SingleSlotPanels, MixerZonesSitSlotZeroRightOfSlotOne)
{
    build (Kind::mixer);
    for (auto* control : modKnobsOf (panel()))
    {
        // On every mixer knob zone 0 sits at x 36, right of zone 1 at x 8.
        EXPECT_EQ (control->targets[0]->getX(), 36);
        EXPECT_EQ (control->targets[1]->getX(), 8);
    }
}

TEST_F (SingleSlotPanels, NoiseToggleWritesTheFilterTypeAndTheSourceDoesNotFade)
{
    build (Kind::noise);
    auto& noise = dynamic_cast<OrvaneNoiseModule&> (panel());
    ASSERT_NE (noise.filterTypeToggle, nullptr);
    EXPECT_EQ (noise.filterTypeToggle->getBounds(), juce::Rectangle<int> (274, 29, 35, 17));
    ASSERT_NE (noise.connectionSource, nullptr);
    EXPECT_EQ (noise.connectionSource->getBounds(), juce::Rectangle<int> (1, 2, 26, 26));

    const float before = editor().getParameter (369);
    // One click on the toggle must change parameter 369.
    mouse.click (*noise.filterTypeToggle);
    deliver();
    EXPECT_NE (editor().getParameter (369), before);

    const auto& fades = noise.getFadeComponents();
    EXPECT_EQ (fades.size(), 3);
    // None of the three faded components is the connection source, so the source is never faded.
    for (auto* f : fades)
        EXPECT_EQ (dynamic_cast<ConnectionSource*> (f), nullptr);
}

TEST_F (SingleSlotPanels, TitlesAndFadeLists)
{
    struct Case { Kind kind; const char* title; const char* menu; int fades; bool power; };
    for (auto c : { Case { Kind::noise, "noise", "noise", 3, true }, Case { Kind::feedback, "feedback", "feedback", 4, true },
                    Case { Kind::mixer, "mixer", "mixer", 0, false }, Case { Kind::vca, "output", "vca", 0, false } })
    {
        build (c.kind);
        SCOPED_TRACE (nameOf (c.kind));
        EXPECT_EQ (panel().title, c.title);
        EXPECT_EQ (panel().menuName, c.menu);
        EXPECT_EQ (panel().getFadeComponents().size(), c.fades);
        // Only noise and feedback have a power button; the VCA's title "output" differs from its
        // menu name "vca".
        EXPECT_EQ (slot->hasEnableButton, c.power);
        EXPECT_TRUE (slot->singleTitle);
        EXPECT_FALSE (panel().hasSubpresetButton);
        // Tears down inside the loop so each kind is built on a clean main panel.
        TearDown();
    }
}

TEST_F (SingleSlotPanels, FeedbackTuneReadsWholeSemitones)
{
    build (Kind::feedback);
    auto& fb = dynamic_cast<OrvaneFeedbackModule&> (panel());
    auto* knob = fb.tuneKnob->knob;
    EXPECT_EQ (knob->getValueText (0.5, 0.0), "0 Semitones");
    EXPECT_EQ (knob->getValueText (1.0, 0.0), "24 Semitones");
    EXPECT_EQ (knob->getValueText (0.0, 0.0), "-24 Semitones");
    // The knob spans -24..24 semitones and rounds to the nearest whole one: 0.01 gives -24 + 0.48
    // = -23.52, shown as -24.
    EXPECT_EQ (knob->getValueText (0.01, 0.0), "-24 Semitones");
}

TEST_F (SingleSlotPanels, ValuePopupParentReachesKnobsAndZones)
{
    build (Kind::mixer);
    juce::Component parent;
    // The parent must reach both the knobs and every zone of every knob; turning it off clears the
    // knobs' popup again.
    panel().setValuePopupParent (true, &parent);
    for (auto* control : modKnobsOf (panel()))
    {
        EXPECT_TRUE (control->knob->showValuePopup);
        EXPECT_EQ (control->knob->valuePopupParent, &parent);
        for (int i = 0; i < control->numTargets; ++i)
        {
            EXPECT_TRUE (control->targets[(size_t) i]->valuePopupEnabled);
            EXPECT_EQ (control->targets[(size_t) i]->valuePopupParent, &parent);
        }
    }
    panel().setValuePopupParent (false, nullptr);
    EXPECT_FALSE (modKnobsOf (panel())[0]->knob->showValuePopup);
}
} // namespace
} // namespace single_module_slots_test
