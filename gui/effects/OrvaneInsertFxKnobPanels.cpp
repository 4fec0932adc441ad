#include "gui/effects/OrvaneInsertFxKnobPanels.h"

#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/slots/PanelBuilding.h"

namespace insertfx
{
TwoKnobPanel::TwoKnobPanel (ZEKEditorInterface* e, int id, const KnobPanelSpec& spec)
    : OrvaneModuleComponent (e, spec.title, spec.title, id, true)
{
    buildFrame (*this, rowFor (spec.mixRow, spec.setOneModule, id), rowFor (spec.outRow, spec.setOneModule, id),
                { mixLabel, outLabel, mixSlider, outSlider });

    auto caption = [this] (const char* name, const char* text, int x) {
        auto* label = new OrvaneLabel (name, text, juce::Justification::centred, false, 13.0f);
        addAndMakeVisible (label);
        label->setBounds (x, 25, 56, 20);
        addFadeComponent (label);
    };
    caption (spec.caption1Name, spec.caption1Text, 120);
    caption (spec.caption2Name, spec.caption2Text, 178);

    knob1 = panelbuild::addKnob (*this, spec.knob1Name, rowFor (spec.knob1Row, spec.setOneModule, id), 1, 3,
                                 spec.knob1Zones, false, panelbuild::accent(), { 120, 42 }, 2);
    addFadeComponent (knob1);
    knob2 = panelbuild::addKnob (*this, spec.knob2Name, rowFor (spec.knob2Row, spec.setOneModule, id), 2, 3, 1,
                                 false, panelbuild::accent(), { 178, 42 }, 2);
    addFadeComponent (knob2);
}

TwoKnobPanel::~TwoKnobPanel()
{
    deleteAllChildren();  // last child first
}

void TwoKnobPanel::paint (juce::Graphics& g) { paintDividers (g, moduleEnabled, true); }

void TwoKnobPanel::setValuePopupParent (bool enabled, juce::Component* parent)
{
    setSliderPopups (mixSlider, outSlider, enabled, parent);
    panelbuild::setValuePopup (knob1, enabled, parent);
    panelbuild::setValuePopup (knob2, enabled, parent);
}
} // namespace insertfx

const insertfx::KnobPanelSpec FuzzModule::spec { "fuzz distortion", 21, 108, 111, "fuzz", "fuzz", "Fuzz", 109, 1,
                                                 "tone", "tone", "Tone", 110 };
const insertfx::KnobPanelSpec OverdriveModule::spec { "overdrive", 22, 112, 115, "drive", "drive", "Drive", 113, 1,
                                                      "tone", "tone", "Tone", 114 };
const insertfx::KnobPanelSpec PhaserFilterModule::spec { "phaser filter", 25, 130, 134, "frequency", "freq", "Freq",
                                                         131, 3, "resonance", "reso", "res", 132 };
const insertfx::KnobPanelSpec CrusherModule::spec { "crusher", 26, 135, 138, "crush", "crush", "Crush", 136, 1,
                                                    "rate", "rate", "Rate", 137 };
const insertfx::KnobPanelSpec RingmodModule::spec { "ring modulator", 27, 139, 142, "freq", "freq", "Freq", 140, 3,
                                                    "amount", "amount", "Amount", 141 };

FuzzModule::FuzzModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, spec) {}
OverdriveModule::OverdriveModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, spec) {}
PhaserFilterModule::PhaserFilterModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, spec) {}
CrusherModule::CrusherModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, spec) {}
RingmodModule::RingmodModule (ZEKEditorInterface* e, int id) : TwoKnobPanel (e, id, spec) {}
