/*
 * Draws the flat bar slider as three filled rectangles that the static layoutFor computes from the
 * size, the position as a proportion of length, and the raw value; paint only chooses the colours.
 * Both constructors go through initialise, which fixes the style, hides the text box and sets a
 * 0..1 range in steps of 0.01. The bound constructor hands its parameter to ZEKKnob, and the
 * unbound one passes only the name.
 */
#include "gui/framework/OrvaneSlider.h"

#include "gui/framework/AlphaByte.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKPalette.h"

OrvaneSlider::OrvaneSlider (const juce::String& name, ZEKEditorInterface* e, int index,
                            bool bipolar, int sliderStyle, juce::Colour c)
    : ZEKKnob (name, e, index, bipolar), colour (c)
{
    initialise (sliderStyle);
}

OrvaneSlider::OrvaneSlider (const juce::String& name, juce::Colour c)
    : ZEKKnob (name), colour (c)
{
    initialise (juce::Slider::LinearHorizontal);
}

void OrvaneSlider::initialise (int sliderStyle)
{
    // Styles outside JUCE's list are drawn horizontally and dragged as such.
    const bool known = sliderStyle >= juce::Slider::LinearHorizontal && sliderStyle <= juce::Slider::ThreeValueVertical;
    setSliderStyle (known ? (juce::Slider::SliderStyle) sliderStyle : juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // With a 0..1 range, the proportion and the value coincide, giving 101 positions in all.
    setRange (0.0, 1.0, 0.01);
}

OrvaneSlider::Layout OrvaneSlider::layoutFor (int W, int H, bool vertical, bool bipolar, double proportion, double value)
{
    const float p = (float) widgetvalues::unit (proportion);
    const double v = widgetvalues::unit (value);
    Layout l;
    l.background = { 1, 1, W - 2, H - 2 };

    if (! bipolar)
    {
        if (vertical)
        {
            // Unipolar vertical grows up from the bottom. With H 52 and p 0.5, n is 25, so the
            // track starts at y 26, is 25 high and stops above the bottom border row.
            const int n = (int) ((float) (H - 2) * p);
            l.track = { 1, H - 1 - n, W - 2, n };
        }
        else
        {
            l.track = { 1, 1, (int) ((float) (W - 2) * p), H - 2 };
        }
    }
    else if (vertical)
    {
        const int c = H / 2;
        // Values under 0.5 give d >= 0 and a track running down from just below the centre; values
        // above 0.5 give a track running up to the centre. With H 40 and v 0.25, c is 20 and d is
        // (int) (0.25 x 37) = 9, so the track starts at y 21 and is 9 high.
        const int d = (int) ((0.5 - v) * (H - 3));
        l.track = d >= 0 ? juce::Rectangle<int> (1, c + 1, W - 2, d) : juce::Rectangle<int> (1, c + d, W - 2, -d);
    }
    else
    {
        const int c = W / 2;
        // Values under 0.5 grow left and end at the centre; values above 0.5 grow right from it.
        // With W 100 and v 0.75, d is (int) (-24.5) = -24, so the track starts at x 50 and is 24
        // wide.
        const int d = (int) ((0.5 - v) * (W - 2));
        l.track = d >= 0 ? juce::Rectangle<int> (c - d, 1, d, H - 2) : juce::Rectangle<int> (c, 1, -d, H - 2);
    }

    if (vertical)
    {
        // Scaling by H - 3 puts the line at y 1 when p is 1 and at y H - 2 when p is 0, so it
        // stays inside the border.
        const int m = (int) ((float) (H - 3) * p);
        l.line = { 1, H - m - 2, W - 2, 2 };
    }
    else if (! bipolar)
    {
        // Scaling by W - 4, plus the offset of 1, keeps the 2-pixel line short of the right border
        // even at p 1.
        const int m = (int) ((float) (W - 4) * p);
        l.line = { m + 1, 1, 2, H - 2 };
    }
    else
    {
        // Bipolar horizontal has no offset, so at p 1 the line starts at W - 2.
        const int m = (int) ((float) (W - 2) * p);
        l.line = { m, 1, 2, H - 2 };
    }
    return l;
}

void OrvaneSlider::paint (juce::Graphics& g)
{
    // Only LinearVertical counts as vertical; every other style, rotary included, is laid out
    // horizontally.
    const bool vertical = getSliderStyle() == juce::Slider::LinearVertical;
    const auto l = layoutFor (getWidth(), getHeight(), vertical, isBipolar,
                              valueToProportionOfLength (getValue()), getValue());

    // Fixed greys when the module is disabled. When it is enabled, the slider's own colour is
    // used: bar alpha goes from 0.7 to 1.0 and track alpha from 0.25 to 0.45 as moduleAlpha goes
    // from 0 to 1.
    juce::Colour bar (0xFF393939), track (0xFF2D2D2D);
    if (moduleEnabled)
    {
        bar = colour.withAlpha (alphaByte (moduleAlpha * 0.3f + 0.7f));
        track = colour.withAlpha (alphaByte (moduleAlpha * 0.2f + 0.25f));
    }

    g.setColour (moduleEnabled ? juce::Colour (0xFF323232) : juce::Colour (0xFF242424));
    g.fillRect (l.background);
    g.setColour (track);
    g.fillRect (l.track);
    g.setColour (bar);
    g.fillRect (l.line);
}
