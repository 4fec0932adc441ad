// The nine master-effect panels in the three slots: every child at its
// bounds in table order and in the fade list, every control driven by a real
// gesture writing its own parameter and no other, every drop zone reached
// by a real drop.

#include "MasterFxFixture.h"

#include "gui/effects/OrvaneMasterFxModule.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneMasterFxSlider.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneSyncKnob.h"
#include "gui/framework/OrvaneSyncSlider.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/SnapShotTextArrowButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/MenuWindowDriver.h"

namespace master_fx_binding_test
{
namespace
{
using namespace masterfx;

// The panel's children without the sub-preset button.
std::vector<juce::Component*> controlsOf (juce::Component& panel)
{
    std::vector<juce::Component*> found;
    // Keeps the children in child order, which both the table walk and the fade-list comparison
    // depend on. Only the sub-preset button is left out; the first test checks its bounds on its
    // own.
    for (auto* child : panel.getChildren())
        if (dynamic_cast<SnapShotTextArrowButton*> (child) == nullptr)
            found.push_back (child);
    return found;
}

// Runs once per (set, effect) pair from allSetEffects, which gives 3 × 9 = 27 cases. Each case
// builds a fresh page, and choose() then switches the slot to the case's effect.
class MasterPanels : public PageFixture, public ::testing::WithParamInterface<SetEffect>
{
protected:
    void SetUp() override { buildPage(); }

    int set() const { return GetParam().set; }
    // The table holds set-1 rows. Every lookup into the panel therefore goes through rowIn, which
    // adds 64 per set.
    const Effect& effect() const { return effects()[(size_t) GetParam().effect]; }

    // The 64 rows of the set.
    std::vector<float> rows()
    {
        std::vector<float> values;
        // Rows 372 to 435 are the 64 set-1 rows of a master-effect set. For set 2 (index 2), rowIn
        // shifts them to 500 to 563, so the snapshot covers exactly the set being tested.
        for (int r = 372; r <= 435; ++r)
            values.push_back (editor().getParameter (rowIn (set(), r)));
        return values;
    }

    // Runs the gesture; the row (set 1) must change to what `shown` reads
    // afterwards, and no other row of the set may move.
    void expectWrites (int set1Row, const std::function<void()>& gesture, const std::function<float()>& shown)
    {
        // The trace shows the absolute row. For example, row 374 in set index 1 is reported as
        // 438.
        SCOPED_TRACE ("row " + std::to_string (rowIn (set(), set1Row)));
        const auto before = rows();
        gesture();
        // deliver() flushes the gesture's parameter write before the rows are read again. Without
        // it, `after` could still equal `before`.
        deliver();
        const auto after = rows();
        // Maps the set-1 row to its place in the snapshot. For example, row 374 gives index 2.
        const auto i = (size_t) (set1Row - 372);
        // Demands a real change, so a gesture that misses the control fails here instead of
        // passing on an unchanged value.
        EXPECT_NE (after[i], before[i]);
        // The written row must match what the control itself reports after the gesture, within
        // 1e-4.
        EXPECT_NEAR (after[i], shown(), 1.0e-4f);
        for (size_t j = 0; j < after.size(); ++j)
            if (j != i)
            {
                EXPECT_EQ (after[j], before[j]) << "row " << rowIn (set(), 372 + (int) j) << " moved too";
            }
    }

    void dragKnob (ZEKKnob& knob)
    {
        const auto centre = guitest::InputDriver::centreOf (knob);
        // The drag direction depends on which side of 0.5 the value is on. It drags 40 px from the
        // centre in 6 steps, and expectWrites fails if the value did not move.
        const float dy = knob.getValue() > 0.5 ? 40.0f : -40.0f;
        expectWrites (rowOf (knob), [&] { mouse.drag (knob, centre, centre + juce::Point<float> (0.0f, dy), 6); },
                      [&] { return (float) knob.getValue(); });
    }

    void dragAcross (ZEKKnob& slider)
    {
        const auto centre = guitest::InputDriver::centreOf (slider);
        // Same as dragKnob, but horizontal. Above 0.5 the drag goes 40 px to the left, otherwise
        // 40 px to the right.
        const float dx = slider.getValue() > 0.5 ? -40.0f : 40.0f;
        expectWrites (rowOf (slider), [&] { mouse.drag (slider, centre, centre + juce::Point<float> (dx, 0.0f), 6); },
                      [&] { return (float) slider.getValue(); });
    }

    // Turns the control's absolute index back into a set-1 row. For example, index 502 in set
    // index 2 gives 502 − 128 = 374.
    int rowOf (const ZEKKnob& knob) const { return knob.parameterIndex - 64 * set(); }

