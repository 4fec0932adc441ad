/*
 * Tests PanelSelector with three pages and three tabs added in the fixture. addPanel gives each
 * page the selector's size below an 18-pixel strip, and adding the same page again keeps a single
 * entry. selectPanel makes only the chosen page a child, and when its second argument is true it
 * updates each tab's toggle state and moduleAlpha. An index outside the pages shows nothing, but
 * the index is still stored.
 */
#include "gui/framework/PanelSelector.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace panel_selector_test
{
namespace
{
// The fixture keeps only raw pointers to the pages and never deletes them, while the tabs are
// owned by the fixture.
struct Selector : ::testing::Test
{
    Selector()
    {
        for (int i = 0; i < 3; ++i)
        {
            pages[i] = new ZEKPanel();
            tabs[i] = std::make_unique<ZEKBottomTabButton> ("tab" + juce::String (i));
            selector.addPanel (pages[i], tabs[i].get());
        }
    }

    // Selector size 1055 by 202, which each added page takes at y 18.
    PanelSelector selector { 1055, 202 };
    ZEKPanel* pages[3] {};
    std::unique_ptr<ZEKBottomTabButton> tabs[3];
};

TEST_F (Selector, PagesGetTheirPlaceAndAddingAgainKeepsOneEntry)
{
    EXPECT_EQ (pages[1]->getBounds(), juce::Rectangle<int> (0, 18, 1055, 202));
    // The bounds are scrambled first, so the check below proves that adding again re-places the
    // page rather than skipping it.
    pages[1]->setBounds (1, 2, 3, 4);
    selector.addPanel (pages[1], tabs[1].get());
    EXPECT_EQ (selector.panels.size(), 3);
    EXPECT_EQ (selector.tabs.size(), 3);
    EXPECT_EQ (pages[1]->getBounds(), juce::Rectangle<int> (0, 18, 1055, 202));
    // Adding pages does not make them children; only selecting does.
    EXPECT_EQ (selector.getNumChildComponents(), 0);
}

TEST_F (Selector, SelectingShowsOnePageAndMarksItsTab)
{
    selector.selectPanel (1, true);
    EXPECT_EQ (pages[1]->getParentComponent(), &selector);
    EXPECT_TRUE (pages[1]->isVisible());
    EXPECT_EQ (tabs[1]->moduleAlpha, 1.0f);
    EXPECT_TRUE (tabs[1]->getToggleState());

    // Selecting the index already shown must keep it shown and its tab on.
    selector.selectPanel (1, true);
    EXPECT_EQ (pages[1]->getParentComponent(), &selector);
    EXPECT_TRUE (tabs[1]->getToggleState());

    // -1 deselects everything: no child, the tab cleared and its alpha back to 0.
    selector.selectPanel (-1, true);
    EXPECT_EQ (selector.getNumChildComponents(), 0);
    EXPECT_EQ (tabs[1]->moduleAlpha, 0.0f);
    EXPECT_FALSE (tabs[1]->getToggleState());
    EXPECT_EQ (selector.selectedIndex, -1);
}

TEST_F (Selector, WithoutTabUpdatesTheTabsStayAsTheyAre)
{
    selector.selectPanel (0, true);
    // With false, page 2 replaces page 0, but tab 0 still looks selected and tab 2 does not.
    selector.selectPanel (2, false);
    EXPECT_EQ (pages[2]->getParentComponent(), &selector);
    EXPECT_EQ (pages[0]->getParentComponent(), nullptr);
    EXPECT_TRUE (tabs[0]->getToggleState());
    EXPECT_EQ (tabs[0]->moduleAlpha, 1.0f);
    EXPECT_FALSE (tabs[2]->getToggleState());
    EXPECT_EQ (tabs[2]->moduleAlpha, 0.0f);
}

TEST_F (Selector, AnIndexBeyondThePagesShowsNoneAndIsRemembered)
{
    selector.selectPanel (0, true);
    // Index 9 is past the three pages: nothing is shown, yet selectedIndex keeps 9, and a later
    // valid selection still works.
    selector.selectPanel (9, true);
    EXPECT_EQ (selector.getNumChildComponents(), 0);
    EXPECT_EQ (selector.selectedIndex, 9);
    selector.selectPanel (2, true);
    EXPECT_EQ (pages[2]->getParentComponent(), &selector);
}
} // namespace
} // namespace panel_selector_test
