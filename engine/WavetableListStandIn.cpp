// Stand-in for the wavetable file loader until it lands: the engine is built
// with an empty list, as with a missing wavetables folder.

#include "engine/WavetableList.h"

void loadWavetables (const juce::File&, juce::Array<WavetableEntry*>& list)
{
    list.clearQuick();
}

void deleteWavetables (juce::Array<WavetableEntry*>& list)
{
    // The stand-in never creates an entry.
    jassert (list.isEmpty());
    list.clear();
}
