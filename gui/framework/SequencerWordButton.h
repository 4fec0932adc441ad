#pragma once

// A word button of the step sequencer: a fixed word, no background, white
// fading with its module and brighter under the mouse, dark when it is off.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SequencerWordButton : public juce::Button, public ZEKComponent
{
public:
    SequencerWordButton (const juce::String& name, const juce::String& word, juce::Justification justification);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Font font;
    const juce::String word;
    const juce::Justification wordJustification;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerWordButton)
};
