// The test host's own main: JUCE's message manager lives on the main thread,
// as in a DAW, and every test runs there.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Each test process gets library and settings folders of its own: the
// plug-in's instances scan and write them, and tests run side by side.
class PrivateFolders
{
public:
    PrivateFolders()
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/orvane-host-XXXXXX";
        std::vector<char> name (pattern.begin(), pattern.end());
        name.push_back (0);
        if (mkdtemp (name.data()) == nullptr)
            return;
        root = name.data();
        std::filesystem::create_directory (root + "/data");
        std::filesystem::create_directory (root + "/config");
        setenv ("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    }

    ~PrivateFolders()
    {
        std::error_code ignored;
        if (! root.empty())
            std::filesystem::remove_all (root, ignored);
    }

private:
    std::string root;
};
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The plug-in's editor draws through OpenGL: the system's GL driver (Mesa) is
// loaded when the first context is made and unloaded when the plug-in closes
// its display, keeping caches it never frees. Kept loaded here for good, its
// allocations stay attributable to it, so scripts/lsan.supp can leave them
// out, as it does for the other system libraries.
#include <dlfcn.h>

void keepTheGLDriverLoaded()
{
    for (const char* library : { "libGLX_mesa.so.0", "libglapi.so.0", "libLLVM-15.so.1",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        dlopen (library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
#else
void keepTheGLDriverLoaded() {}
#endif

int main (int argc, char** argv)
{
    // Before any X call: the plug-in's JUCE opens its own display connection
    // and may use it from its own message thread, as in a DAW.
    XInitThreads();
    XSetErrorHandler (&reportXError);
    keepTheGLDriverLoaded();

    const PrivateFolders folders;
    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
    }
    return result;
}
