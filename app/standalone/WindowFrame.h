#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace juce
{
class Component;
}

// A window manager that frames its windows takes the place a client asks for
// before its first map as the frame's (the default gravity), so a window
// would open its frame's border and title bar lower and to the right of where
// it was. Once the manager has said how large its frame is, the unmapped
// window is moved up and left by that much, and opens with its inside at the
// place JUCE holds for it. JUCE does the same for a window already mapped.
namespace windowframe
{
// Asks the window manager for the frame's extents of the window (on the
// desktop, not yet shown) and waits up to timeoutMs for them, then moves the
// window by them. Nothing without a window manager, or when it does not tell
// in time.
void placeInsideOfFrame (juce::Component& window, int timeoutMs);

// Whether the window manager shows the window now (it is viewable) and,
// when it does, where the window's inside is on the screen. Read in that
// order, so that a place read as shown is one the manager has settled: a
// manager that frames a window reparents it into a frame it places only
// later, and a place read meanwhile is the unplaced frame's. Nothing when
// the window has no peer or there is no X display.
struct Shown
{
    bool viewable = false;
    juce::Point<int> inside;
};
std::optional<Shown> readShown (const juce::Component& window);
} // namespace windowframe
