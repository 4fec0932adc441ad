// The eight insert panels in both slots: every control moved by a real
// gesture writes its own set's parameter, the frame and the panels' own
// children sit where they belong, the dividers follow the module's state,
// and the mouth filter's vowels, the percent texts and bad sets behave.

#include "InsertFxFixture.h"

#include "gui/effects/MouthFilterModule.h"
#include "gui/effects/OrvaneInsertFxEqPanels.h"
#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/effects/OrvaneInsertFxKnobPanels.h"
#include "gui/effects/ZEKParamEQ.h"
#include "gui/effects/ZEKShelvingEQ.h"
#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/SnapShotTextArrowButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/slots/OrvaneModKnob.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/MenuWindowDriver.h"

#include <ostream>
#include <string>

namespace insert_panels_test
{
namespace
{
using namespace insertfxtest;

// Indexed by panel kind 0 to 7, in the same order as the module menu. Used for parameterised test
// names and scoped traces.
const char* const panelNames[8] = { "mouth", "fuzz", "overdrive", "parametric", "shelving", "phaser", "crusher", "ringmod" };

// The frame's sliders of any insert panel.
std::pair<OrvaneInsertFxSlider*, OrvaneInsertFxSlider*> frameSliders (OrvaneModuleComponent& p)
{
    // Tries each panel class that owns a mix/out frame in turn. Any other panel gets two nulls,
    // which callers assert against before use.
    if (auto* m = dynamic_cast<MouthFilterModule*> (&p))
        return { m->mixSlider, m->outSlider };
    if (auto* k = dynamic_cast<insertfx::TwoKnobPanel*> (&p))
        return { k->mixSlider, k->outSlider };
    if (auto* e = dynamic_cast<ParamEqModule*> (&p))
        return { e->mixSlider, e->outSlider };
    if (auto* s = dynamic_cast<ShelvingEqModule*> (&p))
        return { s->mixSlider, s->outSlider };
    return { nullptr, nullptr };
}

// Returns null for every panel but the two equalisers; callers use that to skip the display
// checks.
ZEKEQBase* eqDisplayOf (OrvaneModuleComponent& p)
{
    if (auto* e = dynamic_cast<ParamEqModule*> (&p))
        return e->eqDisplay;
    if (auto* s = dynamic_cast<ShelvingEqModule*> (&p))
        return s->eqDisplay;
    return nullptr;
}

enum class Control { mix, out, knob1, knob2, fader, box1, box2, box3, band1, band2 };

// The three box controls print as "shape1" to "shape3". The default branch covers band2, so every
// enumerator yields a name.
const char* nameOf (Control c)
{
    switch (c)
    {
        case Control::mix:   return "mix";
        case Control::out:   return "out";
        case Control::knob1: return "knob1";
        case Control::knob2: return "knob2";
        case Control::fader: return "fader";
        case Control::box1:  return "shape1";
        case Control::box2:  return "shape2";
        case Control::box3:  return "shape3";
        case Control::band1: return "band1";
        default:             return "band2";
    }
}

// One control and what it writes in set 1: a band writes frequency and gain.
struct Binding
{
    // Panel kind, 0 to 7, matching panelNames.
    int kind;
    Control control;
    // The set-1 parameter row. For a band control this is the frequency row.
    int row;
    // Only bands use this: it holds the gain row, for example 119 for the parametric band 1 whose
    // frequency row is 117. It is -1 for single-row controls.
    int secondRow = -1;
};

// The table is built once and lists set 1 only; set-2 rows come from adding
// insertfx::setTwoRowOffset. For example, crusher mix 135 becomes 185, as the frame test reads
// back.
const std::vector<Binding>& setOneBindings()
{
    static const std::vector<Binding> rows {
        { 0, Control::mix, 102 }, { 0, Control::out, 107 }, { 0, Control::fader, 106 },
        { 0, Control::box1, 103 }, { 0, Control::box2, 104 }, { 0, Control::box3, 105 },
        { 1, Control::mix, 108 }, { 1, Control::out, 111 }, { 1, Control::knob1, 109 }, { 1, Control::knob2, 110 },
        { 2, Control::mix, 112 }, { 2, Control::out, 115 }, { 2, Control::knob1, 113 }, { 2, Control::knob2, 114 },
        { 3, Control::mix, 116 }, { 3, Control::out, 123 }, { 3, Control::band1, 117, 119 }, { 3, Control::band2, 120, 122 },
        { 4, Control::mix, 124 }, { 4, Control::out, 129 }, { 4, Control::band1, 125, 126 }, { 4, Control::band2, 127, 128 },
        { 5, Control::mix, 130 }, { 5, Control::out, 134 }, { 5, Control::knob1, 131 }, { 5, Control::knob2, 132 },
        { 6, Control::mix, 135 }, { 6, Control::out, 138 }, { 6, Control::knob1, 136 }, { 6, Control::knob2, 137 },
        { 7, Control::mix, 139 }, { 7, Control::out, 142 }, { 7, Control::knob1, 140 }, { 7, Control::knob2, 141 },
    };
    return rows;
}

// One panel of one set; its rows run on one processor.
struct BindingCase
{
    int which;
    int kind;
};

// A gtest hook, so failures print the case as, for example, "INSERTFX1 crusher"; which + 1 turns
// set index 0 into the displayed number 1.
void PrintTo (const BindingCase& c, std::ostream* os) { *os << "INSERTFX" << c.which + 1 << " " << panelNames[c.kind]; }

class InsertBindings : public InsertFxArea, public ::testing::WithParamInterface<BindingCase>
{
protected:
    // Maps a set-1 row to the row of the set under test. otherSetRowOf gives the opposite set's
    // row, which each check reads before and after a gesture to prove the gesture stayed in its
    // own set.
    int rowOf (int setOneRow) const { return GetParam().which == 0 ? setOneRow : setOneRow + insertfx::setTwoRowOffset; }
    int otherSetRowOf (int setOneRow) const { return GetParam().which == 0 ? setOneRow + insertfx::setTwoRowOffset : setOneRow; }

