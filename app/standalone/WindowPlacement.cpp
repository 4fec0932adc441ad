/*
 * Parses the stored window position and checks it against the screens' usable areas, so the window
 * opens where its top strip can be seen and grabbed.
 */
#include "app/standalone/WindowPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace windowplacement
{
namespace
{
std::optional<int> readWholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Only digits with an optional leading minus, at most nine characters, so the value always
    // fits an int; "-" and "1-2" give nothing.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("-0123456789") || trimmed.lastIndexOfChar ('-') > 0
        || trimmed == "-" || trimmed.length() > 9)
        return std::nullopt;
    return trimmed.getIntValue();
}
} // namespace

std::optional<juce::Point<int>> readPosition (const juce::String& xText, const juce::String& yText)
{
    const auto x = readWholeNumber (xText);
    const auto y = readWholeNumber (yText);
    if (! x.has_value() || ! y.has_value())
        return std::nullopt;
    return juce::Point<int> (*x, *y);
}

bool isOnAScreen (juce::Point<int> topLeft, juce::Point<int> size, const juce::Array<juce::Rectangle<int>>& screens)
{
    const juce::Rectangle<int> topStrip (topLeft.x, topLeft.y, size.x, juce::jmin (size.y, minimumVisibleHeight));
    for (const auto& screen : screens)
    {
        const auto seen = screen.getIntersection (topStrip);
        // An 800 by 600 window at (-750, 10) on a screen at (0, 0, 1920, 1080) shows a strip 50
        // wide, less than 100, so it counts as off; a window narrower than 100 needs its whole
        // width.
        if (seen.getWidth() >= juce::jmin (minimumVisibleWidth, size.x) && seen.getHeight() >= topStrip.getHeight())
            return true;
    }
    return false;
}

juce::Array<juce::Rectangle<int>> connectedScreens()
{
    juce::Array<juce::Rectangle<int>> areas;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);
    return areas;
}
} // namespace windowplacement
