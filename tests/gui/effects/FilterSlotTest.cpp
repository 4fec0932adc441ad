// The FILTER slot and its two panels on the real processor: every knob,
// selector and switch driven by real mouse events, every drop zone by a
// real drop, what the zones do to the rendered sound, and how it looks.

#include "engine/OrvaneSynthesizer.h"
#include "gui/effects/DualFilterModule.h"
#include "gui/effects/OrvaneFilterSlot.h"
#include "gui/effects/SimpleFilterModule.h"
#include "gui/effects/ZEKFilterResponse.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEK3DToggleButton.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/ModuleControlComponent.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/SlotMenuRunner.h"
#include "presets/OrvanePresetManager.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/SlotPanelFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>

namespace filter_slot_test
{
namespace
{
enum class Panel { single, dual };

std::ostream& operator<< (std::ostream& os, Panel p) { return os << (p == Panel::single ? "single" : "dual"); }

// Slot index of the FILTER slot in the library. build sets its kind and on-state, and the
// switching tests read that state back.
constexpr int filterSlot = 10;
// Source id that build shows in the sources panel by default. The knob tests drop it on each zone,
// always from pin 0.
constexpr int lfo1 = 46;
// Sequencer 2 in MODULATION2 (whose envelope feeds nothing in the blank
// preset), all steps at the top: a constant +1.
constexpr int modulation2Slot = 12;
// Source id that the sound test shows as its only sources-panel output and drops on every zone.
constexpr int sequencer2 = 52;
// SetUp writes 1.0 to this parameter index and to the 15 indices after it.
constexpr int sequencer2FirstStep = 262 + 22;

// Puts a real OrvaneFilterSlot on the editor with a sources panel beside it, so tests can reach
// both with mouse events and drops.
class FilterSlotArea : public guitest::SlotPanelFixture<OrvaneFilterSlot>
{
protected:
    // The library's kind and on-state are set and delivered before the slot is constructed, so the
    // new slot starts with the chosen panel and switched on. The slot fills 351×202 at the origin
    // of a 360×250 main area. The kind value 0 or 1 is also the panel's index in slot->panels.
    void build (Panel which, std::vector<guitest::SourcesPanel::Output> outputs = { { lfo1, 0 } })
    {
        auto* e = &editor();
        const int kind = which == Panel::single ? 0 : 1;
        real.library().setSlotKind (filterSlot, kind);
        real.library().setSlotState (filterSlot, true);
        deliver();

        showSlot (std::make_unique<OrvaneFilterSlot> (e, makeMain (360, 250)), { 0, 0, 351, 202 });
        slot->setActiveModule (kind, true);
        showSources (std::move (outputs), 212);
    }

    // Clears the popup-menu runner that the module-menu test installs, so no later test gets its
    // canned choice, then runs the fixture's own teardown.
    void TearDown() override
    {
        slotmenu::setRunner ({});
        SlotPanelFixture::TearDown();
    }

    // Panels sit in slot->panels at the index of their kind. A reference dynamic_cast throws
    // std::bad_cast if the panel at that index has another type.
    SimpleFilterModule& single() { return dynamic_cast<SimpleFilterModule&> (*slot->panels[0]); }
    DualFilterModule& dual() { return dynamic_cast<DualFilterModule&> (*slot->panels[1]); }

    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }

