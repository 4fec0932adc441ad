#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse and keyboard input for GUI tests, injected into the window's peer
// (ComponentPeer::handleMouseEvent / handleMouseWheel, handleKeyPress /
// handleKeyUpOrDown) exactly as the platform layer delivers real events, so
// mouse enter and exit, isMouseButtonDown, drags, double-clicks and modal
// input behave as in the application. Positions are in the target
// component's own coordinates (transforms included); every event carries a
// rising time stamp, and messages are pumped after each one.
//
// One thing stays real: JUCE asks the X pointer (parked away, see
// DesktopHost.h) for Component::isMouseOver, so code that polls it sees the
// mouse outside; mouseEnter / mouseExit come from the injected moves. A
// press held across pumped messages (down ... up) is exposed to that: a
// button that refreshes its state meanwhile lets the press go.
namespace guitest
{
namespace mods
{
inline const juce::ModifierKeys none {};
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
} // namespace mods

class InputDriver
{
public:
    // Keys held during the events (shift, ctrl, alt); buttons come per call.
    juce::ModifierKeys keys;

    // The pointer moves to the point with no button down.
    void move (juce::Component& target, juce::Point<float> position);

    // Hover: a move onto the point (mouseEnter, then mouseMove).
    void hover (juce::Component& target, juce::Point<float> position) { move (target, position); }
    void hover (juce::Component& target) { move (target, centreOf (target)); }

    // The pointer leaves every window: a move to a point outside the target's window.
    void leave (juce::Component& target);

    void down (juce::Component& target, juce::Point<float> position, juce::ModifierKeys button = mods::left);

    // Moves with the button held from the last position to `position` in `steps` even steps.
    void dragTo (juce::Component& target, juce::Point<float> position, int steps = 4,
                 juce::ModifierKeys button = mods::left);

    void up (juce::Component& target, juce::Point<float> position);

    // Releases every button at the window point of the last event, for a
    // target that deleted itself on the press.
    void releaseAtLastPoint();

    // Move, down, up at one point (the centre by default); the release
    // follows the press with nothing run in between, as in a quick click.
    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys button = mods::left);
    void click (juce::Component& target, juce::ModifierKeys button = mods::left) { click (target, centreOf (target), button); }

    // Two clicks at one point, well inside the double-click time.
    void doubleClick (juce::Component& target, juce::Point<float> position);
    void doubleClick (juce::Component& target) { doubleClick (target, centreOf (target)); }

    // A drag from one point to another: down, steps, up.
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 4,
               juce::ModifierKeys button = mods::left);

    // Wheel deltas as the platform gives them (1.0 = one large step).
    void wheel (juce::Component& target, juce::Point<float> position, float deltaY, float deltaX = 0.0f);

    // A key press through the window's key handling, to the focused component.
    // Returns whether some component used it.
    bool keyPress (juce::Component& anyInWindow, const juce::KeyPress& key);

    // A key-state change (down or up) through the window's key handling.
    bool keyStateChange (juce::Component& anyInWindow, bool isKeyDown);

    static juce::Point<float> centreOf (const juce::Component& c)
    {
        return { c.getWidth() * 0.5f, c.getHeight() * 0.5f };
    }

    // The process's mouse source moves, with no button or key held, to the
    // parked corner through the peer's window. A suite's tests share one
    // process, and JUCE keeps the last position it was given: a window
    // opened where an earlier test left it would come up hovered.
    static void park (juce::ComponentPeer& peer);

private:
    void send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons, bool pump = true);
    void pressAndRelease (juce::Component& target, juce::Point<float> position, juce::ModifierKeys button);
    static juce::int64 nextTime();

    juce::Component::SafePointer<juce::Component> lastTarget;
    juce::Point<float> lastPosition;
    juce::Component::SafePointer<juce::Component> lastPeerComponent;
    juce::Point<float> lastPeerPosition;
};
} // namespace guitest
