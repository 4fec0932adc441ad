#pragma once

#include "framework/ModuleParameters.h"
#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneModKnob;
class ZEKFilterResponse;
class ZEKFilterTypeSelectComponent;

// The single filter's panel: its response curve, the type buttons and the
// cutoff and resonance knobs with their drop zones.
class SimpleFilterModule : public OrvaneModuleComponent
{
public:
    explicit SimpleFilterModule (ZEKEditorInterface* owner);
    ~SimpleFilterModule() override;

    void setValuePopupParent (bool enabled, juce::Component* parent) override;
    // Only the bound children hear it; the labels keep theirs.
    void setModuleEnabled (bool enabled) override;

    static constexpr int engineModule = ModuleId::singleFilter;
    static constexpr int frequencyParameter = getParameterIndex (engineModule, SingleFilterParameter::Freq);
    static constexpr int resonanceParameter = getParameterIndex (engineModule, SingleFilterParameter::Res);
    static constexpr int typeParameter = getParameterIndex (engineModule, SingleFilterParameter::FilterType);

    OrvaneModKnob* frequencyKnob = nullptr;
    OrvaneModKnob* resonanceKnob = nullptr;
    ZEKFilterResponse* responseDisplay = nullptr;
    ZEKFilterTypeSelectComponent* typeSelector = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleFilterModule)
};
