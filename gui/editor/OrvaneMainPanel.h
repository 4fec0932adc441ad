#pragma once

// The root of the interface, 1069 x 682 at base size: the toolbar, the
// scrolling module area, the bottom bar with the drawer tabs, the drawer
// that slides up over 150 ms, and the overlay dialogs on top. It routes the
// interface's action messages, scrolls the module area on drags while the
// drawer is open, and is the container of the modulation drags. It draws
// nothing itself.

#include "gui/editor/DrawerPage.h"
#include "gui/slots/ConnectionDragContainer.h"
#include "gui/slots/SubPresetDialogHost.h"
#include "gui/slots/ViewPortListener.h"
#include "framework/ZEKGUIParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvaneBottomBar;
class OrvaneToolBar;
class OrvaneTopPanel;
class PanelSelector;
class ZEKEditorInterface;

class OrvaneMainPanel : public ConnectionDragContainer,
                        public juce::Button::Listener,
                        public juce::ActionListener,
                        public juce::Timer,
                        public ViewPortListener,
                        public ZEKGUIParameterListener,
                        public juce::ActionBroadcaster,
                        public SubPresetDialogHost
{
public:
    static constexpr int slideStepMs = 10;
    static constexpr int slideDurationMs = 150;
    static constexpr int pageWidth = 1055;
    static constexpr int pageHeight = 202;
    static constexpr int maximumScroll = 245;

    explicit OrvaneMainPanel (ZEKEditorInterface* editor);
    ~OrvaneMainPanel() override;

    // A drawer tab was clicked.
    void buttonClicked (juce::Button* button) override;

    // One step of the slide.
    void timerCallback() override;

    void actionListenerCallback (const juce::String& message) override;
    void viewPortMoved (int deltaY) override;

    // Takes ownership and shows the dialog front-most; it covers (0, 0, 1069,
    // 682) and takes every click. Its creator has made this panel a listener
    // of the dialog's action broadcaster.
    void showOverlay (juce::Component* overlay);
    // Deletes the newest overlay; nothing when there is none.
    void closeTopOverlay();
    int getNumOverlays() const noexcept { return overlays.size(); }

    // Shows the text in the notice box of the browser page's preset list,
    // opening the drawer on that page when it shows another or none.
    void showPresetNotice (const juce::String& text);

    // A slot's "save" asks for a name for its module alternative.
    void showSaveAsSubPresetDialog (ModuleAlternative& alternative) override;

    // Value pop-ups of the slots inside the top panel, of the pages inside
    // this panel.
    void routeValuePopups();

    // The panel registers for no parameter.
    void refreshParameters() override {}
    void parameterChanged (int, float, float) override {}
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}

    bool isDrawerOpen() const noexcept { return drawerOpen; }
    bool isSliding() const noexcept { return sliding; }

    OrvaneToolBar& getToolBar() const noexcept { return *toolbar; }
    juce::Viewport& getViewport() const noexcept { return *viewport; }
    OrvaneTopPanel& getTopPanel() const noexcept { return *topPanel; }
    OrvaneBottomBar& getBottomBar() const noexcept { return *bottomBar; }
    PanelSelector& getDrawer() const noexcept { return *drawer; }

    // The slide's clock in milliseconds; monotonic by default, so a clock
    // set back cannot freeze the drawer. Tests give their own.
    std::function<double()> clock;

private:
    void startSlide();

    ZEKEditorInterface* editor;

    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<OrvaneToolBar> toolbar;
    OrvaneTopPanel* topPanel = nullptr;   // owned by the viewport
    std::unique_ptr<OrvaneBottomBar> bottomBar;
    std::unique_ptr<PanelSelector> drawer;
    juce::OwnedArray<juce::Component> overlays;

    bool drawerOpen = false;
    bool sliding = false;
    double slideStart = 0.0;
    int lastElapsed = 0;

    JUCE_DECLARE_NON_COPYABLE (OrvaneMainPanel)
};
