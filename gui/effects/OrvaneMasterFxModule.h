#pragma once

// The common part of the nine master-effect panels: the "mix" and "out"
// columns at the right edge, each a vertical level slider with one drop
// zone under it. The panels add their own controls left of x 266.

#include "framework/ModuleParameters.h"
#include "gui/slots/OrvaneModuleComponent.h"

class ConnectionTarget;
class OrvaneLabel;
class OrvaneMasterFxSlider;

class OrvaneMasterFxModule : public OrvaneModuleComponent
{
public:
    OrvaneMasterFxModule (ZEKEditorInterface* owner, int moduleId, const juce::String& displayName, int mixParameter,
                          int outParameter, int mixInput, int outInput);
    ~OrvaneMasterFxModule() override;

    // The master-effect modules of the three sets: set s (0..2) runs from
    // firstModuleOfSet1 + modulesPerSet s and edits the parameter rows of set 1
    // plus parametersPerSet s.
    static constexpr int firstModuleOfSet1 = ModuleId::firstMasterEffect (1);
    static constexpr int modulesPerSet = ModuleId::firstMasterEffect (2) - ModuleId::firstMasterEffect (1);
    static constexpr int parametersPerSet = getParameterIndex (ModuleId::firstMasterEffect (2), 0)
                                            - getParameterIndex (ModuleId::firstMasterEffect (1), 0);
    static constexpr int effectsPerSet = ModuleId::stereoBypass (1) - ModuleId::firstMasterEffect (1);

    // The set (0..2) of a master-effect module id, or -1.
    static int setOfModule (int moduleId) noexcept;

    // The row of set 1 moved into this panel's set.
    int parameterInSet (int set1Parameter) const noexcept { return set1Parameter + parametersPerSet * juce::jmax (0, setOfModule (moduleId)); }

    OrvaneMasterFxSlider* mixSlider = nullptr;
    OrvaneMasterFxSlider* outSlider = nullptr;
    ConnectionTarget* mixTarget = nullptr;
    ConnectionTarget* outTarget = nullptr;
    OrvaneLabel* mixLabel = nullptr;
    OrvaneLabel* outLabel = nullptr;

protected:
    // Hands the flag and parent to every child that shows a bubble: the
    // level sliders, knobs and sliders (a modulatable knob's inner knob) for
    // the value, every drop zone for the amount. Toggles and selectors get nothing.
    void handValuePopupToControls (bool enabled, juce::Component* parent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMasterFxModule)
};
