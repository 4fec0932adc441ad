#pragma once

// The static text of the panels: palette label text faded with its module
// unless the owner gives it a fixed colour; one flag makes it a text block.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvaneLabel : public juce::Label, public ZEKComponent
{
public:
    OrvaneLabel (const juce::String& name, const juce::String& text, juce::Justification justification,
                 bool multiLine, float fontHeight);

    void paint (juce::Graphics& g) override;
    virtual void setCustomColour (juce::Colour colour, bool use);

    // The colour the text is drawn in now.
    juce::Colour getTextDrawColour() const;

    bool useCustomColour = false;
    juce::Colour customColour { 0x00000000 };
    bool multiLine = false;
    float fontHeight = 13.0f;
    // How far a text block may squeeze a line before it breaks it (1: never
    // squeeze); 0 is JUCE's default.
    float minimumHorizontalScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneLabel)
};