    // Pumps until the slot's on/off fade has run to its end.
    void waitForFade()
    {
        // Pumps the message loop in 10 ms slices until the slot's timer stops, giving up after 5
        // s. A timeout is reported as a failure instead of hanging the test. The final deliver()
        // flushes whatever the last tick posted.
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        do
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        while (slot->isTimerRunning() && juce::Time::getMillisecondCounter() < until);
        EXPECT_FALSE (slot->isTimerRunning()) << "the fade did not end";
        deliver();
    }
};

// Exact comparison with no tolerance, unlike the golden checks. Different bounds count as
// different; otherwise every pixel must match.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// --------------------------------------------------------------- knobs and zones

struct KnobRow
{
    // Suffix of the generated test name; operator<< also prints it.
    const char* name;
    Panel panel;
    const char* knobName;
    // Parameter index the knob must be bound to, and which the drag must write.
    int parameter;
    // Module id and input whose incoming connections are counted after each drop.
    int module, input;
    // Expected top-left of the OrvaneModKnob within its panel.
    juce::Point<int> at;
    // Expected knobStyle and expected number of drop zones (numTargets).
    int style, zones;
    // Grid spacing that every dragged value must fall on. When it is finer than 0.01, the drag
    // must also produce a value between hundredths.
    double step;
};

std::ostream& operator<< (std::ostream& os, const KnobRow& row) { return os << row.name; }

class FilterKnobs : public FilterSlotArea, public ::testing::WithParamInterface<KnobRow>
{
protected:
    // Searches only the direct children of the shown panel, matching on the inner knob's name. It
    // returns nullptr when no knob has that name, which the test asserts against.
    OrvaneModKnob* find (const juce::String& name)
    {
        for (auto* c : slot->getShownPanel()->getChildren())
            if (auto* k = dynamic_cast<OrvaneModKnob*> (c))
                if (k->knob != nullptr && k->knob->getName() == name)
                    return k;
        return nullptr;
    }
};

bool onGrid (double value, double step)
{
    const double units = value / step;
    return std::abs (units - std::round (units)) < 1.0e-3;
}

TEST_P (FilterKnobs, PlacedDraggedInItsStepsAndEveryZoneConnects)
{
    const auto& row = GetParam();
    build (row.panel);
    auto* control = find (row.knobName);
    ASSERT_NE (control, nullptr);

    EXPECT_EQ (control->getPosition(), row.at);
    EXPECT_EQ (control->knobStyle, row.style);
    ASSERT_EQ (control->numTargets, row.zones);
    EXPECT_EQ (control->knob->parameterIndex, row.parameter);
    EXPECT_FALSE (control->knob->isBipolar);

    // Both parameters are read before the drag and compared at the end, so neither the drag nor
    // any drop may write them.
    const float untouched133 = editor().getParameter (133), untouched183 = editor().getParameter (183);

    // One pixel at a time from 0: every value written lies on the knob's
    // grid, and a 0.001 knob also writes values between the hundredths.
    editor().setParameter (row.parameter, 0.0f);
    deliver();
    auto& knob = *control->knob;
    // The drag starts at the knob's centre and rises one pixel per step for 12 steps. After each
    // step the parameter is read back through the editor once deliver() has run.
    const auto start = guitest::InputDriver::centreOf (knob);
    mouse.move (knob, start);
    mouse.down (knob, start);
    std::vector<float> written;
    for (int px = 1; px <= 12; ++px)
    {
        mouse.dragTo (knob, start - juce::Point<float> (0.0f, (float) px), 1);
        deliver();
        written.push_back (editor().getParameter (row.parameter));
    }
    // Released at the last drag point, so mouse-up adds no extra motion.
    mouse.up (knob, start - juce::Point<float> (0.0f, 12.0f));
    deliver();

    EXPECT_GT (written.back(), 0.0f) << "the drag wrote the parameter";
    // The knob's own value must agree with the last value written to the parameter, within 1e-4.
    EXPECT_NEAR (written.back(), (float) knob.getValue(), 1.0e-4f);
    // Set to true as soon as any written value falls off the 0.01 grid. It must equal whether step
    // is finer than 0.01. So a 0.01 knob never writes a value like 0.005, and a 0.001 knob must
    // write at least one in its 12 pixels.
    bool betweenHundredths = false;
    for (float v : written)
    {
        EXPECT_TRUE (onGrid (v, row.step)) << v;
        betweenHundredths = betweenHundredths || ! onGrid (v, 0.01);
    }
    EXPECT_EQ (betweenHundredths, row.step < 0.01);

    // LFO 1 is dropped on each zone in turn and earlier connections are kept. After zone i there
    // are exactly i+1 connections into the input, and one must have slot i, source lfo1 and pin 0.
    // For example, Freq's 3 zones end with 3 connections into module 29, input 1.
    for (int i = 0; i < control->numTargets; ++i)
    {
        auto& zone = *control->targets[(size_t) i];
        EXPECT_EQ (zone.popupSide, 2) << "zone " << i;
        dropOn (zone, lfo1);
        const auto into = guitest::connectionsInto (synth(), row.module, row.input);
        bool found = false;
        for (const auto& k : into)
            found = found || (k.slot == i && k.source == lfo1 && k.pin == 0);
        EXPECT_TRUE (found) << "zone " << i;
        EXPECT_EQ ((int) into.size(), i + 1);
    }
    EXPECT_EQ (editor().getParameter (133), untouched133);
    EXPECT_EQ (editor().getParameter (183), untouched183);
}

// Fields in order: name, panel, knob name, parameter, module, input, position, style, zone count,
// step. Reso 2 is expected to step in hundredths, while Reso 1 steps in thousandths.
INSTANTIATE_TEST_SUITE_P (
    Table, FilterKnobs,
    ::testing::Values (KnobRow { "single_freq", Panel::single, "Freq", 143, 29, 1, { 149, 144 }, 3, 3, 0.01 },
                       KnobRow { "single_resonance", Panel::single, "Resonance", 144, 29, 2, { 230, 144 }, 0, 1, 0.001 },
                       KnobRow { "dual_frequency_1", Panel::dual, "Frequency 1", 146, 30, 1, { 5, 145 }, 3, 3, 0.01 },
                       KnobRow { "dual_reso_1", Panel::dual, "Reso 1", 147, 30, 3, { 57, 145 }, 0, 1, 0.001 },
                       KnobRow { "dual_reso_2", Panel::dual, "Reso 2", 150, 30, 4, { 252, 145 }, 0, 1, 0.01 },
                       KnobRow { "dual_frequency_2", Panel::dual, "Frequency 2", 149, 30, 2, { 292, 145 }, 3, 3, 0.01 }),
    ::testing::PrintToStringParamName());

// --------------------------------------------------------------- type selectors

struct TypeRow
{
    const char* name;
    Panel panel;
    int selector;                  // 0: single / filter 1, 1: filter 2
    juce::Point<float> at;         // in the selector
    // Parameter the selector must be bound to and that the click writes.
    int parameter;
    // Value expected after the click. The selected position and the curve's type are this value
    // times 5, rounded: 0.8 gives 4 and 0.2 gives 1.
    float written;
};

std::ostream& operator<< (std::ostream& os, const TypeRow& row) { return os << row.name; }

class FilterTypes : public FilterSlotArea, public ::testing::WithParamInterface<TypeRow>
{
};

TEST_P (FilterTypes, AClickWritesTheTypeOfTheButtonUnderThePointer)
{
    const auto& row = GetParam();
    build (row.panel);
    // The single panel has one selector. On the dual panel, selector 0 is filter 1's and selector
    // 1 is filter 2's.
    ZEKFilterTypeSelectComponent* selector = row.panel == Panel::single ? single().typeSelector
                                             : row.selector == 0       ? dual().filter1TypeSelector
                                                                       : dual().filter2TypeSelector;
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->parameterIndex, row.parameter);
    // Reset to 0 first, so a matching value can only come from the click.
    editor().setParameter (row.parameter, 0.0f);
    deliver();

