#pragma once

#include <memory>

namespace standalonetest
{
// A window manager of the test's own on the display, for as long as it
// lives: it frames each window mapped on the root with a border of 1 and a
// title bar of 20 pixels, as a reparenting manager does, and answers the
// frame-extents request. A window it manages is reparented into a frame
// made at the origin and held there, unmapped, for `holdMs` before the
// frame is placed where the window asked and mapped; a window that reads
// its place meanwhile reads 0,0. The configure requests made meanwhile are
// carried out after (a framed window's place moves its frame, with the
// default gravity).
//
// Start it after JUCE's X connection exists: X errors of its own (a window
// gone between two requests) go to the process's handler, JUCE's then.
class FramingWindowManager
{
public:
    static constexpr int border = 1, titleBar = 20;

    explicit FramingWindowManager (int holdMs);
    // Leaves the display: every framed window goes back to the root.
    ~FramingWindowManager();

    // Whether it holds the display's redirect (no other manager runs).
    bool isRunning() const;

    // How many windows it has framed, and how many of those it has placed.
    int framed() const;
    int placed() const;

    FramingWindowManager (const FramingWindowManager&) = delete;
    FramingWindowManager& operator= (const FramingWindowManager&) = delete;

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace standalonetest
