#pragma once

// Small fixtures shared by the sound-source tests: oscillators made with
// plain parameter values, test wavetables, and a sync-signal generator.

#include "dsp/WavetableEntry.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sourcetest
{
constexpr double pi = 3.14159265358979323846;
constexpr float baseFrequency = 261.62f;

// A module with every parameter at its catalogue default, then the given
// plain values, activated.
inline std::unique_ptr<dspkit::ModuleHarness> make (int32_t type, double rate,
                                                    std::vector<std::pair<int32_t, float>> plain = {},
                                                    std::function<void (dspkit::ModuleHarness&)> before = {})
{
    auto h = std::make_unique<dspkit::ModuleHarness> (type, rate);
    h->setDefaults();
    for (const auto& [index, value] : plain)
        h->setValue (index, value);
    if (before)
        before (*h);
    h->activate();
    return h;
}

// The analog oscillator's plain values: wave, coarse 1, fine 1, sub, width, sync.
inline std::vector<std::pair<int32_t, float>> analogValues (float wave, float width = 0.5f, float sync = 0.0f,
                                                           float sub = 0.0f)
{
    return { { 0, wave }, { 1, 1.0f }, { 2, 1.0f }, { 3, sub }, { 4, width }, { 5, sync } };
}

// The linear-FM input value that moves the plain 261.62 Hz to f.
inline float fmFor (double frequency)
{
    return static_cast<float> (frequency / static_cast<double> (baseFrequency) - 1.0);
}

// The frequency the oscillators compute for that input, in single precision.
inline double frequencyOf (float fm)
{
    return static_cast<double> (baseFrequency * ((1.0f + fm) * 1.0f));
}

//==============================================================================
// Wavetables

// An entry whose every level is one cycle of sum_h a_h sin(2 pi h i / N),
// keeping the harmonics below a quarter of each level's size.
inline std::unique_ptr<WavetableEntry> harmonicTable (const std::vector<double>& amplitudes, int32_t number = 0,
                                                      double gain = 1.0)
{
    auto entry = std::make_unique<WavetableEntry>();
    entry->number = number;
    for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
    {
        const int32_t size = WavetableEntry::levelSize (k);
        const auto harmonics = std::min<size_t> (amplitudes.size(), static_cast<size_t> (size / 4));
        for (int32_t i = 0; i < size; ++i)
        {
            double x = 0.0;
            for (size_t h = 1; h <= harmonics; ++h)
                x += amplitudes[h - 1] * std::sin (2.0 * pi * static_cast<double> (h) * i / size);
            entry->levels[static_cast<size_t> (k)][static_cast<size_t> (i)] = static_cast<float> (gain * x);
        }
    }
    return entry;
}

inline std::unique_ptr<WavetableEntry> sineTable (int32_t number = 0) { return harmonicTable ({ 1.0 }, number); }

// An entry whose every sample of every level is the same value.
inline std::unique_ptr<WavetableEntry> constantTable (float value)
{
    auto entry = std::make_unique<WavetableEntry>();
    for (auto& level : entry->levels)
        std::fill (level.begin(), level.end(), value);
    return entry;
}

// Hands a list of tables to a wavetable oscillator's configuration.
inline void attachTables (dspkit::ModuleHarness& h, const std::vector<WavetableEntry*>& tables)
{
    auto* config = dynamic_cast<WavetableOscillatorConfig*> (&h.config());
    if (config == nullptr)
        return;
    config->wavetables.clearQuick();
    for (auto* t : tables)
        config->wavetables.add (t);
}

//==============================================================================
// A sync signal with an event every `period` samples (the first at
// `first`), each saying the cycle began `offset` samples before the sample's end.
inline std::vector<float> syncTrain (int64_t length, int64_t period, int64_t first, float offset)
{
    std::vector<float> s (static_cast<size_t> (length), 0.0f);
    for (int64_t i = first; i < length; i += period)
        s[static_cast<size_t> (i)] = offset + 1.0e-20f;
    return s;
}
} // namespace sourcetest
