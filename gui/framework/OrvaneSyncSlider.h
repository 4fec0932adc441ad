#pragma once

// The bar slider of a rate or time that can follow the tempo. While its sync
// parameter is on, the value text names a division from the arpeggiator's
// table ("Arp 1 Rate") or the echoes' table; otherwise one decimal and the unit.

#include "gui/framework/OrvaneSlider.h"

class OrvaneSyncSlider : public OrvaneSlider
{
public:
    OrvaneSyncSlider (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                      int syncParameterIndex, juce::Colour colour);
    ~OrvaneSyncSlider() override;

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    juce::String getValueText (double normalised, double plain) override;
    juce::String getSyncText (double normalised, double plain);

    // The divisions of the two 15-step tables.
    static juce::String delayDivisionText (double normalised);
    static juce::String arpeggiatorDivisionText (double normalised);

    bool syncOn = false;
    int syncParameterIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneSyncSlider)
};
