#pragma once

#include "framework/ZEKGUIParameterListener.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"

#include <array>

class ConnectionTarget;
class OrvaneDualToggleButton_V2;
class OrvaneLabel;
class OrvaneModKnob;
class OrvaneToggleButton_V2;
class WaveformComponent;
class ZEKWaveformSelectComponent;

// The analog oscillator's panel. The pulse-width controls are active only
// for the wave shapes that use them (the third and fourth); for the first
// two they are greyed and locked so that the slot's fades pass them by.
class AnalogOscillatorModule : public OrvaneModuleComponent, public ZEKGUIParameterListener
{
public:
    AnalogOscillatorModule (ZEKEditorInterface* owner, int oscillator);
    ~AnalogOscillatorModule() override;

    void paint (juce::Graphics&) override {}
    void moduleSelected (bool on) override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}

    // w = round-half-even (v * 3) in single precision.
    static int waveIndexOf (float normalised) noexcept;
    void applyWidthRule (float waveType);

    OrvaneLabel* widthLabel = nullptr;
    OrvaneLabel* coarseLabel = nullptr;
    OrvaneLabel* fineLabel = nullptr;
    OrvaneModKnob* widthKnob = nullptr;
    OrvaneModKnob* coarseKnob = nullptr;
    OrvaneModKnob* fineKnob = nullptr;
    OrvaneDualToggleButton_V2* syncLfoToggle = nullptr;
    OrvaneToggleButton_V2* lfoToggle = nullptr;
    int waveTypeParameter = 0;

    // The four-button wave-shape selector on WaveType (56 + 6k), second in the fade list.
    ZEKWaveformSelectComponent* waveShapeSelector = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogOscillatorModule)
};

// The wavetable oscillator's panel: tuning, toggles, the table crossfader's
// three drop zones, the source and the display with its two table choosers.
class WavetableOscillatorModule : public OrvaneModuleComponent
{
public:
    WavetableOscillatorModule (ZEKEditorInterface* owner, int oscillator);
    ~WavetableOscillatorModule() override;

    void paint (juce::Graphics&) override {}
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    OrvaneLabel* coarseLabel = nullptr;
    OrvaneLabel* fineLabel = nullptr;
    OrvaneModKnob* coarseKnob = nullptr;
    OrvaneModKnob* fineKnob = nullptr;
    OrvaneDualToggleButton_V2* syncLfoToggle = nullptr;
    OrvaneToggleButton_V2* lfoToggle = nullptr;
    std::array<ConnectionTarget*, 3> faderTargets {};

    // The wavetable display (parameters 28 + 7k .. 30 + 7k).
    WaveformComponent* waveform = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableOscillatorModule)
};

// The vector-phase-shaping oscillator's panel: four knobs and the source.
class VPSOscillatorModule : public OrvaneModuleComponent, public ZEKGUIParameterListener
{
public:
    VPSOscillatorModule (ZEKEditorInterface* owner, int oscillator);
    ~VPSOscillatorModule() override;

    void moduleSelected (bool on) override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    void refreshParameters() override {}
    void parameterChanged (int, float, float) override {}
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}

    OrvaneLabel* horizontalLabel = nullptr;
    OrvaneLabel* verticalLabel = nullptr;
    OrvaneLabel* coarseLabel = nullptr;
    OrvaneLabel* fineLabel = nullptr;
    OrvaneModKnob* horizontalKnob = nullptr;
    OrvaneModKnob* verticalKnob = nullptr;
    OrvaneModKnob* coarseKnob = nullptr;
    OrvaneModKnob* fineKnob = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VPSOscillatorModule)
};

// One of the four oscillator slots (k = 0..3, slot id k + 1): analog,
// wavetable and vector-phase-shaping panels, in the library's order.
class OrvaneOscillatorModule : public ModuleSlot
{
public:
    OrvaneOscillatorModule (ZEKEditorInterface* owner, ViewPortListener* viewPortListener, int oscillator, int slotId);
    ~OrvaneOscillatorModule() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneOscillatorModule)
};
