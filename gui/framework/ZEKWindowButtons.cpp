/*
 * Three title-bar buttons that only draw themselves; the shared helpers draw a two-tone disc,
 * stroke line glyphs and keep the buttons from taking keyboard focus. Disc sizes and offsets are
 * fixed in pixels, and only the hover glyphs are placed relative to the component's centre.
 */
#include "gui/framework/ZEKWindowButtons.h"

namespace
{
void drawDisc (juce::Graphics& g, float x, float y, juce::uint32 outer, juce::uint32 inner)
{
    g.setColour (juce::Colour (outer));
    // The outer disc is 11.8 wide and the inner one 9.8, inset by 1, which leaves a one-pixel rim.
    g.fillEllipse (x, y, 11.8f, 11.8f);
    g.setColour (juce::Colour (inner));
    g.fillEllipse (x + 1.0f, y + 1.0f, 9.8f, 9.8f);
}

void strokeLine (juce::Graphics& g, juce::uint32 colour, std::initializer_list<juce::Line<float>> lines)
{
    juce::Path p;
    for (const auto& l : lines)
    {
        // Each line gets its own sub-path, so the two strokes of the close cross are never joined
        // into one corner.
        p.startNewSubPath (l.getStart());
        p.lineTo (l.getEnd());
    }
    g.setColour (juce::Colour (colour));
    // Butt caps end each stroke exactly at its given points.
    g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void setUp (juce::Button& b)
{
    // Title-bar buttons must not take the keyboard from the window.
    b.setWantsKeyboardFocus (false);
    b.setMouseClickGrabsKeyboardFocus (false);
}
}

ZEKCloseWindowButton::ZEKCloseWindowButton (const juce::String& name) : juce::Button (name) { setUp (*this); }
ZEKMaximiseWindowButton::ZEKMaximiseWindowButton (const juce::String& name) : juce::Button (name) { setUp (*this); }
ZEKMinimiseWindowButton::ZEKMinimiseWindowButton (const juce::String& name) : juce::Button (name) { setUp (*this); }

void ZEKCloseWindowButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    drawDisc (g, 1.0f, 4.0f, 0xFFF24941, 0xFFFF6259);
    if (isMouseOver)
    {
        // Integer halves first: a 15-pixel-wide button gives cx = 7.0.
        const float cx = (float) (getWidth() / 2), cy = (float) (getHeight() / 2);
        // The cross spans cx-6.4 to cx-1.6 across and 4.8 high, left of centre over the disc.
        strokeLine (g, 0xFF4D0000, { { cx - 6.4f, cy - 2.4f, cx - 1.6f, cy + 2.4f },
                                     { cx - 6.4f, cy + 2.4f, cx - 1.6f, cy - 2.4f } });
    }
}

void ZEKMaximiseWindowButton::paintButton (juce::Graphics& g, bool, bool)
{
    // No hover glyph here; both flags are ignored.
    drawDisc (g, 5.0f, 4.0f, 0xFFD0D0D0, 0xFFDDDDDD);
}

void ZEKMinimiseWindowButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    drawDisc (g, 3.0f, 4.0f, 0xFFDD9E21, 0xFFFFC12F);
    if (isMouseOver)
    {
        const float cx = (float) (getWidth() / 2), cy = (float) (getHeight() / 2);
        // A flat dash from cx+2.55 to cx+9.45, right of centre.
        strokeLine (g, 0xFF995700, { { cx + 2.55f, cy, cx + 9.45f, cy } });
    }
}
