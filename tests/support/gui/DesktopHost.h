#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real desktop windows for GUI tests on the test process's own Xvfb display
// (1600 x 1200, scripts/with-display.sh). A test's windows may overlap those
// of earlier tests still closing, and JUCE reads the real X pointer for its
// mouse source (isMouseOver, popup menus' hover), so the pointer is parked in
// the bottom-right corner, away from every host window; input reaches a
// window only through the driver.
namespace guitest
{
// The bottom-right corner of the screen, where the pointer waits.
inline const juce::Point<int> parkedPointer { 1599, 1199 };

// Moves the X pointer to the parked corner.
void parkPointer();

// The X window the pointer is over, as the server says (xdotool), in decimal
// as JUCE's peers give their native handles; empty when it cannot be asked.
juce::String windowUnderPointer();

// Runs a command to its end while the messages are pumped (the program serves
// the input xdotool sends meanwhile); true when it exits with 0.
bool runPumping (const juce::String& command);

// Makes this program the active one, as a user's click on its window makes it
// on a desktop. JUCE closes the pop-up menus of a program that is not active
// (the user switched away) about 50 ms after they open; the driver's events
// bypass the X server and no window manager runs on a test's display, so
// without this a menu stays only if the test is quick. A 1 x 1 window of the
// harness's own takes the X focus, so no test window's keyboard focus
// changes. Waits until JUCE sees the program active; does nothing when it is.
// The menu script calls it; other tests keep the X focus where their windows
// put it.
void activateProgram();

// Closes the harness's activation window (before JUCE shuts down).
void closeActivationWindow();

// Puts a component on the desktop as its own window, its top-left corner at
// a fixed screen position, for the life of the host. The component may be
// deleted first (a test's local control, a fixture's host): the host then
// has nothing to take off the desktop.
class DesktopHost
{
public:
    static constexpr int defaultLeft = 40;
    static constexpr int defaultTop = 40;

    explicit DesktopHost (juce::Component& content, juce::Point<int> topLeft = { defaultLeft, defaultTop });
    ~DesktopHost();

    juce::Component& getContent() const noexcept { return *content; }
    juce::ComponentPeer& getPeer() const;

    DesktopHost (const DesktopHost&) = delete;
    DesktopHost& operator= (const DesktopHost&) = delete;

private:
    juce::Component::SafePointer<juce::Component> content;
};

// A plain component with a size, for hosting controls in tests.
class HostPanel : public juce::Component
{
public:
    HostPanel (int width, int height) { setSize (width, height); setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (background); }
    juce::Colour background { 0xFF000000 };
};

// Waits until a newly shown window's expose paints stop: 200 ms without a
// change of the counter (at most 4 s). The server sends them when it maps
// the window, later under load.
void waitForExposePaints (const int& paintCounter);
} // namespace guitest
