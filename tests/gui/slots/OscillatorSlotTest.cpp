// The oscillator slots: the analog width rule, the toggles by oscillator,
// and every knob and drop zone of the three panels in OSC1-4 bound as laid
// out, driven by real drags and drops.

#include "engine/OrvaneSynthesizer.h"
#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneOscillatorModule.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/SlotPanelFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <memory>

namespace oscillator_slot_test
{
namespace
{
// The source slot whose connection zone showSources puts up; dropOn connects from it and
// hasLfoConnection matches only connections from it.
constexpr int lfo1 = 46;

class OscillatorSlot : public guitest::SlotPanelFixture<OrvaneOscillatorModule>
{
protected:
    // Oscillator k is library slot k + 1; the slot is shown, then switched on with the given kind
    // and the source zone is added.
    void build (int k, int kind)
    {
        showSlot (std::make_unique<OrvaneOscillatorModule> (&editor(), makeMain (400, 170), k, k + 1), { 0, 0, 320, 100 });
        real.library().setSlotKind (k + 1, kind);
        real.library().setSlotState (k + 1, true);
        showSources ({ { lfo1, 0 } }, 120);
    }

    // Reference dynamic_cast throws std::bad_cast if panels[0] is not the analog panel or
    // panels[1] is not the wavetable panel.
    AnalogOscillatorModule& analog() { return dynamic_cast<AnalogOscillatorModule&> (*slot->panels[0]); }
    WavetableOscillatorModule& wavetable() { return dynamic_cast<WavetableOscillatorModule&> (*slot->panels[1]); }

