#pragma once

// A small icon: the star picture drawn at a third of its size, centred, its
// alpha filled with the tint. It takes no clicks; they reach what lies under it.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK_Svg : public juce::Component
{
public:
    ZEK_Svg();

    void paint (juce::Graphics& g) override;

    juce::Image image;
    juce::uint32 colour = 0xFFBEBEBE;
    float scale = 0.333f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK_Svg)
};
