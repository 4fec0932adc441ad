#pragma once

// The two-line bubble a control shows while the user holds the mouse on it:
// the name above in light grey, the value below in the accent colour. The
// look-and-feel draws the body; this class sizes the content and draws the lines.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKPopupDisplayComponent : public juce::BubbleComponent
{
public:
    explicit ZEKPopupDisplayComponent (juce::Component* owner);

    // max (ceil (name width), ceil (value width)) + 10 by 50; 0 by 0 while a text is empty.
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

    juce::Component* ownerComponent = nullptr;  // not owned
    juce::String nameText;
    juce::String valueText;

    // The owner places the bubble this far from its target.
    static constexpr int distance = 15;
    static constexpr int arrowLength = 10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKPopupDisplayComponent)
};
