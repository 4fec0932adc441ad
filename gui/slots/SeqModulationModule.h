#pragma once

#include "framework/DisplayClock.h"
#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneDualToggleButton_V2;
class OrvaneLabel;
class OrvaneModKnob;
class OrvaneModSeq;
class ZEKSynthesizerInterface;
class ZEKNoteToggleButton;
class ZEKRandomButton;
class ZEKResetButton;

// The step-sequencer panel of a MODULATION slot. While the module is on, the
// display clock's 25 ms ticks move the playing-step highlight from the
// synthesizer's lock-free published value.
class SeqModulationModule : public OrvaneModuleComponent, public DisplayClock::Client
{
public:
    SeqModulationModule (ZEKEditorInterface* owner, int channel);
    ~SeqModulationModule() override;

    void paint (juce::Graphics&) override {}
    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    void moduleEnabledChanged (bool on) override;
    void displayTick() override;

    static constexpr int timerIntervalMs = 25;

    ZEKSynthesizerInterface* synthesizer = nullptr;
    int channel = 0;
    OrvaneModSeq* sequencer = nullptr;
    OrvaneLabel* rateLabel = nullptr;
    OrvaneModKnob* rateKnob = nullptr;
    OrvaneLabel* smoothLabel = nullptr;
    OrvaneModKnob* smoothKnob = nullptr;
    ZEKNoteToggleButton* noteToggle = nullptr;
    ZEKResetButton* resetButton = nullptr;
    ZEKRandomButton* randomButton = nullptr;
    OrvaneDualToggleButton_V2* syncRetrigToggle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqModulationModule)
};