    mouse.click (*selector, row.at);
    deliver();
    EXPECT_NEAR (editor().getParameter (row.parameter), row.written, 1.0e-6f);
    EXPECT_EQ (selector->getSelectedPosition(), (int) std::lround (row.written * 5.0f));
    // The curve follows the echo of the write.
    auto* display = row.panel == Panel::single ? single().responseDisplay : dual().responseDisplay;
    // The display keeps one type per filter, indexed like row.selector: 0 for single or filter 1,
    // 1 for filter 2.
    EXPECT_EQ (display->type[row.selector], (int) std::lround (row.written * 5.0f));
}

// The same point maps to different buttons in the two layouts. At (51, 24) the single selector
// writes 0.8, but a dual selector writes 0.2.
INSTANTIATE_TEST_SUITE_P (
    Table, FilterTypes,
    ::testing::Values (TypeRow { "single_row2_column2", Panel::single, 0, { 51.0f, 24.0f }, 145, 0.8f },
                       TypeRow { "filter1_middle_left", Panel::dual, 0, { 17.0f, 24.0f }, 148, 0.8f },
                       TypeRow { "filter1_middle_right", Panel::dual, 0, { 51.0f, 24.0f }, 148, 0.2f },
                       TypeRow { "filter2_middle_left", Panel::dual, 1, { 17.0f, 24.0f }, 151, 0.8f },
                       TypeRow { "filter2_middle_right", Panel::dual, 1, { 51.0f, 24.0f }, 151, 0.2f }),
    ::testing::PrintToStringParamName());

