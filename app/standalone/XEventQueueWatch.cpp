#include "app/standalone/XEventQueueWatch.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
// JUCE's display connection and the run loop's handler for its socket.
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

XEventQueueWatch::XEventQueueWatch()
{
    startTicking (periodMs);
}

XEventQueueWatch::~XEventQueueWatch()
{
    stopTicking();
}

bool XEventQueueWatch::dispatchWaitingEvents()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // Also what XCB has read for Xlib (OpenGL talks on the same connection):
    // a read that does not wait, not a round trip.
    int waiting = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = XEventsQueued (display, QueuedAfterReading);
    }
    if (waiting <= 0)
        return false;

    ++numRescues;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    return true;
}
