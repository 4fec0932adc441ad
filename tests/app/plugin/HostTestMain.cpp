// The test host's own main: JUCE's message manager lives on the main thread,
// as in a DAW, and every test runs there.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
// A DAW's toolkit sets an X error handler of its own. JUCE sets one only
// inside a JUCE application, which this host is not, and without any Xlib's
// default ends the process: on a display with no window manager the
// WM_PROTOCOLS atom JUCE puts on every window does not exist (BadAtom).
int reportXError (Display* display, XErrorEvent* event)
{
    static bool reported = false;
    if (! reported)
    {
        reported = true;
        char text[128] = {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        std::fprintf (stderr, "X error ignored, as a host does: %s (request %d); later ones are not shown\n",
                      text, (int) event->request_code);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Before any X call: the plug-in's JUCE opens its own display connection
    // and may use it from its own message thread, as in a DAW.
    XInitThreads();
    XSetErrorHandler (&reportXError);

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
