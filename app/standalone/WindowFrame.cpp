#include "app/standalone/WindowFrame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <chrono>
#include <optional>
#include <thread>

namespace windowframe
{
namespace
{
struct Extents
{
    long left, right, top, bottom;
};

bool hasWindowManager (::Display* display, ::Window root)
{
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
                           == Success
                       && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}

std::optional<Extents> readExtents (::Display* display, ::Window window, Atom extents)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Extents> read;
    if (XGetWindowProperty (display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr)
    {
        const auto* values = reinterpret_cast<const long*> (data);
        read = Extents { values[0], values[1], values[2], values[3] };
    }
    if (data != nullptr)
        XFree (data);
    return read;
}
} // namespace

void placeInsideOfFrame (juce::Component& window, int timeoutMs)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr || window.isShowing())
        return;

    const auto handle = (::Window) peer->getNativeHandle();
    Atom extentsAtom = None;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto root = DefaultRootWindow (display);
        if (! hasWindowManager (display, root))
            return;

        extentsAtom = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = handle;
        request.xclient.message_type = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush (display);
    }

    // The manager answers with a property on the window: a round trip or two.
    std::optional<Extents> extents;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (display, False);
            extents = readExtents (display, handle, extentsAtom);
        }
        if (extents.has_value() || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    if (! extents.has_value() || (extents->left == 0 && extents->top == 0))
        return;

    const auto inside = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenPosition());
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XMoveWindow (display, handle, inside.x - (int) extents->left, inside.y - (int) extents->top);
    XFlush (display);
}

std::optional<Shown> readShown (const juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return std::nullopt;

    const auto handle = (::Window) peer->getNativeHandle();
    Shown shown;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, handle, &attributes) == 0)
            return std::nullopt;
        shown.viewable = attributes.map_state == IsViewable;
        if (! shown.viewable)
            return shown;

        ::Window child = 0;
        int x = 0, y = 0;
        if (! XTranslateCoordinates (display, handle, DefaultRootWindow (display), 0, 0, &x, &y, &child))
            return std::nullopt;
        shown.inside = { x, y };
    }
    shown.inside = juce::Desktop::getInstance().getDisplays().physicalToLogical (shown.inside);
    return shown;
}
} // namespace windowframe
