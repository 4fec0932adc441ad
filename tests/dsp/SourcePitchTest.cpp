// Pitch of the three oscillators at every note-voice rate, measured by zero
// crossings: base frequency, sub range, pitch offsets, detune and master tune.

#include "dsp/DspHelpers.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace source_pitch_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
// One oscillator kind under test: the module type, its parameter index/value pairs handed to make,
// whether it has a sub switch, and whether its pitch wanders.
struct Oscillator
{
    std::string name;
    int32_t type;
    std::vector<std::pair<int32_t, float>> values;
    bool hasSub;
    bool random;   // the VPS oscillator wanders by up to 0.01 Hz
};

// Built once on first call as a function-local static, so all three tests loop over the same six
// entries.
const std::vector<Oscillator>& oscillators()
{
    static const std::vector<Oscillator> list = {
        { "analog sine", ModuleType::AnalogOscillator, analogValues (1.0f), true, false },
        { "analog saw", ModuleType::AnalogOscillator, analogValues (2.0f), true, false },
        { "analog pulse", ModuleType::AnalogOscillator, analogValues (3.0f), true, false },
        { "analog triangle", ModuleType::AnalogOscillator, analogValues (5.0f, 0.3f), true, false },
        { "wavetable", ModuleType::WavetableOscillator,
          { { 0, 0.0f }, { 1, 0.0f }, { 2, 1.0f }, { 3, 1.0f }, { 4, 1.0f }, { 5, 0.0f }, { 6, 0.0f } }, true, false },
        { "vps", ModuleType::VPSOscillator, { { 0, 0.5f }, { 1, 0.5f }, { 2, 1.0f }, { 3, 1.0f } }, false, true },
    };
    return list;
}

// The sub switch's index for the kinds that have one.
int32_t subIndex (int32_t type) { return type == ModuleType::AnalogOscillator ? 3 : 5; }

// The defaults give plain tuning: 88.2 kHz, no sub, no offset, no global detune and a master tune
// of 1.
struct PitchSetup
{
    double rate = 88200.0;
    bool sub = false;
    float semitones = 0.0f;
    float globalDetune = 0.0f;
    float masterTune = 1.0f;
};

// Runs the oscillator and returns (measured, expected) frequency.
std::pair<double, double> measure (const Oscillator& o, const PitchSetup& s, WavetableEntry* table)
{
    // The setup callback turns on the sub switch when asked, and attaches the table only for the
    // wavetable kind.
    auto h = make (o.type, s.rate, o.values, [&] (ModuleHarness& m) {
        if (s.sub)
            m.setValue (subIndex (o.type), 1.0f);
        if (o.type == ModuleType::WavetableOscillator)
            attachTables (m, { table });
    });
    h->setSampleRate (s.rate);
    h->module().globalDetune = s.globalDetune;
    h->module().masterTune = s.masterTune;
    // The semitone offset is held on audio input 0 only when it is nonzero.
    if (s.semitones != 0.0f)
        h->connectAudio (0).hold (s.semitones);
    // The sub runs twice as long because of its low pitch: 6.125 Hz over 4 s still gives about 24
    // cycles to count.
    h->runSeconds (s.sub ? 4.0 : 2.0);

    const double base = s.sub ? 6.125 : 261.62;
    // With no detune, a master tune of 0.8 gives 261.62 * 0.8 = 209.296 Hz; a +12 offset gives
    // about 261.62 * 2 = 523.24 Hz.
    const double expected = base * semitonesToRatio (s.semitones) * (1.0 + 0.1 * h->module().detuneSpread * s.globalDetune)
                            * s.masterTune;
    // From a few cycles in: the first block glides from the reset frequency.
    const auto from = static_cast<size_t> (3.0 * s.rate / expected);
    // At 88.2 kHz and 261.62 Hz, from is 3 * 88200 / 261.62 ≈ 1011, so about the first 1011
    // samples are skipped.
    return { frequencyByZeroCrossings (h->output (0), s.rate, from), expected };
}

double tolerance (const Oscillator& o, double expected)
{
    // The error allowed is relative, plus a fixed 0.01 Hz for wandering kinds: 261.62 Hz allows
    // 0.026 Hz, or 0.036 Hz for the VPS.
    return expected * 1e-4 + (o.random ? 0.01 : 0.0);
}
} // namespace

TEST (SourcePitch, PlainTuningGivesTheBaseFrequencyAtEveryRate)
{
    auto table = sineTable();
    for (const auto& o : oscillators())
        for (double rate : { 88200.0, 96000.0, 192000.0, 384000.0 })
            for (bool sub : { false, true })
            {
                // Kinds without a sub skip the sub case and run only the plain one.
                if (sub && ! o.hasSub)
                    continue;
                PitchSetup s;
                s.rate = rate;
                s.sub = sub;
                const auto [measured, expected] = measure (o, s, table.get());
                EXPECT_NEAR (measured, expected, tolerance (o, expected)) << o.name << " at " << rate << (sub ? " sub" : "");
            }
}

TEST (SourcePitch, PitchOffsetsFollowTheRatioTable)
{
    auto table = sineTable();
    const std::pair<float, double> offsets[] = { { -24.0f, 0.25 }, { -12.0f, 0.5 }, { 7.0f, 1.498306 },
                                                 { 12.0f, 1.9999979 }, { 24.0f, 3.9999914 } };
    for (const auto& o : oscillators())
        for (const auto& [semitones, ratio] : offsets)
        {
            PitchSetup s;
            s.semitones = semitones;
            const auto [measured, expected] = measure (o, s, table.get());
            // Checks the ratio from semitonesToRatio against the table on its own, before the
            // measured pitch is compared.
            EXPECT_NEAR (expected / 261.62, ratio, 1e-5);
            EXPECT_NEAR (measured, expected, tolerance (o, expected)) << o.name << " at " << semitones;
        }
}

TEST (SourcePitch, DetuneAndMasterTuneScaleTheFrequency)
{
    auto table = sineTable();
    struct Case
    {
        float globalDetune;
        float masterTune;
    };
    for (const auto& o : oscillators())
        for (const auto& c : { Case { 1.0f, 1.0f }, Case { -0.7f, 1.0f }, Case { 0.0f, 1.5f }, Case { 0.5f, 0.8f } })
        {
            PitchSetup s;
            s.globalDetune = c.globalDetune;
            s.masterTune = c.masterTune;
            const auto [measured, expected] = measure (o, s, table.get());
            EXPECT_NEAR (measured, expected, tolerance (o, expected))
                << o.name << " detune " << c.globalDetune << " tune " << c.masterTune;
        }
}
} // namespace source_pitch_test