    // Scans every connection the synthesizer holds for one from lfo1 to this module, input and
    // connection slot.
    bool hasLfoConnection (int module, int input, int connectionSlot)
    {
        for (const auto& key : guitest::connectionsOf (*editor().getSynthesizer()))
            if (key.module == module && key.input == input && key.slot == connectionSlot && key.source == lfo1)
                return true;
        return false;
    }
};

// The width rule: what the label and knob show after WaveType v.
struct WidthCase
{
    const char* name;
    float waveType;
    bool active;
};

class AnalogWidthRule : public OscillatorSlot, public ::testing::WithParamInterface<WidthCase>
{
};

// Parameter 56 is oscillator 0's wave type; the knob and label are locked and dimmed for the first
// two shapes and active from the third on.
TEST_P (AnalogWidthRule, GreysAndLocksTheWidthForTheFirstTwoShapes)
{
    const auto& c = GetParam();
    build (0, 0);
    editor().setParameter (56, c.waveType);
    deliver();
    auto& panel = analog();
    auto& knob = *panel.widthKnob->knob;
    EXPECT_EQ (knob.moduleEnabled, c.active);
    EXPECT_FLOAT_EQ (knob.moduleAlpha, c.active ? 1.0f : 0.0f);
    EXPECT_EQ (knob.dimmed, ! c.active);
    EXPECT_EQ (panel.widthKnob->locked, ! c.active);
    EXPECT_EQ (panel.widthLabel->locked, ! c.active);
    EXPECT_FLOAT_EQ (panel.widthLabel->moduleAlpha, c.active ? 1.0f : 0.0f);

    // A fade of the slot passes locked controls by.
    slot->setModuleEnabled (false);
    slot->timerCallback();
    slot->timerCallback();
    slot->setModuleEnabled (true);
    slot->timerCallback();
    slot->timerCallback();
    EXPECT_EQ (knob.moduleEnabled, c.active);
    EXPECT_FLOAT_EQ (knob.moduleAlpha, c.active ? 1.0f : 0.0f);
    EXPECT_EQ (knob.dimmed, ! c.active);
}

// The row names record the shape each value is expected to land on, placing the lock boundary
// between 1/6 and 0.5.
INSTANTIATE_TEST_SUITE_P (Table, AnalogWidthRule,
                          ::testing::Values (WidthCase { "saw_0", 0.0f, false }, WidthCase { "second_1_3", 1.0f / 3.0f, false },
                                             WidthCase { "one_sixth_rounds_to_0", 1.0f / 6.0f, false },
                                             WidthCase { "half_rounds_to_2", 0.5f, true },
                                             WidthCase { "third_2_3", 2.0f / 3.0f, true }, WidthCase { "fourth_1", 1.0f, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Going from shape two to shape three unlocks the width; after that the width knob follows the
// slot's on/off state.
TEST_F (OscillatorSlot, WidthComesBackWithTheThirdShapeAndFollowsTheSlotOffAndOn)
{
    build (0, 0);
    editor().setParameter (56, 1.0f / 3.0f);
    deliver();
    editor().setParameter (56, 2.0f / 3.0f);
    deliver();
    auto& knob = *analog().widthKnob->knob;
    EXPECT_TRUE (knob.moduleEnabled);
    EXPECT_FALSE (knob.dimmed);

    // The library's report applies the state at once, then re-runs the rule.
    real.library().setSlotState (1, false);
    EXPECT_FALSE (knob.moduleEnabled);
    EXPECT_TRUE (knob.dimmed);
    real.library().setSlotState (1, true);
    EXPECT_TRUE (knob.moduleEnabled);
    EXPECT_FLOAT_EQ (knob.moduleAlpha, 1.0f);
    EXPECT_FALSE (knob.dimmed);
}

// Even oscillators get the two-part sync/LFO toggle and odd ones the single toggle named "lfo", in
// both the analog and wavetable panels.
TEST_F (OscillatorSlot, TogglesByOscillator)
{
    for (int k = 0; k < 4; ++k)
    {
        build (k, 0);
        SCOPED_TRACE (k);
        for (OrvaneModuleComponent* p : { (OrvaneModuleComponent*) &analog(), (OrvaneModuleComponent*) &wavetable() })
        {
            auto* a = dynamic_cast<AnalogOscillatorModule*> (p);
            auto* dual = a != nullptr ? a->syncLfoToggle : wavetable().syncLfoToggle;
            auto* single = a != nullptr ? a->lfoToggle : wavetable().lfoToggle;
            if (k == 0 || k == 2)
            {
                ASSERT_NE (dual, nullptr);
                EXPECT_EQ (single, nullptr);
                EXPECT_EQ (dual->getBounds(), juce::Rectangle<int> (273, 29, 35, 65));
            }
            else
            {
                ASSERT_NE (single, nullptr);
                EXPECT_EQ (dual, nullptr);
                EXPECT_EQ (single->getBounds(), juce::Rectangle<int> (274, 29, 35, 17));
                EXPECT_EQ (single->getName(), "lfo");
            }
        }
        // TearDown is called by hand so build can make a fresh slot on the next pass of the loop.
        TearDown();
    }
}

// Each fine and coarse zone and each fader zone opens its popup on side 2, except the wavetable
// fine zone of oscillator 0, which uses side 0.
TEST_F (OscillatorSlot, PopupSides)
{
    for (int k = 0; k < 4; ++k)
    {
        build (k, 1);
        SCOPED_TRACE (k);
        EXPECT_EQ (wavetable().fineKnob->targets[0]->popupSide, k == 0 ? 2 : 0);
        EXPECT_EQ (wavetable().coarseKnob->targets[0]->popupSide, 2);
        for (auto* zone : wavetable().faderTargets)
            EXPECT_EQ (zone->popupSide, 2);
        EXPECT_EQ (analog().fineKnob->targets[0]->popupSide, 2);
        TearDown();
    }
}

// Every knob of every panel in every oscillator: placed, written by a drag,
// each zone connected by a drop. Rows by (panel, knob) with k running.
struct OscKnobRow
{
    // A row names one knob of one panel; the oscillator number k is combined in from 0 to 3.
    const char* name;
    int kind;                   // 0 analog, 1 wavetable, 2 vps
    int knobIndex;              // among the panel's modulatable knobs, in child order
    int firstParameter, stride; // parameter = first + stride k
    int moduleBase, input;      // module = base + k
    juce::Point<int> at;
};

class OscillatorKnobs : public OscillatorSlot, public ::testing::WithParamInterface<std::tuple<OscKnobRow, int>>
{
};

// Traced for analog_width on oscillator 3 (k = 2): parameter 60 + 6 * 2 = 72, and every zone must
// connect lfo1 to module 11 + 2 = 13, input 2.
TEST_P (OscillatorKnobs, BoundAndConnected)
{
    const auto& [row, k] = GetParam();
    build (k, row.kind);
    std::vector<OrvaneModKnob*> knobs;
    for (auto* c : slot->panels[row.kind]->getChildren())
        if (auto* knob = dynamic_cast<OrvaneModKnob*> (c))
            knobs.push_back (knob);
    ASSERT_GT ((int) knobs.size(), row.knobIndex);
    auto& control = *knobs[(size_t) row.knobIndex];
    const int parameter = row.firstParameter + row.stride * k;
    EXPECT_EQ (control.getPosition(), row.at);
    EXPECT_EQ (control.knob->parameterIndex, parameter);

    const float before = editor().getParameter (parameter);
    auto centre = guitest::InputDriver::centreOf (*control.knob);
    // The drag direction depends on whether the value is above 0.5; the test only asks that the
    // stored value changes.
    mouse.drag (*control.knob, centre, centre + juce::Point<float> (0.0f, before > 0.5f ? 40.0f : -40.0f), 8);
    deliver();
    EXPECT_NE (editor().getParameter (parameter), before);

    // Zone i of the knob must create a connection on connection slot i.
    for (int i = 0; i < control.numTargets; ++i)
    {
        dropOn (*control.targets[(size_t) i]);
        EXPECT_TRUE (hasLfoConnection (row.moduleBase + k, row.input, i)) << "zone " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table, OscillatorKnobs,
    ::testing::Combine (::testing::Values (OscKnobRow { "analog_width", 0, 0, 60, 6, 11, 2, { 77, 42 } },
                                           OscKnobRow { "analog_coarse", 0, 1, 57, 6, 11, 0, { 133, 42 } },
                                           OscKnobRow { "analog_fine", 0, 2, 58, 6, 11, 1, { 198, 42 } },
                                           OscKnobRow { "wavetable_coarse", 1, 0, 31, 7, 7, 0, { 133, 42 } },
                                           OscKnobRow { "wavetable_fine", 1, 1, 32, 7, 7, 1, { 198, 42 } },
                                           OscKnobRow { "vps_horizontal", 2, 0, 81, 4, 15, 3, { 19, 42 } },
                                           OscKnobRow { "vps_vertical", 2, 1, 80, 4, 15, 4, { 77, 42 } },
                                           OscKnobRow { "vps_coarse", 2, 2, 82, 4, 15, 0, { 133, 42 } },
                                           OscKnobRow { "vps_fine", 2, 3, 83, 4, 15, 1, { 198, 42 } }),
                        ::testing::Values (0, 1, 2, 3)),
    [] (const auto& info) {
        // Test names read like analog_width_osc1, with the oscillator counted from 1.
        return std::string (std::get<0> (info.param).name) + "_osc" + std::to_string (std::get<1> (info.param) + 1);
    });

// The three fader zones sit 26 apart, at y 30, 56 and 82, and row r connects to module 7 + k,
// input 4, connection slot r.
TEST_F (OscillatorSlot, FaderZonesConnectToTheTableFaderInput)
{
    for (int k = 0; k < 4; ++k)
    {
        build (k, 1);
        SCOPED_TRACE (k);
        for (int row = 0; row < 3; ++row)
        {
            auto* zone = wavetable().faderTargets[(size_t) row];
            EXPECT_EQ (zone->getBounds(), juce::Rectangle<int> (110, 30 + 26 * row, 12, 12));
            dropOn (*zone);
            EXPECT_TRUE (hasLfoConnection (7 + k, 4, row)) << "row " << row;
        }
        TearDown();
    }
}

// Coarse maps 0..1 onto -24..24 semitones with 0.5 at 0; fine reads -100 at 0 and 0 at 0.5, with a
// step of 0.001.
TEST_F (OscillatorSlot, ValueTexts)
{
    build (0, 0);
    auto* coarse = analog().coarseKnob->knob;
    EXPECT_EQ (coarse->getValueText (0.5, 0.0), "0 Semitones");
    EXPECT_EQ (coarse->getValueText (1.0, 0.0), "24 Semitones");
    EXPECT_EQ (coarse->getValueText (0.0, 0.0), "-24 Semitones");
    auto* fine = analog().fineKnob->knob;
    EXPECT_EQ (fine->getValueText (0.5, 0.0), "0");
    EXPECT_EQ (fine->getValueText (0.0, 0.0), "-100");
    EXPECT_DOUBLE_EQ (fine->getInterval(), 0.001);
}
} // namespace
} // namespace oscillator_slot_test
