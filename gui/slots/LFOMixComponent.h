#pragma once

// The LFO's mix display: the crossfade of its two waves with their phases,
// rendered into an image whenever an input changes; the part of the cycle
// already played (up to markerX, moved by the panel's timer) is lit in the
// slot colour, the rest faint.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LFOMixComponent : public juce::Component, public ZEKComponent
{
public:
    explicit LFOMixComponent (juce::Colour colour);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Renders the crossfaded curve (white, width 1.5) into curveImage at
    // w x h; nothing when a table is null. Does not repaint.
    void renderMix (const float* tableA, const float* tableB, float phaseA, float phaseB, float mix, int w, int h);
    // renderMix with the display's own fields, at its width and height - 4.
    void render();

    // The panel's timer moves the end of the lit part; repaints only when it moved.
    void setMarkerX (int x);

    const float* waveTable[2] {};
    float waveMix = 0.0f;
    float phase[2] {};
    juce::Colour colour;
    int markerX = 0;
    juce::Image curveImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOMixComponent)
};