    // Opens the list with a press and picks the item while it is open; the
    // release comes after, away from the box (a release on it would open the
    // list again).
    void pickItem (ZEKComboBox& box, const juce::String& item)
    {
        // The program is activated before the press. The test then waits up to 10000 for the menu
        // window to open; only its opening is asserted, while its closing is just waited for.
        guitest::activateProgram();
        mouse.down (box, guitest::InputDriver::centreOf (box));
        ASSERT_TRUE (testsupport::pumpMessages ([] { return guitest::findMenuWindow() != nullptr; }, 10000));
        EXPECT_TRUE (guitest::pressMenuItem (item));
        testsupport::pumpMessages ([] { return guitest::findMenuWindow() == nullptr; }, 10000);
        // The release point is relative to the box, 40 px up and to the left of its origin, so it
        // lands outside the box.
        mouse.up (box, { -40.0f, -40.0f });
        deliver();
    }
};

// One fixture for both halves: building the real processor is the costly part.
TEST_P (MasterPanels, ChildrenStandAtTheirBoundsAndEveryControlWritesItsOwnRowByGesture)
{
    // Switches the slot to this effect through the library, switched on, and returns the panel the
    // slot shows.
    auto& panel = choose (set(), GetParam().effect);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 351, 201));
    EXPECT_EQ (panel.title, effect().name);
    EXPECT_EQ (panel.menuName, effect().name);
    EXPECT_EQ (panel.moduleId, moduleOf (set(), GetParam().effect));
    ASSERT_NE (panel.subpresetButton, nullptr);
    // The sub-preset button is checked here because controlsOf leaves it out of the walk below.
    EXPECT_EQ (panel.subpresetButton->getBounds(), juce::Rectangle<int> (254, 5, 84, 22));

    const auto children = controlsOf (panel);
    size_t at = 0;
    // next() returns nullptr once the children run out. The ASSERT_NE after each call then reports
    // a short child list instead of indexing past the end.
    auto next = [&]() -> juce::Component* { return at < children.size() ? children[at++] : nullptr; };

