// The "effects" page and its master-effect slots: what they draw behind
// the panels, how the page brings its slots to the library's state and
// hands on the value bubbles, the module menu, bad sets, and the texts and
// bindings that are easy to get wrong.

#include "MasterFxFixture.h"

#include "gui/effects/OrvaneMasterFxPanels.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneMasterFxSlider.h"
#include "gui/framework/OrvaneSyncKnob.h"
#include "gui/framework/OrvaneSyncSlider.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/MenuWindowDriver.h"

namespace master_fx_page_test
{
namespace
{
using namespace masterfx;

class MasterPage : public PageFixture
{
protected:
    void SetUp() override { buildPage(); }

    template <typename T>
    T& panelOf (int set, int k)
    {
        // Reaches the slot's panel for effect k and checks that it has the named module type.
        auto* panel = dynamic_cast<T*> (slot (set).panels[k]);
        // EXPECT, not ASSERT, because gtest's fatal assertions only work in functions that return
        // void.
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    // Allows up to 7 per colour channel but requires full opacity, so a near-black opaque pixel
    // counts as black.
    static bool isBlack (juce::Colour c) { return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8 && c.getAlpha() == 255; }
};

// --- What the slots and the page draw ----------------------------------------

struct LineCase
{
    const char* name;
    bool on;
    // The ARGB colour the column lines must have in this state.
    juce::uint32 colour;
};

class SlotLines : public MasterPage, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P (SlotLines, TheColumnLinesFollowTheSlotStateAndTheSlotFillsNothing)
{
    // The panner leaves the area left of the lines empty.
    choose (0, 6, GetParam().on);
    EXPECT_EQ (slot (0).slotEnabled, GetParam().on);
    const auto image = guitest::snapshot (slot (0));
    const juce::Colour expected (GetParam().colour);
    for (int y : { 32, 60, 120, 187 })
    {
        SCOPED_TRACE (y);
        // The lines are at x 265, 266 and 308. They are 0xFF111111 when the slot is on and
        // 0xFF1C1C1C when it is off.
        EXPECT_EQ (image.getPixelAt (265, y), expected);
        EXPECT_EQ (image.getPixelAt (266, y), expected);
        EXPECT_EQ (image.getPixelAt (308, y), expected);
    }
    // The lines end at 32 and 188; between them and the columns nothing is drawn.
    EXPECT_EQ (image.getPixelAt (265, 31).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (266, 188).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (300, 100).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 100).getAlpha(), 0);
}

INSTANTIATE_TEST_SUITE_P (States, SlotLines,
                          ::testing::Values (LineCase { "on", true, 0xFF111111 }, LineCase { "off", false, 0xFF1C1C1C }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MasterPage, SlotsStandSideBySideAndThePageDrawsItsTwoLinesWhateverTheSecondSlotShows)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (page->getChildComponent (i), page->getSlot (i));
        // The three slots stand side by side, each 351 wide, with slot ids 17, 18 and 19.
        EXPECT_EQ (slot (i).getBounds(), juce::Rectangle<int> (351 * i, 0, 351, 201));
        EXPECT_EQ (slot (i).slotId, 17 + i);
        EXPECT_TRUE (slot (i).isVisible());
    }

    auto expectLines = [&] {
        const auto image = guitest::snapshot (*page);
        const int h = page->getHeight();
        // The page's own lines sit on the slot boundaries. They are black from y 5 down to h − 6
        // and not at y 4 or h − 5, with 0xFF242424 two pixels to their right.
        for (int x : { 351, 703 })
        {
            SCOPED_TRACE (x);
            for (int y : { 5, 20, 100, 190, h - 6 })
                EXPECT_TRUE (isBlack (image.getPixelAt (x, y))) << "y " << y << " " << image.getPixelAt (x, y).toDisplayString (true);
            EXPECT_FALSE (isBlack (image.getPixelAt (x, 4)));
            EXPECT_FALSE (isBlack (image.getPixelAt (x, h - 5)));
            EXPECT_EQ (image.getPixelAt (x + 2, 100), juce::Colour (0xFF242424));
        }
    };
    expectLines();

