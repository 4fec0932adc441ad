/*
 * Declares the feedback panel, with its compile-time parameter indices, and the single-panel slot
 * that holds it. The indices come from the engine module id through getParameterIndex. The raw
 * child pointers are set by the panel's constructor and freed by its destructor.
 */
#pragma once

#include "framework/ModuleParameters.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneLabel;
class OrvaneModKnob;

// The pitched feedback line's panel: tune in semitones and level.
class OrvaneFeedbackModule : public OrvaneModuleComponent
{
public:
    explicit OrvaneFeedbackModule (ZEKEditorInterface* owner);
    ~OrvaneFeedbackModule() override;

    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // The module id from which both parameter indices are computed.
    static constexpr int engineModule = ModuleId::feedback;
    static constexpr int tuneParameter = getParameterIndex (engineModule, FeedbackParameter::FeedbackTune);
    static constexpr int levelParameter = getParameterIndex (engineModule, FeedbackParameter::FeedbackLevel);

    OrvaneLabel* tuneLabel = nullptr;
    OrvaneLabel* levelLabel = nullptr;
    OrvaneModKnob* tuneKnob = nullptr;
    OrvaneModKnob* levelKnob = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneFeedbackModule)
};

// The FEEDBACK slot: one panel, an on/off button, a single title.
class OrvaneFeedbackSlot : public ModuleSlot
{
public:
    OrvaneFeedbackSlot (ZEKEditorInterface* owner, ViewPortListener* viewPortListener);
    ~OrvaneFeedbackSlot() override;

    // The id passed to the ModuleSlot base, which slotChanged matches against the library's slot
    // id.
    static constexpr int slotNumber = 6;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneFeedbackSlot)
};
