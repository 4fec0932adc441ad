// JUCE installs its forgiving X error handler only inside a JUCEApplication;
// a test program has none, so Xlib's default handler would end the process
// on the first harmless error (a property atom that a bare Xvfb without a
// window manager does not know). Install the same forgiving handler here.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

const bool installed = [] { XSetErrorHandler (ignoreXError); return true; }();
}