    // A module chosen in MASTERFX2 shows in the middle third; the lines stay.
    choose (1, 1);
    // The reverb chosen in the second slot starts 351 px right of the page, exactly in the middle
    // third.
    EXPECT_EQ (slot (1).getShownPanel()->getScreenX() - page->getScreenX(), 351);
    EXPECT_EQ (slot (1).header->title, "reverb");
    expectLines();
}

TEST_F (MasterPage, EverySlotsModuleMenuListsTheNineEffectsInOrder)
{
    const char* names[] = { "phaser", "reverb", "echo", "double echo", "ping pong echo",
                            "chorus", "panner", "bucket delay", "tube distortion" };
    for (int set = 0; set < 3; ++set)
    {
        std::vector<std::string> items;
        const auto menu = slot (set).createModuleMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (std::to_string (it.getItem().itemID) + " " + it.getItem().text.toStdString());
        ASSERT_EQ (items.size(), 9u);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ (items[(size_t) k], std::to_string (k + 1) + " " + names[k]);
    }
}

// --- The page and the library --------------------------------------------------

class PagePriming : public PageFixture
{
};

TEST_F (PagePriming, EachSlotShowsTheLibrarysEffectAndStateAsSoonAsThePageIsBuilt)
{
    // The library state is set before the page exists, which is why this fixture does not build
    // the page in SetUp.
    library().setSlotKind (17, 3);
    library().setSlotState (17, true);
    library().setSlotKind (18, 5);
    library().setSlotState (18, false);
    library().setSlotKind (19, 8);
    library().setSlotState (19, true);
    deliver();

    // Kinds 3, 5 and 8 are the double echo, chorus and tube distortion. The second slot is
    // switched off, so its alpha must be 0.
    OrvaneMasterFxPanel built (&editor());
    const struct { int kind; bool on; const char* title; } expected[] = {
        { 3, true, "double echo" }, { 5, false, "chorus" }, { 8, true, "tube distortion" } };
    for (int i = 0; i < 3; ++i)
    {
        auto& s = *built.getSlot (i);
        SCOPED_TRACE (i);
        EXPECT_EQ (s.activeIndex, expected[i].kind);
        EXPECT_EQ (s.getShownPanel(), s.panels[expected[i].kind]);
        EXPECT_EQ (s.slotEnabled, expected[i].on);
        EXPECT_FLOAT_EQ (s.slotAlpha, expected[i].on ? 1.0f : 0.0f);
        EXPECT_EQ (s.header->title, expected[i].title);
        EXPECT_EQ (s.getShownPanel()->getParentComponent(), &s);
    }

    // Later changes arrive through the library.
    library().setSlotKind (18, 0);
    library().setSlotState (18, true);
    deliver();
    EXPECT_EQ (built.getSlot (1)->activeIndex, 0);
    EXPECT_TRUE (built.getSlot (1)->slotEnabled);
}

TEST_F (MasterPage, TheBubbleParentReachesEveryKnobSliderAndZoneOfEveryPanel)
{
    juce::Component parent;
    // A single call on the page must hand the bubble parent down to every panel of every slot.
    page->setValuePopupParent (true, &parent);
    int knobs = 0, zones = 0;
    for (int set = 0; set < 3; ++set)
        for (auto* panel : slot (set).getPanels())
        {
            // Recurses through all descendants, so a mod knob's inner knob and each column's held
            // slider are counted as knobs.
            std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
                for (auto* child : c.getChildren())
                {
                    if (auto* knob = dynamic_cast<ZEKKnob*> (child))
                    {
                        EXPECT_TRUE (knob->showValuePopup) << panel->title << " " << knob->getName();
                        EXPECT_EQ (knob->valuePopupParent, &parent) << panel->title << " " << knob->getName();
                        ++knobs;
                    }
                    visit (*child);
                }
            };
            visit (*panel);
            for (auto* zone : zonesOf (*panel))
            {
                EXPECT_TRUE (zone->valuePopupEnabled);
                EXPECT_EQ (zone->valuePopupParent, &parent);
                ++zones;
            }
        }
    // Per set: 2 level sliders per panel, 30 knobs and 7 time or drive sliders; 99 zones.
    EXPECT_EQ (knobs, 3 * (18 + 30 + 7));
    EXPECT_EQ (zones, 3 * 99);

    // Switching off clears both the knob flag and the zones' parent, checked here on echo's time
    // slider and a time zone.
    page->setValuePopupParent (false, nullptr);
    auto& echo = panelOf<EchoModule> (0, 2);
    EXPECT_FALSE (echo.timeSlider->showValuePopup);
    EXPECT_EQ (echo.timeZones[2]->valuePopupParent, nullptr);
}

// --- Bad sets -------------------------------------------------------------------