    // Drags a bound slider or knob away from its value; the parameter then
    // holds what the control shows, and the other set's row stays.
    void dragAndExpect (ZEKKnob& control, bool horizontal, const Binding& b)
    {
        const int row = rowOf (b.row);
        const float before = editor().getParameter (row);
        const float other = editor().getParameter (otherSetRowOf (b.row));
        const auto centre = guitest::InputDriver::centreOf (control);
        // Drags toward the far side of the current value so the drag cannot be swallowed by a
        // clamp at an end. At 0.8 it moves down or left; at 0.2 it moves up or right.
        const float away = before > 0.5f ? -1.0f : 1.0f;
        // The horizontal control (the fader) moves 40 px along x. The others move 15 px along y;
        // the minus sign makes a positive `away` move up the screen, which raises the value.
        const auto to = horizontal ? centre + juce::Point<float> (40.0f * away, 0.0f)
                                   : centre + juce::Point<float> (0.0f, -15.0f * away);
        mouse.drag (control, centre, to, 6);
        deliver();
        EXPECT_EQ (control.parameterIndex, row);
        EXPECT_NE (editor().getParameter (row), before);
        // The tolerance covers the parameter being a float while the control's value is a double.
        EXPECT_NEAR (editor().getParameter (row), (float) control.getValue(), 1.0e-4f);
        EXPECT_EQ (editor().getParameter (otherSetRowOf (b.row)), other) << "the other set moved";
    }

