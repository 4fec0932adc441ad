/*
 * Builds the five two-knob insert panels through one constructor driven by a static layout per
 * effect type. TwoKnobPanel turns each parameter index of the layout into a set-1 or set-2 row,
 * builds the frame, then two captions at x 120 and 178 and the two modulatable knobs through
 * panelbuild::addKnob, putting each in the fade list in that order. The derived classes only pass
 * their layout; the destructor frees every child and setValuePopupParent reaches the column
 * sliders and both knobs.
 */
#include "gui/effects/OrvaneInsertFxKnobPanels.h"

#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/slots/PanelBuilding.h"

namespace insertfx
{
TwoKnobPanel::TwoKnobPanel (ZEKEditorInterface* e, int id, const KnobPanelLayout& layout)
    : OrvaneModuleComponent (e, layout.title, layout.title, id, true)
{
    // Any module id other than the set-1 module binds set 2.
    const int setOneModule = setOneModuleOf (layout.moduleType);
    // For the fuzz, row (fuzz::Amount) is Amount's set-1 row when id is the set-1 module,
    // otherwise that row plus setTwoRowOffset.
    auto row = [&] (int indexInModule) {
        return rowFor (setOneRowOf (layout.moduleType, indexInModule), setOneModule, id);
    };

    buildFrame (*this, row (layout.mix), row (layout.out), { mixLabel, outLabel, mixSlider, outSlider });

    // Each caption is 56 px wide at y 25 and is added to the fade list; the panel keeps no pointer
    // to it.
    auto caption = [this] (const char* name, const char* text, int x) {
        auto* label = new OrvaneLabel (name, text, juce::Justification::centred, false, 13.0f);
        addAndMakeVisible (label);
        label->setBounds (x, 25, 56, 20);
        addFadeComponent (label);
    };
    caption (layout.caption1Name, layout.caption1Text, 120);
    caption (layout.caption2Name, layout.caption2Text, 178);

    // The first knob passes layout.knob1Zones, which is 3 for the phaser and ring modulator and 1
    // for the rest, where the second knob always passes 1.
    knob1 = panelbuild::addKnob (*this, layout.knob1Name, row (layout.knob1), 1, 3,
                                 layout.knob1Zones, false, panelbuild::accent(), { 120, 42 }, 2);
    addFadeComponent (knob1);
    knob2 = panelbuild::addKnob (*this, layout.knob2Name, row (layout.knob2), 2, 3, 1,
                                 false, panelbuild::accent(), { 178, 42 }, 2);
    addFadeComponent (knob2);
}

TwoKnobPanel::~TwoKnobPanel()
{
    deleteAllChildren();  // last child first
}

// Passing true draws the divider at x 266 as well as the one at x 308.75.
void TwoKnobPanel::paint (juce::Graphics& g) { paintDividers (g, moduleEnabled, true); }

void TwoKnobPanel::setValuePopupParent (bool enabled, juce::Component* parent)
{
    setSliderPopups (mixSlider, outSlider, enabled, parent);
    panelbuild::setValuePopup (knob1, enabled, parent);
    panelbuild::setValuePopup (knob2, enabled, parent);
}
} // namespace insertfx

namespace
{
namespace fuzz = FuzzDistortionParameter;
namespace drive = OverDriveParameter;
namespace phaser = PhaserFilterParameter;
namespace crusher = CrusherParameter;
namespace ringMod = RingModParameter;
} // namespace

using insertfx::KnobPanelLayout;

// Field order: title, module type, mix and out indexes, caption 1 name and text, knob 1 name,
// index and knob1Zones, then caption 2 name and text, knob 2 name and index.
const KnobPanelLayout FuzzModule::layout { "fuzz distortion", ModuleType::FuzzDistortion, fuzz::InputMix, fuzz::OutVol,
                                           "fuzz", "fuzz", "Fuzz", fuzz::Amount, 1,
                                           "tone", "tone", "Tone", fuzz::Tone };
const KnobPanelLayout OverdriveModule::layout { "overdrive", ModuleType::OverDrive, drive::InputMix, drive::OutVol,
                                                "drive", "drive", "Drive", drive::Amount, 1,
                                                "tone", "tone", "Tone", drive::Tone };
// Caption names and texts differ here: "frequency" shows "freq" and "resonance" shows "reso".
const KnobPanelLayout PhaserFilterModule::layout { "phaser filter", ModuleType::PhaserFilter, phaser::InputMix,
                                                   phaser::OutVol, "frequency", "freq", "Freq", phaser::PhaserFreq, 3,
                                                   "resonance", "reso", "res", phaser::Res };
const KnobPanelLayout CrusherModule::layout { "crusher", ModuleType::Crusher, crusher::InputMix, crusher::OutVol,
                                              "crush", "crush", "Crush", crusher::BitCrush, 1,
                                              "rate", "rate", "Rate", crusher::RateCrush };
const KnobPanelLayout RingmodModule::layout { "ring modulator", ModuleType::RingMod, ringMod::InputMix, ringMod::OutVol,
                                              "freq", "freq", "Freq", ringMod::SineFreq, 3,
                                              "amount", "amount", "Amount", ringMod::Amount };

// Each constructor only forwards its own static layout; all building happens in TwoKnobPanel.
FuzzModule::FuzzModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, layout) {}
OverdriveModule::OverdriveModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, layout) {}
PhaserFilterModule::PhaserFilterModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, layout) {}
CrusherModule::CrusherModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, layout) {}
RingmodModule::RingmodModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, layout) {}
