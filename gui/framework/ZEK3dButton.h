#pragma once

// The raised grey text button of the keyboard page.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK3dButton : public juce::TextButton
{
public:
    explicit ZEK3dButton (const juce::String& name);

    // From now on the label font at 11.
    void useSmallFont();

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void mouseEnter (const juce::MouseEvent& e) override { juce::TextButton::mouseEnter (e); }
    void mouseExit (const juce::MouseEvent& e) override { juce::TextButton::mouseExit (e); }

    juce::Font font;
    float fontHeight = 13.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK3dButton)
};