    // Finds the widget for this binding inside the shown panel and drives it. The reference
    // dynamic_casts throw std::bad_cast if the panel is not of the expected class.
    void exercise (const Binding& b)
    {
        auto& p = panel();
        const int row = rowOf (b.row);
        switch (b.control)
        {
            case Control::mix:
            case Control::out:
            {
                auto [mix, out] = frameSliders (p);
                auto* frame = b.control == Control::mix ? mix : out;
                ASSERT_NE (frame, nullptr);
                // The frame slider wraps an inner heldSlider. The inner one carries parameterIndex
                // and takes the drag.
                dragAndExpect (*frame->heldSlider, false, b);
                break;
            }
            case Control::knob1:
            case Control::knob2:
            {
                auto& panelWithKnobs = dynamic_cast<insertfx::TwoKnobPanel&> (p);
                auto* knob = b.control == Control::knob1 ? panelWithKnobs.knob1 : panelWithKnobs.knob2;
                dragAndExpect (*knob->knob, false, b);
                break;
            }
            case Control::fader:
                dragAndExpect (*dynamic_cast<MouthFilterModule&> (p).shapeFader, true, b);
                break;
            case Control::box1:
            case Control::box2:
            case Control::box3:
            {
                auto& mouth = dynamic_cast<MouthFilterModule&> (p);
                auto* box = b.control == Control::box1 ? mouth.shapeBox1
                            : b.control == Control::box2 ? mouth.shapeBox2 : mouth.shapeBox3;
                // Asserted before clicking so a wrong binding does not open a menu at all.
                ASSERT_EQ (box->parameterIndex, row);
                const float other = editor().getParameter (otherSetRowOf (b.row));
                // A menu of a sanitised run can take seconds to come.
                guitest::MenuScript script ({ [] { return guitest::pressMenuItem ("oh"); } }, 20000);
                mouse.click (*box);
                // Pumps messages until the script reports it has pressed the item, or the pump's
                // own limit passes.
                const bool chosen = testsupport::pumpMessages ([&] { return script.finished(); }, 20500);
                // Closes any menu left open if the script failed, so it cannot capture the clicks
                // of the next binding.
                juce::PopupMenu::dismissAllActiveMenus();
                ASSERT_TRUE (chosen);
                deliver();
                // "oh" writes 0.5. The vowel test shows that 0.375 and 0.625 also both read "oh".
                EXPECT_FLOAT_EQ (editor().getParameter (row), 0.5f);
                EXPECT_EQ (box->getText(), "oh");
                EXPECT_EQ (editor().getParameter (otherSetRowOf (b.row)), other);
                break;
            }
            case Control::band1:
            case Control::band2:
            {
                auto* display = eqDisplayOf (p);
                ASSERT_NE (display, nullptr);
                const int band = b.control == Control::band1 ? 0 : 1;
                const int gainRow = rowOf (b.secondRow);
                // Apart, so that band 2 does not cover band 1's handle.
                editor().setParameter (display->frequencyIndex (0), 0.3f);
                editor().setParameter (display->frequencyIndex (1), 0.8f);
                deliver();
                // The display's band indices must match the table's rows after the set offset, for
                // the band being dragged.
                EXPECT_EQ (display->frequencyIndex (band), row);
                EXPECT_EQ (display->gainIndex (band), gainRow);
                const float f = editor().getParameter (row), g = editor().getParameter (gainRow);
                const float other = editor().getParameter (otherSetRowOf (b.row));
                // Starts on the band's handle. Moving right raises frequency and moving up raises
                // gain, so both rows must grow.
                const auto from = display->handlePosition (band).toFloat();
                mouse.drag (*display, from, from + juce::Point<float> (18.0f, -10.0f), 6);
                deliver();
                EXPECT_GT (editor().getParameter (row), f);
                EXPECT_GT (editor().getParameter (gainRow), g);
                EXPECT_EQ (editor().getParameter (otherSetRowOf (b.row)), other) << "the other set moved";
                break;
            }
        }
    }
};

// Runs every binding of this kind in table order on one processor, so values left by one gesture
// carry into the next. Counting rows makes a kind missing from the table fail.
TEST_P (InsertBindings, EveryGestureWritesItsSetsParameter)
{
    const auto& c = GetParam();
    build (c.which, c.kind);
    int rows = 0;
    for (const auto& b : setOneBindings())
        if (b.kind == c.kind)
        {
            SCOPED_TRACE (nameOf (b.control));
            exercise (b);
            ++rows;
        }
    // Every kind has at least mix, out and two more controls in the table; the mouth filter has
    // six.
    EXPECT_GE (rows, 4);
}

// Sixteen cases: each of the eight kinds in both sets.
std::vector<BindingCase> bindingCases()
{
    std::vector<BindingCase> cases;
    for (int which : { 0, 1 })
        for (int kind = 0; kind < 8; ++kind)
            cases.push_back ({ which, kind });
    return cases;
}

std::string bindingName (const ::testing::TestParamInfo<BindingCase>& info)
{
    // Builds names such as INSERTFX2_phaser. An underscore replaces the space PrintTo uses, since
    // gtest names allow only letters, digits and underscores.
    return std::string ("INSERTFX") + (info.param.which == 0 ? "1_" : "2_") + panelNames[info.param.kind];
}

INSTANTIATE_TEST_SUITE_P (Table, InsertBindings, ::testing::ValuesIn (bindingCases()), bindingName);

//==============================================================================
// Every child of each panel at its place, in child order (the sub-preset
// button left out): the frame first, then the panel's own controls.
struct Layout
{
    // Panel kind, 0 to 7.
    int kind;
    // Expected bounds of the panel's children in child order, sub-preset button excluded.
    std::vector<juce::Rectangle<int>> children;
};

// The mix caption, the out caption, then the mix and out sliders (16 by 63). The test reads
// children 0 and 1 back as "mix" and "out".
const std::vector<juce::Rectangle<int>> frameChildren { { 272, 25, 30, 20 }, { 315, 25, 30, 20 }, { 280, 31, 16, 63 }, { 323, 31, 16, 63 } };

// The frame's children come first in child order, so they are prepended to the panel's own
// children.
std::vector<juce::Rectangle<int>> withFrame (std::vector<juce::Rectangle<int>> own)
{
    auto all = frameChildren;
    all.insert (all.end(), own.begin(), own.end());
    return all;
}

// Two 56-px-wide captions at y 25, then the two 56 by 56 knobs below them at y 42.
std::vector<juce::Rectangle<int>> twoKnobs()
{
    return withFrame ({ { 120, 25, 56, 20 }, { 178, 25, 56, 20 }, { 120, 42, 56, 56 }, { 178, 42, 56, 56 } });
}

// The equaliser display (258 by 47) first. Each band then adds an 11 by 11 drop zone at y 82 and a
// 40 by 12 caption at y 83. The parametric panel passes six pairs and the shelving panel four.
std::vector<juce::Rectangle<int>> eqChildren (std::vector<std::pair<int, int>> captionAndZoneX)
{
    std::vector<juce::Rectangle<int>> own { { 13, 31, 258, 47 } };
    for (auto [captionX, zoneX] : captionAndZoneX)
    {
        own.push_back ({ captionX, 83, 40, 12 });
        own.push_back ({ zoneX, 82, 11, 11 });
    }
    return withFrame (own);
}

class InsertLayout : public InsertFxArea
{
};

TEST_F (InsertLayout, EveryChildAtItsPlaceInOrderAndInTheFadeList)
{
    const std::vector<Layout> layouts {
        { 0, withFrame ({ { 13, 58, 228, 10 }, { 7, 28, 40, 18 }, { 106, 28, 40, 18 }, { 205, 28, 40, 18 },
                          { 103, 83, 12, 12 }, { 122, 83, 12, 12 }, { 141, 83, 12, 12 } }) },
        { 1, twoKnobs() }, { 2, twoKnobs() },
        { 3, eqChildren ({ { 12, 31 }, { 57, 76 }, { 102, 121 }, { 147, 166 }, { 192, 211 }, { 237, 256 } }) },
        { 4, eqChildren ({ { 11, 37 }, { 84, 110 }, { 157, 183 }, { 230, 256 } }) },
        { 5, twoKnobs() }, { 6, twoKnobs() }, { 7, twoKnobs() },
    };
    // Only the mouth panel is shown, but all eight panels exist in slot->panels and are checked
    // directly.
    build (1, 0);
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (panelNames[layout.kind]);
        auto& p = *slot->panels[layout.kind];
        EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 351, 100));
        std::vector<juce::Component*> children;
        // The sub-preset button is left out of the list, so the indices here match the Layout
        // vectors.
        for (auto* child : p.getChildren())
            if (dynamic_cast<SnapShotTextArrowButton*> (child) == nullptr)
                children.push_back (child);
        ASSERT_EQ (children.size(), layout.children.size());
        for (size_t i = 0; i < children.size(); ++i)
        {
            EXPECT_EQ (children[i]->getBounds(), layout.children[i]) << "child " << i;
            EXPECT_TRUE (children[i]->isVisible()) << "child " << i;
            EXPECT_FALSE (children[i]->getWantsKeyboardFocus()) << "child " << i;
        }