// --------------------------------------------------------------- panels

class FilterPanels : public FilterSlotArea
{
};

// Starting from 0, the toggle is off and reads "serial". One click must write exactly 1.0, turn it
// on and read "parallel". The response display must stay pixel-identical, so routing does not
// change the drawn curve.
TEST_F (FilterPanels, RoutingToggleReadsSerialThenParallelAndLeavesTheCurve)
{
    build (Panel::dual);
    auto& toggle = *dual().routingToggle;
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (107, 131, 140, 17));
    EXPECT_EQ (toggle.getName(), "serial parallel");
    editor().setParameter (DualFilterModule::routingParameter, 0.0f);
    deliver();
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (toggle.getButtonText(), "serial");

    const auto curveBefore = guitest::snapshot (*dual().responseDisplay);
    mouse.click (toggle);
    deliver();
    EXPECT_EQ (editor().getParameter (DualFilterModule::routingParameter), 1.0f);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getButtonText(), "parallel");
    EXPECT_TRUE (samePixels (guitest::snapshot (*dual().responseDisplay), curveBefore));
}

// Expected name, text and bounds of one label.
struct ChildRow
{
    juce::String name;
    juce::String text;
    juce::Rectangle<int> bounds;
};

// Collects the panel's OrvaneLabel children in child order and compares them pairwise with rows,
// so rows must follow that order. A count mismatch stops the check before indexing. Every label
// must be centred.
void expectLabels (juce::Component& panel, const std::vector<ChildRow>& rows)
{
    std::vector<OrvaneLabel*> labels;
    for (auto* c : panel.getChildren())
        if (auto* l = dynamic_cast<OrvaneLabel*> (c))
            labels.push_back (l);
    ASSERT_EQ (labels.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (labels[i]->getName(), rows[i].name);
        EXPECT_EQ (labels[i]->getText(), rows[i].text);
        EXPECT_EQ (labels[i]->getBounds(), rows[i].bounds) << rows[i].name;
        EXPECT_EQ (labels[i]->getJustificationType(), juce::Justification (juce::Justification::centred));
    }
}

TEST_F (FilterPanels, SingleChildrenInOrderAtTheirBounds)
{
    build (Panel::single);
    auto& p = single();
    EXPECT_EQ (p.title, "filter");
    EXPECT_EQ (p.menuName, "filter");
    EXPECT_EQ (p.moduleId, 29);
    EXPECT_FALSE (p.hasSubpresetButton);
    EXPECT_EQ (p.subpresetButton, nullptr);
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 351, 202));

    // Children 1 and 3 are not pinned by identity here. expectLabels checks that the panel has
    // exactly two labels.
    ASSERT_EQ (p.getNumChildComponents(), 6);
    EXPECT_EQ (p.getChildComponent (0), p.responseDisplay);
    EXPECT_EQ (p.getChildComponent (2), p.frequencyKnob);
    EXPECT_EQ (p.getChildComponent (4), p.resonanceKnob);
    EXPECT_EQ (p.getChildComponent (5), p.typeSelector);
    EXPECT_EQ (p.responseDisplay->getBounds(), juce::Rectangle<int> (13, 32, 327, 95));
    EXPECT_EQ (p.responseDisplay->mode, 0);
    EXPECT_EQ (p.typeSelector->getBounds(), juce::Rectangle<int> (30, 133, 103, 33));
    EXPECT_FALSE (p.typeSelector->isDualLayout());
    // Each button of the single selector uses the same accent that filter 1's selector uses on the
    // dual panel.
    for (auto* button : p.typeSelector->buttons)
        EXPECT_EQ (button->accent, juce::Colour (0xFFFED114u));
    expectLabels (p, { { "frequency", "frequency", { 129, 131, 96, 11 } },
                       { "resonance", "resonance", { 210, 132, 86, 10 } } });

    // Everything fades, in the order built.
    const auto& fades = p.getFadeComponents();
    ASSERT_EQ (fades.size(), 6);
    EXPECT_EQ (fades[0], static_cast<ZEKComponent*> (p.responseDisplay));
    EXPECT_EQ (fades[2], static_cast<ZEKComponent*> (p.frequencyKnob));
    EXPECT_EQ (fades[5], static_cast<ZEKComponent*> (p.typeSelector));
}

