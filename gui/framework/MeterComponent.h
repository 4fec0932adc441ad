#pragma once

// A small horizontal output-level bar: the picture drawn faintly, and lit
// from the left up to the level. A rise shows at once; a fall is held for
// four ticks, then decays at 50 ms ticks of the display clock. A meter at
// rest does not tick.

#include "framework/DisplayClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MeterComponent : public juce::Component, public DisplayClock::Client
{
public:
    MeterComponent();
    ~MeterComponent() override;

    void setLevel (float value);
    void paint (juce::Graphics& g) override;
    void displayTick() override;

    juce::Image backgroundImage;
    float level = 0.0f;
    int timerPeriodMs = 50;
    float decayFactor = 0.707f;
    float targetLevel = 0.0f;
    int holdTicks = 4;
    int holdCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
