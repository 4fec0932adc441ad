#include "tests/support/gui/InputDriver.h"

#include "tests/support/gui/DesktopHost.h"

#include "tests/support/MessageManagerFixture.h"

namespace guitest
{
namespace
{
juce::ComponentPeer* peerOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    jassert (peer != nullptr);   // the target must be inside a host window
    return peer;
}

// The point in the peer's coordinates.
juce::Point<float> inPeer (juce::ComponentPeer& peer, juce::Component& target, juce::Point<float> local)
{
    return peer.getComponent().getLocalPoint (&target, local);
}
} // namespace

juce::int64 InputDriver::nextTime()
{
    // Rising, and near the real clock: JUCE compares event times with it
    // (double-click time, drag auto-repeat).
    static juce::int64 last = 0;
    last = juce::jmax (last + 1, juce::Time::currentTimeMillis());
    return last;
}

void InputDriver::send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons, bool pump)
{
    auto* peer = peerOf (target);
    if (peer == nullptr)
        return;

    const auto held = keys.withoutMouseButtons().withFlags (buttons.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
    juce::ModifierKeys::currentModifiers = held;
    // The target may delete itself while it handles the event (a pop-up
    // closing on a press): only safe pointers outlive the call.
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    lastPeerComponent = &peer->getComponent();
    lastPeerPosition = inPeer (*peer, target, position);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, lastPeerPosition, held,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextTime());
    lastTarget = safeTarget;
    lastPosition = position;
    if (pump)
        testsupport::drainMessages();
}

void InputDriver::park (juce::ComponentPeer& peer)
{
    juce::ModifierKeys::currentModifiers = {};
    const auto corner = peer.globalToLocal (parkedPointer.toFloat());
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, corner, {},
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           nextTime());
}

void InputDriver::releaseAtLastPoint()
{
    if (lastPeerComponent == nullptr)
        return;
    auto* peer = lastPeerComponent->getPeer();
    if (peer == nullptr)
        return;
    const auto held = keys.withoutMouseButtons();
    juce::ModifierKeys::currentModifiers = held;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, lastPeerPosition, held,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            nextTime());
    testsupport::drainMessages();
}

void InputDriver::move (juce::Component& target, juce::Point<float> position)
{
    send (target, position, mods::none);
}

void InputDriver::leave (juce::Component& target)
{
    auto* peer = peerOf (target);
    if (peer == nullptr)
        return;
    auto& top = peer->getComponent();
    send (top, { (float) top.getWidth() + 50.0f, (float) top.getHeight() + 50.0f }, mods::none);
}

void InputDriver::down (juce::Component& target, juce::Point<float> position, juce::ModifierKeys button)
{
    send (target, position, button);
}

void InputDriver::dragTo (juce::Component& target, juce::Point<float> position, int steps, juce::ModifierKeys button)
{
    const auto from = lastTarget != nullptr ? target.getLocalPoint (lastTarget.getComponent(), lastPosition) : position;
    steps = juce::jmax (1, steps);
    for (int i = 1; i <= steps; ++i)
        send (target, from + (position - from) * ((float) i / (float) steps), button);
}

void InputDriver::up (juce::Component& target, juce::Point<float> position)
{
    send (target, position, mods::none);
}

void InputDriver::pressAndRelease (juce::Component& target, juce::Point<float> position, juce::ModifierKeys button)
{
    // Nothing runs between the press and the release. A button that checks
    // its state in between (the timer that ends the flash of its previous
    // click) asks the real pointer whether it is over it, and the parked
    // pointer never is, so the press would come to nothing.
    juce::Component::SafePointer<juce::Component> alive (&target);
    send (target, position, button, false);
    // A target that closed itself on the press gets its release where the press was.
    if (alive != nullptr)
        up (target, position);
    else
        releaseAtLastPoint();
}

void InputDriver::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys button)
{
    move (target, position);
    pressAndRelease (target, position, button);
}

void InputDriver::doubleClick (juce::Component& target, juce::Point<float> position)
{
    click (target, position);
    pressAndRelease (target, position, mods::left);
}

void InputDriver::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps,
                        juce::ModifierKeys button)
{
    move (target, from);
    down (target, from, button);
    dragTo (target, to, steps, button);
    up (target, to);
}

void InputDriver::wheel (juce::Component& target, juce::Point<float> position, float deltaY, float deltaX)
{
    auto* peer = peerOf (target);
    if (peer == nullptr)
        return;

    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (*peer, target, position),
                            nextTime(), details);
    lastTarget = &target;
    lastPosition = position;
    testsupport::drainMessages();
}

bool InputDriver::keyPress (juce::Component& anyInWindow, const juce::KeyPress& key)
{
    auto* peer = peerOf (anyInWindow);
    if (peer == nullptr)
        return false;
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const bool used = peer->handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
    testsupport::drainMessages();
    return used;
}

bool InputDriver::keyStateChange (juce::Component& anyInWindow, bool isKeyDown)
{
    auto* peer = peerOf (anyInWindow);
    if (peer == nullptr)
        return false;
    const bool used = peer->handleKeyUpOrDown (isKeyDown);
    testsupport::drainMessages();
    return used;
}
} // namespace guitest