TEST_F (FilterPanels, DualChildrenInOrderAtTheirBounds)
{
    build (Panel::dual);
    auto& p = dual();
    EXPECT_EQ (p.title, "dual filter");
    EXPECT_EQ (p.menuName, "dual filter");
    EXPECT_EQ (p.moduleId, 30);
    EXPECT_FALSE (p.hasSubpresetButton);
    EXPECT_EQ (p.subpresetButton, nullptr);

    // nullptr entries in order mark children not checked by identity. That leaves four places,
    // matching the four labels that expectLabels checks.
    ASSERT_EQ (p.getNumChildComponents(), 12);
    const std::vector<juce::Component*> order { p.responseDisplay, nullptr, p.filter1FrequencyKnob, nullptr,
                                                p.filter1ResonanceKnob, p.routingToggle, p.filter1TypeSelector,
                                                p.filter2TypeSelector, nullptr, p.filter2ResonanceKnob, nullptr,
                                                p.filter2FrequencyKnob };
    for (int i = 0; i < 12; ++i)
        if (order[(size_t) i] != nullptr)
        {
            EXPECT_EQ (p.getChildComponent (i), order[(size_t) i]) << "child " << i;
        }

    EXPECT_EQ (p.responseDisplay->getBounds(), juce::Rectangle<int> (13, 32, 327, 95));
    EXPECT_EQ (p.responseDisplay->mode, 1);
    EXPECT_EQ (p.filter1TypeSelector->getBounds(), juce::Rectangle<int> (107, 147, 69, 49));
    EXPECT_EQ (p.filter2TypeSelector->getBounds(), juce::Rectangle<int> (178, 147, 69, 49));
    EXPECT_TRUE (p.filter1TypeSelector->isDualLayout());
    EXPECT_TRUE (p.filter2TypeSelector->isDualLayout());
    for (auto* button : p.filter1TypeSelector->buttons)
        EXPECT_EQ (button->accent, juce::Colour (0xFFFED114u));
    for (auto* button : p.filter2TypeSelector->buttons)
        EXPECT_EQ (button->accent, juce::Colour (0xFFFF9924u));
    // The routing toggle's text must be drawn at a 13-point font height.
    EXPECT_FLOAT_EQ (p.routingToggle->font.getHeight(), 13.0f);
    expectLabels (p, { { "frequency 1", "freq 1", { 0, 128, 66, 20 } },
                       { "reso 1", "reso 1", { 48, 128, 66, 20 } },
                       { "reso 2", "reso 2", { 242, 128, 66, 20 } },
                       { "frequency 2", "freq 2", { 282, 128, 76, 20 } } });
    // Every one of the twelve children is in the fade list.
    EXPECT_EQ (p.getFadeComponents().size(), 12);
}

