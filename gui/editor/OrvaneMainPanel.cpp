/*
 * Lays out the editor's main window: a toolbar, a scrolling viewport over the top panel, a tab
 * bar, and a drawer of pages that slides up over the bottom. Tab clicks in buttonClicked switch,
 * open or close the drawer and record the page in the editor. startSlide then drives
 * timerCallback, which resizes the drawer and the viewport against an injectable clock. Action
 * messages from the toolbar and dialogs are either relayed to this panel's own listeners or open
 * dialogs. The overlays array owns the dialogs and closes the most recent one first.
 */
#include "gui/editor/OrvaneMainPanel.h"

#include "gui/browser/OrvanePresetBrowser.h"
#include "gui/browser/SaveAsSubPresetDialog.h"
#include "gui/editor/DrawerPages.h"
#include "gui/editor/OrvaneBottomBar.h"
#include "gui/editor/OrvaneToolBar.h"
#include "gui/editor/OrvaneTopPanel.h"
#include "gui/framework/KeyboardFocusRule.h"
#include "gui/framework/PanelSelector.h"
#include "gui/framework/ZEKBottomTabButton.h"
#include "gui/framework/ZEKEditorInterface.h"

#include <cmath>

namespace
{
// The order the pages are built in (each may register with the others'
// broadcasters); they are added to the drawer in page order.
constexpr DrawerPage buildOrder[numDrawerPages] = { patchesPage, settingsPage, controlPage, keyboardPage, effectsPage };

// Maps a tab's name to a page index by matching it against drawerTabNames. A name that matches no
// entry gives noDrawerPage, which callers treat as "ignore".
int pageOfTab (const juce::String& name)
{
    for (int page = 0; page < numDrawerPages; ++page)
        if (name == drawerTabNames[page])
            return page;
    return noDrawerPage;
}
} // namespace

OrvaneMainPanel::OrvaneMainPanel (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // The slide reads time only through clock, which is the high-resolution millisecond counter
    // unless it is replaced.
    clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    toolbar = std::make_unique<OrvaneToolBar> (editor);
    toolbar->setBounds (0, 0, 1069, 38);
    addAndMakeVisible (*toolbar);
    toolbar->addActionListener (this);

    viewport = std::make_unique<juce::Viewport> ("TOP");
    viewport->setWantsKeyboardFocus (false);
    viewport->setMouseClickGrabsKeyboardFocus (false);
    viewport->setBounds (0, 38, 1069, 612);
    viewport->setScrollBarThickness (7);
    viewport->setScrollBarsShown (true, false, false, false);

    // The top panel is created with raw new and given to the viewport with ownership. The
    // destructor depends on this to delete it.
    topPanel = new OrvaneTopPanel (editor, this);
    topPanel->setBounds (0, 38, OrvaneTopPanel::width, OrvaneTopPanel::height);
    viewport->setViewedComponent (topPanel, true);
    addAndMakeVisible (*viewport);

    bottomBar = std::make_unique<OrvaneBottomBar> (editor, this);
    bottomBar->setBounds (0, 647, 1069, 38);
    addAndMakeVisible (*bottomBar);

    drawer = std::make_unique<PanelSelector> (pageWidth, pageHeight);
    drawer->setOpaque (false);
    // The drawer starts with zero size; it gets real bounds only when timerCallback runs a slide.
    drawer->setBounds (0, 660, 0, 0);
    addAndMakeVisible (*drawer);

    ZEKPanel* pages[numDrawerPages] = {};
    // Pages are built in buildOrder but added in index order, so drawer panel i always pairs with
    // bottom-bar tab i.
    for (auto page : buildOrder)
        pages[page] = makeDrawerPage (page, *editor, *this);
    for (int page = 0; page < numDrawerPages; ++page)
        drawer->addPanel (pages[page], bottomBar->getTab (page));
}

OrvaneMainPanel::~OrvaneMainPanel()
{
    // The timer is stopped before any member it touches is destroyed. Overlays are deleted next,
    // because they act as listeners of this panel.
    stopTimer();
    overlays.clear (true);
    // The browser page listens to this panel's relays; it goes with the drawer.
    removeAllActionListeners();
    drawer.reset();
    bottomBar.reset();
    // The viewport owns the top panel: replacing it deletes it.
    viewport->setViewedComponent (nullptr, false);
    // The pointer is cleared because the object it pointed to was deleted by the call above.
    topPanel = nullptr;
    toolbar.reset();
    viewport.reset();
}

void OrvaneMainPanel::routeValuePopups()
{
    topPanel->routeValuePopups();
    // Every drawer page and the top panel send their value popups to this panel.
    for (auto* page : drawer->panels)
        page->setValuePopupParent (true, this);
}

//==============================================================================
void OrvaneMainPanel::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // The tab flipped its own state; a click during a slide changes nothing.
    if (sliding)
    {
        // The clicked tab's toggle is flipped back without notification, so its look matches the
        // page that is actually open.
        button->setToggleState (! button->getToggleState(), juce::dontSendNotification);
        return;
    }

    const int page = pageOfTab (button->getName());
    if (page == noDrawerPage)
        return;

    // When the drawer is already open, another tab switches pages in place with no slide. The same
    // tab closes the drawer, and any tab opens it when it is closed. For example, with the drawer
    // closed, two clicks on the same tab open it and then close it, saving that page's index and
    // then noDrawerPage.
    if (drawerOpen && page != drawer->selectedIndex)
    {
        drawer->selectPanel (page, true);
        editor->setSavedEditorIndex (page);
        return;
    }

    if (drawerOpen)
    {
        drawerOpen = false;
        active = false;
        editor->setSavedEditorIndex (noDrawerPage);
        // A closed drawer never holds the keys, whatever put them there.
        KeyboardFocusRule::giveBack (*drawer);
    }
    else
    {
        drawerOpen = true;
        active = true;
        drawer->selectPanel (page, false);
        editor->setSavedEditorIndex (page);
    }
    startSlide();
}

