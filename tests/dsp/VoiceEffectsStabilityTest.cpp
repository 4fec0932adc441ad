// Every filter and insert effect of the note voice at every note-voice rate:
// frequencies swept across their whole range with resonance and feedback at
// their limits stay bounded; hostile input and parameter values stay finite
// and the module returns to normal; process() never allocates.

#include "dsp/DspHelpers.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"
#include "tests/dsp/kit/Robustness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>

namespace voice_effects_stability_test
{
using namespace dspkit;
using namespace voicefx;

namespace
{
enum class Sweep
{
    semitones,   // -120 .. +192 semitones, as a cutoff or pitch input takes them
    factor,      // the same ratios as a factor input takes them: ratio - 1
    fader        // -1 .. +1 (a 0..1 amount times 1 + value)
};

struct StabilityCase
{
    int32_t type;
    std::string name;
    std::vector<std::pair<int32_t, float>> values;   // plain values over the defaults
    std::vector<int32_t> sweptInputs;
    Sweep sweep;
    std::vector<std::pair<int32_t, float>> controls;   // constant control inputs
};

std::vector<StabilityCase> stabilityCases()
{
    std::vector<StabilityCase> cases;
    for (int32_t t = 0; t < 6; ++t)
    {
        const auto ft = static_cast<float> (t);
        const auto n = std::to_string (t);
        cases.push_back ({ ModuleType::SingleFilter, "SingleFilter type " + n + " res min", { { 0, 270.0f }, { 1, 0.0001f }, { 2, ft } }, { 1 }, Sweep::semitones, {} });
        cases.push_back ({ ModuleType::SingleFilter, "SingleFilter type " + n + " res max", { { 0, 270.0f }, { 1, 4.1f }, { 2, ft } }, { 1 }, Sweep::semitones, { { 2, 1.0f } } });
        for (float mode : { 0.0f, 1.0f })
            cases.push_back ({ ModuleType::DualFilter, "DualFilter type " + n + (mode == 1.0f ? " parallel" : " series"),
                               { { 0, 270.0f }, { 1, 4.2f }, { 2, ft }, { 3, 1000.0f }, { 4, 4.2f }, { 5, ft }, { 6, mode } },
                               { 1, 2 }, Sweep::semitones, { { 3, 1.0f }, { 4, 1.0f } } });
    }
    for (int32_t row = 0; row < 9; ++row)
    {
        const auto r = static_cast<float> (row);
        cases.push_back ({ ModuleType::MouthFilter, "MouthFilter row " + std::to_string (row),
                           { { 0, 1.0f }, { 1, r }, { 2, r }, { 3, r }, { 4, 0.5f }, { 5, 1.2f } }, { 2 }, Sweep::fader, {} });
    }
    cases.push_back ({ ModuleType::MouthFilter, "MouthFilter morph 1-4-7", { { 0, 1.0f }, { 1, 1.0f }, { 2, 4.0f }, { 3, 7.0f }, { 4, 0.5f }, { 5, 1.2f } },
                       { 2 }, Sweep::fader, {} });
    for (float res : { 0.0001f, 1.0f, 1e9f })
        cases.push_back ({ ModuleType::PhaserFilter, "PhaserFilter res " + std::to_string (res), { { 0, 0.5f }, { 1, 270.0f }, { 2, res }, { 4, 1.2f } },
                           { 1 }, Sweep::semitones, {} });
    // One band at the top of its gain, the other at the bottom (two
    // overlapping +20 dB bands would rightly give 40 dB).
    for (float db : { -20.0f, 20.0f })
        for (float q : { 0.1f, 1.0f })
            cases.push_back ({ ModuleType::ParamEq, "ParamEq " + std::to_string (db) + " dB Q " + std::to_string (q),
                               { { 0, 1.0f }, { 1, 6.875f }, { 2, q }, { 3, db }, { 4, 100.0f }, { 5, q }, { 6, -db }, { 7, 1.2f } },
                               { 1, 2 }, Sweep::factor, {} });
    for (float db : { -20.0f, 20.0f })
        cases.push_back ({ ModuleType::ShelvingEq, "ShelvingEq " + std::to_string (db) + " dB",
                           { { 0, 1.0f }, { 1, 6.875f }, { 2, db }, { 3, 100.0f }, { 4, db }, { 5, 1.2f } }, { 1, 2 }, Sweep::factor, {} });
    for (int32_t type : { static_cast<int32_t> (ModuleType::FuzzDistortion), static_cast<int32_t> (ModuleType::OverDrive) })
        for (float tone : { 0.0f, 1.0f })
            cases.push_back ({ type, std::string (type == ModuleType::OverDrive ? "OverDrive" : "FuzzDistortion") + " tone " + std::to_string (tone),
                               { { 0, 1.0f }, { 1, 1.0f }, { 2, tone }, { 3, 1.2f } }, { 1 }, Sweep::factor, { { 2, 1.0f } } });
    for (float bits : { 0.0f, 1.0f })
        cases.push_back ({ ModuleType::Crusher, "Crusher bits " + std::to_string (bits), { { 0, 0.5f }, { 1, bits }, { 2, 0.5f }, { 3, 1.2f } },
                           { 2 }, Sweep::fader, {} });
    for (float amount : { 0.0f, 1.0f })
        cases.push_back ({ ModuleType::RingMod, "RingMod amount " + std::to_string (amount), { { 0, 1.0f }, { 1, 4.0f }, { 2, amount }, { 3, 1.2f } },
                           { 1 }, Sweep::semitones, {} });
    return cases;
}

// The swept input's value in block b of a sweep up over `half` blocks and
// back down again.
float sweepValue (Sweep kind, int64_t b, int64_t half)
{
    const int64_t k = b % (2 * half);
    const double u = static_cast<double> (k < half ? k : 2 * half - k) / static_cast<double> (half);
    const double semitones = -120.0 + 312.0 * u;
    switch (kind)
    {
        case Sweep::semitones: return static_cast<float> (semitones);
        case Sweep::factor: return semitonesToRatio (static_cast<float> (semitones)) - 1.0f;
        case Sweep::fader: return static_cast<float> (2.0 * u - 1.0);
    }
    return 0.0f;
}

// A +-1 square at 150 Hz.
float square (int64_t sample, double rate)
{
    return std::fmod (static_cast<double> (sample) * 150.0 / rate, 1.0) < 0.5 ? 1.0f : -1.0f;
}

const struct
{
    int32_t type;
    const char* name;
    double memorySeconds;
} moduleKinds[] = {
    { ModuleType::SingleFilter, "SingleFilter", 0.5 },   { ModuleType::DualFilter, "DualFilter", 0.5 },
    { ModuleType::MouthFilter, "MouthFilter", 1.5 },     { ModuleType::PhaserFilter, "PhaserFilter", 0.5 },
    { ModuleType::ParamEq, "ParamEq", 0.5 },             { ModuleType::ShelvingEq, "ShelvingEq", 0.5 },
    { ModuleType::FuzzDistortion, "FuzzDistortion", 0.5 }, { ModuleType::OverDrive, "OverDrive", 0.5 },
    { ModuleType::Crusher, "Crusher", 0.5 },             { ModuleType::RingMod, "RingMod", 0.5 },
};
} // namespace

// Noise on the way up, a square on the way down: bounded output; then loud
// (+-1e5) input through the same sweep: finite output.
TEST (VoiceEffectsStability, SweptAcrossTheRangeAtEveryNoteVoiceRate)
{
    constexpr int64_t half = 300;
    const auto cases = stabilityCases();
    for (const auto& c : cases)
        for (double rate : noteVoiceRates)
        {
            ModuleHarness h (c.type, rate);
            h.setDefaults();
            setValues (h, c.values);
            h.applyConfig();
            h.activate();

            int64_t phase = 0;   // 0 noise, 1 square, 2 loud
            const auto noise = whiteNoise (half * 64, 21, 1.0f);
            h.connectAudio (0).play ([&] (int64_t s) -> float
                                     {
                                         const float x = phase == 0 ? noise[static_cast<size_t> (s % (half * 64))] : square (s, rate);
                                         return phase == 2 ? 1e5f * x : x;
                                     });
            for (int32_t input : c.sweptInputs)
            {
                SourceOptions o;
                o.audioRate = h.isInputAudio (input);
                h.connect (input, o).playPerBlock ([&c] (int64_t b) { return sweepValue (c.sweep, b, half); });
            }
            for (const auto& [input, value] : c.controls)
                h.connect (input, { h.isInputAudio (input), 1.0f, 1, 0 }).hold (value);

            h.run (half);
            phase = 1;
            h.run (half);
            EXPECT_TRUE (allFinite (h.output (0))) << c.name << " at " << rate;
            EXPECT_LT (peak (h.output (0)), 100.0) << c.name << " at " << rate;

            h.clearCaptured();
            phase = 2;
            h.run (2 * half);
            EXPECT_TRUE (allFinite (h.output (0))) << c.name << " at " << rate << " with loud input";
        }
}

namespace
{
// The ladders remember forever in two cases, where no return to a fresh
// module's output can be asked for: a resonance at the limit self-oscillates,
// and a cutoff that is not finite or not above 0 counts as 0 Hz, where the
// stages hold their state.
std::vector<RobustnessSetting> robustnessSettings (int32_t type)
{
    auto settings = extremeSettings (type);
    std::vector<int32_t> cutoffs, resonances;
    if (type == ModuleType::SingleFilter)
    {
        cutoffs = { 0 };
        resonances = { 1 };
    }
    else if (type == ModuleType::DualFilter)
    {
        cutoffs = { 0, 3 };
        resonances = { 1, 4 };
    }
    auto isIn = [] (const std::vector<int32_t>& list, int32_t i) { return std::find (list.begin(), list.end(), i) != list.end(); };
    for (auto& s : settings)
    {
        for (const auto& [index, value] : s.plain)
            if ((isIn (cutoffs, index) && ! (std::isfinite (value) && value > 0.0f))
                || (isIn (resonances, index) && std::isfinite (value) && value >= 4.1f))
                s.finiteMemory = false;
        for (const auto& [index, value] : s.normalised)
            if (isIn (resonances, index) && value >= 1.0f)
                s.finiteMemory = false;
    }
    return settings;
}
} // namespace

// One instance per module and rate, so they run side by side.
class VoiceEffectsRobustness : public ::testing::TestWithParam<std::tuple<size_t, double>>
{
};

TEST_P (VoiceEffectsRobustness, HostileValuesStayFiniteAndWearOff)
{
    const auto& k = moduleKinds[std::get<0> (GetParam())];
    RobustnessOptions options;
    options.sampleRate = std::get<1> (GetParam());
    options.memorySeconds = k.memorySeconds;
    const auto report = runRobustness (k.type, robustnessSettings (k.type), options);
    EXPECT_TRUE (report.ok()) << k.name << " at " << options.sampleRate << "\n" << report.summary();
}

INSTANTIATE_TEST_SUITE_P (AllModules, VoiceEffectsRobustness,
                          ::testing::Combine (::testing::Range<size_t> (0, std::size (moduleKinds)), ::testing::Values (88200.0, 384000.0)),
                          [] (const ::testing::TestParamInfo<std::tuple<size_t, double>>& info)
                          {
                              return std::string (moduleKinds[std::get<0> (info.param)].name) + "_"
                                     + std::to_string (static_cast<int> (std::get<1> (info.param)));
                          });

TEST (VoiceEffectsStability, NoAllocationInProcess)
{
    for (const auto& k : moduleKinds)
    {
        ModuleHarness h (k.type);
        h.setDefaults();
        h.applyConfig();
        h.activate();
        for (int32_t i = 0; i < h.numInputs(); ++i)
            h.connect (i, { h.isInputAudio (i), 0.1f, 1, 0 }).play (sineFunction (440.0 + i, 88200.0, 0.5));
        h.setCapture (false);
        h.countAllocations (true);
        h.run (10000);
        EXPECT_EQ (h.allocationsInProcess(), 0u) << k.name;
    }
}
} // namespace voice_effects_stability_test
