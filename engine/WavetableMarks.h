#pragma once

#include "framework/ModuleIds.h"

#include <juce_core/juce_core.h>

// The wavetable chooser's marks: one set of marked table positions per
// oscillator 0..3 and table slot 0..1, kept as long as their owner and never
// saved. Message thread only.
class WavetableMarks
{
public:
    static constexpr int numOscillators = 4;
    static constexpr int numTableSlots = 2;
    static_assert (ModuleId::wavetableOscillator (numOscillators) >= 0 && ModuleId::wavetableOscillator (numOscillators + 1) < 0,
                   "one set of marks per wavetable oscillator of the note voice");

    // Null outside those ranges.
    juce::BigInteger* get (int oscillator, int tableSlot) noexcept
    {
        if (oscillator < 0 || oscillator >= numOscillators || tableSlot < 0 || tableSlot >= numTableSlots)
            return nullptr;
        return &marks[oscillator][tableSlot];
    }

private:
    juce::BigInteger marks[numOscillators][numTableSlots];
};
