#pragma once

#include "gui/framework/SequencerWordButton.h"

// The step sequencer's "random" button; its owner randomises the sequencer's steps on the click.
class ZEKRandomButton : public SequencerWordButton
{
public:
    explicit ZEKRandomButton (const juce::String& name)
        : SequencerWordButton (name, "random", juce::Justification::right) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKRandomButton)
};
