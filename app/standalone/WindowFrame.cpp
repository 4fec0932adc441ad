/*
 * Moves a window that is not yet shown so that its inside, not its frame, lands where JUCE placed
 * it, and reads back whether and where the manager shows it. placeInsideOfFrame syncs JUCE's X
 * connection and opens a second one, on which askForExtents requests _NET_FRAME_EXTENTS and waits
 * for the property. The window is then moved on JUCE's connection by the left and top extents.
 * Calls on JUCE's display take xconnection's lock, and the second connection is closed when
 * placeInsideOfFrame returns.
 */
#include "app/standalone/WindowFrame.h"

#include "app/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// The X headers' macros clash with JUCE's names.
#undef Bool
#undef KeyPress
#undef Status

#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <chrono>
#include <memory>
#include <optional>

namespace windowframe
{
namespace
{
struct Extents
{
    long left, right, top, bottom;
};

struct CloseConnection
{
    void operator() (::Display* display) const { XCloseDisplay (display); }
};
using Connection = std::unique_ptr<::Display, CloseConnection>;

bool hasWindowManager (::Display* display, ::Window root)
{
    // With only_if_exists set, None means no client has interned the atom, so no EWMH manager can
    // have set the property.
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
        // Xlib hands back 32-bit format items as an array of long, so the four values are read as
        // longs.
        const auto* values = reinterpret_cast<const long*> (data);
        read = Extents { values[0], values[1], values[2], values[3] };
    }
    if (data != nullptr)
        XFree (data);
    return read;
}

// Asks the manager for the window's frame extents and waits for the
// property it answers with, on a connection that selected its changes
// first: each change is an event there, so the wait ends when the answer
// comes (a round trip or two), or at the deadline.
std::optional<Extents> askForExtents (::Display* display, ::Window window, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    const auto root = DefaultRootWindow (display);
    if (! hasWindowManager (display, root))
        return std::nullopt;

    const auto extentsAtom = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
    // Selected before the first read, so a value set between that read and the wait still arrives
    // as an event.
    XSelectInput (display, window, PropertyChangeMask);
    if (auto known = readExtents (display, window, extentsAtom))
        return known;

    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush (display);

    for (;;)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            // Other events on this connection are dropped; only a new value of the extents
            // property ends the wait, and one that fails to read lets the wait go on.
            if (event.type == PropertyNotify && event.xproperty.window == window && event.xproperty.atom == extentsAtom
                && event.xproperty.state == PropertyNewValue)
                if (auto answer = readExtents (display, window, extentsAtom))
                    return answer;
        }

        // Truncated to whole milliseconds, so less than one left counts as none and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd socket { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&socket, 1, (int) left.count());
    }
}
} // namespace

void placeInsideOfFrame (juce::Component& window, int timeoutMs)
{
    auto* display = xconnection::display();
    const auto handle = xconnection::windowOf (window);
    // A window that is already showing is left to JUCE, which places a mapped window itself.
    if (display == nullptr || handle == 0 || window.isShowing())
        return;

    // JUCE's run loop reads the events of its own connection; the answer is
    // waited for on another. The window made on JUCE's connection is known
    // to the server once that connection has been synced.
    {
        const xconnection::ScopedLock lock (display);
        XSync (display, False);
    }
    // The PropertyNotify events go to this connection, so JUCE's run loop cannot take them first.
    const Connection own { XOpenDisplay (DisplayString (display)) };
    if (own == nullptr)
        return;
    const auto extents = askForExtents (own.get(), handle, timeoutMs);
    // Extents with no left or top border leave nothing to move by.
    if (! extents.has_value() || (extents->left == 0 && extents->top == 0))
        return;

    // JUCE's logical place is turned into the server's pixels; an inside at (100, 200) with left 4
    // and top 30 moves the window to (96, 170), where the manager puts the frame's corner,
    // bringing the inside back to (100, 200).
    const auto inside = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenPosition());
    const xconnection::ScopedLock lock (display);
    XMoveWindow (display, handle, inside.x - (int) extents->left, inside.y - (int) extents->top);
    XFlush (display);
}

std::optional<Shown> readShown (const juce::Component& window)
{
    auto* display = xconnection::display();
    const auto handle = xconnection::windowOf (window);
    if (display == nullptr || handle == 0)
        return std::nullopt;

    Shown shown;
    {
        const xconnection::ScopedLock lock (display);
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, handle, &attributes) == 0)
            return std::nullopt;
        // An unviewable window returns with no place, since one read now may be an unplaced
        // frame's.
        shown.viewable = attributes.map_state == IsViewable;
        if (! shown.viewable)
            return shown;

        ::Window child = 0;
        int x = 0, y = 0;
        // Translating the window's origin to the root gives its inside's place on the screen,
        // whatever frame it has been reparented into.
        if (! XTranslateCoordinates (display, handle, DefaultRootWindow (display), 0, 0, &x, &y, &child))
            return std::nullopt;
        shown.inside = { x, y };
    }
    shown.inside = juce::Desktop::getInstance().getDisplays().physicalToLogical (shown.inside);
    return shown;
}
} // namespace windowframe
