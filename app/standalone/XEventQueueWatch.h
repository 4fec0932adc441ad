#pragma once

#include "framework/DisplayClock.h"

#include <juce_events/juce_events.h>

// JUCE handles X events only when its display connection's socket has data.
// An Xlib call made anywhere else (a new window's sync, a menu timer's
// pointer query, a paint's sync, OpenGL on its thread) reads whatever has
// arrived into Xlib's own queue, where nothing tells JUCE about it: a click,
// a key or an expose then waits there until the next event comes in, often
// the next pointer move. The patched event loop (cmake/juce-patches)
// serves Xlib's queue before it waits, but not what XCB has read for Xlib
// on another thread (OpenGL's). This timer looks at both, and at what the
// connection holds unread (no round trip), and hands anything waiting to
// JUCE's handler. It looks at every tick of the display clock, so it wakes
// nothing of its own.
class XEventQueueWatch : private DisplayClock::Client
{
public:
    static constexpr int periodMs = DisplayClock::periodMs;

    XEventQueueWatch();
    ~XEventQueueWatch() override;

    // Looks once: true when events were waiting and were handed on.
    bool dispatchWaitingEvents();

    // How often events were found waiting since construction.
    int getNumRescues() const noexcept { return numRescues; }

private:
    void displayTick() override { dispatchWaitingEvents(); }

    int numRescues = 0;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWatch)
};
