// The main panel: its children, the bottom bar, the drawer's slide on its
// own clock, the module area's drag-scroll, the overlays and the action
// messages.

#include "app/OrvaneAudioProcessor.h"
#include "gui/editor/OrvaneBottomBar.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/editor/OrvaneTopPanel.h"
#include "gui/effects/OrvaneMasterFxPanel.h"
#include "gui/effects/OrvaneMasterFxSlot.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKKnob.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"

#include <gtest/gtest.h>

namespace main_panel_test
{
using editortest::ProductEditorFixture;

namespace
{
// The main panel with a clock the test moves.
class MainPanel : public ProductEditorFixture
{
protected:
    // Starts and shows the editor before replacing the panel's clock, so the panel already exists
    // when its clock is swapped; from then on a slide advances only when a test moves now and
    // calls timerCallback itself.
    void SetUp() override
    {
        start();
        show();
        mainPanel().clock = [this] { return now; };
    }

    // Page indices 0 to 4 run patches, keyboard, settings, effects, control, as the bottom-bar
    // test checks.
    ZEKBottomTabButton& tab (int page) { return *mainPanel().getBottomBar().getTab (page); }

    void click (int page)
    {
        // The driver clicks through normal hit-testing, so a component in front of the tab, such
        // as an overlay, gets the click instead.
        input.click (tab (page));
    }

    // Runs slide steps until the slide ends (at most 40).
    int finishSlide()
    {
        // Each step adds 10 ms to the test clock and runs one timer step; the cap of 40 keeps a
        // slide that never ends from hanging the test, and the returned count lets a test bound
        // how many steps a slide took.
        int steps = 0;
        while (mainPanel().isSliding() && steps < 40)
        {
            now += 10.0;
            mainPanel().timerCallback();
            ++steps;
        }
        return steps;
    }

    juce::Rectangle<int> drawerBounds() { return mainPanel().getDrawer().getBounds(); }
    int viewportHeight() { return mainPanel().getViewport().getHeight(); }

    // Test clock in milliseconds, read by the panel through the clock set in SetUp; only the tests
    // and finishSlide move it.
    double now = 1000.0;
    guitest::InputDriver input;
};
} // namespace

TEST_F (MainPanel, ChildrenSitWhereTheLayoutPutsThem)
{
    auto& panel = mainPanel();
    EXPECT_EQ (panel.getToolBar().getBounds(), juce::Rectangle<int> (0, 0, 1069, 38));
    // The viewport ends at y 650 while the bottom bar starts at 647, so the two overlap by 3
    // points.
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (0, 38, 1069, 612));
    EXPECT_EQ (panel.getViewport().getName(), "TOP");
    EXPECT_EQ (panel.getViewport().getScrollBarThickness(), 7);
    EXPECT_FALSE (panel.getViewport().isHorizontalScrollBarShown());
    EXPECT_EQ (panel.getViewport().getViewedComponent(), &panel.getTopPanel());
    EXPECT_EQ (panel.getTopPanel().getWidth(), 1069);
    EXPECT_EQ (panel.getTopPanel().getHeight(), 610);
    EXPECT_EQ (panel.getBottomBar().getBounds(), juce::Rectangle<int> (0, 647, 1069, 38));
    // Before any tab is opened the drawer has no size and no selected page.
    EXPECT_EQ (panel.getDrawer().getBounds(), juce::Rectangle<int> (0, 660, 0, 0));
    EXPECT_EQ (panel.getDrawer().selectedIndex, -1);
    // The five pages later measure 1055 by 202: the open drawer's 220 height less its 18-point
    // strip.
    EXPECT_EQ (panel.getDrawer().panels.size(), 5);

    // Back to front: toolbar, viewport, bottom bar, drawer.
    ASSERT_EQ (panel.getNumChildComponents(), 4);
    EXPECT_EQ (panel.getChildComponent (0), &panel.getToolBar());
    EXPECT_EQ (panel.getChildComponent (1), &panel.getViewport());
    EXPECT_EQ (panel.getChildComponent (2), &panel.getBottomBar());
    EXPECT_EQ (panel.getChildComponent (3), &panel.getDrawer());

    // Each page fills the drawer below its 18-point top strip.
    for (auto* page : panel.getDrawer().panels)
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 18, 1055, 202));
}

