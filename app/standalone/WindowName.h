#pragma once

namespace juce
{
class Component;
}

// Window lists, task bars and wmctrl read a window's name from _NET_WM_NAME
// (UTF-8); JUCE writes only WM_NAME, which they skip when it is UTF-8 too.
namespace windowname
{
// Writes the window's name as its desktop window's _NET_WM_NAME and
// _NET_WM_ICON_NAME; nothing while it has no desktop window.
void writeNetWmName (juce::Component& window);
} // namespace windowname
