/*
 * Extends the knob with a second listened parameter that switches tempo sync. While sync is on,
 * the value text is a division picked from a 27-entry table by the normalised value; otherwise it
 * is the plain value with two decimals and the unit. The constructor registers for the sync
 * parameter and the destructor unregisters, both on syncParameterIndex.
 */
#include "gui/framework/OrvaneSyncKnob.h"

#include "framework/ParameterInfo.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"

namespace
{
constexpr int divisionCount = 27;
const char* const divisions[divisionCount] = {
    "64*bpm", "48*bpm", "32*bpm", "24*bpm", "16*bpm", "12*bpm", "8*bpm",
    "7*bpm", "6*bpm", "5*bpm", "4*bpm", "3*bpm", "2*bpm", "bpm",
    "bpm/2", "bpm/3", "bpm/4", "bpm/5", "bpm/6", "bpm/7", "bpm/8",
    "bpm/12", "bpm/16", "bpm/24", "bpm/32", "bpm/48", "bpm/64"
};
} // namespace

OrvaneSyncKnob::OrvaneSyncKnob (const juce::String& name, ZEKEditorInterface* e, int index,
                                int size, bool bipolar, juce::Colour c, int syncIndex)
    : OrvaneKnob (name, e, index, size, bipolar, c), syncParameterIndex (syncIndex)
{
    editor->addParameterListener (syncParameterIndex, this);
}

OrvaneSyncKnob::~OrvaneSyncKnob()
{
    editor->removeParameterListener (syncParameterIndex, this);
}

juce::String OrvaneSyncKnob::divisionText (double normalised)
{
    return divisions[widgetvalues::tableStep (normalised, divisionCount)];
}

void OrvaneSyncKnob::refreshParameters()
{
    setValue (sanitise (editor->getParameter (parameterIndex)), juce::dontSendNotification);
    // Sync counts as on only at exactly 1.0, so any normalised value in between reads as off.
    syncOn = editor->getParameter (syncParameterIndex) == 1.0f;
}

void OrvaneSyncKnob::parameterChanged (int index, float normalised, float plain)
{
    if (index == syncParameterIndex)
    {
        // Uses the same test as refreshParameters. Returning here keeps a sync switch from being
        // shown as a value change.
        syncOn = normalised == 1.0f;
        return;
    }
    if (index == parameterIndex)
        showSyncedChange (normalised, getValueText (normalised, plain));
}

juce::String OrvaneSyncKnob::getValueText (double normalised, double plain)
{
    if (syncOn)
        return divisionText (normalised);
    const juce::String unit = parameterInfo != nullptr ? parameterInfo->unitLabel : juce::String();
    return juce::String (widgetvalues::finiteOrZero (plain), 2) + " " + unit;
}
