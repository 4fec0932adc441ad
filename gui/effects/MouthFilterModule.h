/*
 * Declares the formant filter panel: its set-1 module and parameter rows, computed at compile time
 * from the insert set's layout, and raw pointers to the children the constructor creates. The rows
 * are always set-1 rows; the constructor moves them to set 2 for any other module id.
 */
#pragma once

#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/slots/OrvaneModuleComponent.h"

#include <array>

class ConnectionTarget;
class OrvaneInsertFxSlider;
class OrvaneLabel;
class OrvaneSlider;
class ZEKComboBox;

// The formant filter's panel: three vowels and the fader that moves between
// them, with three drop zones for the fader's modulation input.
class MouthFilterModule : public OrvaneModuleComponent
{
public:
    MouthFilterModule (ZEKEditorInterface* owner, int moduleId);
    ~MouthFilterModule() override;

    void paint (juce::Graphics& g) override;
    void setValuePopupParent (bool enabled, juce::Component* parent) override;

    // The mouth filter's INSERTFX1 module; comparing a panel's module id with it picks the
    // parameter set.
    static constexpr int setOneModule = insertfx::setOneModuleOf (ModuleType::MouthFilter);
    static constexpr int mixRow = insertfx::setOneRowOf (ModuleType::MouthFilter, MouthFilterParameter::InputMix);
    static constexpr int firstShapeRow = insertfx::setOneRowOf (ModuleType::MouthFilter, MouthFilterParameter::Shape1);
    static constexpr int faderRow = insertfx::setOneRowOf (ModuleType::MouthFilter, MouthFilterParameter::ShapeFader);
    static constexpr int outRow = insertfx::setOneRowOf (ModuleType::MouthFilter, MouthFilterParameter::OutVol);
    // The input index on this panel's module that all three drop zones connect to.
    static constexpr int faderInput = 2;

    OrvaneInsertFxSlider* mixSlider = nullptr;
    OrvaneInsertFxSlider* outSlider = nullptr;
    ZEKComboBox* shapeBox1 = nullptr;
    ZEKComboBox* shapeBox2 = nullptr;
    ZEKComboBox* shapeBox3 = nullptr;
    OrvaneSlider* shapeFader = nullptr;
    // Starts as nulls; the constructor fills every entry.
    std::array<ConnectionTarget*, 3> faderTargets {};
    OrvaneLabel* mixLabel = nullptr;
    OrvaneLabel* outLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouthFilterModule)
};
