#pragma once

#include "framework/DisplayClock.h"
#include "gui/slots/OrvaneModuleComponent.h"

class ConnectionTarget;
class LFOWavetableSelector;
class OrvaneDualToggleButton_V2;
class OrvaneLabel;
class OrvaneModKnob;
class OrvaneSlider;
class ZEKSynthesizerInterface;

// The wavetable-LFO panel of a MODULATION slot: rate (tempo-syncable) and
// level knobs, fade-in and delay sliders, the wave-mix drop zone, the
// sync/retrig pair and the LFO as a source. While the module is on, the
// display clock's 25 ms ticks move the mix display's play-position marker
// from the synthesizer's lock-free published value.
class OrvaneWavetableLFO : public OrvaneModuleComponent, public DisplayClock::Client
{
public:
    OrvaneWavetableLFO (ZEKEditorInterface* owner, int channel);
    ~OrvaneWavetableLFO() override;

    void paint (juce::Graphics&) override {}
    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    void moduleEnabledChanged (bool on) override;
    void displayTick() override;

    // The marker's x in a display `width` wide for a published position
    // (0..255 span one cycle); -1 for a value that is not finite (keep it).
    static int markerXFor (float published, int width) noexcept;

    // The mix display's width before it has been laid out.
    static constexpr int mixDisplayWidth = 84;
    static constexpr int timerIntervalMs = 25;

    int channel = 0;
    ZEKSynthesizerInterface* synthesizer = nullptr;

    // The wave displays and chooser (WaveType1/2, WaveMix, Phase1/2); its
    // mix display takes `markerX`.
    LFOWavetableSelector* waveSelector = nullptr;
    int markerX = 0;

    OrvaneLabel* rateLabel = nullptr;
    OrvaneModKnob* rateKnob = nullptr;
    OrvaneLabel* levelLabel = nullptr;
    OrvaneModKnob* levelKnob = nullptr;
    OrvaneSlider* fadeInSlider = nullptr;
    OrvaneSlider* delaySlider = nullptr;
    OrvaneLabel* fadeInLabel = nullptr;
    OrvaneLabel* delayLabel = nullptr;
    ConnectionTarget* waveMixTarget = nullptr;
    OrvaneDualToggleButton_V2* syncRetrigToggle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneWavetableLFO)
};
