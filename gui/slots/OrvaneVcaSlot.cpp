/*
 * Builds the output-level panel and its slot. The constructor registers nothing for fading, so the
 * label and knob keep their look through any fade. The destructor frees both children.
 */
#include "gui/slots/OrvaneVcaSlot.h"

#include "gui/slots/PanelBuilding.h"

OrvaneVcaModule::OrvaneVcaModule (ZEKEditorInterface* e)
    : OrvaneModuleComponent (e, "output", "vca", engineModule, false)
{
    // The label's pointer is not kept; deleteAllChildren still frees it.
    auto* label = panelbuild::addLabel (*this, "level", { 149, 25, 56, 20 });
    // Stored only: the label keeps drawing in its faded text colour.
    label->setCustomColour (ZEKPalette::colour (ZEKPalette::labelText), false);
    levelKnob = panelbuild::addKnob (*this, "Level", levelParameter, 1, 3, 3, false, panelbuild::accent(), { 149, 42 },
                                     1);
}

OrvaneVcaModule::~OrvaneVcaModule()
{
    deleteAllChildren();
}

void OrvaneVcaModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    panelbuild::setValuePopup (levelKnob, enabled, parent);
}

OrvaneVcaSlot::OrvaneVcaSlot (ZEKEditorInterface* e, ViewPortListener* listener)
    : ModuleSlot (e, listener, slotNumber, false, true)
{
    addModule (new OrvaneVcaModule (e));
}

OrvaneVcaSlot::~OrvaneVcaSlot() = default;
