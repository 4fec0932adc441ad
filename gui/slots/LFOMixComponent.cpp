/*
 * Draws the LFO crossfade. renderMix strokes the mixed curve into curveImage. paint uses that
 * image's alpha as a mask: it fills it faintly in the slot colour, then up to markerX with a
 * gradient towards the slot colour, and in flat grey when the module is off.
 */
#include "gui/slots/LFOMixComponent.h"

#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/LfoWaveDrawing.h"

LFOMixComponent::LFOMixComponent (juce::Colour colourIn)
    : colour (colourIn)
{
    refuseKeyboardFocus (*this);
}

void LFOMixComponent::resized()
{
    const int w = juce::jmax (1, getWidth()), h = juce::jmax (1, getHeight());
    // A new, cleared image of at least 1 x 1, so it stays valid; the curve must be rendered again
    // afterwards.
    curveImage = juce::Image (juce::Image::ARGB, w, h, true);
}

void LFOMixComponent::render()
{
    renderMix (waveTable[0], waveTable[1], phase[0], phase[1], waveMix, getWidth(), getHeight() - 4);
}

void LFOMixComponent::setMarkerX (int x)
{
    if (x == markerX)
        return;
    markerX = x;
    repaint();
}

void LFOMixComponent::renderMix (const float* tableA, const float* tableB, float phaseA, float phaseB, float mix, int w, int h)
{
    if (tableA == nullptr || tableB == nullptr || ! curveImage.isValid())
        return;
    curveImage.clear (curveImage.getBounds());
    if (w <= 0)
        return;

    const float pa = (float) widgetvalues::unit (phaseA), pb = (float) widgetvalues::unit (phaseB);
    const float m = (float) widgetvalues::unit (mix);
    const float half = (float) h * 0.5f;
    // With height 60 the render gets h = 56, so half = 28 and base = 30: a table value of 1 lands
    // at y 2 and -1 at y 58.
    const int base = (int) (2.0f + half);
    // Table positions per pixel: w = 128 gives step 2, so pixel 10 reads position 20 before the
    // phase shift.
    const double step = 256.0 / (double) w;
    juce::Path path;
    for (int x = 0; x < w; ++x)
    {
        const int ia = lfowave::indexAt (step * x, pa);
        const int ib = lfowave::indexAt (step * x, pb);
        // m weights wave A: m = 1 draws A only, 0 draws B only, and 0.5 the average of their
        // heights.
        const float y = m * ((float) base - lfowave::at (tableA, ia) * half)
                      + (1.0f - m) * ((float) base - lfowave::at (tableB, ib) * half);
        if (x == 0)
            path.startNewSubPath ((float) x, y);
        else
            path.lineTo ((float) x, y);
    }
    juce::Graphics g (curveImage);
    g.setColour (juce::Colours::white);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

void LFOMixComponent::paint (juce::Graphics& g)
{
    if (! curveImage.isValid())
        return;
    if (! moduleEnabled)
    {
        g.setColour (juce::Colour (0xFF2C2C2C));
        g.drawImageAt (curveImage, 0, 0, true);
        return;
    }
    g.setColour (colour.withAlpha ((juce::uint8) 0x26));
    g.drawImageAt (curveImage, 0, 0, true);

    const int lit = juce::jlimit (0, curveImage.getWidth(), markerX);
    if (lit <= 0)
        return;
    // The final true makes the gradient radial around the top-left corner, reaching the slot
    // colour at distance lit.
    g.setGradientFill (juce::ColourGradient (ZEKPalette::colour (ZEKPalette::displayBackground), 0.0f, 0.0f, colour,
                                             (float) lit, 0.0f, true));
    g.drawImage (curveImage, 0, 0, lit, curveImage.getHeight(), 0, 0, lit, curveImage.getHeight(), true);
}
