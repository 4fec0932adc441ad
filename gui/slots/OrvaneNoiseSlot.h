#pragma once

#include "framework/ModuleParameters.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneLabel;
class OrvaneModKnob;
class OrvaneNoHighlightToggleButton;

// The noise generator's panel: its filter frequency, the lo/hi filter type
// and the noise as a modulation source.
class OrvaneNoiseModule : public OrvaneModuleComponent
{
public:
    explicit OrvaneNoiseModule (ZEKEditorInterface* owner);
    ~OrvaneNoiseModule() override;

    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    static constexpr int engineModule = ModuleId::noise;
    static constexpr int frequencyParameter = getParameterIndex (engineModule, NoiseParameter::FilterFreq);
    static constexpr int filterTypeParameter = getParameterIndex (engineModule, NoiseParameter::FilterType);

    OrvaneLabel* frequencyLabel = nullptr;
    OrvaneModKnob* frequencyKnob = nullptr;
    OrvaneNoHighlightToggleButton* filterTypeToggle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneNoiseModule)
};

// The NOISE slot: one panel, an on/off button, a single title.
class OrvaneNoiseSlot : public ModuleSlot
{
public:
    OrvaneNoiseSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener);
    ~OrvaneNoiseSlot() override;

    static constexpr int slotNumber = 5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneNoiseSlot)
};
