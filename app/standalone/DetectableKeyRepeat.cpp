#include "app/standalone/DetectableKeyRepeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
// JUCE keeps its display connection here; the repeat setting belongs to it.
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace keyrepeat
{
namespace
{
::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

bool makeDetectable()
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int supported = 0;
    return XkbSetDetectableAutoRepeat (display, 1, &supported) != 0 && supported != 0;
}

bool isDetectable()
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int supported = 0;
    return XkbGetDetectableAutoRepeat (display, &supported) != 0 && supported != 0;
}
} // namespace keyrepeat
