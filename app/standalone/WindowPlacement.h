#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Where the main window opens: where it was when it closed, if the user can
// still see and grab it there, else centred.
namespace windowplacement
{
// How much of the window's top strip (its menu bar) must lie on one screen
// for the stored place to count as on that screen.
constexpr int minimumVisibleWidth = 100;
constexpr int minimumVisibleHeight = 20;

// The stored top-left corner, read from the preferences' texts; nothing when
// either is missing or not a whole number.
std::optional<juce::Point<int>> readPosition (const juce::String& xText, const juce::String& yText);

// True when a window of this size at `topLeft` has a stretch of its top strip
// at least minimumVisibleWidth wide and minimumVisibleHeight tall on one of
// the screens' usable areas.
bool isOnAScreen (juce::Point<int> topLeft, juce::Point<int> size, const juce::Array<juce::Rectangle<int>>& screens);

// The usable areas of the screens connected now.
juce::Array<juce::Rectangle<int>> connectedScreens();
} // namespace windowplacement
