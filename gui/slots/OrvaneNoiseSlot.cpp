/*
 * Builds the noise panel's widgets and wraps the panel in its slot. The constructor adds the
 * frequency label and knob and the lo/hi toggle, each registered for fading, then the connection
 * source, which is placed but never added to the fade list. The destructor frees every child,
 * since the panel creates them with new and keeps only raw pointers.
 */
#include "gui/slots/OrvaneNoiseSlot.h"

#include "gui/framework/OrvaneNoHighlightToggleButton.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/PanelBuilding.h"

OrvaneNoiseModule::OrvaneNoiseModule (ZEKEditorInterface* e)
    : OrvaneModuleComponent (e, "noise", "noise", engineModule, false)
{
    frequencyLabel = panelbuild::addLabel (*this, "frequency", { 112, 25, 96, 20 });
    addFadeComponent (frequencyLabel);

    frequencyKnob = panelbuild::addKnob (*this, "frequency", frequencyParameter, 0, 3, 3, false,
                                         ZEKPalette::colour (ZEKPalette::slotNoise), { 132, 42 }, 2);
    addFadeComponent (frequencyKnob);

    // Built directly rather than through panelbuild; it is bound to filterTypeParameter and shows
    // "lo" and "hi".
    filterTypeToggle = new OrvaneNoHighlightToggleButton ("LoHi", owner, filterTypeParameter, "lo", "hi");
    addAndMakeVisible (filterTypeToggle);
    filterTypeToggle->setBounds (274, 29, 35, 17);
    addFadeComponent (filterTypeToggle);

    // The source dot does not fade with the slot.
    connectionSource = new ConnectionSource (owner, identifier, 0);
    addAndMakeVisible (connectionSource);
    connectionSource->setBounds (1, 2, 26, 26);
}

OrvaneNoiseModule::~OrvaneNoiseModule()
{
    // Children go first; the base destructor then deletes the sub-preset button if still there.
    deleteAllChildren();
}

void OrvaneNoiseModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    // Only the frequency knob gets a value pop-up; the toggle and the source are left alone.
    panelbuild::setValuePopup (frequencyKnob, enabled, parent);
}

OrvaneNoiseSlot::OrvaneNoiseSlot (ZEKEditorInterface* e, ViewPortListener* listener)
    : ModuleSlot (e, listener, slotNumber, true, true)
{
    addModule (new OrvaneNoiseModule (e));
}

OrvaneNoiseSlot::~OrvaneNoiseSlot() = default;
