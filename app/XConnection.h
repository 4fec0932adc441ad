#pragma once

// JUCE's connection to the X server and the X windows of its components, for
// the few requests JUCE does not make itself (a window's frame and name, a
// raise, detectable key repeat, the OpenGL check, the events Xlib holds
// unread). Requests that belong to JUCE's connection go on it: the repeat
// setting is the connection's own, and a window made on it exists for
// another connection only once the connection has been synced.
//
// JUCE keeps the connection in its X11 internals; this unit alone reaches
// into them. The X headers stay out of this header: their macros (None,
// Bool, Status, KeyPress) clash with JUCE's names.

struct _XDisplay; // Xlib's Display

namespace juce
{
class Component;
}

namespace xconnection
{
// JUCE's connection, or nullptr while JUCE has none (no window made yet, no
// X display, a host with DISPLAY unset). Never opens one.
_XDisplay* display();

// The X window (Xlib's Window) of the component's desktop window, or 0 while
// it is not on the desktop.
unsigned long windowOf (const juce::Component& component);

// Holds the connection's lock (XLockDisplay), which JUCE takes around its
// own requests, for as long as it lives. Nothing for nullptr.
class ScopedLock
{
public:
    explicit ScopedLock (_XDisplay* display);
    ~ScopedLock();

    ScopedLock (const ScopedLock&) = delete;
    ScopedLock& operator= (const ScopedLock&) = delete;

private:
    _XDisplay* const locked;
};
} // namespace xconnection