    // The mix and out columns come first.
    for (auto [text, x, row] : { std::tuple { "mix", 275, effect().mix }, std::tuple { "out", 319, effect().out } })
    {
        // The fixed head of every panel, in order: the "mix" and "out" labels, their two level
        // columns, and then their two zones.
        auto* label = dynamic_cast<OrvaneLabel*> (next());
        ASSERT_NE (label, nullptr) << text;
        EXPECT_EQ (label->getText(), text);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (x, 29, 30, 15));
        EXPECT_EQ (label->getJustificationType(), juce::Justification::left);
        EXPECT_FLOAT_EQ (label->fontHeight, 13.0f);
    }
    for (auto [x, row] : { std::pair { 275, effect().mix }, std::pair { 319, effect().out } })
    {
        auto* column = dynamic_cast<OrvaneMasterFxSlider*> (next());
        ASSERT_NE (column, nullptr);
        EXPECT_EQ (column->getBounds(), juce::Rectangle<int> (x, 35, 20, 172));
        EXPECT_EQ (column->heldSlider->getBounds(), juce::Rectangle<int> (6, 13, 10, 130));
        // The held slider is bound to the set's own row. For example, the phaser's mix in set
        // index 2 is 372 + 128 = 500.
        EXPECT_EQ (column->heldSlider->parameterIndex, rowIn (set(), row));
        EXPECT_EQ (column->heldSlider->displayKind, 2);
    }
    for (int x : { 281, 325 })
    {
        // Each level zone sits 6 px right of its column: 275 + 6 = 281 and 319 + 6 = 325.
        auto* zone = dynamic_cast<ConnectionTarget*> (next());
        ASSERT_NE (zone, nullptr);
        EXPECT_EQ (zone->getBounds(), juce::Rectangle<int> (x, 184, 12, 12));
    }

    // Each table row consumes one child, except a zones row, which consumes three.
    for (const auto& c : effect().controls)
    {
        SCOPED_TRACE (std::string ("control ") + c.name + " at child " + std::to_string (at));
        const int row = rowIn (set(), c.parameter);
        if (c.kind == Kind::zones)
        {
            for (int i = 0; i < 3; ++i)
            {
                auto* zone = dynamic_cast<ConnectionTarget*> (next());
                ASSERT_NE (zone, nullptr);
                // The three zones step 13 px to the right. For example, echo's zones(2, 156, 83)
                // gives x 156, 169 and 182, all at y 83.
                EXPECT_EQ (zone->getBounds(), c.bounds.translated (13 * i, 0));
            }
            continue;
        }

        auto* child = next();
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), c.bounds);
        switch (c.kind)
        {
            case Kind::caption:
            case Kind::captionLeft:
            {
                auto* label = dynamic_cast<OrvaneLabel*> (child);
                ASSERT_NE (label, nullptr);
                EXPECT_EQ (label->getText(), c.name);
                EXPECT_EQ (label->getName(), c.name);
                EXPECT_EQ (label->getJustificationType(), c.kind == Kind::caption ? juce::Justification::centred
                                                                                  : juce::Justification::centredLeft);
                EXPECT_FLOAT_EQ (label->fontHeight, 13.0f);
                break;
            }
            case Kind::modKnob:
            case Kind::bipolarKnob:
            case Kind::syncKnob:
            {
                // All three modulatable kinds are wrapped in OrvaneModKnob with three targets. The
                // inner knob carries the row, the bipolar flag and, for a sync knob, its dynamic
                // type.
                auto* knob = dynamic_cast<OrvaneModKnob*> (child);
                ASSERT_NE (knob, nullptr);
                EXPECT_EQ (knob->knobStyle, 3);
                EXPECT_EQ (knob->numTargets, 3);
                EXPECT_EQ (knob->knob->parameterIndex, row);
                EXPECT_EQ (knob->knob->getName(), c.name);
                EXPECT_EQ (knob->knob->isBipolar, c.kind == Kind::bipolarKnob);
                auto* sync = dynamic_cast<OrvaneSyncKnob*> (knob->knob);
                EXPECT_EQ (sync != nullptr, c.kind == Kind::syncKnob);
                if (sync != nullptr)
                {
                    // For example, the phaser's rate row 377 must carry sync row 379, shifted by
                    // the set.
                    EXPECT_EQ (sync->syncParameterIndex, rowIn (set(), c.sync));
                }
                break;
            }
            case Kind::plainKnob:
            {
                auto* knob = dynamic_cast<OrvaneKnob*> (child);
                ASSERT_NE (knob, nullptr);
                // A plain knob must not be a sync knob. Only the syncKnob kind may be one.
                EXPECT_EQ (dynamic_cast<OrvaneSyncKnob*> (child), nullptr);
                EXPECT_EQ (knob->parameterIndex, row);
                EXPECT_EQ (knob->getName(), c.name);
                EXPECT_FALSE (knob->isBipolar);
                break;
            }
            case Kind::timeSlider:
            {
                auto* slider = dynamic_cast<OrvaneSyncSlider*> (child);
                ASSERT_NE (slider, nullptr);
                EXPECT_EQ (slider->parameterIndex, row);
                EXPECT_EQ (slider->syncParameterIndex, rowIn (set(), c.sync));
                EXPECT_EQ (slider->getName(), c.name);
                EXPECT_FALSE (slider->isVertical());
                break;
            }
            case Kind::driveSlider:
            {
                auto* slider = dynamic_cast<OrvaneSlider*> (child);
                ASSERT_NE (slider, nullptr);
                // A drive slider is a plain OrvaneSlider, never the tempo-synced slider type used
                // for time sliders.
                EXPECT_EQ (dynamic_cast<OrvaneSyncSlider*> (child), nullptr);
                EXPECT_EQ (slider->parameterIndex, row);
                EXPECT_FALSE (slider->isVertical());
                break;
            }
            case Kind::syncToggle:
            {
                auto* toggle = dynamic_cast<OrvaneToggleButton_V2*> (child);
                ASSERT_NE (toggle, nullptr);
                EXPECT_EQ (toggle->parameterIndex, row);
                EXPECT_EQ (toggle->getName(), "sync");
                EXPECT_FLOAT_EQ (toggle->font.getHeight(), 11.0f);
                break;
            }
            case Kind::shapeSelector:
            {
                auto* selector = dynamic_cast<ZEKWaveformSelectComponent*> (child);
                ASSERT_NE (selector, nullptr);
                EXPECT_EQ (selector->parameterIndex, row);
                EXPECT_EQ (selector->numButtons, 3);
                break;
            }
            case Kind::stageSelector:
            {
                auto* box = dynamic_cast<ZEKComboBox*> (child);
                ASSERT_NE (box, nullptr);
                EXPECT_EQ (box->parameterIndex, row);
                EXPECT_EQ (box->getName(), c.name);
                // The stage list has six items, with ids 1 to 6 and texts "1" to "6". The write
                // test further down relies on these ids.
                ASSERT_EQ (box->getNumItems(), 6);
                for (int i = 0; i < 6; ++i)
                {
                    EXPECT_EQ (box->getItemId (i), i + 1);
                    EXPECT_EQ (box->getItemText (i), juce::String (i + 1));
                }
                break;
            }
            // Zones rows never reach the switch, because of the continue above. The case only
            // keeps the switch complete over Kind.
            case Kind::zones:
                break;
        }
    }
    // Every child must be used by the table. An extra child fails here.
    EXPECT_EQ (at, children.size()) << "children left over";

    // Every control fades, in child order.
    const auto& fades = panel.getFadeComponents();
    // The fade list must hold exactly the controls in child order, labels and zones included.
    ASSERT_EQ ((size_t) fades.size(), children.size());
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ (fades[(int) i], dynamic_cast<ZEKComponent*> (children[i])) << "fade entry " << i;

    // Every control, driven by a real gesture, writes its own row and no other.
    auto* base = dynamic_cast<OrvaneMasterFxModule*> (&panel);
    ASSERT_NE (base, nullptr);
    // Both level columns are dragged vertically through their held sliders before the table
    // controls.
    dragKnob (*base->mixSlider->heldSlider);
    dragKnob (*base->outSlider->heldSlider);

    // The casts are tried in a fixed order. Children that match none of them, such as labels and
    // zones, are skipped.
    for (auto* child : controlsOf (panel))
    {
        if (auto* knob = dynamic_cast<OrvaneModKnob*> (child))
            dragKnob (*knob->knob);
        else if (auto* slider = dynamic_cast<OrvaneSlider*> (child))
            dragAcross (*slider);
        else if (auto* plain = dynamic_cast<OrvaneKnob*> (child))
            dragKnob (*plain);
        else if (auto* toggle = dynamic_cast<OrvaneToggleButton_V2*> (child))
        {
            // The expected value is the opposite end from the one read before the click: a value
            // above 0.5 must become 0, and anything else must become 1.
            const float before = editor().getParameter (toggle->parameterIndex);
            expectWrites (toggle->parameterIndex - 64 * set(), [&] { mouse.click (*toggle); },
                          [&] { return before > 0.5f ? 0.0f : 1.0f; });
        }
        else if (auto* selector = dynamic_cast<ZEKWaveformSelectComponent*> (child))
        {
            // Picks the next button round the three. jmax turns a "none selected" −1 into 0, so
            // target becomes 1. The written value is target / 2, which gives 0, 0.5 or 1.
            const int target = (juce::jmax (0, selector->getSelectedButton()) + 1) % 3;
            expectWrites (selector->parameterIndex - 64 * set(), [&] { mouse.click (*selector->buttons[target]); },
                          [&] { return (float) target / 2.0f; });
            EXPECT_EQ (selector->getSelectedButton(), target);
        }
        else if (auto* box = dynamic_cast<ZEKComboBox*> (child))
        {
            // Picks 6, or 2 when 6 is already chosen. The value is (id − 1) / 5, so 6 writes 1.0
            // and 2 writes 0.2.
            const int target = box->getSelectedId() == 6 ? 2 : 6;
            expectWrites (box->parameterIndex - 64 * set(), [&] { pickItem (*box, juce::String (target)); },
                          [&] { return (float) (target - 1) / 5.0f; });
            EXPECT_EQ (box->getSelectedId(), target);
        }
    }
}

