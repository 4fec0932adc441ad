#pragma once

// The toolbar's "new", "save" and "save as": a yellow slash and the word.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK2dPresetSaveButton : public juce::TextButton
{
public:
    explicit ZEK2dPresetSaveButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void mouseEnter (const juce::MouseEvent& e) override { juce::TextButton::mouseEnter (e); }
    void mouseExit (const juce::MouseEvent& e) override { juce::TextButton::mouseExit (e); }

    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK2dPresetSaveButton)
};
