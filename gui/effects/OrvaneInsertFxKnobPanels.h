#pragma once

// The five insert panels of two captioned modulatable knobs: fuzz,
// overdrive, phaser filter, crusher and ring modulator.

#include "gui/slots/OrvaneModuleComponent.h"

class OrvaneInsertFxSlider;
class OrvaneLabel;
class OrvaneModKnob;

namespace insertfx
{
// One panel's own part. Parameters are indexes in the module.
struct KnobPanelLayout
{
    const char* title;
    int moduleType;
    int mix, out;
    const char* caption1Name;
    const char* caption1Text;
    const char* knob1Name;
    int knob1;
    int knob1Zones;
    const char* caption2Name;
    const char* caption2Text;
    const char* knob2Name;
    int knob2;
};

// The shared body of the five panels: the frame, then both knobs.
class TwoKnobPanel : public OrvaneModuleComponent
{
public:
    TwoKnobPanel (ZEKEditorInterface* owner, int moduleId, const KnobPanelLayout& layout);
    ~TwoKnobPanel() override;

    void paint (juce::Graphics& g) override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    OrvaneModKnob* knob1 = nullptr;
    OrvaneModKnob* knob2 = nullptr;
    OrvaneLabel* mixLabel = nullptr;
    OrvaneLabel* outLabel = nullptr;
    OrvaneInsertFxSlider* mixSlider = nullptr;
    OrvaneInsertFxSlider* outSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoKnobPanel)
};
} // namespace insertfx

class FuzzModule : public insertfx::TwoKnobPanel
{
public:
    FuzzModule (ZEKEditorInterface* owner, int moduleId);
    static const insertfx::KnobPanelLayout layout;
};

class OverdriveModule : public insertfx::TwoKnobPanel
{
public:
    OverdriveModule (ZEKEditorInterface* owner, int moduleId);
    static const insertfx::KnobPanelLayout layout;
};

// The phaser filter's stage count has no control here.
class PhaserFilterModule : public insertfx::TwoKnobPanel
{
public:
    PhaserFilterModule (ZEKEditorInterface* owner, int moduleId);
    static const insertfx::KnobPanelLayout layout;
};

class CrusherModule : public insertfx::TwoKnobPanel
{
public:
    CrusherModule (ZEKEditorInterface* owner, int moduleId);
    static const insertfx::KnobPanelLayout layout;
};

class RingmodModule : public insertfx::TwoKnobPanel
{
public:
    RingmodModule (ZEKEditorInterface* owner, int moduleId);
    static const insertfx::KnobPanelLayout layout;
};