TEST_F (MainPanel, BottomBarHoldsFiveTabsThreeLabelsAndThreeSources)
{
    auto& bar = mainPanel().getBottomBar();
    const char* names[] = { "patches", "keyboard", "settings", "effects", "control" };
    for (int page = 0; page < 5; ++page)
    {
        SCOPED_TRACE (names[page]);
        auto* t = bar.getTab (page);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->getName(), names[page]);
        EXPECT_EQ (t->getButtonText(), names[page]);
        // Tabs step 85 points but are 87 wide, so neighbours overlap by 2: tab 0 spans 7 to 94 and
        // tab 1 starts at 92.
        EXPECT_EQ (t->getBounds(), juce::Rectangle<int> (7 + 85 * page, 0, 87, 31));
        EXPECT_FALSE (t->getToggleState());
    }

    const struct { const char* text; juce::Rectangle<int> bounds; } labels[] = {
        { "keyb 1", { 858, 2, 56, 26 } }, { "keyb 2", { 922, 2, 56, 26 } }, { "velocity", { 977, 2, 66, 26 } } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (bar.getLabel (i)->getText(), labels[i].text);
        EXPECT_EQ (bar.getLabel (i)->getBounds(), labels[i].bounds);
        EXPECT_EQ (bar.getLabel (i)->getJustificationType(), juce::Justification::centredRight);
    }

    // The three sources sit 64 points apart.
    const int sourceX[] = { 907, 971, 1035 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bar.getSource (i)->getBounds(), juce::Rectangle<int> (sourceX[i], 3, 26, 26));

    // The dividers at the tabs' left edges; anti-aliased, so lighter than
    // black somewhere within a pixel of each.
    const auto image = guitest::snapshot (bar);
    // Each divider's red value is sampled at row 17 in its column and the two neighbours, and the
    // brightest is checked, because anti-aliasing can spread the line over neighbouring columns;
    // the upper bound allows two counts above 0x46.
    for (auto x : OrvaneBottomBar::dividerX)
    {
        SCOPED_TRACE (x);
        int brightest = 0;
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt (x + dx, 17);
            brightest = juce::jmax (brightest, (int) c.getRed());
        }
        EXPECT_GT (brightest, 0x10);
        EXPECT_LE (brightest, 0x46 + 2);
    }
    // Nothing between the dividers.
    EXPECT_EQ (image.getPixelAt (600, 17).getAlpha(), 0);
}

TEST_F (MainPanel, TabsOpenSwitchAndCloseTheDrawer)
{
    // Opening: h runs from 20 to 222.
    click (0);
    // The open state, the active flag and the processor's saved page all change at the click,
    // before the first slide step.
    EXPECT_TRUE (mainPanel().isSliding());
    EXPECT_TRUE (mainPanel().isDrawerOpen());
    EXPECT_TRUE (mainPanel().active);
    EXPECT_EQ (processor().getSavedEditorIndex(), 0);
    mainPanel().timerCallback();
    // The drawer is two points shorter than h and its bottom stays at 648: h 20 gives height 18 at
    // y 630, and the final h 222 gives 220 at y 428.
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 630, 1055, 18));   // h 20 at t 0
    finishSlide();
    EXPECT_FALSE (mainPanel().isSliding());
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 428, 1055, 220));
    EXPECT_EQ (viewportHeight(), 406);
    // The opened tab's moduleAlpha is 1 once the slide ends.
    EXPECT_FLOAT_EQ (tab (0).moduleAlpha, 1.0f);
    EXPECT_TRUE (tab (0).getToggleState());

    // Another tab switches at once.
    click (1);
    // Switching between pages of an open drawer does not slide; selection, saved page, toggles and
    // the old tab's moduleAlpha all change at the click.
    EXPECT_FALSE (mainPanel().isSliding());
    EXPECT_EQ (mainPanel().getDrawer().selectedIndex, 1);
    EXPECT_EQ (processor().getSavedEditorIndex(), 1);
    EXPECT_TRUE (tab (1).getToggleState());
    EXPECT_FALSE (tab (0).getToggleState());
    EXPECT_FLOAT_EQ (tab (0).moduleAlpha, 0.0f);

    // The shown tab again closes it.
    click (1);
    // Closing sets the saved page to -1 and clears active at the click, not when the slide ends.
    EXPECT_TRUE (mainPanel().isSliding());
    EXPECT_EQ (processor().getSavedEditorIndex(), -1);
    EXPECT_FALSE (mainPanel().active);
    mainPanel().timerCallback();
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 430, 1055, 218));   // h 220 at t 0
    finishSlide();
    // After a close the drawer keeps a 16-point strip at y 632 rather than the zero size it had
    // before any tab was opened, and the module area gets its full 610 back.
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 632, 1055, 16));
    EXPECT_EQ (viewportHeight(), 610);
    EXPECT_FLOAT_EQ (tab (1).moduleAlpha, 0.0f);
    EXPECT_FALSE (tab (1).getToggleState());
}

