/*
 * Builds the single filter's panel in the constructor. It places a response display bound to the
 * single filter, two labels, the frequency and resonance knobs and the type selector, each at
 * fixed pixel bounds and each handed to addFadeComponent. The children are held as raw pointers,
 * and the destructor frees them with deleteAllChildren.
 */
#include "gui/effects/SimpleFilterModule.h"

#include "gui/effects/ZEKFilterResponse.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "gui/slots/PanelBuilding.h"

SimpleFilterModule::SimpleFilterModule (ZEKEditorInterface* e)
    : OrvaneModuleComponent (e, "filter", "filter", engineModule, false)
{
    // Mode 0 makes the display listen to the single filter's frequency, resonance and type rows.
    responseDisplay = new ZEKFilterResponse (e, 0);
    addAndMakeVisible (responseDisplay);
    responseDisplay->setBounds (13, 32, 327, 95);
    addFadeComponent (responseDisplay);

    addFadeComponent (panelbuild::addLabel (*this, "frequency", { 129, 131, 96, 11 }));

    frequencyKnob = panelbuild::addKnob (*this, "Freq", frequencyParameter, 1, 3, 3, false, panelbuild::accent(),
                                         { 149, 144 }, 2);
    addFadeComponent (frequencyKnob);

    addFadeComponent (panelbuild::addLabel (*this, "resonance", { 210, 132, 86, 10 }));

    resonanceKnob = panelbuild::addKnob (*this, "Resonance", resonanceParameter, 2, 0, 1, false, panelbuild::accent(),
                                         { 230, 144 }, 2);
    // Resonance is set finer than the other knobs.
    resonanceKnob->knob->setRange (0.0, 1.0, 0.001);
    addFadeComponent (resonanceKnob);

    typeSelector = new ZEKFilterTypeSelectComponent (e, typeParameter, false, panelbuild::accent());
    addAndMakeVisible (typeSelector);
    typeSelector->setBounds (30, 133, 103, 33);
    addFadeComponent (typeSelector);
}

SimpleFilterModule::~SimpleFilterModule()
{
    // Frees every child added in the constructor, labels included, since none is held by an owning
    // pointer.
    deleteAllChildren();
}

void SimpleFilterModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    // Only the two knobs are given the pop-up parent.
    panelbuild::setValuePopup (frequencyKnob, enabled, parent);
    panelbuild::setValuePopup (resonanceKnob, enabled, parent);
}

void SimpleFilterModule::setModuleEnabled (bool enabled)
{
    frequencyKnob->setModuleEnabled (enabled);
    resonanceKnob->setModuleEnabled (enabled);
    responseDisplay->setModuleEnabled (enabled);
    typeSelector->setModuleEnabled (enabled);
}
