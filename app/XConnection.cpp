#include "app/XConnection.h"

#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
// JUCE has no public way to its display connection.
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace xconnection
{
_XDisplay* display()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

unsigned long windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

ScopedLock::ScopedLock (_XDisplay* display) : locked (display)
{
    if (locked != nullptr)
        XLockDisplay (locked);
}

ScopedLock::~ScopedLock()
{
    if (locked != nullptr)
        XUnlockDisplay (locked);
}
} // namespace xconnection
