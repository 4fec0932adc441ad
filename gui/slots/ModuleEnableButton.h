#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The power symbol of a slot header: a toggle drawn as an open ring with a
// stem, and the divider line at its right edge towards the title.
class ModuleEnableButton : public juce::ToggleButton
{
public:
    explicit ModuleEnableButton (const juce::String& name);

    // Public so that the colours can be checked for each hover state.
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    // The symbol's colour for a toggle state and hover (pressing does not matter).
    static juce::Colour symbolColour (bool on, bool over) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleEnableButton)
};
