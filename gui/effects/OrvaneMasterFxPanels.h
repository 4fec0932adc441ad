/*
 * Declares the nine master-effect panel classes on top of OrvaneMasterFxModule. Each exposes its
 * controls as public raw pointers that its constructor fills and that point at children the panel
 * deletes in its destructor, so they stay valid only for the panel's life. The double and
 * ping-pong echoes share TwinEchoModule, whose protected constructor takes a Layout naming their
 * captions, rows and inputs; every other panel builds its own controls.
 */
#pragma once

// The nine master-effect panels. Each is built for one engine module id and
// takes its parameter rows from that id's set; the mix and out rows come
// from its slot. None paints: the slot draws the column lines behind them.

#include "gui/effects/OrvaneMasterFxModule.h"

#include <array>

// Forward declarations suffice: every field is a pointer or an array of pointers.
class OrvaneKnob;
class OrvaneLabel;
class OrvaneModKnob;
class OrvaneSlider;
class OrvaneSyncSlider;
class OrvaneToggleButton_V2;
class ZEKComboBox;
class ZEKWaveformSelectComponent;

// Three drop zones of one slider input, connection slots 0, 1, 2.
using SliderZones = std::array<ConnectionTarget*, 3>;

class PhaserModule : public OrvaneMasterFxModule
{
public:
    PhaserModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~PhaserModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // Null until the constructor runs; the field does not own the component, which is a child of
    // the panel.
    ZEKWaveformSelectComponent* shapeSelector = nullptr;
    OrvaneToggleButton_V2* syncToggle = nullptr;
    ZEKComboBox* stageSelector = nullptr;
    OrvaneModKnob* sweepStartKnob = nullptr;
    OrvaneModKnob* amountKnob = nullptr;
    OrvaneModKnob* rateKnob = nullptr;
    OrvaneKnob* resonanceKnob = nullptr;
};

class ReverbModule : public OrvaneMasterFxModule
{
public:
    ReverbModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~ReverbModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // The reverb takes its size modulation here.
    static constexpr int sizeInput = 6;

    // Plain knobs have no drop zones; only sizeKnob here is modulatable.
    OrvaneKnob* preDelayKnob = nullptr;
    OrvaneKnob* diffuseKnob = nullptr;
    OrvaneModKnob* sizeKnob = nullptr;
    OrvaneKnob* inputLowKnob = nullptr;
    OrvaneKnob* inputHighKnob = nullptr;
    OrvaneKnob* reverbLowKnob = nullptr;
    OrvaneKnob* reverbHighKnob = nullptr;
};

class EchoModule : public OrvaneMasterFxModule
{
public:
    EchoModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~EchoModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    OrvaneToggleButton_V2* syncToggle = nullptr;
    OrvaneSyncSlider* timeSlider = nullptr;
    // Value-initialised to three nulls until sliderZones fills them.
    SliderZones timeZones {};
    OrvaneModKnob* feedbackKnob = nullptr;
    OrvaneModKnob* lowCutKnob = nullptr;
    OrvaneModKnob* highCutKnob = nullptr;
};

// The double and the ping-pong echo share their layout: two time sliders.
class TwinEchoModule : public OrvaneMasterFxModule
{
public:
    // Declared once here; DoubleEchoModule and PingPongEchoModule inherit it without overriding.
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    OrvaneToggleButton_V2* syncToggle = nullptr;
    OrvaneSyncSlider* firstTimeSlider = nullptr;
    SliderZones firstTimeZones {};
    OrvaneSyncSlider* secondTimeSlider = nullptr;
    SliderZones secondTimeZones {};
    OrvaneModKnob* feedbackKnob = nullptr;
    OrvaneModKnob* lowCutKnob = nullptr;
    OrvaneModKnob* highCutKnob = nullptr;

protected:
    // Filled by aggregate initialisation in the two derived constructors, so the fields' order is
    // their argument order; inserting or moving a field shifts every later value.
    struct Layout
    {
        int moduleType;
        const char* firstCaption;
        const char* firstName;
        int firstTime;
        const char* secondCaption;
        const char* secondName;
        int secondTime;
        int feedback, lowCut, highCut, sync;   // indexes in the module
        const char* lowCutName;
        const char* highCutName;
        // Modulation inputs of the low- and high-cut knobs; the two echoes give them in opposite
        // order.
        int lowCutInput, highCutInput;
    };

    // Protected: only the two derived echoes construct it.
    TwinEchoModule (ZEKEditorInterface* owner, int moduleId, const juce::String& displayName, int mixParameter,
                    int outParameter, const Layout& layout);
    // Deletes the children for both derived echoes, whose destructors are defaulted.
    ~TwinEchoModule() override;
};

class DoubleEchoModule : public TwinEchoModule
{
public:
    DoubleEchoModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~DoubleEchoModule() override;
};

class PingPongEchoModule : public TwinEchoModule
{
public:
    PingPongEchoModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~PingPongEchoModule() override;
};

class ChorusModule : public OrvaneMasterFxModule
{
public:
    ChorusModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~ChorusModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    ZEKWaveformSelectComponent* shapeSelector = nullptr;
    OrvaneToggleButton_V2* syncToggle = nullptr;
    OrvaneModKnob* rateKnob = nullptr;
    OrvaneModKnob* depthKnob = nullptr;
    OrvaneKnob* feedbackKnob = nullptr;
    OrvaneKnob* delayTimeKnob = nullptr;
    OrvaneKnob* spreadKnob = nullptr;
};

class PannerModule : public OrvaneMasterFxModule
{
public:
    PannerModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~PannerModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // Made bipolar, unlike every other modulatable knob of these panels.
    OrvaneModKnob* panKnob = nullptr;
};

class BucketDelayModule : public OrvaneMasterFxModule
{
public:
    BucketDelayModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~BucketDelayModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // The same time slider and zones as the echo, without the cut knobs.
    OrvaneToggleButton_V2* syncToggle = nullptr;
    OrvaneSyncSlider* timeSlider = nullptr;
    SliderZones timeZones {};
    OrvaneModKnob* feedbackKnob = nullptr;
};

class TubeDistortionModule : public OrvaneMasterFxModule
{
public:
    TubeDistortionModule (ZEKEditorInterface* owner, int moduleId, int mixParameter, int outParameter);
    ~TubeDistortionModule() override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // A plain linear slider, not a sync slider: the drive has no sync row.
    OrvaneSlider* driveSlider = nullptr;
    SliderZones driveZones {};
    OrvaneModKnob* crunchKnob = nullptr;
    OrvaneModKnob* lowCutKnob = nullptr;
    OrvaneModKnob* highCutKnob = nullptr;
};
