#include "app/standalone/DetectableKeyRepeat.h"

#include "app/XConnection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

namespace keyrepeat
{
// The repeat setting belongs to a connection: JUCE's, which reads the keys.
bool makeDetectable()
{
    auto* display = xconnection::display();
    if (display == nullptr)
        return false;
    const xconnection::ScopedLock lock (display);
    int supported = 0;
    return XkbSetDetectableAutoRepeat (display, 1, &supported) != 0 && supported != 0;
}

bool isDetectable()
{
    auto* display = xconnection::display();
    if (display == nullptr)
        return false;
    const xconnection::ScopedLock lock (display);
    int supported = 0;
    return XkbGetDetectableAutoRepeat (display, &supported) != 0 && supported != 0;
}
} // namespace keyrepeat