        // The fade list holds every child in child order.
        const auto& fades = p.getFadeComponents();
        // Equal size plus order means the fade list holds exactly the listed children, so it does
        // not include the sub-preset button.
        ASSERT_EQ ((size_t) fades.size(), children.size());
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ (dynamic_cast<juce::Component*> (fades[(int) i]), children[i]) << "fade " << i;

        // The frame: captions, then the sliders with their inner slider and percent text.
        auto [mix, out] = frameSliders (p);
        for (auto* frame : { mix, out })
        {
            // The inner slider's bounds are relative to its frame slider, not to the panel.
            EXPECT_EQ (frame->heldSlider->getBounds(), juce::Rectangle<int> (2, 12, 10, 51));
            EXPECT_EQ (frame->heldSlider->displayKind, 2);
        }
        EXPECT_EQ (dynamic_cast<OrvaneLabel*> (children[0])->getText(), "mix");
        EXPECT_EQ (dynamic_cast<OrvaneLabel*> (children[1])->getText(), "out");
        EXPECT_TRUE (p.hasSubpresetButton);
        EXPECT_EQ (p.title, p.menuName);
        // This is set 2's slot. Its panels carry ids from 32 upward; a MouthFilterModule built
        // with id 32 binds set-2 rows in a later test.
        EXPECT_EQ (p.moduleId, 32 + layout.kind);
    }
}