// Off: the bound children are disabled at the end of the fade, the labels
// keep their flag; on again: all enabled.
TEST_F (FilterPanels, SwitchingOffDisablesTheBoundChildrenNotTheLabels)
{
    for (auto which : { Panel::single, Panel::dual })
    {
        SCOPED_TRACE (which == Panel::single ? "single" : "dual");
        build (which);
        auto* panel = slot->getShownPanel();
        // Components are grouped by how their flag is read. Knobs are checked together with each
        // of their zones, selectors through each of their buttons, and the display and toggle
        // directly.
        std::vector<OrvaneModKnob*> knobs;
        std::vector<ZEKComponent*> others;
        std::vector<ZEKFilterTypeSelectComponent*> selectors;
        if (which == Panel::single)
        {
            knobs = { single().frequencyKnob, single().resonanceKnob };
            others = { single().responseDisplay };
            selectors = { single().typeSelector };
        }
        else
        {
            knobs = { dual().filter1FrequencyKnob, dual().filter1ResonanceKnob, dual().filter2FrequencyKnob,
                      dual().filter2ResonanceKnob };
            others = { dual().responseDisplay, dual().routingToggle };
            selectors = { dual().filter1TypeSelector, dual().filter2TypeSelector };
        }

        // Each bound component must carry the expected moduleEnabled flag. Labels always keep
        // moduleEnabled true, but their moduleAlpha must be 1 when on and 0 when off.
        auto check = [&] (bool expected) {
            for (auto* k : knobs)
            {
                EXPECT_EQ (k->knob->moduleEnabled, expected);
                for (int i = 0; i < k->numTargets; ++i)
                    EXPECT_EQ (k->targets[(size_t) i]->moduleEnabled, expected);
            }
            for (auto* o : others)
                EXPECT_EQ (o->moduleEnabled, expected);
            for (auto* selector : selectors)
                for (auto* button : selector->buttons)
                    EXPECT_EQ (button->moduleEnabled, expected);
            for (auto* c : panel->getChildren())
                if (auto* l = dynamic_cast<OrvaneLabel*> (c))
                {
                    EXPECT_TRUE (l->moduleEnabled) << l->getName();
                    // ... but they fade with the slot.
                    EXPECT_FLOAT_EQ (l->moduleAlpha, expected ? 1.0f : 0.0f) << l->getName();
                }
        };

        // The header's enable button is clicked twice, with the fade run to its end each time. The
        // library's state for the slot must read off and then on, with every flag following it.
        mouse.click (*slot->header->enableButton);
        waitForFade();
        EXPECT_FALSE (real.library().getSlotState (filterSlot));
        check (false);

        mouse.click (*slot->header->enableButton);
        waitForFade();
        EXPECT_TRUE (real.library().getSlotState (filterSlot));
        check (true);
        TearDown();
    }
}

// Only the single panel is shown, but the popup parent is set on every panel in slot->panels. So
// the dual panel's knobs and zones get the same parent and are checked too.
TEST_F (FilterPanels, ValueBubblesOfEveryKnobAndZoneGoToTheGivenParent)
{
    build (Panel::single);
    juce::Component parent;
    for (auto* panel : slot->panels)
        panel->setValuePopupParent (true, &parent);
    for (auto* knob : { single().frequencyKnob, single().resonanceKnob, dual().filter1FrequencyKnob,
                        dual().filter1ResonanceKnob, dual().filter2FrequencyKnob, dual().filter2ResonanceKnob })
    {
        EXPECT_TRUE (knob->knob->showValuePopup);
        EXPECT_EQ (knob->knob->valuePopupParent, &parent);
        for (int i = 0; i < knob->numTargets; ++i)
        {
            EXPECT_TRUE (knob->targets[(size_t) i]->valuePopupEnabled);
            EXPECT_EQ (knob->targets[(size_t) i]->valuePopupParent, &parent);
        }
    }
}

TEST_F (FilterPanels, ModuleMenuListsFilterThenDualFilterAndChoosingShowsTheDualPanel)
{
    build (Panel::single);
    EXPECT_EQ (slot->slotId, filterSlot);
    EXPECT_TRUE (slot->hasEnableButton);
    EXPECT_FALSE (slot->singleTitle);

    juce::StringArray listed;
    // Stands in for the popup. It records each item's text and returns the item ID of "dual
    // filter", or 0 if that item is missing.
    slotmenu::setRunner ([&] (const juce::PopupMenu& menu, const juce::PopupMenu::Options&) {
        int chosen = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            listed.add (it.getItem().text);
            if (it.getItem().text == "dual filter")
                chosen = it.getItem().itemID;
        }
        return chosen;
    });
    mouse.click (*slot->header->titleButton);
    deliver();

    // The menu must list exactly these two items. Choosing "dual filter" must set the library kind
    // to 1, show the dual panel inside the slot, and detach the single panel from any parent.
    EXPECT_EQ (listed, juce::StringArray ("filter", "dual filter"));
    EXPECT_EQ (real.library().getSlotKind (filterSlot), 1);
    EXPECT_EQ (slot->getShownPanel(), &dual());
    EXPECT_TRUE (dual().isVisible());
    EXPECT_EQ (dual().getParentComponent(), slot.get());
    EXPECT_EQ (single().getParentComponent(), nullptr);
}

