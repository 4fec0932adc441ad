#pragma once

#include "framework/DisplayClock.h"
#include "gui/slots/OrvaneModuleComponent.h"

#include <array>

class ConnectionTarget;
class EnvelopeComponent;
class OrvaneLabel;
class OrvaneSlider;

// The envelope panel of a MODULATION slot: the curve editor, the snap
// slider, four drop zones for the A/D/S/R times and the envelope as a
// source. While the module is on, every display-clock tick moves the voice
// dots.
class EnvelopeModule : public OrvaneModuleComponent, public DisplayClock::Client
{
public:
    EnvelopeModule (ZEKEditorInterface* owner, int channel);
    ~EnvelopeModule() override;

    void paint (juce::Graphics&) override {}
    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    void moduleEnabledChanged (bool on) override;
    void displayTick() override;

    static constexpr int timerIntervalMs = DisplayClock::periodMs;   // every frame

    EnvelopeComponent* envelopeComponent = nullptr;
    OrvaneLabel* snapLabel = nullptr;
    OrvaneSlider* snapSlider = nullptr;
    std::array<OrvaneLabel*, 4> inputLabels {};
    std::array<ConnectionTarget*, 4> inputTargets {};
    int channel = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeModule)
};
