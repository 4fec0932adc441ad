/*
 * Runs a small reparenting window manager on its own X connection and thread for as long as the
 * object lives. The constructor asks for the root's substructure redirect, and only when the
 * server grants it does it advertise itself through _NET_SUPPORTING_WM_CHECK and start the thread.
 * The thread handles queued events and then waits up to 10 ms on the connection. Map requests
 * frame new windows, configure requests move the frame and resize the client, and unmap and
 * destroy notices are passed on to the frame. The framed and placed counters are atomics that the
 * test thread reads, while the frames map is touched only by the manager's thread.
 */
#include "tests/app/standalone/FramingWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace standalonetest
{
struct FramingWindowManager::State
{
    Display* display = nullptr;
    Window root = 0;
    Window check = 0;
    Atom supportingCheck = None, requestExtents = None, frameExtents = None;
    int holdMs = 0;
    bool running = false;
    // Set by the destructor. It is checked between events and inside the hold in manage, so a
    // destructor called during a hold returns within about 5 ms.
    std::atomic<bool> stop { false };
    std::atomic<int> framedCount { 0 }, placedCount { 0 };
    std::map<Window, Window> frames;   // client -> frame; the manager's thread only
    std::thread thread;

    void run()
    {
        while (! stop.load())
        {
            while (! stop.load() && XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                handle (event);
            }
            // With no event pending, the thread waits on the connection's socket for at most 10
            // ms, so a stop is seen within that time even on an idle display.
            pollfd ready { ConnectionNumber (display), POLLIN, 0 };
            ::poll (&ready, 1, 10);
        }
    }

    void handle (XEvent& event)
    {
        switch (event.type)
        {
            case MapRequest:
                // A window that is already framed and maps again (its frame was unmapped on
                // UnmapNotify) gets both windows mapped at once, with no second hold.
                if (const auto found = frames.find (event.xmaprequest.window); found != frames.end())
                {
                    XMapWindow (display, found->first);
                    XMapWindow (display, found->second);
                }
                else
                {
                    manage (event.xmaprequest.window);
                }
                break;

            case ConfigureRequest:
                configure (event.xconfigurerequest);
                break;

            case ClientMessage:
                if (event.xclient.message_type == requestExtents)
                {
                    // _NET_FRAME_EXTENTS are ordered left, right, top, bottom, which gives 1, 1,
                    // 20, 1.
                    const long extents[] = { border, border, titleBar, border };
                    XChangeProperty (display, event.xclient.window, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                                     reinterpret_cast<const unsigned char*> (extents), 4);
                    XFlush (display);
                }
                break;

            case UnmapNotify:
                if (const auto found = frames.find (event.xunmap.window); found != frames.end())
                    XUnmapWindow (display, found->second);
                break;

            case DestroyNotify:
                if (const auto found = frames.find (event.xdestroywindow.window); found != frames.end())
                {
                    XDestroyWindow (display, found->second);
                    frames.erase (found);
                }
                break;

            default:
                break;
        }
    }

    // Framed at the origin, held there unmapped, then placed where the
    // window asked to be, as it was when it asked to be mapped.
    void manage (Window client)
    {
        XWindowAttributes asked;
        if (XGetWindowAttributes (display, client, &asked) == 0)
            return;

        // The frame starts as a 1×1 window at the origin and stays unmapped. The client inside it
        // is mapped but not viewable, and its place on the root reads 0,0 until the hold ends.
        const Window frame = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput (display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
        XAddToSaveSet (display, client);
        XReparentWindow (display, client, frame, 0, 0);
        XMapWindow (display, client);
        frames[client] = frame;
        // Syncing before the count means the reparent has reached the server by the time framed()
        // turns positive.
        XSync (display, False);
        ++framedCount;

        // The hold blocks this thread's event loop, so configure requests sent during it wait in
        // the queue and are handled afterwards.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (holdMs);
        while (! stop.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        // Worked example: a 400×300 client asked at (101, 80) gets a 402×321 frame at (101, 80),
        // sits at (1, 20) inside it, and is told it is at (102, 100).
        XMoveResizeWindow (display, frame, asked.x, asked.y, (unsigned) (asked.width + 2 * border),
                           (unsigned) (asked.height + titleBar + border));
        XMoveWindow (display, client, border, titleBar);
        XMapWindow (display, frame);
        tellPlace (client, asked.x, asked.y, asked.width, asked.height);
        XSync (display, False);
        ++placedCount;
    }

    void configure (const XConfigureRequestEvent& request)
    {
        const auto found = frames.find (request.window);
        // A window without a frame, such as one not yet mapped, gets its request carried out as
        // asked, with only the fields the mask names.
        if (found == frames.end())
        {
            XWindowChanges changes {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow (display, request.window, (unsigned) request.value_mask, &changes);
            XFlush (display);
            return;
        }

        Window ignored = 0;
        int frameX = 0, frameY = 0;
        unsigned frameWidth = 0, frameHeight = 0, borderWidth = 0, depth = 0;
        int clientX = 0, clientY = 0;
        unsigned width = 0, height = 0;
        if (XGetGeometry (display, found->second, &ignored, &frameX, &frameY, &frameWidth, &frameHeight, &borderWidth, &depth) == 0
            || XGetGeometry (display, found->first, &ignored, &clientX, &clientY, &width, &height, &borderWidth, &depth) == 0)
            return;
        // For a framed window, a requested x or y moves the frame rather than the client. Fields
        // the request leaves out keep the frame's current place and the client's current size.
        if ((request.value_mask & CWX) != 0)
            frameX = request.x;
        if ((request.value_mask & CWY) != 0)
            frameY = request.y;
        if ((request.value_mask & CWWidth) != 0)
            width = (unsigned) request.width;
        if ((request.value_mask & CWHeight) != 0)
            height = (unsigned) request.height;
        XMoveResizeWindow (display, found->second, frameX, frameY, width + 2 * border, height + titleBar + border);
        // The client stays at (border, titleBar) inside the frame; only its size follows the
        // request.
        XResizeWindow (display, found->first, width, height);
        tellPlace (found->first, frameX, frameY, (int) width, (int) height);
        XFlush (display);
    }

    // The synthetic ConfigureNotify a manager sends with the inside's place
    // on the screen.
    void tellPlace (Window client, int frameX, int frameY, int width, int height)
    {
        XEvent told {};
        told.xconfigure.type = ConfigureNotify;
        told.xconfigure.display = display;
        told.xconfigure.event = client;
        told.xconfigure.window = client;
        // The root coordinates of the client are the frame's place plus the border and title bar.
        // For example, a frame at (101, 80) reports (102, 100).
        told.xconfigure.x = frameX + border;
        told.xconfigure.y = frameY + titleBar;
        told.xconfigure.width = width;
        told.xconfigure.height = height;
        told.xconfigure.above = None;
        XSendEvent (display, client, False, StructureNotifyMask, &told);
    }
};

FramingWindowManager::FramingWindowManager (int holdMs) : state (std::make_unique<State>())
{
    auto& s = *state;
    s.holdMs = holdMs;
    s.display = XOpenDisplay (nullptr);
    if (s.display == nullptr)
        return;

    s.root = DefaultRootWindow (s.display);
    // Only one client can hold the root's redirect. If another manager holds it, the request
    // fails, and the mask read back after the sync lacks SubstructureRedirectMask.
    XSelectInput (s.display, s.root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync (s.display, False);
    XWindowAttributes attributes;
    s.running = XGetWindowAttributes (s.display, s.root, &attributes) != 0
                && (attributes.your_event_mask & SubstructureRedirectMask) != 0;
    if (! s.running)
        return;

    s.supportingCheck = XInternAtom (s.display, "_NET_SUPPORTING_WM_CHECK", False);
    s.requestExtents = XInternAtom (s.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    s.frameExtents = XInternAtom (s.display, "_NET_FRAME_EXTENTS", False);
    // A 1×1 window off screen that is never mapped. Both the root and the window itself point to
    // it, as the supporting-check convention expects.
    s.check = XCreateSimpleWindow (s.display, s.root, -10, -10, 1, 1, 0, 0, 0);
    for (const Window on : { s.root, s.check })
        XChangeProperty (s.display, on, s.supportingCheck, XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&s.check), 1);
    XSync (s.display, False);
    // The thread holds a reference to the State, which the unique_ptr keeps at one address until
    // the destructor has joined the thread.
    s.thread = std::thread ([&s] { s.run(); });
}

FramingWindowManager::~FramingWindowManager()
{
    auto& s = *state;
    // The stop is set and the thread joined before the display is used here, so the connection is
    // never used from two threads at once.
    s.stop = true;
    if (s.thread.joinable())
        s.thread.join();
    if (s.display == nullptr)
        return;
    if (s.running)
    {
        XDeleteProperty (s.display, s.root, s.supportingCheck);
        XDestroyWindow (s.display, s.check);
    }
    // The save set puts every framed window back on the root.
    XCloseDisplay (s.display);
}

bool FramingWindowManager::isRunning() const
{
    return state->running;
}

int FramingWindowManager::framed() const
{
    return state->framedCount.load();
}

int FramingWindowManager::placed() const
{
    return state->placedCount.load();
}
} // namespace standalonetest
