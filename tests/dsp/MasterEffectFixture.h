#pragma once

// Small helpers for the master-effect tests: a module of the master-effects
// voice (device rate, 32-sample blocks) with its catalogue defaults and a few
// plain values, switched on, and stereo signals played through it.

#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Signals.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mfx
{
using Values = std::vector<std::pair<int32_t, float>>;

// Every device rate the master effects run at.
inline const double deviceRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// A master effect at `rate` with 32-sample blocks: catalogue defaults, then
// the plain values (normalised values stay at their defaults), then switched
// on (which snaps what the module snaps).
inline std::unique_ptr<dspkit::ModuleHarness> make (int32_t type, double rate, const Values& plain = {},
                                                    double tempo = 120.0, int32_t blockLength = 32)
{
    auto h = std::make_unique<dspkit::ModuleHarness> (type, rate, blockLength);
    h->setDefaults();
    for (const auto& [index, value] : plain)
        h->setValue (index, value);
    h->setTempo (tempo);
    h->applyConfig();
    h->activate();
    return h;
}

// Plays the two signals into inputs 0 and 1 (either may be empty) and runs
// enough blocks to cover `samples`.
inline void play (dspkit::ModuleHarness& h, std::vector<float> left, std::vector<float> right, int64_t samples)
{
    if (! left.empty())
        h.connectAudio (0).play (std::move (left));
    if (! right.empty())
        h.connectAudio (1).play (std::move (right));
    const int32_t n = h.module().blockLength;
    h.run ((samples + n - 1) / n);
}

// The index of the largest |x| in [from, from + count).
inline int64_t peakIndex (const std::vector<float>& x, size_t from, size_t count)
{
    int64_t best = -1;
    double largest = -1.0;
    for (size_t i = from; i < x.size() && i < from + count; ++i)
        if (std::abs (x[i]) > largest)
        {
            largest = std::abs (x[i]);
            best = static_cast<int64_t> (i);
        }
    return best;
}
} // namespace mfx
