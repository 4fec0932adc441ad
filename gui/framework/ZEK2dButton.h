#pragma once

// The flat rounded text button of the dialogs and settings pages. Owners set
// its colours, font height, kerning and text offset through the public fields.

#include <juce_gui_basics/juce_gui_basics.h>

class ZEK2dButton : public juce::TextButton
{
public:
    explicit ZEK2dButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    juce::Font font;  // made again from the label font at every paint
    float fontHeight = 13.0f;
    bool useKerning = false;
    float kerning = 0.0f;
    int textOffsetX = -1;  // the left edge of the text area
    juce::Colour normalColour { 0xFF272727 };
    juce::Colour overColour { 0xFF313131 };
    juce::Colour downColour { 0xFF1E1E1E };
    juce::Colour outlineColour { 0xFF000000 };
    juce::Colour textColour { 0xFF9D9D9D };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEK2dButton)
};