void OrvaneMainPanel::startSlide()
{
    slideStart = clock();
    lastElapsed = 0;
    sliding = true;
    startTimer (slideStepMs);
}

void OrvaneMainPanel::timerCallback()
{
    if (! sliding)
    {
        stopTimer();
        return;
    }

    // A clock that went back (or jumped) keeps the slide's progress.
    const double now = clock();
    // If the clock goes back, slideStart is moved so that elapsed equals lastElapsed. For example,
    // with start 1000, lastElapsed 40 and now 1020, the start becomes 980 and elapsed stays 40. A
    // forward jump is clamped to slideDurationMs and ends the slide.
    if (now < slideStart + lastElapsed)
        slideStart = now - lastElapsed;

    const int elapsed = juce::jlimit (0, slideDurationMs, static_cast<int> (now - slideStart));
    lastElapsed = elapsed;
    const float t = static_cast<float> (elapsed) / static_cast<float> (slideDurationMs);

    auto* tab = bottomBar->getTab (drawer->selectedIndex);
    int h = 0;
    if (drawerOpen)
    {
        if (tab != nullptr)
            tab->setModuleAlpha (t);
        // Opening at t = 0 gives h = 20, so the drawer is 18 pixels tall at y 630 and the viewport
        // is 608 tall. Closing at t = 1 gives h = 18, so the drawer is 16 pixels tall at y 632 and
        // the viewport is 610 tall.
        h = static_cast<int> (std::lround (static_cast<float> (pageHeight) * t)) + 20;
    }
    else
    {
        if (tab != nullptr)
            tab->setModuleAlpha (1.0f - t);
        h = static_cast<int> (std::lround (static_cast<float> (pageHeight) * (1.0f - t))) + 18;
    }
    if (tab != nullptr)
        tab->repaint();

    drawer->setBounds (7, 650 - h, pageWidth, h - 2);
    viewport->setSize (1069, 628 - h);

    if (elapsed >= slideDurationMs)
    {
        stopTimer();
        sliding = false;
        if (tab != nullptr)
        {
            // The final tab alpha is set exactly to 1 or 0, whatever the last tick left.
            tab->setModuleAlpha (drawerOpen ? 1.0f : 0.0f);
            tab->repaint();
        }
    }
}

//==============================================================================
void OrvaneMainPanel::viewPortMoved (int deltaY)
{
    if (viewport->getViewedComponent() == nullptr)
        return;

    const int y = viewport->getViewPositionY();
    // If the view sits below deltaY, it scrolls up by deltaY, with the result capped at
    // maximumScroll; otherwise it goes to the top. For example, at y 100 a deltaY of 30 gives 70
    // and a deltaY of 120 gives 0. A negative deltaY of -50 gives 150, capped at maximumScroll.
    const int wanted = deltaY < y ? juce::jmin (y - deltaY, maximumScroll) : 0;
    viewport->setViewPosition (viewport->getViewPositionX(), wanted);
}

//==============================================================================
void OrvaneMainPanel::actionListenerCallback (const juce::String& message)
{
    if (message == "close current window")
    {
        closeTopOverlay();
        return;
    }

    if (message == "update bank folder" || message == "update preset folder")
    {
        // Folder updates are passed unchanged to this panel's own listeners, which include the
        // browser page. Messages that match none of these branches are dropped.
        sendActionMessage (message);
        return;
    }

    // The delete-bank row carries its bank names after the text; the dialog
    // takes them from the browser page, never from this text.
    if (message == "open save as window" || message == "open delete preset window"
        || message == "open new bank window" || message.startsWith ("open delete bank window"))
        openDialogForAction (message, *editor, *this);
}

void OrvaneMainPanel::showOverlay (juce::Component* overlay)
{
    // Null or already-shown overlays are ignored. Otherwise the overlays array takes ownership and
    // deletes the overlay in closeTopOverlay or in the destructor.
    if (overlay == nullptr || overlays.contains (overlay))
        return;

    overlays.add (overlay);
    addAndMakeVisible (overlay);
    // The overlay is raised above its siblings without taking keyboard focus.
    overlay->toFront (false);
}

void OrvaneMainPanel::showPresetNotice (const juce::String& text)
{
    auto* browser = dynamic_cast<OrvanePresetBrowser*> (drawer->panels[patchesPage]);
    if (browser == nullptr)
        return;

    // As a click on the tab does; during a slide the tab waits for it to end.
    auto* tab = bottomBar->getTab (patchesPage);
    // The tab's toggle is set before the simulated click, just as a real click flips it first. The
    // notice is posted even when the page is not brought forward.
    if (tab != nullptr && ! sliding && ! (drawerOpen && drawer->selectedIndex == patchesPage))
    {
        tab->setToggleState (true, juce::dontSendNotification);
        buttonClicked (tab);
    }
    browser->getPresetList().showNotice (text);
}

void OrvaneMainPanel::showSaveAsSubPresetDialog (ModuleAlternative& alternative)
{
    auto* dialog = new SaveAsSubPresetDialog (editor, alternative);
    dialog->setOverwriteMode (false);
    dialog->setBounds (0, 0, 1069, 682);
    // The dialog sends its actions to this panel, so its "close current window" message removes it
    // through closeTopOverlay.
    dialog->addActionListener (this);
    showOverlay (dialog);
}

void OrvaneMainPanel::closeTopOverlay()
{
    // Only the most recently shown overlay is closed; with none shown, nothing happens.
    if (overlays.isEmpty())
        return;

    // Deleting it takes it off this panel.
    overlays.removeLast (1, true);
}
