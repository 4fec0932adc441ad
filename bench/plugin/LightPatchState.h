#pragma once

// The light sound both the processor bench and the VST3 host bench restore,
// so the two play the same notes on the same sound: OSC1 an analog saw through
// the single filter with the first envelope, every other slot off. Built from
// the processor's own state (its "stateinfo" document), edited as XML.

#include <juce_core/juce_core.h>

namespace benchpatch
{
inline bool makeLightPatch (juce::XmlElement& stateinfo)
{
    auto* preset = stateinfo.getChildByName ("Orvane_Preset");
    auto* configuration = preset != nullptr ? preset->getChildByName ("configuration") : nullptr;
    if (configuration == nullptr)
        return false;

    // Unsaved: the sound is the state's own, not a library preset's.
    stateinfo.setAttribute ("currentprogramunsaved", 1);

    for (auto* slot : configuration->getChildWithTagNameIterator ("slot"))
    {
        const auto name = slot->getStringAttribute ("name");
        if (name == "OSC1")
        {
            slot->setAttribute ("kind", "AnalogOscillator");
            slot->setAttribute ("state", 1);
        }
        else
        {
            slot->setAttribute ("state", name == "FILTER" || name == "MODULATION1" ? 1 : 0);
        }
    }

    bool sawSet = false;
    for (auto* module : preset->getChildWithTagNameIterator ("module"))
        if (module->getStringAttribute ("name") == "AnalogOscillator" && module->getStringAttribute ("type") == "Voice"
            && module->getIntAttribute ("number") == 1)
        {
            module->setAttribute ("usesubpreset", 0);
            module->setAttribute ("WaveType", 0.25);   // sawtooth
            sawSet = true;
        }
    return sawSet;
}
} // namespace benchpatch