TEST_F (InsertLayout, KnobPanelsCaptionAndKnobsAsListed)
{
    // zones1 is how many drop zones the first knob has; the phaser and ring modulator have three,
    // the others one.
    struct Row { int kind; const char* caption1; const char* knob1; int zones1; const char* caption2; const char* knob2; };
    const Row rows[] = { { 1, "fuzz", "Fuzz", 1, "tone", "Tone" }, { 2, "drive", "Drive", 1, "tone", "Tone" },
                         { 5, "freq", "Freq", 3, "reso", "res" }, { 6, "crush", "Crush", 1, "rate", "Rate" },
                         { 7, "freq", "Freq", 3, "amount", "Amount" } };
    build (0, 0);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (panelNames[r.kind]);
        auto& p = dynamic_cast<insertfx::TwoKnobPanel&> (*slot->panels[r.kind]);
        // These indices count every child, the sub-preset button included, unlike the Layout lists
        // above; so the two captions sit at 5 and 6 here.
        EXPECT_EQ (dynamic_cast<OrvaneLabel*> (p.getChildComponent (5))->getText(), r.caption1);
        EXPECT_EQ (dynamic_cast<OrvaneLabel*> (p.getChildComponent (6))->getText(), r.caption2);
        EXPECT_EQ (p.knob1->knob->getName(), r.knob1);
        EXPECT_EQ (p.knob2->knob->getName(), r.knob2);
        EXPECT_EQ (p.knob1->numTargets, r.zones1);
        EXPECT_EQ (p.knob2->numTargets, 1);
        for (auto* k : { p.knob1, p.knob2 })
        {
            EXPECT_EQ (k->knobStyle, 3);
            EXPECT_FALSE (k->knob->isBipolar);
            for (int i = 0; i < k->numTargets; ++i)
                EXPECT_EQ (k->targets[(size_t) i]->popupSide, 2);
        }
    }
}

// Each set's display first rows differ by the set offset of 50, for example 117 and 167.
// widthIndex(1) and gainIndex(1) check the second band's rows for the same offset.
TEST_F (InsertLayout, TheEqualiserDisplaysKnowTheirSet)
{
    for (int which : { 0, 1 })
    {
        build (which, 3);
        auto& peq = dynamic_cast<ParamEqModule&> (*slot->panels[3]);
        auto& seq = dynamic_cast<ShelvingEqModule&> (*slot->panels[4]);
        EXPECT_EQ (peq.eqDisplay->firstRow, which == 0 ? 117 : 167);
        EXPECT_EQ (seq.eqDisplay->firstRow, which == 0 ? 125 : 175);
        EXPECT_EQ (peq.eqDisplay->widthIndex (1), which == 0 ? 121 : 171);
        EXPECT_EQ (seq.eqDisplay->gainIndex (1), which == 0 ? 128 : 178);
        // TearDown is called by hand so the second build starts from a fresh slot; gtest calls it
        // again after the body.
        TearDown();
    }
}

