#pragma once

// One picture button of the wave-shape selector: a 33 x 15 toggle showing a
// basic wave shape (sine, saw, square, triangle) as a glyph tinted by state.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKWaveformSelectButton : public juce::ToggleButton, public ZEKComponent
{
public:
    // shape: 0 sine, 1 saw, 2 square, 3 triangle.
    ZEKWaveformSelectButton (const juce::String& name, int shape);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    // The glyph of a shape; invalid outside 0..3.
    static juce::Image glyphFor (int shape);

    struct Look
    {
        juce::Colour background;
        juce::Colour glyph;
        bool gradient = false; // the pressed-under-the-mouse gradient instead of `background`
    };
    Look lookFor (bool on, bool over, bool down) const noexcept;

    juce::Image shapeImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKWaveformSelectButton)
};