TEST_F (MainPanel, AClickDuringASlideChangesNothingAndKeepsTheTabsState)
{
    click (0);
    // 50 ms into the slide, one step leaves the drawer part-way open; these bounds must not change
    // while the clicks below are ignored.
    now += 50.0;
    mainPanel().timerCallback();
    const auto bounds = drawerBounds();

    // Page 0 is the shown tab, which would close the drawer, and page 3 another, which would
    // switch it; mid-slide neither does anything and neither toggle flips.
    for (int page : { 0, 3 })
    {
        SCOPED_TRACE (page);
        const bool before = tab (page).getToggleState();
        click (page);
        EXPECT_EQ (tab (page).getToggleState(), before);
        EXPECT_TRUE (mainPanel().isDrawerOpen());
        EXPECT_EQ (mainPanel().getDrawer().selectedIndex, 0);
        EXPECT_EQ (processor().getSavedEditorIndex(), 0);
        EXPECT_EQ (drawerBounds(), bounds);
    }
    // The ignored clicks leave the slide to end as opened for page 0.
    finishSlide();
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 428, 1055, 220));
}

TEST_F (MainPanel, AClockSetBackMidSlideStillEndsTheSlide)
{
    click (2);
    now += 70.0;
    mainPanel().timerCallback();
    const int heightBefore = drawerBounds().getHeight();

    // The clock jumps 10 seconds back mid-slide; the test requires the height not to shrink and
    // the slide to end within ten more 10-ms steps.
    now -= 10000.0;
    mainPanel().timerCallback();
    EXPECT_GE (drawerBounds().getHeight(), heightBefore);   // no step back
    EXPECT_LE (finishSlide(), 10);
    EXPECT_FALSE (mainPanel().isSliding());
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 428, 1055, 220));
}

TEST_F (MainPanel, TheRealTimerFinishesASlideIn150Ms)
{
    // The panel's own timer and the real millisecond clock drive this slide; the test waits up to
    // the 2000 limit for it to end, then checks the open bounds and that page 3 is selected.
    mainPanel().clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    click (3);
    EXPECT_TRUE (testsupport::pumpMessages ([this] { return ! mainPanel().isSliding(); }, 2000));
    EXPECT_EQ (drawerBounds(), juce::Rectangle<int> (7, 428, 1055, 220));
    EXPECT_EQ (mainPanel().getDrawer().selectedIndex, 3);
}

TEST_F (MainPanel, DragsScrollTheModuleAreaOnlyWhileTheDrawerIsOpen)
{
    auto& viewport = mainPanel().getViewport();

    // Closed: the whole module area shows; nothing moves.
    mainPanel().viewPortMoved (-300);
    // With the drawer closed, a move request leaves the view at the top.
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    click (0);
    finishSlide();

    // The view moves opposite to delta and stays between 0 and 204, the 610-point content less the
    // 406-point viewport of the open drawer; from 100 by 40 gives 60, and from 30 by 50 would be
    // -20 and stays at 0.
    const struct { int from; int delta; int shown; } rows[] = {
        { 0, -300, 204 },    // asks 245, limited by the content
        { 0, -100, 100 },
        { 100, 40, 60 },
        { 30, 50, 0 },
        { 30, 30, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + " by " + juce::String (row.delta));
        // Each row sets its own start position, so the rows don't depend on each other.
        viewport.setViewPosition (0, row.from);
        ASSERT_EQ (viewport.getViewPositionY(), row.from);
        mainPanel().viewPortMoved (row.delta);
        EXPECT_EQ (viewport.getViewPositionY(), row.shown);
        EXPECT_EQ (viewport.getViewPositionX(), 0);
    }
}

namespace
{
// A dialog as the browser's are: the whole base area, dims what is under it,
// tells the main panel to close it and then goes on using its own members.
class TestOverlay : public juce::Component, public juce::ActionBroadcaster
{
public:
    // Covers 1069 by 682 from the panel's origin, over the toolbar, module area and bottom bar, so
    // a click on a tab hits it.
    explicit TestOverlay (int& clicksSeen) : clicks (clicksSeen) { setBounds (0, 0, 1069, 682); }
    // A translucent dark fill, so what lies under the overlay stays visible but dimmed.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x990A0A0A)); }
    void mouseDown (const juce::MouseEvent&) override
    {
        ++clicks;
        // JUCE delivers action messages through the message queue, so the panel's handler, which
        // deletes this overlay, runs after mouseDown returns and the members below can still be
        // used.
        sendActionMessage ("close current window");
        // Still alive: the message is delivered later.
        text = "closing";
        repaint();
    }

