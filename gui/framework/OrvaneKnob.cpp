/*
 * Draws a rotary knob as two masks: a base image tinted by state, then one square frame of a
 * vertical film strip, chosen from the slider's proportion and tinted in the arc colour. The
 * static helpers pick size, frame and base colour, so paint only reads the current value and
 * flags.
 */
#include "gui/framework/OrvaneKnob.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

OrvaneKnob::OrvaneKnob (const juce::String& name, ZEKEditorInterface* e, int index,
                        int size, bool bipolar, juce::Colour c)
    : ZEKKnob (name, e, index, bipolar), sizeClass (size), colour (c)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.01);
    stripImage = bipolar ? juce::ImageCache::getFromMemory (BinaryData::knobStripBipolar_png, BinaryData::knobStripBipolar_pngSize)
                         : juce::ImageCache::getFromMemory (BinaryData::knobStripUnipolar_png, BinaryData::knobStripUnipolar_pngSize);
    baseImage = juce::ImageCache::getFromMemory (BinaryData::knobBase_png, BinaryData::knobBase_pngSize);
}

OrvaneKnob::~OrvaneKnob() = default;

// Classes below 0 and above 2 both fall to 36.
int OrvaneKnob::sizeForClass (int size) noexcept
{
    if (size == 0 || size == 1)
        return 26;
    if (size == 2)
        return 31;
    return 36;
}

void OrvaneKnob::placeAt (int x, int y)
{
    const int s = sizeForClass (sizeClass);
    setBounds (x, y, s, s);
}

int OrvaneKnob::frameForProportion (double proportion, int frames) noexcept
{
    if (frames <= 0)
        return 0;
    const double p = widgetvalues::unit (proportion);
    // With 128 frames, proportion 0.5 gives ceil (63.5) = 64 and 1 gives 127; the limit catches
    // results outside the strip.
    return juce::jlimit (0, frames - 1, (int) std::ceil (p * (frames - 1)));
}

juce::Colour OrvaneKnob::baseColourFor (bool enabled, bool isDimmed, bool hovered)
{
    const auto background = ZEKPalette::colour (ZEKPalette::controlBackground);
    // Dimming and a module that is off share the faintest base; hover brightens only an active
    // knob.
    if (! enabled || isDimmed)
        return background.brighter (0.05f);
    return background.brighter (hovered ? 0.5f : 0.2f);
}

juce::Colour OrvaneKnob::getBaseColour() const
{
    return baseColourFor (moduleEnabled, dimmed, isMouseOver());
}

juce::Colour OrvaneKnob::getArcColour() const
{
    // The faded arc's alpha runs from 0.115 at moduleAlpha 0 to 0.315 at 1.
    if (! moduleEnabled || dimmed)
        return juce::Colours::white.withAlpha (alphaByte (moduleAlpha * 0.2f + 0.115f));
    return colour;
}

void OrvaneKnob::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const double span = getMaximum() - getMinimum();
    // An empty range draws the first frame.
    const double p = span > 0.0 ? (getValue() - getMinimum()) / span : 0.0;

    if (baseImage.isValid())
    {
        g.setColour (getBaseColour());
        g.drawImage (baseImage, 0, 0, w, h, 0, 0, baseImage.getWidth(), baseImage.getWidth(), true);
    }

    const int frameSize = stripImage.getWidth();
    if (stripImage.isValid() && frameSize > 0)
    {
        // The frame count is the strip's height over its width, as the frames are square and
        // stacked.
        const int f = frameForProportion (p, stripImage.getHeight() / frameSize);
        g.setColour (getArcColour());
        g.drawImage (stripImage, 0, 0, w, h, 0, f * frameSize, frameSize, frameSize, true);
    }
}
