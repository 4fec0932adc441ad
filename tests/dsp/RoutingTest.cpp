// Buses, mixers, bypasses, VCA and panner, driven through the test kit.

#include "dsp/Routing.h"
#include "framework/DebugCheck.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/dsp/kit/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace routing_test
{
using namespace dspkit;

namespace
{
// NaN and infinity are fed as source values and levels. The tests expect each routing kind to read
// them as zero or to ignore them, case by case.
const float qnan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The routing kinds with the voice they run in.
struct RoutingKind
{
    // The ModuleType number passed to the harness and the factories.
    int32_t type;
    // Used in failure messages and as the name of each parameterised test instance.
    const char* name;
    // Picks the rate list and block length: effect rates with 32-sample blocks when true, voice
    // rates with 64-sample blocks when false.
    bool masterEffectsVoice;
};

// The three kinds marked true (Panner, StereoMixer, StereoBypass) are run as master-effects
// modules; the other five are run as voice modules.
const RoutingKind routingKinds[] = {
    { ModuleType::InputBus, "InputBus", false },     { ModuleType::OutputBus, "OutputBus", false },
    { ModuleType::Mixer, "Mixer", false },           { ModuleType::MonoBypass, "MonoBypass", false },
    { ModuleType::Vca, "Vca", false },               { ModuleType::Panner, "Panner", true },
    { ModuleType::StereoMixer, "StereoMixer", true }, { ModuleType::StereoBypass, "StereoBypass", true },
};

// Note and program voices run at twice the device rate in 64-sample blocks,
// the master-effects voice at the device rate in 32-sample blocks.
const double voiceRates[] = { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
// Each entry is half the matching voiceRates entry, for example 44100 against 88200.
const double effectRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// Builds the harness with the block length of the kind's voice: 32 samples for master effects, 64
// for the others.
ModuleHarness makeFor (const RoutingKind& kind, double rate)
{
    return ModuleHarness (kind.type, rate, kind.masterEffectsVoice ? 32 : 64);
}

// The source's rate follows the harness's view of the input, so audio inputs get audio-rate
// sources and control inputs get one value per block.
SourceOptions sourceFor (const ModuleHarness& h, int32_t input)
{
    SourceOptions o;
    o.audioRate = h.isInputAudio (input);
    return o;
}

// Writes value over every output buffer: 128 floats for an audio output, one float for a control
// output. A later read of zero then shows that the module wrote those zeros itself.
void fillOutputs (ModuleHarness& h, float value)
{
    for (int32_t o = 0; o < h.numOutputs(); ++o)
        std::fill (h.module().getOutput (o), h.module().getOutput (o) + (h.isOutputAudio (o) ? 128 : 1), value);
}

// countFailure ignores where the check failed and only counts the call. It is installed as the
// debug failure handler while out-of-range channels are bound.
std::atomic<int> failedChecks { 0 };
void countFailure (const char*, const char*, int) { failedChecks.fetch_add (1); }
} // namespace

//==============================================================================
// InputBus

TEST (InputBus, CopiesItsExternalSources)
{
    for (double rate : voiceRates)
    {
        ModuleHarness h (ModuleType::InputBus, rate);
        h.activate();

        // left and right are 128-float audio blocks. values holds one float for each control
        // channel, 2 through 32.
        float left[128], right[128], values[31];
        for (int j = 0; j < 128; ++j)
        {
            left[j] = 0.01f * static_cast<float> (j);
            right[j] = -0.02f * static_cast<float> (j);
        }
        for (int c = 0; c < 31; ++c)
            values[c] = 0.5f + static_cast<float> (c);

        // Channels 0 and 1 take the audio blocks. Channel c from 2 up reads values[c - 2], so
        // channel 5 reads values[3].
        h.module().setExternalInput (left, 0);
        h.module().setExternalInput (right, 1);
        for (int c = 2; c < 33; ++c)
            h.module().setExternalInput (&values[c - 2], c);

        // Its own inputs are summed and carry nothing on.
        h.connectAudio (0).hold (9.0f);
        // Both own inputs hold 9, and the expectations below never include that 9.
        h.connectAudio (1).hold (9.0f);

        // Only the first 64 samples are compared, one block at the default voice block length.
        // Each control output holds one value per block.
        h.process();
        for (int j = 0; j < 64; ++j)
        {
            ASSERT_EQ (h.output (0)[static_cast<size_t> (j)], left[j]) << rate;
            ASSERT_EQ (h.output (1)[static_cast<size_t> (j)], right[j]) << rate;
        }
        for (int c = 2; c < 33; ++c)
            ASSERT_EQ (h.output (c)[0], values[c - 2]) << rate;

        // A value that changes between blocks shows at the next call.
        values[3] = -7.25f;
        left[5] = 0.75f;
        // values[3] feeds output 5, whose second captured value is index 1. left[5] shows at
        // captured index 64 + 5, so each block reads the bound block again from its start.
        h.process();
        EXPECT_EQ (h.output (5)[1], -7.25f);
        EXPECT_EQ (h.output (0)[64 + 5], 0.75f);
    }
}

TEST (InputBus, UnboundAndNonFiniteSourcesReadAsZero)
{
    ModuleHarness h (ModuleType::InputBus);
    h.activate();
    // Filling the outputs with 3 first means the zero peaks below come from this call's writes.
    fillOutputs (h, 3.0f);
    h.process();   // nothing bound: zeros, not a crash
    for (int32_t o = 0; o < 33; ++o)
        EXPECT_EQ (peak (h.output (o)), 0.0) << o;

    float block[128];
    std::fill (block, block + 128, 0.5f);
    // NaN and minus infinity sit at samples 3 and 4, sample 5 stays 0.5, and channel 32 is bound
    // to plus infinity.
    block[3] = qnan;
    block[4] = -inf;
    float value = inf;
    h.module().setExternalInput (block, 0);
    h.module().setExternalInput (&value, 32);
    h.clearCaptured();
    h.process();
    EXPECT_EQ (h.output (0)[3], 0.0f);
    EXPECT_EQ (h.output (0)[4], 0.0f);
    EXPECT_EQ (h.output (0)[5], 0.5f);
    EXPECT_EQ (h.output (32)[0], 0.0f);
    // The module zeroes its own copy of the sample; the bound block still holds the NaN.
    EXPECT_TRUE (std::isnan (block[3]));   // the other voice's table is left alone
}

// A channel outside 0..32 is ignored: it is never stored, so no later block
// reads past the source table. Debug builds report the call.
TEST (InputBus, ExternalChannelOutsideTheTableIsIgnored)
{
    ModuleHarness h (ModuleType::InputBus);
    h.activate();
    float value = 0.25f;
    failedChecks = 0;
    // setFailureHandler returns the handler it replaces. That handler is restored once the bad
    // calls are done, so later tests report checks as usual.
    const auto previous = zekdebug::setFailureHandler (&countFailure);
    // Five out-of-range channels, each expected to trigger one failed check in debug builds, which
    // gives the count of 5 below.
    for (int32_t channel : { -1, 33, 34, 1000, std::numeric_limits<int32_t>::min() })
        h.module().setExternalInput (&value, channel);
    zekdebug::setFailureHandler (previous);
    EXPECT_EQ (failedChecks.load(), ZEK_DEBUG_CHECKS ? 5 : 0);

    h.process();
    for (int32_t o = 0; o < 33; ++o)
        EXPECT_EQ (peak (h.output (o)), 0.0) << o;
    // The bus has 33 outputs, indices 0 through 32, so index 33 has no buffer.
    EXPECT_EQ (h.module().getOutput (33), nullptr);
}

TEST (InputBus, RobustAgainstHostileSources)
{
    // These are static because the lambdas below capture nothing and must still reach the tables.
    static float block[2][128];
    static float values[31];
    RobustnessOptions options;
    // Binds every channel to the static tables before processing, in the same layout as
    // CopiesItsExternalSources.
    options.prepare = [] (ModuleHarness& h) {
        for (int c = 0; c < 2; ++c)
            h.module().setExternalInput (block[c], c);
        for (int c = 2; c < 33; ++c)
            h.module().setExternalInput (&values[c - 2], c);
    };
    // The other voice's tables carry each hostile kind for a few blocks, then a sine.
    options.beforeBlock = [] (ModuleHarness&, int64_t b) {
        const auto& kinds = allHostileKinds();
        // Blocks come in groups of 8, and the first 4 of each group carry kinds[b / 8]. At b = 10
        // the phase is 1 and 10 % 8 = 2, so the block is hostile; b = 13 is clean. Once every kind
        // has had its group, all blocks are clean.
        const auto phase = static_cast<size_t> (b / 8);
        const bool hostile = b % 8 < 4 && phase < kinds.size();
        for (int j = 0; j < 128; ++j)
        {
            const float clean = 0.5f * std::sin (0.05f * static_cast<float> (b * 64 + j));
            block[0][j] = hostile ? hostileValue (kinds[phase], j) : clean;
            // Offsetting the index by one gives the right block a different pattern from the left.
            block[1][j] = hostile ? hostileValue (kinds[phase], j + 1) : -clean;
        }
        for (auto& v : values)
            v = hostile ? hostileValue (kinds[phase], b) : 0.25f;
    };
    // On failure the report's summary is printed.
    const auto report = runRobustness (ModuleType::InputBus, extremeSettings (ModuleType::InputBus), options);
    EXPECT_TRUE (report.ok()) << report.summary();
}

//==============================================================================
// OutputBus

TEST (OutputBus, WithoutConnectionsOutputsZeros)
{
    ModuleHarness h (ModuleType::OutputBus);
    h.activate();
    fillOutputs (h, 1.0f);
    // Three blocks with nothing connected; the outputs were prefilled with 1, so any leftover
    // would show.
    h.run (3);
    for (int32_t o = 0; o < 31; ++o)
        EXPECT_EQ (peak (h.output (o)), 0.0) << o;
    EXPECT_EQ (h.module().getOutput (31), nullptr);
}

TEST (OutputBus, OutputCarriesItsInput)
{
    for (double rate : voiceRates)
    {
        ModuleHarness h (ModuleType::OutputBus, rate);
        h.activate();
        // 640 samples is 10 blocks of 64, matching run (10) below.
        const auto left = whiteNoise (640, 11, 0.5f);
        h.connectAudio (0).play (left);
        // The second connection of the same signal at gain 0.5 adds to the first, so output 0 must
        // be 1.5 times left.
        h.connectAudio (0, 0.5f).play (left);     // two sources sum
        // 0.125 times gain 2.0 gives 0.25 on every sample of audio output 1.
        h.connectControl (1, 2.0f).hold (0.125f); // a control source into an audio input
        for (int32_t i = 2; i < 31; ++i)
        {
            // Each control input gets 0.01 i from one source and -0.001 from a second source at
            // gain -1. The check reads index 9, the tenth block's single value.
            h.connectControl (i).hold (0.01f * static_cast<float> (i));
            h.connectControl (i, -1.0f).hold (0.001f);
        }
        h.run (10);
        for (size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_FLOAT_EQ (h.output (0)[n], 1.5f * left[n]) << rate << " " << n;
            ASSERT_EQ (h.output (1)[n], 0.25f) << rate << " " << n;
        }
        for (int32_t i = 2; i < 31; ++i)
            EXPECT_FLOAT_EQ (h.output (i)[9], 0.01f * static_cast<float> (i) - 0.001f) << rate << " " << i;
    }
}

//==============================================================================
// Mixer

// Right after reset source 1 plays at 1.0; each gain then moves 10 % of the
// way to its level per block.
TEST (Mixer, GainsGlideFromTheirStartValues)
{
    ModuleHarness h (ModuleType::Mixer);
    // The connections below play 1 on source 1 and 0 on the other five, so the output equals
    // source 1's gain.
    h.setDefaults();   // every level 0.5
    h.activate();
    for (int32_t k = 0; k < 6; ++k)
        h.connectAudio (k).hold (k == 0 ? 1.0f : 0.0f);

    for (int block = 1; block <= 60; ++block)
    {
        h.process();
        // The gain starts at 1.0 and closes 10 % of its gap to 0.5 each block: 0.95 after block 1,
        // then 0.925.
        const double g1 = 0.5 + 0.5 * std::pow (0.9, block);
        ASSERT_NEAR (h.as<Mixer>()->getGain (0), g1, 1e-12) << block;
        for (int32_t k = 1; k < 6; ++k)
            ASSERT_EQ (h.as<Mixer>()->getGain (k), 0.5) << block;
        // The gains are constant within the block.
        const size_t first = static_cast<size_t> (block - 1) * 64;
        for (size_t j = 0; j < 64; ++j)
            ASSERT_FLOAT_EQ (h.output (0)[first + j], static_cast<float> (g1)) << block;
    }

    // Switching the module off and on puts source 1's gain back at its 1.0 start value.
    h.activate (0);
    h.activate (1);
    EXPECT_EQ (h.as<Mixer>()->getGain (0), 1.0);
}

TEST (Mixer, SumsSixSourcesAtTheirLevels)
{
    for (double rate : voiceRates)
    {
        ModuleHarness h (ModuleType::Mixer, rate);
        const float levels[6] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
        for (int32_t k = 0; k < 6; ++k)
            h.setValue (k, levels[k]);
        h.activate();
        std::vector<std::vector<float>> in;
        for (int32_t k = 0; k < 6; ++k)
        {
            // A different seed per source (1 to 6) keeps the six noises distinct, so a swapped
            // level would show.
            in.push_back (whiteNoise (64 * 300, static_cast<uint32_t> (k + 1)));
            h.connectAudio (k).play (in.back());
        }
        h.run (300);   // the gains have settled (0.9^300)

        // Only the last block is compared. By then 0.9^300 has shrunk the glide below the 1e-6
        // tolerance.
        const size_t from = 64 * 299;
        for (size_t n = from; n < from + 64; ++n)
        {
            double expected = 0.0;
            for (int32_t k = 0; k < 6; ++k)
                expected += static_cast<double> (levels[k]) * in[static_cast<size_t> (k)][n];
            ASSERT_NEAR (h.output (0)[n], expected, 1e-6) << rate;
        }
    }
}

// Level modulation multiplies by (1 + value); levels are not limited.
TEST (Mixer, LevelModulationAndUnlimitedLevels)
{
    struct Case
    {
        float level;
        float modulation;
        double gain;
    };
    // Gain = level × (1 + modulation), unlimited: 0.5 × 2 = 1, 0.5 × 0 = 0, 0.5 × (-2) = -1. A NaN
    // modulation leaves the level alone, while a NaN or infinite level gives 0.
    const Case cases[] = {
        { 0.5f, 1.0f, 1.0 }, { 0.5f, -1.0f, 0.0 }, { 0.5f, -3.0f, -1.0 }, { 2.0f, 0.0f, 2.0 }, { -1.0f, 0.0f, -1.0 },
        { 0.5f, qnan, 0.5 }, { qnan, 0.0f, 0.0 }, { inf, 0.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::Mixer);
        h.setValue (2, c.level);
        h.activate();
        h.connectAudio (2).hold (0.25f);
        // Source 3 is index 2, and its modulation input is 8, six past its audio input.
        h.connectControl (8).hold (c.modulation);   // modulation of source 3
        // 400 blocks leave the 10 % per block glide fully settled before gain and output are read.
        h.run (400);
        EXPECT_NEAR (h.as<Mixer>()->getGain (2), c.gain, 1e-9) << c.level << " " << c.modulation;
        EXPECT_NEAR (h.output (0).back(), 0.25 * c.gain, 1e-6) << c.level << " " << c.modulation;
    }
}

//==============================================================================
// Vca

namespace
{
// A control-rate source of type AdsrEnvelope by default. Only the source's type decides whether
// the VCA counts it as an envelope.
SourceOptions envelopeSource (int32_t type = ModuleType::AdsrEnvelope)
{
    SourceOptions o;
    o.audioRate = false;
    o.moduleType = type;
    return o;
}

// The gain the VCA settles at, read from a steady block of a constant input.
double settledGain (ModuleHarness& h)
{
    // With the audio input held at 1.0, the last sample after three blocks equals the settled
    // gain.
    h.run (3);
    return static_cast<double> (h.output (0).back());
}
} // namespace

TEST (Vca, LevelInputActsOnlyWithAnEnvelope)
{
    struct Case
    {
        const char* what;
        float level;
        std::vector<std::pair<SourceOptions, float>> levelSources;
        double gain;
    };
    SourceOptions plain;
    plain.audioRate = false;
    // An envelope with active = 0, for the case where an envelope that is off must leave the level
    // alone.
    SourceOptions off = envelopeSource();
    off.active = 0;
    // Worked cases: level 0.5 with envelope 0.6 gives 0.3. Two envelopes 0.25 and 0.5 at level 1
    // give 0.75. 1.2 × 2.0 is limited to 1.3 and -0.5 to 0. With no counted envelope the level
    // passes unchanged, except a level of 1e9, which is limited to 1.3.
    const Case cases[] = {
        { "envelope 0.8 and a non-envelope 0.5", 1.0f, { { envelopeSource(), 0.8f }, { plain, 0.5f } }, 0.4 },
        { "non-envelope alone", 0.9f, { { plain, 0.5f } }, 0.9 },
        { "non-envelope at 0", 0.9f, { { plain, 0.0f } }, 0.9 },
        { "no connection", 0.7f, {}, 0.7 },
        { "envelope at 0", 1.0f, { { envelopeSource(), 0.0f } }, 0.0 },
        { "envelope alone", 0.5f, { { envelopeSource(), 0.6f } }, 0.3 },
        { "product above 1.3", 1.2f, { { envelopeSource(), 2.0f } }, 1.3 },
        { "negative product", 1.0f, { { envelopeSource(), -0.5f } }, 0.0 },
        { "two envelopes add", 1.0f, { { envelopeSource (14), 0.25f }, { envelopeSource (16), 0.5f } }, 0.75 },
        { "an LFO is no envelope", 0.8f, { { envelopeSource (ModuleType::WavetableLfo), 0.1f } }, 0.8 },
        { "an envelope that is off", 0.6f, { { off, 0.3f } }, 0.6 },
        { "level above 1.3", 1e9f, {}, 1.3 },
        { "level not a number", qnan, { { envelopeSource(), 1.0f } }, 0.0 },
    };
    for (const auto& c : cases)
    {
        ModuleHarness h (ModuleType::Vca);
        h.setValue (0, c.level);
        h.activate();
        h.connectAudio (0).hold (1.0f);
        // Every level source goes to input 1.
        for (const auto& [options, value] : c.levelSources)
            h.connect (1, options).hold (value);
        EXPECT_NEAR (settledGain (h), c.gain, 1e-6) << c.what;
    }
}

// Across each block the gain ramps from the previous block's gain to the new
// one: out[i] = in[i] (p + i (g - p) / n), sample 0 at the previous gain.
TEST (Vca, RampsLinearlyFromThePreviousGain)
{
    for (double rate : voiceRates)
    {
        ModuleHarness h (ModuleType::Vca, rate);
        h.setValue (0, 1.0f);
        h.activate();
        const auto in = whiteNoise (64 * 4, 3);
        h.connectAudio (0).play (in);
        auto& env = h.connect (1, envelopeSource());
        // Envelope values per block: 0.8, then 0.2, then 1.0 from block 2 on.
        env.playPerBlock ([] (int64_t b) { return b == 0 ? 0.8f : (b == 1 ? 0.2f : 1.0f); });
        h.run (4);

        // The float envelope values are widened to double, so the expected gains match what the
        // module receives.
        const double gains[4] = { static_cast<double> (0.8f), static_cast<double> (0.2f), 1.0, 1.0 };
        double p = 0.0;   // a new VCA starts from 0
        for (int b = 0; b < 4; ++b)
        {
            for (int i = 0; i < 64; ++i)
            {
                const size_t n = static_cast<size_t> (b * 64 + i);
                // Block 1, sample 32: in × (0.8 + 32 × (0.2 - 0.8) / 64) = in × 0.5.
                const double expected = static_cast<double> (in[n]) * (p + i * (gains[b] - p) / 64.0);
                // A relative tolerance, plus a tiny absolute one for samples where expected is 0.
                ASSERT_NEAR (h.output (0)[n], expected, 1e-6 * std::fabs (expected) + 1e-12) << rate << " block " << b << " sample " << i;
            }
            p = gains[b];
        }
    }
}

TEST (Vca, ReactivationKeepsThePreviousGainAndResetForgetsIt)
{
    ModuleHarness h (ModuleType::Vca);
    h.setValue (0, 0.8f);
    h.activate();
    h.connectAudio (0).hold (1.0f);
    // Two blocks let the ramp reach 0.8 before the module is switched off and on.
    h.run (2);
    h.activate (0);
    h.activate (1);
    EXPECT_EQ (h.as<Vca>()->getPreviousGain(), static_cast<double> (0.8f));
    h.clearCaptured();
    h.process();
    EXPECT_FLOAT_EQ (h.output (0)[0], 0.8f);   // no ramp from 0

    // After reset the previous gain is 0. Sample 0 of the next block is at that gain, so it is
    // exactly 0.
    h.module().reset();
    EXPECT_EQ (h.as<Vca>()->getPreviousGain(), 0.0);
    h.clearCaptured();
    h.process();
    EXPECT_EQ (h.output (0)[0], 0.0f);
}

// Audio-rate and control-rate connections into the audio input are both added.
TEST (Vca, SumsEveryKindOfSourceIntoItsAudioInput)
{
    ModuleHarness h (ModuleType::Vca);
    h.setValue (0, 1.0f);
    h.activate();
    const auto a = sine (1000.0, 88200.0, 256);
    const auto b = whiteNoise (256, 9, 0.1f);
    h.connectAudio (0).play (a);
    h.connectAudio (0, 0.5f).play (b);
    h.connectControl (0).hold (0.125f);
    // The two control sources add 0.125 + 2 × 0.0625 = 0.25 to every sample.
    h.connectControl (0, 2.0f).hold (0.0625f);
    h.run (4);
    // Block 0 ramps from the new VCA's zero gain, so only blocks 1 to 3 are compared.
    for (size_t n = 64; n < 256; ++n)   // past the first ramp
        ASSERT_FLOAT_EQ (h.output (0)[n], a[n] + 0.5f * b[n] + 0.25f) << n;
}

TEST (Vca, HostileEnvelopesStayFinite)
{
    RobustnessOptions options;
    options.prepare = [] (ModuleHarness& h) {
        // An envelope that carries each hostile kind for a few blocks, then 0.8.
        h.connect (1, envelopeSource()).playPerBlock ([] (int64_t b) {
            const auto& kinds = allHostileKinds();
            const auto phase = static_cast<size_t> (b / 8);
            return b % 8 < 4 && phase < kinds.size() ? hostileValue (kinds[phase], b) : 0.8f;
        });
    };
    const auto report = runRobustness (ModuleType::Vca, extremeSettings (ModuleType::Vca), options);
    EXPECT_TRUE (report.ok()) << report.summary();
}

//==============================================================================
// Panner, StereoMixer, StereoBypass

namespace
{
struct PannerRun
{
    std::vector<float> left, right, outLeft, outRight;
};

// A panner switched on with the values (so the smoothed values start there),
// fed with two different noises for 20 blocks.
PannerRun runPanner (float mix, float pan, float level, double rate = 48000.0)
{
    // 32-sample blocks at 48 kHz by default; 640 samples of noise is 20 blocks.
    ModuleHarness h (ModuleType::Panner, rate, 32);
    h.setValue (0, mix);
    h.setValue (1, pan);
    h.setValue (2, level);
    h.activate();
    PannerRun r;
    r.left = whiteNoise (640, 1);
    r.right = whiteNoise (640, 2);
    h.connectAudio (0).play (r.left);
    h.connectAudio (1).play (r.right);
    // Both outputs are copied out before the harness is destroyed at return.
    h.run (20);
    r.outLeft = h.output (0);
    r.outRight = h.output (1);
    return r;
}
} // namespace

TEST (Panner, CentrePanKeepsBothSidesOfTheEffectPathAt0999)
{
    ModuleHarness h (ModuleType::Panner, 48000.0, 32);
    h.setValue (0, 1.0f);
    h.setValue (1, 0.5f);
    h.setValue (2, 1.0f);
    h.activate();
    h.connectAudio (0).hold (1.0f);
    h.connectAudio (1).hold (-1.0f);
    h.process();
    // Pan 0.5 gives 0.999 on both sides, not 1.
    EXPECT_FLOAT_EQ (h.as<Panner>()->getLeftPanGain(), 0.999f);
    EXPECT_FLOAT_EQ (h.as<Panner>()->getRightPanGain(), 0.999f);
    EXPECT_FLOAT_EQ (h.output (0)[0], 0.999f);    // dry gain 0 at mix 1
    EXPECT_FLOAT_EQ (h.output (1)[0], -0.999f);
}

TEST (Panner, FullLeftWithFullMixSilencesTheRight)
{
    for (double rate : effectRates)
    {
        // Pan 1 and mix 1 leave no dry path and a right pan gain of zero; the left is exactly 0.7
        // × input.
        const auto r = runPanner (1.0f, 1.0f, 0.7f, rate);
        EXPECT_EQ (peak (r.outRight), 0.0) << rate;
        for (size_t n = 0; n < r.left.size(); ++n)
            ASSERT_FLOAT_EQ (r.outLeft[n], r.left[n] * 0.7f) << rate << " " << n;
    }
}

// The dry path is not panned: at mix 0 the input passes unchanged.
TEST (Panner, NoMixPassesTheInputWhateverThePan)
{
    for (float pan : { 0.0f, 0.3f, 0.5f, 1.0f })
    {
        const auto r = runPanner (0.0f, pan, 1.0f);
        EXPECT_EQ (r.outLeft, r.left) << pan;
        EXPECT_EQ (r.outRight, r.right) << pan;
    }
}

TEST (Panner, MixAndLevel)
{
    struct Case
    {
        float mix, pan, level;
    };
    const Case cases[] = { { 0.5f, 0.5f, 1.0f }, { 0.25f, 0.8f, 0.5f }, { 0.75f, 0.1f, 1.2f }, { 0.5f, 0.0f, 0.3f } };
    for (const auto& c : cases)
    {
        const auto r = runPanner (c.mix, c.pan, c.level);
        // Dry uses 1 - mix and wet uses mix. The left pan gain comes from pan and the right from 1
        // - pan. In the 0.75, 0.1, 1.2 case the level is taken as 1.
        const double dry = dryWetGain (1.0f - c.mix), wet = dryWetGain (c.mix);
        const double level = std::min (c.level, 1.0f);   // levels above 1 act as 1
        const double lp = dryWetGain (c.pan), rp = dryWetGain (1.0f - c.pan);
        for (size_t n = 0; n < r.left.size(); ++n)
        {
            ASSERT_NEAR (r.outLeft[n], dry * r.left[n] + lp * wet * level * r.left[n], 1e-6) << c.mix << " " << c.pan;
            ASSERT_NEAR (r.outRight[n], dry * r.right[n] + rp * wet * level * r.right[n], 1e-6) << c.mix << " " << c.pan;
        }
    }
}

// Input 2 modulates the pan, 3 the mix, 4 the level, each by (1 + value),
// limited to 0..1 and smoothed by 0.5 % per block.
TEST (Panner, ModulationInputsAndSmoothing)
{
    ModuleHarness h (ModuleType::Panner, 48000.0, 32);
    h.setValue (0, 0.5f);
    h.setValue (1, 0.5f);
    h.setValue (2, 0.5f);
    h.activate();
    h.connectAudio (0).hold (1.0f);
    h.connectControl (2).hold (1.0f);    // pan 0.5 -> 1
    h.connectControl (3).hold (1.0f);    // mix 0.5 -> 1
    h.connectControl (4).hold (-1.0f);   // level 0.5 -> 0

    for (int k = 1; k <= 300; ++k)
    {
        h.process();
        // Pan and mix start at 0.5 and move toward 1 by a factor 0.995 per block: after block 1, 1
        // - 0.5 × 0.995 = 0.5025. The level falls from 0.5 toward 0 the same way.
        const double pan = 1.0 - 0.5 * std::pow (0.995, k);
        const double mix = 1.0 - 0.5 * std::pow (0.995, k);
        const double level = 0.5 * std::pow (0.995, k);
        const double lp = dryWetGain (static_cast<float> (pan));
        const double expected = dryWetGain (static_cast<float> (1.0 - mix)) + lp * dryWetGain (static_cast<float> (mix)) * level;
        // Only the left input is driven, at 1, so the left output is the dry gain plus left pan
        // gain × wet gain × level.
        ASSERT_NEAR (h.output (0).back(), expected, 1e-5) << k;
    }
}

TEST (StereoRouting, SumsItsConnectionsIntoBothOutputs)
{
    for (int32_t type : { ModuleType::StereoMixer, ModuleType::StereoBypass })
    {
        for (double rate : effectRates)
        {
            ModuleHarness h (type, rate, 32);
            h.activate();
            const auto a = whiteNoise (320, 4), b = whiteNoise (320, 5), c = sine (300.0, rate, 320);
            h.connectAudio (0).play (a);
            // Both sources on input 0 are active and add, so output 0 is a + b.
            h.connectAudio (0).play (b);   // two active sources on one input
            h.connectAudio (1).play (c);
            SourceOptions off;
            off.active = 0;
            // An inactive source on input 1 holding 1.0 must add nothing, leaving output 1 exactly
            // c.
            h.connect (1, off).hold (1.0f);
            h.run (10);
            for (size_t n = 0; n < a.size(); ++n)
            {
                ASSERT_FLOAT_EQ (h.output (0)[n], a[n] + b[n]) << type << " " << rate;
                ASSERT_EQ (h.output (1)[n], c[n]) << type << " " << rate;
            }
            // These kinds have two outputs, so index 2 has no buffer.
            EXPECT_EQ (h.module().getOutput (2), nullptr);
        }
    }
}

//==============================================================================
// What every routing module shares, one test per kind.

class RoutingModules : public ::testing::TestWithParam<RoutingKind>
{
};

// Each instance is named by the kind's name field, so failures read per module kind.
INSTANTIATE_TEST_SUITE_P (Kinds, RoutingModules, ::testing::ValuesIn (routingKinds),
                          [] (const ::testing::TestParamInfo<RoutingKind>& info) { return std::string (info.param.name); });

TEST_P (RoutingModules, RunAtEveryRateOfTheirVoice)
{
    const auto& kind = GetParam();
    for (double rate : kind.masterEffectsVoice ? effectRates : voiceRates)
    {
        auto h = makeFor (kind, rate);
        h.setDefaults();
        h.activate();
        for (int32_t i = 0; i < h.numInputs(); ++i)
            h.connect (i, sourceFor (h, i)).play (sineFunction (1000.0, rate, 0.5));
        h.runSeconds (0.05);
        for (int32_t o = 0; o < h.numOutputs(); ++o)
            ASSERT_TRUE (allFinite (h.output (o))) << kind.name << " " << rate << " output " << o;
        // The first output carries the signal, except the input bus, whose inputs go nowhere.
        if (kind.type != ModuleType::InputBus)
        {
            // The second half must have an RMS above 0.05, well under the 0.354 of a full 0.5
            // sine, so attenuating defaults still pass.
            EXPECT_GT (rms (h.output (0), h.output (0).size() / 2), 0.05) << kind.name << " " << rate;
        }
    }
}

TEST_P (RoutingModules, InactiveSourcesContributeNothing)
{
    const auto& kind = GetParam();
    // Each voice's lowest listed rate: 48 kHz for master effects, 88.2 kHz otherwise.
    auto h = makeFor (kind, kind.masterEffectsVoice ? 48000.0 : 88200.0);
    h.setDefaults();
    h.activate();
    for (int32_t i = 0; i < h.numInputs(); ++i)
    {
        auto off = sourceFor (h, i);
        off.active = 0;
        // Three inactive sources per input: active 0, active 2 and an inactive envelope. None of
        // them may reach any output.
        h.connect (i, off).hold (0.7f);
        off.active = 2;
        h.connect (i, off).hold (-0.3f);
        off.active = 0;
        off.moduleType = ModuleType::AdsrEnvelope;   // also for the VCA's envelope count
        h.connect (i, off).hold (0.9f);
    }
    h.run (50);
    for (int32_t o = 0; o < h.numOutputs(); ++o)
        EXPECT_EQ (peak (h.output (o)), 0.0) << kind.name << " output " << o;
}

// Switched off and on, a module starts from silence.
TEST_P (RoutingModules, ReactivationStartsFromSilence)
{
    const auto& kind = GetParam();
    auto h = makeFor (kind, kind.masterEffectsVoice ? 48000.0 : 88200.0);
    h.setDefaults();
    h.activate();
    float external[128];
    std::fill (external, external + 128, 0.5f);
    // All 33 external channels get 0.5, so the bus also has something to carry before it is
    // switched off.
    for (int32_t c = 0; c < 33; ++c)
        h.module().setExternalInput (external, c);   // the input bus only; others ignore it
    for (int32_t i = 0; i < h.numInputs(); ++i)
        h.connect (i, sourceFor (h, i)).hold (0.5f);
    h.run (10);
    // Right after off and on, before any process call, every output buffer must be all zeros: 128
    // floats for audio outputs, one for control outputs.
    h.activate (0);
    h.activate (1);
    for (int32_t o = 0; o < h.numOutputs(); ++o)
    {
        const float* out = h.module().getOutput (o);
        for (int j = 0; j < (h.isOutputAudio (o) ? 128 : 1); ++j)
            ASSERT_EQ (out[j], 0.0f) << kind.name << " output " << o << " sample " << j;
    }
}

TEST_P (RoutingModules, Robustness)
{
    const auto& kind = GetParam();
    RobustnessOptions options;
    // Master-effects kinds run at 48 kHz in 32-sample blocks; the others keep the
    // RobustnessOptions defaults.
    if (kind.masterEffectsVoice)
    {
        options.sampleRate = 48000.0;
        options.blockLength = 32;
    }
    const auto report = runRobustness (kind.type, extremeSettings (kind.type), options);
    EXPECT_TRUE (report.ok()) << kind.name << "\n" << report.summary();
}

TEST_P (RoutingModules, NoAllocationInProcess)
{
    const auto& kind = GetParam();
    auto h = makeFor (kind, kind.masterEffectsVoice ? 48000.0 : 88200.0);
    h.setDefaults();
    h.activate();
    for (int32_t i = 0; i < h.numInputs(); ++i)
        h.connect (i, sourceFor (h, i)).play (sineFunction (440.0 + i, 48000.0, 0.5));
    h.setCapture (false);
    // Capture is off, and allocations are counted over 10000 blocks; the count made inside process
    // must stay 0.
    h.countAllocations (true);
    h.run (10000);
    EXPECT_EQ (h.allocationsInProcess(), 0u) << kind.name;
}
} // namespace routing_test