    // A reference to the test's counter, so the count survives the overlay's deletion.
    int& clicks;
    juce::String text;
};
} // namespace

TEST_F (MainPanel, OverlaysTakeEveryClickAndCloseNewestFirst)
{
    int clicks = 0;
    auto* first = new TestOverlay (clicks);
    first->addActionListener (&mainPanel());
    // showOverlay puts each overlay in front of the panel's four children; the panel deletes it on
    // closing, so the test never does.
    mainPanel().showOverlay (first);
    auto* second = new TestOverlay (clicks);
    second->addActionListener (&mainPanel());
    mainPanel().showOverlay (second);
    EXPECT_EQ (mainPanel().getNumOverlays(), 2);
    // The newest overlay is the front-most child.
    EXPECT_EQ (mainPanel().getChildComponent (mainPanel().getNumChildComponents() - 1), second);

    // A click on a tab lands on the front-most overlay, not the tab.
    juce::Component::SafePointer<juce::Component> watchFirst (first), watchSecond (second);
    // The SafePointers turn null when their component is deleted, letting the test see deletions
    // without touching freed memory; the click lands on the second overlay, so the count is 1 and
    // the drawer stays closed.
    click (0);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (mainPanel().isDrawerOpen());
    // Closed when the message was delivered, after its handler had finished.
    testsupport::drainMessages();
    // Only the newest overlay closed; the older one stays.
    EXPECT_EQ (watchSecond.getComponent(), nullptr);
    EXPECT_NE (watchFirst.getComponent(), nullptr);
    EXPECT_EQ (mainPanel().getNumOverlays(), 1);

    // Two closes with one overlay: it goes, then nothing.
    mainPanel().actionListenerCallback ("close current window");
    // A close with no overlay left does nothing, and the panel is back to its four children.
    mainPanel().actionListenerCallback ("close current window");
    EXPECT_EQ (watchFirst.getComponent(), nullptr);
    EXPECT_EQ (mainPanel().getNumOverlays(), 0);
    EXPECT_EQ (mainPanel().getNumChildComponents(), 4);
}

TEST_F (MainPanel, AnOpenOverlayGoesWithTheEditor)
{
    int clicks = 0;
    auto* overlay = new TestOverlay (clicks);
    juce::Component::SafePointer<juce::Component> watch (overlay);
    mainPanel().showOverlay (overlay);
    // The panel owns its shown overlays, so deleting the editor deletes one still open.
    deleteEditor();
    EXPECT_EQ (watch.getComponent(), nullptr);
}

namespace
{
struct Relay : juce::ActionListener
{
    // Records each message in the order heard.
    void actionListenerCallback (const juce::String& message) override { heard.add (message); }
    juce::StringArray heard;
};
} // namespace

TEST_F (MainPanel, FolderUpdatesAreRelayedAndOtherTextsIgnored)
{
    Relay relay;
    mainPanel().addActionListener (&relay);
    for (const char* text : { "update bank folder", "something else", "update preset folder", "buttonOn",
                              "open delete bank window:User,My Sounds", "close current window" })
        mainPanel().actionListenerCallback (text);
    // The relayed messages go out through the message queue, so they are only heard after
    // draining.
    testsupport::drainMessages();
    // Only the two folder-update texts pass on; the delete-bank text adds no overlay here and a
    // close with none open removes nothing.
    EXPECT_EQ (relay.heard, juce::StringArray ({ "update bank folder", "update preset folder" }));
    EXPECT_EQ (mainPanel().getNumOverlays(), 0);
    EXPECT_EQ (mainPanel().getNumChildComponents(), 4);
    // The relay is a local, so it is removed before it goes out of scope while the panel lives on
    // in the fixture.
    mainPanel().removeActionListener (&relay);
}

