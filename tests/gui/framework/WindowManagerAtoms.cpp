// Under Xvfb there is no window manager, so atoms such as WM_PROTOCOLS and
// _NET_WM_WINDOW_TYPE may not exist yet. JUCE 7 looks them up without
// creating them and then sets window properties named by atom 0 on a new
// window (a test host, the value bubble), and Xlib ends the process with
// BadAtom. Creating them before JUCE reads them avoids that. Runs before
// main, so before JUCE opens its own display connection; the connection stays
// open for the life of the process.

#include <dlfcn.h>

#include <cstdlib>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using CloseDisplay = int (*) (void*);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        if (open != nullptr && intern != nullptr && close != nullptr)
            if (void* display = open (nullptr))
            {
                for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                          "_NET_WM_STATE_HIDDEN" })
                    intern (display, name, 0);
                // Kept open: Xvfb forgets its atoms when its last client leaves.
                (void) close;
            }
    }
} atoms;
} // namespace