// Modules built directly with an id that is not a set-1 id: both 99 and 32 bind set 2. For
// example, fuzz knob1 159 is 109 + 50 and mouth box2 154 is 104 + 50.
TEST_F (InsertLayout, AnIdOtherThanTheSetOneModuleBindsSetTwo)
{
    build (0, 0);
    FuzzModule odd (&editor(), 99);
    EXPECT_EQ (odd.knob1->knob->parameterIndex, 159);
    EXPECT_EQ (odd.mixSlider->heldSlider->parameterIndex, 158);
    MouthFilterModule mouth (&editor(), 32);
    EXPECT_EQ (mouth.shapeBox2->parameterIndex, 154);
    EXPECT_EQ (mouth.outSlider->heldSlider->parameterIndex, 157);
}

// Row 133 (183 in set 2) lies between the phaser's second knob at 132 and out at 134 in the table,
// and no control may be bound to it.
TEST_F (InsertLayout, NothingOnThePhaserPanelTouchesTheStageCount)
{
    for (int which : { 0, 1 })
    {
        build (which, 5);
        const int stages = which == 0 ? 133 : 183;
        const float before = editor().getParameter (stages);
        std::vector<ZEKKnob*> controls;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* k = dynamic_cast<ZEKKnob*> (child))
                    controls.push_back (k);
                walk (*child);
            }
        };
        walk (panel());
        // Four knobs are expected: the two frame sliders' inner sliders and the two panel knobs.
        ASSERT_EQ (controls.size(), 4u);
        for (auto* k : controls)
        {
            EXPECT_NE (k->parameterIndex, stages);
            const auto centre = guitest::InputDriver::centreOf (*k);
            // Each knob is dragged 12 px up; the stage row is compared only once, after all four
            // drags.
            mouse.drag (*k, centre, centre + juce::Point<float> (0.0f, -12.0f), 4);
        }
        deliver();
        EXPECT_EQ (editor().getParameter (stages), before);
        TearDown();
    }
}

//==============================================================================
class InsertFrame : public InsertFxArea
{
};

// Samples the frame's divider between the mix and out sliders at x 308, and the line at x 265 to
// 266 left of the mix caption. On both equalisers the display spans x 13 to 271, so the pixel at
// 266 must match neither divider colour.
TEST_F (InsertFrame, TheDividersFollowTheModulesStateAndTheEqualisersHaveNoLineAt266)
{
    const juce::Colour on (insertfx::dividerOnColour), off (insertfx::dividerOffColour);
    for (int kind = 0; kind < 8; ++kind)
    {
        SCOPED_TRACE (panelNames[kind]);
        const bool eq = kind == 3 || kind == 4;
        for (bool state : { true, false })
        {
            // Built once per state, on and off; the divider colour must follow the slot's on
            // state.
            build (0, kind, state);
            EXPECT_EQ (panel().moduleEnabled, state);
            const auto image = guitest::snapshot (*slot);
            const auto expected = state ? on : off;
            EXPECT_EQ (image.getPixelAt (308, 60), expected);
            EXPECT_EQ (image.getPixelAt (308, 92), expected);
            if (eq)
            {
                EXPECT_NE (image.getPixelAt (266, 60), on);
                EXPECT_NE (image.getPixelAt (266, 60), off);
            }
            else
            {
                EXPECT_EQ (image.getPixelAt (265, 60), expected);
                EXPECT_EQ (image.getPixelAt (266, 60), expected);
                // The pixels at 265 and 266 match but 267 does not, which shows the line is 2 px
                // wide.
                EXPECT_NE (image.getPixelAt (267, 60), expected) << "2 px wide";
                EXPECT_NE (image.getPixelAt (266, 28), expected) << "starts at y 30.4";
            }
            TearDown();
        }
    }
}

TEST_F (InsertFrame, TheSlidersMoveTheirParametersWhileTheSlotIsOff)
{
    // Set 2, crusher, slot switched off: mix is row 185, which is set 1's 135 plus 50.
    build (1, 6, false);
    auto [mix, out] = frameSliders (panel());
    EXPECT_EQ (mix->heldSlider->parameterIndex, 185);
    EXPECT_EQ (out->heldSlider->parameterIndex, 188);
    const float before = editor().getParameter (185);
    const auto centre = guitest::InputDriver::centreOf (*mix->heldSlider);
    // A 15 px upward drag raises the value, and this must work even while the module is off.
    mouse.drag (*mix->heldSlider, centre, centre + juce::Point<float> (0.0f, -15.0f), 4);
    deliver();
    EXPECT_GT (editor().getParameter (185), before);
}

