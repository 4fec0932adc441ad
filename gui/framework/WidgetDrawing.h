#pragma once

// Small drawing pieces the button families share.

#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgetdrawing
{
// White at the alpha moduleAlpha x k + 0.1: text that fades with its module.
inline juce::Colour fadedWhite (float moduleAlpha, float k)
{
    return juce::Colours::white.withAlpha (alphaByte (moduleAlpha * k + 0.1f));
}

// A near-black rounded frame (0, 0, w, h) and the body (1, 1, w - 2, h - 2), corner 3.
inline void drawFramedBody (juce::Graphics& g, int w, int h, juce::Colour body)
{
    g.setColour (juce::Colour (0xFF070707));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
    g.setColour (body);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 3.0f);
}

// The 2-pixel rounded outline (corner 6.5) of the outlined buttons; half of it
// lies outside the bounds and is clipped.
inline void strokeRoundedOutline (juce::Graphics& g, int w, int h, juce::Colour colour)
{
    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.5f, 6.5f, true, true, true, true);
    if (w > 0 && h > 0)
        outline.applyTransform (outline.getTransformToScaleToFit (0.0f, 0.0f, (float) w, (float) h, true));
    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

// The body of the framed switches: pressed, hovered, else the control background.
inline juce::Colour switchBody (bool pressed, bool hovered)
{
    if (pressed)
        return juce::Colour (0xFF313131);
    return hovered ? juce::Colour (0xFF272727) : ZEKPalette::colour (ZEKPalette::controlBackground);
}
} // namespace widgetdrawing
