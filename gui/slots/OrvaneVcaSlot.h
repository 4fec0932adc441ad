#pragma once

#include "framework/ModuleParameters.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneModKnob;

// The output amplifier's panel: one level knob. Nothing fades: the slot
// cannot be switched off.
class OrvaneVcaModule : public OrvaneModuleComponent
{
public:
    explicit OrvaneVcaModule (ZEKEditorInterface* owner);
    ~OrvaneVcaModule() override;

    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    static constexpr int engineModule = ModuleId::vca;
    static constexpr int levelParameter = getParameterIndex (engineModule, VcaParameter::Level);

    OrvaneModKnob* levelKnob = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneVcaModule)
};

// The VCA slot: one panel titled "output", no on/off button.
class OrvaneVcaSlot : public ModuleSlot
{
public:
    OrvaneVcaSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener);
    ~OrvaneVcaSlot() override;

    static constexpr int slotNumber = 20;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneVcaSlot)
};
