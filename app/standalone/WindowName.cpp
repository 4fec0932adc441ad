#include "app/standalone/WindowName.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <cstring>

namespace windowname
{
void writeNetWmName (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;

    const auto name = window.getName();
    const auto* text = name.toRawUTF8();
    const auto length = (int) std::strlen (text);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    for (const char* property : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        XChangeProperty (display, (::Window) peer->getNativeHandle(), XInternAtom (display, property, False), utf8, 8,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (text), length);
    XFlush (display);
}
} // namespace windowname
