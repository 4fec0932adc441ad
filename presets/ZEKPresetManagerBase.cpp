#include "presets/ZEKPresetManagerBase.h"

#include <cstdio>

ZEKPresetManagerBase::ZEKPresetManagerBase (ZEKAudioProcessorInterface* p) : processor (p)
{
}

ZEKPresetManagerBase::~ZEKPresetManagerBase()
{
    if (currentIsNew)
        delete currentPreset;
}

ZEKPresetEntry* ZEKPresetManagerBase::getFilteredPreset (int position)
{
    if (! juce::isPositiveAndBelow (position, filteredIndices.size()))
        return nullptr;
    return presets[filteredIndices.getUnchecked (position)];
}

void ZEKPresetManagerBase::addListener (PresetManagerListener* listener)
{
    if (listener != nullptr)
        presetListeners.addIfNotAlreadyThere (listener);
}

void ZEKPresetManagerBase::removeListener (PresetManagerListener* listener)
{
    presetListeners.removeAllInstancesOf (listener);
}

void ZEKPresetManagerBase::notifyListeners (int code, int argument)
{
    for (int i = 0; i < presetListeners.size(); ++i)
    {
        auto* listener = presetListeners.getUnchecked (i);
        if (listener == nullptr)
        {
            std::printf ("crash in ZEKPresetManagerBase mListener[i]=%d\n", i);
            std::fflush (stdout);
            continue;
        }
        listener->presetManagerChanged (code, argument);
    }
}
