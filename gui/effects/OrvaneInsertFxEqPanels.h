/*
 * Declares the parametric and shelving equaliser panels and the band row type they share. Each
 * panel keeps its set-1 module, the set-1 rows of its mix and out columns, a static bands table
 * whose size sets how many captions and zones it builds, and raw pointers to its children, which
 * the destructor frees through deleteAllChildren.
 */
#pragma once

// The two equaliser panels: the response display on which the bands are
// edited, and a captioned drop zone per band parameter.

#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/slots/OrvaneModuleComponent.h"

#include <array>

class ConnectionTarget;
class OrvaneInsertFxSlider;
class OrvaneLabel;
class ZEKParamEQ;
class ZEKShelvingEQ;

namespace insertfx
{
// One band parameter's caption and drop zone on the row below the display.
struct BandZone
{
    // The caption label's component name; captionText is what it shows and can differ, as "low f"
    // shows "lo f".
    const char* captionName;
    const char* captionText;
    // Panel x of the caption; zoneX is the zone's x on the same row.
    int captionX;
    int zoneX;
    // Input index given to the zone's ConnectionTarget.
    int input;
};
} // namespace insertfx

class ParamEqModule : public OrvaneModuleComponent
{
public:
    ParamEqModule (ZEKEditorInterface* owner, int moduleId);
    ~ParamEqModule() override;

    void paint (juce::Graphics& g) override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // The constructor compares its module id with this to choose set 1 or set 2.
    static constexpr int setOneModule = insertfx::setOneModuleOf (ModuleType::ParamEq);
    static constexpr int mixRow = insertfx::setOneRowOf (ModuleType::ParamEq, ParamEqParameter::InputMix);
    static constexpr int outRow = insertfx::setOneRowOf (ModuleType::ParamEq, ParamEqParameter::OutputVol);
    static const std::array<insertfx::BandZone, 6> bands;  // F1 G1 Q1 F2 G2 Q2

    OrvaneInsertFxSlider* mixSlider = nullptr;
    OrvaneInsertFxSlider* outSlider = nullptr;
    ZEKParamEQ* eqDisplay = nullptr;
    OrvaneLabel* mixLabel = nullptr;
    OrvaneLabel* outLabel = nullptr;
    // One entry per row of bands, filled by buildBandZones.
    std::array<ConnectionTarget*, 6> bandTargets {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamEqModule)
};

class ShelvingEqModule : public OrvaneModuleComponent
{
public:
    ShelvingEqModule (ZEKEditorInterface* owner, int moduleId);
    ~ShelvingEqModule() override;

    void paint (juce::Graphics& g) override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    static constexpr int setOneModule = insertfx::setOneModuleOf (ModuleType::ShelvingEq);
    static constexpr int mixRow = insertfx::setOneRowOf (ModuleType::ShelvingEq, ShelvingEqParameter::InputMix);
    static constexpr int outRow = insertfx::setOneRowOf (ModuleType::ShelvingEq, ShelvingEqParameter::OutputVol);
    static const std::array<insertfx::BandZone, 4> bands;  // low f, low g, high f, high g

    OrvaneInsertFxSlider* mixSlider = nullptr;
    OrvaneInsertFxSlider* outSlider = nullptr;
    ZEKShelvingEQ* eqDisplay = nullptr;
    OrvaneLabel* mixLabel = nullptr;
    OrvaneLabel* outLabel = nullptr;
    // One entry per row of bands, filled by buildBandZones.
    std::array<ConnectionTarget*, 4> bandTargets {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShelvingEqModule)
};
