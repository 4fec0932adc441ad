#pragma once

#include "gui/framework/ZEKSequencerWordButton.h"

// The step sequencer's "reset" button; its owner resets the sequencer's steps on the click.
class ZEKResetButton : public ZEKSequencerWordButton
{
public:
    explicit ZEKResetButton (const juce::String& name)
        : ZEKSequencerWordButton (name, "reset", juce::Justification::centred) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKResetButton)
};
