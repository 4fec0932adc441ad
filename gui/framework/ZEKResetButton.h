#pragma once

#include "gui/framework/SequencerWordButton.h"

// The step sequencer's "reset" button; its owner resets the sequencer's steps on the click.
class ZEKResetButton : public SequencerWordButton
{
public:
    explicit ZEKResetButton (const juce::String& name)
        : SequencerWordButton (name, "reset", juce::Justification::centred) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKResetButton)
};