// In learn mode every control of a host-visible parameter carries its
// overlay over its whole area; the routing switch (595) is not learnable.
TEST_F (FilterPanels, LearnModeCoversTheLearnableControlsOnly)
{
    build (Panel::dual);
    editor().setMidiLearnMode (true);
    deliver();
    // Only the dual panel is built, yet the single panel's controls are checked as well, so learn
    // mode must reach every panel in slot->panels.
    for (auto* knob : { single().frequencyKnob, single().resonanceKnob, dual().filter1FrequencyKnob,
                        dual().filter1ResonanceKnob, dual().filter2FrequencyKnob, dual().filter2ResonanceKnob })
    {
        ASSERT_NE (knob->knob->learnButton, nullptr) << knob->knob->getName();
        EXPECT_EQ (knob->knob->learnButton->getBounds(), knob->knob->getLocalBounds());
    }
    for (auto* selector : { single().typeSelector, dual().filter1TypeSelector, dual().filter2TypeSelector })
    {
        ASSERT_NE (selector->midiLearnOverlay, nullptr) << selector->parameterIndex;
        EXPECT_EQ (selector->midiLearnOverlay->getBounds(), selector->getLocalBounds());
    }
    EXPECT_EQ (dual().routingToggle->midiLearnOverlay, nullptr);

    // Leaving learn mode must remove the overlays again. One knob and one selector are sampled.
    editor().setMidiLearnMode (false);
    deliver();
    EXPECT_EQ (dual().filter2ResonanceKnob->knob->learnButton, nullptr);
    EXPECT_EQ (dual().filter1TypeSelector->midiLearnOverlay, nullptr);
}

// --------------------------------------------------------------- the sound

// Every drop zone of a panel, with a constant +1 dropped on it, changes
// what a held note sounds like.
class FilterZonesSound : public FilterSlotArea, public ::testing::WithParamInterface<Panel>
{
protected:
    // The MODULATION2 slot is switched on as kind 2 before its 16 steps are set to 1.0. The
    // processor is then prepared at 44.1 kHz with 64-sample blocks, and this happens before any
    // test body calls build.
    void SetUp() override
    {
        real.library().setSlotKind (modulation2Slot, 2);
        real.library().setSlotState (modulation2Slot, true);
        deliver();
        for (int s = 0; s < 16; ++s)
            editor().setParameter (sequencer2FirstStep + s, 1.0f);
        // Filters half open with a little resonance, so that both ways of
        // moving them are heard.
        for (int p : { 143, 146, 149 })
            editor().setParameter (p, 0.5f);
        for (int p : { 144, 147, 150 })
            editor().setParameter (p, 0.3f);
        deliver();
        processor().prepareToPlay (44100.0, 64);
    }

    // Each call starts from reset and renders 22050 samples (0.5 s at 44.1 kHz) with note 48 at
    // velocity 100 from sample 0. The first 4410 samples (0.1 s) are dropped, so the attack is
    // left out and 17640 samples are returned.
    std::vector<float> renderNote()
    {
        processor().reset();
        const auto out = proctest::render (processor(), 22050, 64,
                                           { { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) } });
        // Let the note go for the next render.
        proctest::render (processor(), 4410, 64, { { 0, juce::MidiMessage::allNotesOff (1) } });
        return { out.channel0.begin() + 4410, out.channel0.end() };
    }

    // The note's levels in third-octave bands from 50 Hz to 12.8 kHz, in dB
    // (floored 80 dB under the loudest): independent of where the
    // oscillators' phases started.
    static std::vector<double> bandLevels (const std::vector<float>& x)
    {
        // Only the first 16384 samples are analysed, with zero padding if there are fewer. Each
        // bin is 44100/16384 ≈ 2.69 Hz wide. The lowest band, 50 to 63 Hz, sums bins 18 to 22, and
        // band 23 ends at 12.8 kHz.
        constexpr size_t n = 16384;
        const auto window = dspkit::blackmanHarris (n);
        std::vector<std::complex<double>> bins (n);
        for (size_t i = 0; i < n && i < x.size(); ++i)
            bins[i] = x[i] * window[i];
        dspkit::fft (bins);
        std::vector<double> levels;
        for (int band = 0; band < 24; ++band)
        {
            const double lo = 50.0 * std::pow (2.0, band / 3.0), hi = lo * std::pow (2.0, 1.0 / 3.0);
            // Starting at 1e-30 keeps log10 finite for a band with no energy, before the 80 dB
            // floor lifts it.
            double power = 1.0e-30;
            for (auto k = (size_t) (lo * n / 44100.0); k < (size_t) (hi * n / 44100.0); ++k)
                power += std::norm (bins[k]);
            levels.push_back (10.0 * std::log10 (power));
        }
        const double loudest = *std::max_element (levels.begin(), levels.end());
        for (auto& l : levels)
            l = std::max (l, loudest - 80.0);
        return levels;
    }

    // The mean change of the band levels, in dB.
    static double spectralChange (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Mean of the absolute differences over the 24 bands. For example, one band 24 dB apart
        // with the rest equal gives 1 dB.
        const auto la = bandLevels (a), lb = bandLevels (b);
        double sum = 0.0;
        for (size_t k = 0; k < la.size(); ++k)
            sum += std::abs (la[k] - lb[k]);
        return sum / (double) la.size();
    }
};