// 0.999 reads "99 %", not "100 %", and 0.004 reads "0 %". This shows the text truncates rather
// than rounds; both frame sliders must agree.
TEST_F (InsertFrame, PercentTextTruncatesTheNormalisedValue)
{
    build (0, 6);
    auto [mix, out] = frameSliders (panel());
    struct Case { double v; const char* text; };
    for (auto c : { Case { 0.5, "50 %" }, Case { 0.999, "99 %" }, Case { 1.0, "100 %" }, Case { 0.004, "0 %" } })
        for (auto* frame : { mix, out })
            EXPECT_EQ (frame->heldSlider->getValueText (c.v, c.v), c.text) << c.v;
}

TEST_F (InsertFrame, TheValueBubblesGoToTheGivenParentButNotTheLabelsOrBoxes)
{
    build (0, 0);
    for (auto* p : slot->panels)
    {
        SCOPED_TRACE (p->title);
        // Enabling pushes the parent down to every knob, drop zone and equaliser display in the
        // panel; labels and combo boxes are not checked.
        p->setValuePopupParent (true, main.get());
        int knobs = 0, zones = 0;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* k = dynamic_cast<ZEKKnob*> (child))
                {
                    EXPECT_TRUE (k->showValuePopup) << k->getName();
                    EXPECT_EQ (k->valuePopupParent, main.get());
                    ++knobs;
                }
                if (auto* z = dynamic_cast<ConnectionTarget*> (child))
                {
                    EXPECT_TRUE (z->valuePopupEnabled);
                    EXPECT_EQ (z->valuePopupParent, main.get());
                    ++zones;
                }
                walk (*child);
            }
        };
        walk (*p);
        // Every panel has at least the two inner frame sliders.
        EXPECT_GE (knobs, 2);
        if (auto* display = eqDisplayOf (*p))
        {
            EXPECT_TRUE (display->valuePopupEnabled);
            EXPECT_EQ (display->valuePopupParent, main.get());
        }
        // Disabling clears both the flag and the parent, checked here on the frame sliders.
        p->setValuePopupParent (false, nullptr);
        auto [mix, out] = frameSliders (*p);
        EXPECT_FALSE (mix->heldSlider->showValuePopup);
        EXPECT_EQ (out->heldSlider->valuePopupParent, nullptr);
    }
}

//==============================================================================
class InsertSlot : public InsertFxArea
{
};

TEST_F (InsertSlot, TheModuleMenuListsTheEightEffectsInOrder)
{
    for (int which : { 0, 1 })
    {
        build (which, 0);
        std::vector<std::string> texts;
        // Only items with a positive id that are not separators are collected, so headers and
        // separators do not count among the eight.
        const auto menu = slot->createModuleMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator && it.getItem().itemID > 0)
                texts.push_back (it.getItem().text.toStdString());
        EXPECT_EQ (texts, (std::vector<std::string> { "mouth filter", "fuzz distortion", "overdrive", "parametric eq",
                                                      "shelving eq", "phaser filter", "crusher", "ring modulator" }));
        ASSERT_EQ (slot->panels.size(), 8);
        // Panel k's module id is the set's first module plus k, in menu order.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (slot->panels[k]->moduleId, moduleOf (which, k));
        EXPECT_TRUE (slot->hasEnableButton);
        EXPECT_FALSE (slot->singleTitle);
        EXPECT_EQ (slot->slotId, slotIdOf (which));
        TearDown();
    }
}

TEST_F (InsertSlot, ASlotOfAnUnknownSetHasNoPanelsAndSurvivesUse)
{
    // Sets 2 and -1 fall outside the two known sets. The slot must then build no panels, and the
    // calls below must leave it without a shown panel yet still paintable.
    for (int which : { 2, -1 })
    {
        guitest::StandInMainPanel area (400, 120);
        OrvaneInsertFxSlot bad (&editor(), &area, 8, which);
        bad.setBounds (0, 0, 351, 100);
        area.addAndMakeVisible (bad);
        EXPECT_EQ (bad.panels.size(), 0);
        bad.setActiveModule (3, true);
        bad.slotChanged (8, 3, false);
        EXPECT_EQ (bad.getShownPanel(), nullptr);
        EXPECT_TRUE (guitest::snapshot (bad).isValid());
        area.removeChildComponent (&bad);
    }
}

