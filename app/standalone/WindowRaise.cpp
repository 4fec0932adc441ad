/*
 * Unminimises the window, asks JUCE to bring it forward, then raises its X window directly under
 * the display lock, which needs no window manager.
 */
#include "app/standalone/WindowRaise.h"

#include "app/XConnection.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>

namespace windowraise
{
void bringToFront (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer != nullptr && peer->isMinimised())
        peer->setMinimised (false);
    window.toFront (true);

    auto* display = xconnection::display();
    const auto handle = xconnection::windowOf (window);
    // Without an X display or a native window only JUCE's request is made.
    if (display == nullptr || handle == 0)
        return;

    const xconnection::ScopedLock lock (display);
    XRaiseWindow (display, handle);
    XFlush (display);
}
} // namespace windowraise