TEST_P (FilterZonesSound, EveryZoneChangesTheSound)
{
    build (GetParam(), { { sequencer2, 0 } });
    const auto plain = renderNote();
    // Peak level of the unmodulated note. Below 1e-3 the later comparisons would mean nothing, so
    // the test stops.
    double level = 0.0;
    for (float v : plain)
        level = std::max (level, (double) std::abs (v));
    ASSERT_GT (level, 1.0e-3) << "the note sounds";
    // A second unmodulated render must differ by less than 0.5 dB on average. That gives the 3 dB
    // threshold a repeatable baseline.
    const auto second = renderNote();
    const double again = spectralChange (second, plain);
    ASSERT_LT (again, 0.5) << "an unmodulated note sounds the same again";

    int zonesTried = 0;
    // Every zone of every knob on the shown panel is tried alone. Sequencer 2 is dropped on the
    // zone, the note is rendered and compared with the plain note, and the connection is removed
    // through zone.record before the next zone.
    for (auto* c : slot->getShownPanel()->getChildren())
        if (auto* knob = dynamic_cast<OrvaneModKnob*> (c))
            for (int i = 0; i < knob->numTargets; ++i)
            {
                auto& zone = *knob->targets[(size_t) i];
                SCOPED_TRACE ((knob->knob->getName() + " zone " + juce::String (i)).toStdString());
                dropOn (zone, sequencer2);
                ASSERT_TRUE (zone.connected);
                const auto modulated = renderNote();
                const double change = spectralChange (modulated, plain);
                EXPECT_GT (change, 3.0) << "unmodulated again: " << again << " dB";
                synth().removeConnection (zone.record);
                deliver();
                ++zonesTried;
            }
    // From the knob table: single has 3 Freq zones plus 1 Resonance zone, and dual has 3 + 1 + 1 +
    // 3.
    EXPECT_EQ (zonesTried, GetParam() == Panel::single ? 4 : 8);
}

// Names the instances "single" and "dual" directly.
INSTANTIATE_TEST_SUITE_P (Panels, FilterZonesSound, ::testing::Values (Panel::single, Panel::dual),
                          [] (const ::testing::TestParamInfo<Panel>& info) -> std::string {
                              return std::string (info.param == Panel::single ? "single" : "dual");
                          });

// --------------------------------------------------------------- goldens

TEST_F (FilterPanels, GoldenSingleAndDual)
{
    // All nine parameters from 143 to 151 are set to distinct values before the first snapshot.
    // The later switch to the dual panel therefore shows a non-default state without further
    // writes.
    build (Panel::single);
    editor().setParameter (143, 0.62f);
    editor().setParameter (144, 0.55f);
    editor().setParameter (145, 0.0f);
    editor().setParameter (146, 0.45f);
    editor().setParameter (147, 0.7f);
    editor().setParameter (148, 0.2f);
    editor().setParameter (149, 0.8f);
    editor().setParameter (150, 0.3f);
    editor().setParameter (151, 0.8f);
    deliver();
    expectMatchesGolden (guitest::snapshot (*slot), "filter_single", guitest::GoldenTolerance { 3, 12 });

    // Changing the kind in the library and delivering it is enough to switch the same slot to the
    // dual panel before the second snapshot.
    real.library().setSlotKind (filterSlot, 1);
    deliver();
    expectMatchesGolden (guitest::snapshot (*slot), "filter_dual", guitest::GoldenTolerance { 3, 12 });
}
} // namespace
} // namespace filter_slot_test
