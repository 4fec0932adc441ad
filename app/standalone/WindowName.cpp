/*
 * Sets the EWMH name properties of a component's X window to its name as UTF-8, on JUCE's display
 * connection under its lock.
 */
#include "app/standalone/WindowName.h"

#include "app/XConnection.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace windowname
{
void writeNetWmName (juce::Component& window)
{
    auto* display = xconnection::display();
    const auto handle = xconnection::windowOf (window);
    if (display == nullptr || handle == 0)
        return;

    const auto name = window.getName();
    const auto* text = name.toRawUTF8();
    // Format 8 counts bytes, so the length is the UTF-8 byte count, not the number of characters.
    const auto length = (int) std::strlen (text);

    const xconnection::ScopedLock lock (display);
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    for (const char* property : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        XChangeProperty (display, handle, XInternAtom (display, property, False), utf8, 8,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (text), length);
    // Flushed so the properties reach the server without waiting for JUCE's next request.
    XFlush (display);
}
} // namespace windowname
