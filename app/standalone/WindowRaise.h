#pragma once

namespace juce
{
class Component;
}

// JUCE brings a window to the front only by asking the window manager (an
// EWMH activation request) and taking the focus; with no window manager, or
// one that ignores the request, the window stays behind. This also restacks
// it on top through the X server.
namespace windowraise
{
void bringToFront (juce::Component& window);
}
