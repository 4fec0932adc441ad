#pragma once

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

    static constexpr int engineModule = 29;
    static constexpr int frequencyParameter = 143;
    static constexpr int resonanceParameter = 144;
    static constexpr int typeParameter = 145;

    OrvaneModKnob* frequencyKnob = nullptr;
    OrvaneModKnob* resonanceKnob = nullptr;
    ZEKFilterResponse* responseDisplay = nullptr;
    ZEKFilterTypeSelectComponent* typeSelector = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleFilterModule)
};
