/*
 * Builds the feedback panel's two knobs and their captions, and places the panel in a slot of its
 * own. The knobs and labels are created as children through panelbuild and then registered with
 * addFadeComponent.
 */
#include "gui/slots/OrvaneFeedbackSlot.h"

#include "gui/slots/PanelBuilding.h"

OrvaneFeedbackModule::OrvaneFeedbackModule (ZEKEditorInterface* e)
    : OrvaneModuleComponent (e, "feedback", "feedback", engineModule, false)
{
    tuneLabel = panelbuild::addLabel (*this, "tune", { 112, 25, 96, 20 });
    // The tune knob is set to display kind 1, with a semitone range of -24 to 24.
    tuneKnob = panelbuild::addKnob (*this, "Tune", tuneParameter, 0, 3, 3, true, panelbuild::accent(), { 132, 42 }, 1);
    tuneKnob->knob->displayKind = 1;
    tuneKnob->knob->semitoneMinimum = -24;
    tuneKnob->knob->semitoneMaximum = 24;

    levelLabel = panelbuild::addLabel (*this, "level", { 177, 25, 86, 20 });
    levelKnob = panelbuild::addKnob (*this, "Level", levelParameter, 1, 0, 1, false, panelbuild::accent(), { 197, 42 },
                                     1);

    addFadeComponent (tuneKnob);
    addFadeComponent (levelKnob);
    addFadeComponent (tuneLabel);
    addFadeComponent (levelLabel);
}

OrvaneFeedbackModule::~OrvaneFeedbackModule()
{
    // Knobs and labels are held as raw pointers, so the panel deletes its children itself.
    deleteAllChildren();
}

void OrvaneFeedbackModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    panelbuild::setValuePopup (tuneKnob, enabled, parent);
    panelbuild::setValuePopup (levelKnob, enabled, parent);
}

OrvaneFeedbackSlot::OrvaneFeedbackSlot (ZEKEditorInterface* e, ViewPortListener* listener)
    : ModuleSlot (e, listener, slotNumber, true, true)
{
    // After addModule, the slot owns the panel.
    addModule (new OrvaneFeedbackModule (e));
}

OrvaneFeedbackSlot::~OrvaneFeedbackSlot() = default;