TEST_P (MasterPanels, EveryDropZoneConnectsItsInputAndSlot)
{
    auto& panel = choose (set(), GetParam().effect);
    const auto expected = expectedZones (effect());
    const auto zones = zonesOf (panel);
    ASSERT_EQ (zones.size(), expected.size());
    const int module = moduleOf (set(), GetParam().effect);
    // Connections already on the synth are counted first, so the final check counts only what
    // these drops add.
    const auto existing = guitest::connectionsOf (synth()).size();
    for (size_t i = 0; i < zones.size(); ++i)
    {
        SCOPED_TRACE (expected[i].text());
        auto& zone = *zones[i];
        // The zone's own input, slot and side must match the table before the drop, in the same
        // order as expectedZones.
        EXPECT_EQ (zone.inputIndex, expected[i].input);
        EXPECT_EQ (zone.connectionSlot, expected[i].slot);
        EXPECT_EQ (zone.popupSide, expected[i].side);
        dropOn (zone);
        // The drop must connect LFO 1's pin 0 to this module's input and slot.
        EXPECT_TRUE (hasLfoConnection (module, expected[i].input, expected[i].slot));
    }
    // One new connection per zone means that no drop reached a different target as well.
    EXPECT_EQ (guitest::connectionsOf (synth()).size(), existing + zones.size()) << "one connection per zone, none elsewhere";
}

// Case names are built by setEffectName, for example "set2_double_echo".
INSTANTIATE_TEST_SUITE_P (Table, MasterPanels, ::testing::ValuesIn (allSetEffects()), setEffectName);
} // namespace
} // namespace master_fx_binding_test
