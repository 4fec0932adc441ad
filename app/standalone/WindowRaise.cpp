#include "app/standalone/WindowRaise.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace windowraise
{
void bringToFront (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer != nullptr && peer->isMinimised())
        peer->setMinimised (false);
    window.toFront (true);

    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XRaiseWindow (display, (::Window) peer->getNativeHandle());
    XFlush (display);
}
} // namespace windowraise
