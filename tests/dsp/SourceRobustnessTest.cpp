// Every sound source under hostile parameters and inputs, and without
// allocation in process().

#include "dsp/WavetableEntry.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/dsp/kit/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace source_robustness_test
{
using namespace dspkit;
using namespace sourcetest;

namespace
{
struct SourceKind
{
    const char* name;
    int32_t type;
    double memorySeconds;   // how long the module remembers its input
    bool economy;           // the noise runs in the program voice
};

const SourceKind sourceKinds[] = {
    { "AnalogOscillator", ModuleType::AnalogOscillator, 0.1, false },
    { "WavetableOscillator", ModuleType::WavetableOscillator, 0.1, false },
    { "VPSOscillator", ModuleType::VPSOscillator, 1.0, false },   // one latched 1 Hz cycle at most
    { "Noise", ModuleType::Noise, 0.1, false },
    { "Noise (economy)", ModuleType::Noise, 0.1, true },
    { "Feedback", ModuleType::Feedback, 0.5, false },   // its ring holds half a second
};

// Two tables for the wavetable oscillator, shared by every run.
const std::vector<WavetableEntry*>& testTables()
{
    static const auto first = harmonicTable ({ 1.0, 0.5, 0.33, 0.25 });
    static const auto second = harmonicTable ({ 0.2, 0.0, 1.0 }, 1);
    static const std::vector<WavetableEntry*> list { first.get(), second.get() };
    return list;
}

bool isOscillator (int32_t type)
{
    return type == ModuleType::AnalogOscillator || type == ModuleType::WavetableOscillator || type == ModuleType::VPSOscillator;
}

// The coarse and fine ratio parameters of the oscillators.
bool isTuning (int32_t type, int32_t index)
{
    switch (type)
    {
        case ModuleType::AnalogOscillator: return index == 1 || index == 2;
        case ModuleType::WavetableOscillator: return index == 3 || index == 4;
        case ModuleType::VPSOscillator: return index == 2 || index == 3;
        default: return false;
    }
}

// The sub-range switch, -1 for a kind without one.
int32_t subIndex (int32_t type)
{
    switch (type)
    {
        case ModuleType::AnalogOscillator: return 3;
        case ModuleType::WavetableOscillator: return 5;
        default: return -1;
    }
}

void prepare (ModuleHarness& h)
{
    if (h.moduleType() == ModuleType::WavetableOscillator)
        attachTables (h, testTables());
}
} // namespace

// One test for all kinds: run side by side, the kinds would take most of the
// machine at once.
TEST (SourceModules, Robustness)
{
    for (const auto& kind : sourceKinds)
    {
        RobustnessOptions options;
        options.memorySeconds = kind.memorySeconds;
        options.economy = kind.economy;
        options.prepare = prepare;
        // Sync outputs are sparse spike trains whose level depends on the
        // sub-sample offsets of the cycle starts: a clean pitch whose period
        // is far from a whole or half number of samples spreads them evenly.
        // (The default coarse tune plays 65.4 Hz; x 3.3 gives 216 Hz.)
        const bool oscillator = isOscillator (kind.type);
        options.cleanControl = [oscillator] (int32_t input, int64_t) { return oscillator && input == 1 ? 2.3f : 0.0f; };
        options.compareSeconds = 2.0;

        std::vector<RobustnessSetting> settings = extremeSettings (kind.type);
        // Each analog waveform is its own state: once more per wave.
        if (kind.type == ModuleType::AnalogOscillator)
            for (float wave : { 1.0f, 2.0f, 3.0f, 5.0f })
                settings.push_back ({ "wave " + std::to_string (wave), {}, { { 0, wave } }, true });
        for (auto& s : settings)
            for (const auto& [index, value] : s.plain)
            {
                // A negative coarse or fine ratio stops an oscillator (no
                // through-zero FM): it stands wherever the hostile inputs
                // left its phase.
                if (isTuning (kind.type, index) && value == -1e9f)
                    s.finiteMemory = false;
                // The sub range marks too few cycle starts to compare.
                if (index == subIndex (kind.type) && value != 0.0f && std::isfinite (value))
                    s.finiteMemory = false;
            }

        const auto report = runRobustness (kind.type, settings, options);
        EXPECT_TRUE (report.ok()) << kind.name << "\n" << report.summary();
    }
}

TEST (SourceModules, ProcessAllocatesNothing)
{
    for (const auto& kind : sourceKinds)
    {
        const std::vector<float> waves = kind.type == ModuleType::AnalogOscillator ? std::vector<float> { 1.0f, 2.0f, 3.0f, 5.0f }
                                                                                  : std::vector<float> { 0.0f };
        for (float wave : waves)
        {
            auto h = make (kind.type, 88200.0, {}, [&] (ModuleHarness& m) {
                prepare (m);
                if (kind.type == ModuleType::AnalogOscillator)
                {
                    m.setValue (0, wave);
                    m.setValue (5, 1.0f);
                }
            });
            h->setEconomy (kind.economy);
            for (int32_t i = 0; i < h->numInputs(); ++i)
                h->connect (i, { h->isInputAudio (i), 1.0f, 1, 0 }).play (sineFunction (3.0 + i, 88200.0, 0.5));
            h->countAllocations (true);
            h->setCapture (false);
            h->run (10000);
            EXPECT_EQ (h->allocationsInProcess(), 0u) << kind.name << " wave " << wave;
        }
    }
}
} // namespace source_robustness_test
