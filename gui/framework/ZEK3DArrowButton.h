#pragma once

// The wavetable-name button of the wavetable oscillator: the name and a
// chevron, fading with its module and dark when it is off.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK3DArrowButton : public juce::TextButton, public ZEKComponent
{
public:
    explicit ZEK3DArrowButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    juce::Colour getDrawColour() const;

    juce::Font font;
    float fontHeight = 11.0f;
    juce::Image arrowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK3DArrowButton)
};