TEST_F (MasterPage, ASlotOfABadSetHasNoPanelsAndSurvivesUse)
{
    // −1, 3 and 100 all fall outside sets 0 to 2. Such a slot gets no panels, but still takes
    // bounds, selections and library calls.
    for (int set : { -1, 3, 100 })
    {
        SCOPED_TRACE (set);
        OrvaneMasterFxSlot bad (&editor(), 17, set);
        EXPECT_EQ (bad.panels.size(), 0);
        bad.setBounds (0, 0, 351, 201);
        bad.setActiveModule (2, true);
        bad.slotChanged (17, 4, false);
        EXPECT_EQ (bad.getShownPanel(), nullptr);
        EXPECT_EQ (bad.createModuleMenu().getNumItems(), 0);
        const auto image = guitest::snapshot (bad);
        // The empty slot still draws its lines in the off colour.
        EXPECT_EQ (image.getPixelAt (266, 100), juce::Colour (0xFF1C1C1C));
    }
}

// --- Bindings with their numbers written out -----------------------------------

TEST_F (MasterPage, TheSecondAndThirdSetsEditTheirOwnRows)
{
    auto& reverb2 = panelOf<ReverbModule> (1, 1);
    // The second set adds 64: the reverb's rows 381 and 387 become 445 and 451, and its module id
    // is 59 + 11 × 1 + 1 = 71.
    EXPECT_EQ (reverb2.mixSlider->heldSlider->parameterIndex, 445);
    EXPECT_EQ (reverb2.outSlider->heldSlider->parameterIndex, 451);
    EXPECT_EQ (reverb2.moduleId, 71);
    auto& reverb3 = panelOf<ReverbModule> (2, 1);
    // The third set adds 128: 381 → 509 and 387 → 515.
    EXPECT_EQ (reverb3.mixSlider->heldSlider->parameterIndex, 509);
    EXPECT_EQ (reverb3.outSlider->heldSlider->parameterIndex, 515);
    EXPECT_EQ (reverb3.sizeKnob->targets[0]->inputIndex, 6);

    auto& phaser3 = panelOf<PhaserModule> (2, 0);
    // Module id 59 + 11 × 2 + 0 = 81. The phaser's rows 373, 379, 378, 375, 374, 377 and 376 each
    // gain 128.
    EXPECT_EQ (phaser3.moduleId, 81);
    EXPECT_EQ (phaser3.shapeSelector->parameterIndex, 501);
    EXPECT_EQ (phaser3.syncToggle->parameterIndex, 507);
    EXPECT_EQ (phaser3.stageSelector->parameterIndex, 506);
    EXPECT_EQ (phaser3.sweepStartKnob->knob->parameterIndex, 503);
    EXPECT_EQ (phaser3.amountKnob->knob->parameterIndex, 502);
    EXPECT_EQ (phaser3.rateKnob->knob->parameterIndex, 505);
    EXPECT_EQ (dynamic_cast<OrvaneSyncKnob*> (phaser3.rateKnob->knob)->syncParameterIndex, 507);
    EXPECT_EQ (phaser3.resonanceKnob->parameterIndex, 504);

    auto& echo2 = panelOf<DoubleEchoModule> (1, 3);
    // Module id 59 + 11 + 3 = 73. Every second-time zone is on input 3, in slots 0 to 2.
    EXPECT_EQ (echo2.moduleId, 73);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (echo2.secondTimeZones[(size_t) i]->inputIndex, 3);
        EXPECT_EQ (echo2.secondTimeZones[(size_t) i]->connectionSlot, i);
    }
}

// --- Texts ------------------------------------------------------------------------

TEST_F (MasterPage, LevelSlidersShowWholePercents)
{
    auto& slider = *panelOf<EchoModule> (0, 2).mixSlider->heldSlider;
    const struct { double value; const char* text; } rows[] = {
        { 0.5, "50 %" }, { 0.999, "99 %" }, { 1.0, "100 %" }, { 0.004, "0 %" } };
    for (const auto& row : rows)
        EXPECT_EQ (slider.getValueText (row.value, row.value), row.text) << row.value;
}

