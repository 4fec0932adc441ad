#pragma once

// Small fixtures shared by the tests of the note voice's filters and insert
// effects: a module fed a steady sine, its gain at that frequency, and the
// note-voice rates.

#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Signals.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace voicefx
{
// Twice every device rate from 44.1 to 192 kHz.
inline const double noteVoiceRates[] = { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

using Setup = std::function<void (dspkit::ModuleHarness&)>;

// Plain values by index.
inline void setValues (dspkit::ModuleHarness& h, const std::vector<std::pair<int32_t, float>>& values)
{
    for (const auto& [index, value] : values)
        h.setValue (index, value);
}

// The module fed a steady sine into input 0 for settle + measure seconds:
// gain of output 0 at that frequency over the measured part (single-bin DFT
// over whole cycles).
inline dspkit::Response sineResponse (int32_t type, double rate, double frequency, double amplitude, const Setup& setup,
                                      double settleSeconds = 1.0, double measureSeconds = 0.25)
{
    dspkit::ModuleHarness h (type, rate);
    setup (h);
    h.applyConfig();
    h.activate();
    const auto settle = static_cast<int64_t> (settleSeconds * rate);
    const auto total = settle + static_cast<int64_t> (measureSeconds * rate);
    const auto in = dspkit::sine (frequency, rate, total, amplitude);
    h.connectAudio (0).play (in);
    h.runSeconds (static_cast<double> (total) / rate);
    return dspkit::responseAt (in, h.output (0), frequency, rate, static_cast<size_t> (settle));
}

inline double sineGainDb (int32_t type, double rate, double frequency, double amplitude, const Setup& setup,
                          double settleSeconds = 1.0, double measureSeconds = 0.25)
{
    return sineResponse (type, rate, frequency, amplitude, setup, settleSeconds, measureSeconds).gainDb;
}

// The output of a module given a setup and a whole input signal.
inline std::vector<float> render (int32_t type, double rate, const std::vector<float>& input, const Setup& setup)
{
    dspkit::ModuleHarness h (type, rate);
    setup (h);
    h.applyConfig();
    h.activate();
    h.connectAudio (0).play (input);
    h.run ((static_cast<int64_t> (input.size()) + 63) / 64);
    auto out = h.output (0);
    out.resize (input.size());
    return out;
}
} // namespace voicefx
