#pragma once

#include "framework/ModuleParameters.h"
#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneModKnob;
class ZEK3DToggleButton;
class ZEKFilterResponse;
class ZEKFilterTypeSelectComponent;

// The dual filter's panel: both response curves in one display, a type
// selector and a cutoff and resonance knob per filter, and the switch
// between serial and parallel routing.
class DualFilterModule : public OrvaneModuleComponent
{
public:
    explicit DualFilterModule (ZEKEditorInterface* owner);
    ~DualFilterModule() override;

    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    // Only the bound children hear it; the labels keep theirs and the panel
    // keeps no copy.
    void setModuleEnabled (bool enabled) override;

    static constexpr int engineModule = ModuleId::dualFilter;
    static constexpr int filter1FrequencyParameter = getParameterIndex (engineModule, DualFilterParameter::Filter1Freq);
    static constexpr int filter1ResonanceParameter = getParameterIndex (engineModule, DualFilterParameter::Filter1Res);
    static constexpr int filter1TypeParameter = getParameterIndex (engineModule, DualFilterParameter::Filter1Type);
    static constexpr int filter2FrequencyParameter = getParameterIndex (engineModule, DualFilterParameter::Filter2Freq);
    static constexpr int filter2ResonanceParameter = getParameterIndex (engineModule, DualFilterParameter::Filter2Res);
    static constexpr int filter2TypeParameter = getParameterIndex (engineModule, DualFilterParameter::Filter2Type);
    // 0 serial, 1 parallel
    static constexpr int routingParameter = getParameterIndex (engineModule, DualFilterParameter::SerialParallel);
    static constexpr juce::uint32 filter2Colour = 0xFFFF9924u;

    OrvaneModKnob* filter1FrequencyKnob = nullptr;
    OrvaneModKnob* filter1ResonanceKnob = nullptr;
    OrvaneModKnob* filter2FrequencyKnob = nullptr;
    OrvaneModKnob* filter2ResonanceKnob = nullptr;
    ZEKFilterResponse* responseDisplay = nullptr;
    ZEKFilterTypeSelectComponent* filter1TypeSelector = nullptr;
    ZEKFilterTypeSelectComponent* filter2TypeSelector = nullptr;
    ZEK3DToggleButton* routingToggle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualFilterModule)
};
