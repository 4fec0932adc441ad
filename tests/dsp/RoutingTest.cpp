// Buses, mixers, bypasses, VCA and panner, driven through the test kit.

#include "dsp/Routing.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/dsp/kit/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dspkit;

namespace
{
// The routing kinds with the rate and block length of their voice.
struct RoutingKind
{
    int32_t type;
    const char* name;
    bool masterEffectsVoice;
};

const RoutingKind routingKinds[] = {
    { ModuleType::MonoBypass, "MonoBypass", false },
};

// Note- and program-voice rates run 64-sample blocks, the master-effects voice
// runs the device rate in 32-sample blocks.
const double voiceRates[] = { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
const double effectRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
} // namespace

TEST (MonoBypass, PassesTheSumOfItsConnections)
{
    for (double rate : voiceRates)
    {
        ModuleHarness h (ModuleType::MonoBypass, rate);
        h.activate();
        const auto in = whiteNoise (64 * 20, 5);
        h.connectAudio (0).play (in);
        h.connectControl (0, 0.5f).hold (0.2f);
        h.run (20);
        ASSERT_EQ (h.output (0).size(), in.size());
        for (size_t n = 0; n < in.size(); ++n)
            ASSERT_FLOAT_EQ (h.output (0)[n], in[n] + 0.1f) << rate << " " << n;
    }
}

TEST (MonoBypass, WithoutConnectionsOutputsZeros)
{
    ModuleHarness h (ModuleType::MonoBypass);
    h.activate();
    std::fill (h.module().getOutput (0), h.module().getOutput (0) + 128, 1.0f);
    h.run (2);
    EXPECT_EQ (peak (h.output (0)), 0.0);

    h.unbind (0);   // no list bound at all
    h.run (1);
    EXPECT_EQ (peak (h.output (0)), 0.0);
}

//==============================================================================
// What every routing module shares.

TEST (RoutingModules, InactiveSourcesContributeNothing)
{
    for (const auto& kind : routingKinds)
    {
        ModuleHarness h (kind.type);
        h.setDefaults();
        h.activate();
        for (int32_t i = 0; i < h.numInputs(); ++i)
        {
            SourceOptions off;
            off.audioRate = h.isInputAudio (i);
            off.active = 0;
            h.connect (i, off).hold (0.7f);
            off.active = 2;
            h.connect (i, off).hold (-0.3f);
        }
        h.run (50);
        for (int32_t o = 0; o < h.numOutputs(); ++o)
            EXPECT_EQ (peak (h.output (o)), 0.0) << kind.name << " output " << o;
    }
}

// Switched off and on, a module starts from silence.
TEST (RoutingModules, ReactivationStartsFromSilence)
{
    for (const auto& kind : routingKinds)
    {
        ModuleHarness h (kind.type);
        h.setDefaults();
        h.activate();
        for (int32_t i = 0; i < h.numInputs(); ++i)
            h.connect (i, { h.isInputAudio (i), 1.0f, 1, 0 }).hold (0.5f);
        h.run (10);
        h.activate (0);
        h.activate (1);
        for (int32_t o = 0; o < h.numOutputs(); ++o)
        {
            const float* out = h.module().getOutput (o);
            for (int j = 0; j < (h.isOutputAudio (o) ? 128 : 1); ++j)
                ASSERT_EQ (out[j], 0.0f) << kind.name << " output " << o << " sample " << j;
        }
    }
}

TEST (RoutingModules, Robustness)
{
    for (const auto& kind : routingKinds)
    {
        RobustnessOptions options;
        if (kind.masterEffectsVoice)
        {
            options.sampleRate = 48000.0;
            options.blockLength = 32;
        }
        const auto report = runRobustness (kind.type, extremeSettings (kind.type), options);
        EXPECT_TRUE (report.ok()) << kind.name << "\n" << report.summary();
    }
}

TEST (RoutingModules, NoAllocationInProcess)
{
    for (const auto& kind : routingKinds)
    {
        ModuleHarness h (kind.type, kind.masterEffectsVoice ? 48000.0 : 88200.0, kind.masterEffectsVoice ? 32 : 64);
        h.setDefaults();
        h.activate();
        for (int32_t i = 0; i < h.numInputs(); ++i)
            h.connect (i, { h.isInputAudio (i), 1.0f, 1, 0 }).play (sineFunction (440.0 + i, 48000.0, 0.5));
        h.setCapture (false);
        h.countAllocations (true);
        h.run (10000);
        EXPECT_EQ (h.allocationsInProcess(), 0u) << kind.name;
    }
}
