/*
 * Bar-slider form of the tempo-sync control: it listens to a sync parameter beside its own, and
 * both getValueText and change notifications go through getSyncText. With sync on, one of two
 * 15-entry tables is indexed by the normalised value, the arpeggiator's being chosen by the
 * parameter's short name; otherwise the plain value is shown with one decimal and the unit.
 * Registration in the constructor pairs with removal in the destructor.
 */
#include "gui/framework/OrvaneSyncSlider.h"

#include "framework/ParameterInfo.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"

namespace
{
constexpr int stepCount = 15;
const char* const delayDivisions[stepCount] = {
    "2*bpm", "bpm", "bpm/2", "bpm/3", "bpm/4", "bpm/5", "bpm/6", "bpm/7",
    "bpm/8", "bpm/12", "bpm/16", "bpm/24", "bpm/32", "bpm/48", "bpm/64"
};
const char* const arpeggiatorDivisions[stepCount] = {
    "bpm", "bpm/2", "bpm/3", "bpm/4", "bpm/5", "bpm/6", "bpm/7", "bpm/8",
    "bpm/12", "bpm/16", "bpm/24", "bpm/32", "bpm/48", "bpm/64", "bpm/128"
};
} // namespace

OrvaneSyncSlider::OrvaneSyncSlider (const juce::String& name, ZEKEditorInterface* e, int index,
                                    int syncIndex, juce::Colour c)
    : OrvaneSlider (name, e, index, false, juce::Slider::LinearHorizontal, c), syncParameterIndex (syncIndex)
{
    editor->addParameterListener (syncParameterIndex, this);
}

OrvaneSyncSlider::~OrvaneSyncSlider()
{
    editor->removeParameterListener (syncParameterIndex, this);
}

juce::String OrvaneSyncSlider::delayDivisionText (double normalised)
{
    return delayDivisions[widgetvalues::tableStep (normalised, stepCount)];
}

juce::String OrvaneSyncSlider::arpeggiatorDivisionText (double normalised)
{
    return arpeggiatorDivisions[widgetvalues::tableStep (normalised, stepCount)];
}

void OrvaneSyncSlider::refreshParameters()
{
    setValue (sanitise (editor->getParameter (parameterIndex)), juce::dontSendNotification);
    // Unlike the knob, any non-zero sync value counts as on.
    syncOn = editor->getParameter (syncParameterIndex) != 0.0f;
}

void OrvaneSyncSlider::parameterChanged (int index, float normalised, float plain)
{
    if (index == syncParameterIndex)
    {
        // Uses the same test as refreshParameters, so both paths agree.
        syncOn = normalised != 0.0f;
        return;
    }
    if (index == parameterIndex)
        showSyncedChange (normalised, getSyncText (normalised, plain));
}

juce::String OrvaneSyncSlider::getValueText (double normalised, double plain)
{
    return getSyncText (normalised, plain);
}

juce::String OrvaneSyncSlider::getSyncText (double normalised, double plain)
{
    if (syncOn)
    {
        // Without parameter info, or for any other short name, the delay table is used.
        const bool arpeggiator = parameterInfo != nullptr && parameterInfo->shortName == "Arp 1 Rate";
        return arpeggiator ? arpeggiatorDivisionText (normalised) : delayDivisionText (normalised);
    }
    const juce::String unit = parameterInfo != nullptr ? parameterInfo->unitLabel : juce::String();
    return juce::String (widgetvalues::finiteOrZero (plain), 1) + " " + unit;
}
