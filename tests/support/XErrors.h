#pragma once

#include <X11/Xlib.h>

#include <cstdio>

namespace testsupport
{
// JUCE installs a forgiving X error handler only inside an application
// object, and without one Xlib's default ends the process. On a display with
// no window manager JUCE puts properties on every window whose atoms do not
// exist there (BadAtom), which the application and the hosts survive: so do
// the tests. The first error is shown; every window repeats it, so the later
// ones are not.
inline int reportFirstXError (Display* display, XErrorEvent* event)
{
    static bool reported = false;
    if (! reported)
    {
        reported = true;
        char text[128] = {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        std::fprintf (stderr, "X error ignored, as the application and hosts do: %s (request %d); later ones are not shown\n",
                      text, (int) event->request_code);
    }
    return 0;
}

inline void ignoreXErrors()
{
    XSetErrorHandler (&reportFirstXError);
}
} // namespace testsupport