TEST_F (MasterPage, TheStageListShowsAndWritesSixSteps)
{
    auto& box = *panelOf<PhaserModule> (2, 0).stageSelector;
    // The six steps map value × 5 to the item index. 0.4 gives step 2, shown as "3", and 1.0 gives
    // "6".
    editor().setParameter (506, 0.4f);
    deliver();
    EXPECT_EQ (box.getText(), "3");
    editor().setParameter (506, 1.0f);
    deliver();
    EXPECT_EQ (box.getText(), "6");

    // Shows the phaser in the third slot so the box can be clicked.
    choose (2, 0);
    // Pressed, the item picked while the list is open, released away from the box.
    guitest::activateProgram();
    mouse.down (box, guitest::InputDriver::centreOf (box));
    ASSERT_TRUE (testsupport::pumpMessages ([] { return guitest::findMenuWindow() != nullptr; }, 10000));
    EXPECT_TRUE (guitest::pressMenuItem ("1"));
    testsupport::pumpMessages ([] { return guitest::findMenuWindow() == nullptr; }, 10000);
    mouse.up (box, { -40.0f, -40.0f });
    deliver();
    // Item "1" writes (1 − 1) / 5 = 0.
    EXPECT_EQ (editor().getParameter (506), 0.0f);
    EXPECT_EQ (box.getText(), "1");
}

TEST_F (MasterPage, TheEchoTimeNamesTempoDivisionsOnlyWhileItsSyncIsOn)
{
    auto& echo = choose (0, 2);
    auto& panel = dynamic_cast<EchoModule&> (echo);
    auto& slider = *panel.timeSlider;
    page->setValuePopupParent (true, main.get());
    // Sync is off first, so the press shows plain seconds.
    editor().setParameter (395, 0.0f);
    deliver();

    // A press shows the bubble with the slider's text for its value.
    auto pressAt = [&] (float proportion) {
        // Presses at a fraction of the slider's width and reads the bubble's text while the mouse
        // is held. The text is "(none)" if no bubble appears.
        const juce::Point<float> at (slider.getWidth() * proportion, slider.getHeight() * 0.5f);
        mouse.down (slider, at);
        deliver();
        juce::String shown = slider.valuePopup != nullptr ? slider.valuePopup->valueText : "(none)";
        mouse.up (slider, at);
        deliver();
        return shown;
    };
    const auto plain = pressAt (0.5f);
    EXPECT_TRUE (plain.endsWith (" seconds")) << plain;
    EXPECT_FALSE (plain.containsIgnoreCase ("bpm")) << plain;

    // The panel's sync toggle switches the texts; the value stays.
    const float before = editor().getParameter (393);
    mouse.click (*panel.syncToggle);
    deliver();
    // The click writes only the sync row 395. The time row 393 keeps its value.
    EXPECT_EQ (editor().getParameter (395), 1.0f);
    EXPECT_EQ (editor().getParameter (393), before);
    // The divisions the echo plays: two beats at the bottom, a third at 0.25.
    EXPECT_EQ (slider.getValueText (0.25, 0.0), "bpm/3");
    EXPECT_EQ (slider.getValueText (0.0, 0.0), "2*bpm");
    EXPECT_EQ (pressAt (0.0f), "2*bpm");
    // With sync on, the left end reads "2*bpm" and the far right reads "bpm/64".
    EXPECT_EQ (pressAt (0.99f), "bpm/64");
}

TEST_F (MasterPage, ThePanKnobDoubleClicksToTheMiddle)
{
    auto& panner = dynamic_cast<PannerModule&> (choose (0, 6));
    // Starts away from the middle, so the double-click must move the value to 0.5.
    editor().setParameter (423, 0.8f);
    deliver();
    mouse.doubleClick (*panner.panKnob->knob);
    deliver();
    EXPECT_FLOAT_EQ (editor().getParameter (423), 0.5f);
}

// --- Golden -----------------------------------------------------------------------

TEST_F (MasterPage, GoldenOfThePageWithEchoReverbOffAndPhaser)
{
    // Echo on in the first slot, reverb off in the second, phaser on in the third.
    choose (0, 2);
    choose (1, 1, false);
    choose (2, 0);
    for (int r : { 393, 394, 391, 392 })
        editor().setParameter (r, 0.3f + 0.1f * (float) (r - 391));
    // 443 is the second set's row 379. 502 and 506 are the third set's rows 374 and 378.
    editor().setParameter (443, 1.0f);
    editor().setParameter (502, 0.7f);
    editor().setParameter (506, 0.6f);
    deliver();
    expectMatchesGolden (guitest::snapshot (*page), "master_effects_page", { 3, 200 });
}
} // namespace
} // namespace master_fx_page_test
