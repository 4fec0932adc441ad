#pragma once

#include "gui/framework/ZEKSequencerWordButton.h"

// The step sequencer's "random" button; its owner randomises the sequencer's steps on the click.
class ZEKRandomButton : public ZEKSequencerWordButton
{
public:
    explicit ZEKRandomButton (const juce::String& name)
        : ZEKSequencerWordButton (name, "random", juce::Justification::right) {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKRandomButton)
};