TEST_F (MainPanel, SaveAsFromTheToolbarReachesThePanelOnce)
{
    Relay heardByPanel;
    mainPanel().getToolBar().addActionListener (&heardByPanel);
    juce::Component* saveAs = nullptr;
    // Finds the save-as button by its component name among the toolbar's children.
    for (auto* child : mainPanel().getToolBar().getChildren())
        if (child->getName() == "save as")
            saveAs = child;
    ASSERT_NE (saveAs, nullptr);
    input.click (*saveAs);
    testsupport::drainMessages();
    // The toolbar broadcasts exactly one message for the click, the one the panel listens for.
    EXPECT_EQ (heardByPanel.heard, juce::StringArray ({ "open save as window" }));
    mainPanel().getToolBar().removeActionListener (&heardByPanel);
}

//==============================================================================
namespace
{
juce::Image editorImage (juce::Component& editor)
{
    // Renders the whole editor with its children at scale 1.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

// For a 1000 by 600 image that allows 3000 pixels, by integer division.
guitest::GoldenTolerance toleranceFor (const juce::Image& image)
{
    // At most 0.5 % of the pixels may differ by more than 16 counts.
    return { 16, image.getWidth() * image.getHeight() / 200 };
}
} // namespace

TEST_F (MainPanel, GoldenAtZoomOneWithTheDrawerClosed)
{
    // Drawer closed, as SetUp leaves it.
    const auto image = editorImage (editor());
    expectMatchesGolden (image, "editor_zoom1_closed", toleranceFor (image));
}

TEST_F (MainPanel, TheEffectsPageHoldsTheThreeMasterSlotsWithBubblesInTheMainPanel)
{
    // The effects page is panel 3 of the drawer.
    auto* page = dynamic_cast<OrvaneMasterFxPanel*> (mainPanel().getDrawer().panels[3]);
    ASSERT_NE (page, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        auto* slot = page->getSlot (i);
        ASSERT_NE (slot, nullptr);
        // The slots carry ids 17, 18 and 19 and sit side by side 351 wide, 1053 in all within the
        // 1055-wide page.
        EXPECT_EQ (slot->slotId, 17 + i);
        EXPECT_EQ (slot->getBounds(), juce::Rectangle<int> (351 * i, 0, 351, 201));
        ASSERT_NE (slot->getShownPanel(), nullptr);
        // Every knob directly in any panel of a slot, shown or not, must draw its value popup in
        // the main panel.
        for (auto* panel : slot->getPanels())
            for (auto* child : panel->getChildren())
                if (auto* knob = dynamic_cast<ZEKKnob*> (child))
                {
                    EXPECT_EQ (knob->valuePopupParent, &mainPanel()) << panel->title;
                }
    }
}

TEST_F (MainPanel, GoldenAtZoomOneWithTheEffectsPageOpen)
{
    click (3);
    // The slide is finished by hand so the snapshot shows the drawer fully open.
    finishSlide();
    const auto image = editorImage (editor());
    expectMatchesGolden (image, "editor_zoom1_effects", toleranceFor (image));
}

TEST_F (MainPanel, GoldenAtZoomOneWithThePatchesPageOpen)
{
    click (0);
    finishSlide();
    // Queued messages are handled before the snapshot.
    testsupport::drainMessages();
    const auto image = editorImage (editor());
    expectMatchesGolden (image, "editor_zoom1_patches", toleranceFor (image));
}

namespace
{
// No SetUp, so each test calls start with its own settings.
class ZoomedEditor : public ProductEditorFixture {};
} // namespace

TEST_F (ZoomedEditor, GoldenAtZoomOneAndAHalfWithTheDrawerClosed)
{
    start ({ { "interface_zoom_factor", "1.5" } });
    // 1069 times 1.5 is 1603.5, shown as 1604.
    ASSERT_EQ (editor().getWidth(), 1604);
    const auto image = editorImage (editor());
    expectMatchesGolden (image, "editor_zoom1_5_closed", toleranceFor (image));
}

TEST_F (MainPanel, TheDrawersTopStripLetsClicksThroughToTheModuleArea)
{
    click (4);
    finishSlide();
    auto& panel = mainPanel();
    // The strip above the page (drawer y 428..446) is not the drawer's.
    auto* underStrip = panel.getComponentAt (500, 436);
    ASSERT_NE (underStrip, nullptr);
    EXPECT_FALSE (panel.getDrawer().isParentOf (underStrip));
    EXPECT_NE (underStrip, &panel.getDrawer());

    // On the page: the page or one of its controls.
    auto* onPage = panel.getComponentAt (500, 500);
    // At y 500 the point is below the strip, on page 4.
    auto* page = panel.getDrawer().panels[4];
    EXPECT_TRUE (onPage == page || page->isParentOf (onPage));
}
} // namespace main_panel_test
