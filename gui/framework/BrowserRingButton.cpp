/*
 * Paints a one-pixel ring inset by one pixel, with a horizontal line and, for the plus, a vertical
 * line. The stroke colour switches to the palette accent under the mouse. The font is set up in
 * the constructor but is not used for drawing.
 */
#include "gui/framework/BrowserRingButton.h"

#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

BrowserRingButton::BrowserRingButton (const juce::String& name, bool plus)
    : juce::TextButton (name), drawsPlus (plus)
{
    // The button never takes keyboard focus, either by tabbing or by clicking.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    font = getDefaultFontManager().getButtonFont().withHeight (13.0f);
}

void BrowserRingButton::paintButton (juce::Graphics& g, bool over, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (over ? ZEKPalette::colour (ZEKPalette::accent) : ZEKPalette::colour (ZEKPalette::text).darker (0.4f));
    g.drawEllipse (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 1.0f);

    // The width is rounded down to even. For example, w = 21 gives lines from 6 to 14.
    const int even = w & ~1;
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Path lines;
    lines.startNewSubPath (6.0f, (float) (h / 2));
    lines.lineTo ((float) (even - 6), (float) (h / 2));
    if (drawsPlus)
    {
        lines.startNewSubPath ((float) (w / 2), 6.0f);
        // The vertical line's length also comes from the width, so a button taller than it is wide
        // gets a short vertical line.
        lines.lineTo ((float) (w / 2), (float) (even - 6));
    }
    g.strokePath (lines, stroke);
}