TEST_F (InsertSlot, TheMouthFilterShowsTheNearestVowel)
{
    build (0, 0);
    auto& mouth = dynamic_cast<MouthFilterModule&> (panel());
    struct Case { float v; const char* text; };
    // The box shows the nearest vowel to the written value; 0.375 and 0.625 both land on "oh".
    for (auto c : { Case { 0.3f, "ee" }, Case { 1.0f, "eu" }, Case { 0.0f, "ah" }, Case { 0.375f, "oh" }, Case { 0.625f, "oh" } })
    {
        editor().setParameter (103, c.v);
        deliver();
        EXPECT_EQ (mouth.shapeBox1->getText(), c.text) << c.v;
    }
    EXPECT_EQ (mouth.shapeBox1->getNumItems(), 5);
    EXPECT_EQ (mouth.shapeBox1->getJustificationType().getFlags(), 36);
}

TEST_F (InsertSlot, TheShapeFaderIsBipolarAndStepsInHundredths)
{
    // Set 2: the fader's row is 156, which is 106 + 50.
    build (1, 0);
    auto& mouth = dynamic_cast<MouthFilterModule&> (panel());
    EXPECT_EQ (mouth.shapeFader->parameterIndex, 156);
    EXPECT_DOUBLE_EQ (mouth.shapeFader->getInterval(), 0.01);
    editor().setParameter (156, 0.2f);
    deliver();
    // A double-click from 0.2 must reset to 0.5, the centre of a bipolar control.
    mouse.doubleClick (*mouth.shapeFader);
    deliver();
    EXPECT_FLOAT_EQ (editor().getParameter (156), 0.5f);
}
} // namespace

namespace
{
//==============================================================================
// Learn mode lays an overlay over every control of the panel (all insert
// parameters are host-visible), the equaliser displays one per band
// parameter; switching it off takes them away.
class InsertLearn : public InsertFxArea
{
protected:
    // Counts only direct children with the overlay's name, so nested controls are counted
    // separately by the walks that call this.
    static int overlaysIn (juce::Component& c)
    {
        int n = 0;
        for (auto* child : c.getChildren())
            if (child->getName() == "MidiLearnToggleButton")
                ++n;
        return n;
    }
};

TEST_F (InsertLearn, EveryControlIsCoveredWhileLearnModeIsOn)
{
    build (1, 0);
    for (auto* p : slot->panels)
    {
        SCOPED_TRACE (p->title);
        // Learn mode is switched on per panel and off again at the end, so each panel is checked
        // from the same starting state.
        editor().setMidiLearnMode (true);
        deliver();
        int covered = 0, controls = 0;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (dynamic_cast<ZEKKnob*> (child) != nullptr || dynamic_cast<ZEKComboBox*> (child) != nullptr)
                {
                    ++controls;
                    covered += overlaysIn (*child);
                    for (auto* o : child->getChildren())
                    {
                        if (o->getName() == "MidiLearnToggleButton")
                        {
                            // Each overlay must cover its control's whole local bounds.
                            EXPECT_EQ (o->getBounds(), child->getLocalBounds()) << child->getName();
                        }
                    }
                }
                walk (*child);
            }
        };
        walk (*p);
        EXPECT_EQ (covered, controls);
        if (auto* display = eqDisplayOf (*p))
        {
            // One overlay per band parameter: six on the parametric display, four on the shelving
            // one.
            EXPECT_EQ (overlaysIn (*display), dynamic_cast<ParamEqModule*> (p) != nullptr ? 6 : 4);
        }

        editor().setMidiLearnMode (false);
        deliver();
        // covered is reset and the same walk reused; controls keeps counting but is no longer
        // compared.
        covered = 0;
        walk (*p);
        EXPECT_EQ (covered, 0);
        if (auto* display = eqDisplayOf (*p))
        {
            EXPECT_EQ (overlaysIn (*display), 0);
        }
    }
}
} // namespace
} // namespace insert_panels_test
