#pragma once

// The product's flat bar slider: a filled track in its own colour, from the
// start or (bipolar) from the middle, with a 2-pixel line at the value.
// Vertical for juce::Slider::LinearVertical, horizontal for every other style.

#include "gui/framework/ZEKKnob.h"

class OrvaneSlider : public ZEKKnob
{
public:
    OrvaneSlider (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                  bool bipolar, int sliderStyle, juce::Colour colour);
    // Unbound: its owner listens to the slider.
    OrvaneSlider (const juce::String& name, juce::Colour colour);

    // The three rectangles paint fills, from the size, the proportion and the value.
    struct Layout
    {
        juce::Rectangle<int> background, track, line;
    };
    static Layout layoutFor (int width, int height, bool vertical, bool bipolar, double proportion, double value);

    void paint (juce::Graphics& g) override;

    juce::Colour colour;

private:
    void initialise (int sliderStyle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneSlider)
};
