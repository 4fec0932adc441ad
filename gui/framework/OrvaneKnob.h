#pragma once

// The product's rotary knob: one of 128 film-strip frames over a ring base,
// both drawn as masks in the knob's colours, with a hover highlight and a
// faded look when its module is off or the panel dims it.

#include "gui/framework/ZEKKnob.h"

class OrvaneKnob : public ZEKKnob
{
public:
    OrvaneKnob (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                int sizeClass, bool bipolar, juce::Colour colour);
    ~OrvaneKnob() override;

    // Square bounds at (x, y): 26 for classes 0 and 1, 31 for 2, 36 for the rest.
    void placeAt (int x, int y);
    static int sizeForClass (int sizeClass) noexcept;

    // ceil (p x (frames - 1)) for the slider's proportion p, within 0..frames - 1.
    static int frameForProportion (double proportion, int frames) noexcept;

    // The base's colour for a state, and the arc's for the current one.
    static juce::Colour baseColourFor (bool moduleEnabled, bool dimmed, bool hovered);
    juce::Colour getBaseColour() const;
    juce::Colour getArcColour() const;

    void paint (juce::Graphics& g) override;

    int sizeClass = 0;
    juce::Image stripImage;
    juce::Image baseImage;
    juce::Colour colour;
    bool dimmed = false;  // drawn inactive while the module is on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneKnob)
};
