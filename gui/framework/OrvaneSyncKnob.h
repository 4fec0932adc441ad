#pragma once

// A knob for a rate or time that can follow the tempo: a second parameter
// switches sync on, and while it is on the value text names a tempo division.
// The value itself is stored and sent unchanged.

#include "gui/framework/OrvaneKnob.h"

class OrvaneSyncKnob : public OrvaneKnob
{
public:
    OrvaneSyncKnob (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                    int sizeClass, bool bipolar, juce::Colour colour, int syncParameterIndex);
    ~OrvaneSyncKnob() override;

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    juce::String getValueText (double normalised, double plain) override;

    // The division of the 27-step table for a normalised value.
    static juce::String divisionText (double normalised);

    bool syncOn = false;
    int syncParameterIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneSyncKnob)
};
