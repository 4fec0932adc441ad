#include "app/standalone/XEventQueueWatch.h"

#include "app/XConnection.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_events/juce_events.h>
// The run loop's handler for the display connection's socket.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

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
    auto* display = xconnection::display();
    if (display == nullptr)
        return false;

    // Also what XCB has read for Xlib (OpenGL talks on the same connection):
    // a read that does not wait, not a round trip.
    int waiting = 0;
    {
        const xconnection::ScopedLock lock (display);
        waiting = XEventsQueued (display, QueuedAfterReading);
    }
    if (waiting <= 0)
        return false;

    ++numRescues;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    return true;
}
