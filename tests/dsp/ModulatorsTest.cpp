// What the four modulation sources share: hostile values, allocations,
// inputs from modules that are off.

#include "dsp/Modulators.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace modulators_test
{
using namespace dspkit;

namespace
{
// A note every 1.5 s: start, held for 0.5 s, release, then no gate. Gate
// codes as the keyboard follow passes them on.
float notePattern (int64_t block)
{
    const int64_t period = 2067;   // 1.5 s of 64-sample blocks at 88.2 kHz
    const int64_t b = block % period;
    if (b == 0)
        return 1.0f;
    if (b < 689)
        return 2.0f;
    return b == 689 ? 3.0f : 0.0f;
}

struct ModulatorKind
{
    int32_t type;
    const char* name;
};

const ModulatorKind modulatorKinds[] = {
    { ModuleType::AdsrEnvelope, "AdsrEnvelope" },
    { ModuleType::KeyboardFollow, "KeyboardFollow" },
    { ModuleType::WavetableLfo, "WavetableLfo" },
    { ModuleType::Sequencer, "Sequencer" },
};

bool contains (const std::string& text, const char* part) { return text.find (part) != std::string::npos; }

// Marks the settings after which the module may legitimately differ from a
// fresh one for ever: only finiteness is checked for them.
void markUnboundedMemory (std::vector<RobustnessSetting>& settings, const std::function<bool (const std::string&)>& unbounded)
{
    for (auto& s : settings)
        if (unbounded (s.name))
            s.finiteMemory = false;
}
} // namespace

//==============================================================================
// Robustness: every hostile value into every input and every parameter.

TEST (Modulators, AdsrEnvelopeRobustness)
{
    auto settings = extremeSettings (ModuleType::AdsrEnvelope);
    // With every time at 1e9 s a hostile attack input of -1e5 completes an
    // attack that a fresh module never completes, and a release of 1e9 s
    // never brings the level back.
    markUnboundedMemory (settings, [] (const std::string& name) { return name == "all parameters at 1e9"; });

    RobustnessOptions o;
    o.memorySeconds = 3.0;   // two notes of the pattern
    o.compareSeconds = 3.0;   // two whole notes
    o.cleanControl = [] (int32_t input, int64_t block) { return input == 0 ? notePattern (block) : 0.0f; };
    const auto report = runRobustness (ModuleType::AdsrEnvelope, settings, o);
    EXPECT_TRUE (report.ok()) << report.summary();
}

TEST (Modulators, KeyboardFollowRobustness)
{
    RobustnessOptions o;
    o.prepare = [] (ModuleHarness& h) {
        auto* k = h.as<KeyboardFollow>();
        k->noteNumber = 72;
        k->velocity = 0.8f;
        k->pitchWheelPosition = 0.01f;
    };
    // The voice plays a new note every 100 blocks.
    o.beforeBlock = [] (ModuleHarness& h, int64_t block) {
        auto* k = h.as<KeyboardFollow>();
        if (block % 100 == 0)
        {
            k->noteNumber = static_cast<int32_t> ((block / 100 * 37) % 128);
            k->gate = 1.0f;
        }
        else if (block % 100 == 50)
        {
            k->gate = 3.0f;
        }
    };
    const auto report = runRobustness (ModuleType::KeyboardFollow, extremeSettings (ModuleType::KeyboardFollow), o);
    EXPECT_TRUE (report.ok()) << report.summary();
}

TEST (Modulators, WavetableLfoRobustness)
{
    auto settings = extremeSettings (ModuleType::WavetableLfo);
    // The catalogue defaults wait 10 s before a 10 s fade: one setting that
    // is heard within the run.
    settings.push_back ({ "short delay and fade", { { WavetableLfo::fadeInTime, 0.2f }, { WavetableLfo::delayStartTime, 0.2f } }, {}, true });
    // An LFO never forgets its phase, and a hostile rate input moves it. The
    // comparison over whole cycles sees through that, but not for a stopped
    // LFO (a rate that counts as 0) nor for cycles longer than the window:
    // 0.01 Hz at normalised 0, and the 64-beat division that "HostSync" at
    // -1e9 picks with a normalised rate of -1e9.
    markUnboundedMemory (settings, [] (const std::string& name) {
        const bool rateGone = contains (name, "NaN") || contains (name, "inf");
        return name == "all at normalised 0" || name == "all parameters at -1e9"
            || (rateGone && (contains (name, "parameter 0 ") || contains (name, "all parameters")));
    });

    for (bool economy : { false, true })
    {
        RobustnessOptions o;
        o.economy = economy;
        // Every note of the pattern starts delay and fade again, so one
        // pattern period brings them back in step.
        o.memorySeconds = 2.0;
        o.compareSeconds = 2.0;   // whole cycles of the 30 Hz default
        o.cleanControl = [] (int32_t input, int64_t block) { return input == 0 ? notePattern (block) : 0.0f; };
        const auto report = runRobustness (ModuleType::WavetableLfo, settings, o);
        EXPECT_TRUE (report.ok()) << "economy " << economy << "\n" << report.summary();
    }
}

TEST (Modulators, SequencerRobustness)
{
    auto settings = extremeSettings (ModuleType::Sequencer);
    // A "Rate" that counts as normalised 0 makes every step 100 s long (400 s
    // with the rate input connected at 0). A hostile rate input shortens the
    // running step, and the step it advanced to then shows for minutes.
    markUnboundedMemory (settings, [] (const std::string& name) {
        return contains (name, "parameter 22 ") && ! contains (name, " at 1e9");
    });

    RobustnessOptions o;
    o.compareSeconds = 2.0;
    o.cleanControl = [] (int32_t input, int64_t block) { return input == 0 ? notePattern (block) : 0.0f; };
    const auto report = runRobustness (ModuleType::Sequencer, settings, o);
    EXPECT_TRUE (report.ok()) << report.summary();
}

//==============================================================================

TEST (Modulators, NoAllocationInProcess)
{
    for (const auto& kind : modulatorKinds)
    {
        ModuleHarness h (kind.type);
        h.setDefaults();
        h.activate();
        for (int32_t i = 0; i < h.numInputs(); ++i)
            h.connectControl (i).playPerBlock ([i] (int64_t block) { return i == 0 ? notePattern (block) : 0.1f * (block % 7); });
        if (auto* k = h.as<KeyboardFollow>())
            k->gate = 1.0f;
        h.setCapture (false);
        h.countAllocations (true);
        h.run (10000);
        EXPECT_EQ (h.allocationsInProcess(), 0u) << kind.name;
    }
}

// Sources that are off (active 0 or 2) add nothing: with them connected
// ahead of a live source, every module runs as with the live source alone.
TEST (Modulators, InactiveSourcesContributeNothing)
{
    for (const auto& kind : modulatorKinds)
    {
        ModuleHarness with (kind.type), without (kind.type);
        for (auto* h : { &with, &without })
        {
            h->setDefaults();
            h->setValue (0, 0.05f);   // a fast attack, a fast LFO, an early loop start
            h->activate();
        }
        for (int32_t i = 0; i < with.numInputs(); ++i)
        {
            for (int32_t state : { 0, 2 })
            {
                SourceOptions off;
                off.audioRate = false;
                off.active = state;
                with.connect (i, off).hold (i == 0 ? 1.0f : 5.0f);
            }
            for (auto* h : { &with, &without })
            {
                if (i == 0)
                    h->connectControl (0).playPerBlock (notePattern);
                else
                    h->connectControl (i).hold (0.1f);
            }
        }
        with.run (3000);
        without.run (3000);
        for (int32_t o = 0; o < with.numOutputs(); ++o)
            EXPECT_EQ (with.output (o), without.output (o)) << kind.name << " output " << o;
    }
}
} // namespace modulators_test
