// The vector kernels of the note voice's plain modules, on every instruction
// set they were compiled for: the mixer's sum, the VCA's ramp, the feedback
// line and the input sums against the scalar arithmetic they replace, and
// the envelope and keyboard follow groups against each module processed
// alone, all bit for bit with NaN, infinities and huge values among the
// inputs.

#include "dsp/AdsrEnvelope.h"
#include "dsp/DspHelpers.h"
#include "dsp/KeyboardFollow.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "dsp/VoiceLanes.h"
#include "framework/ModuleConnections.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/InertModule.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace voice_lanes_test
{
using namespace dspkit;

namespace
{
// A quiet NaN fed among the inputs. Results are compared with sameBits, because NaN never compares
// equal to itself.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Compares representations rather than values. A NaN then matches a NaN with the same bits, and
// 0.0 and -0.0 count as different; == would get both of these cases wrong.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Mostly ordinary values, with the edges a kernel could get wrong: signed
// zeros, subnormals, the largest floats, infinities and NaN.
float hostileFloat (std::mt19937& random, bool finite)
{
    // The first eight edges are finite and the last three are not, so slicing the table by a count
    // chooses whether infinities and NaN can appear.
    static const float edges[] = { 0.0f, -0.0f, 1.0e-42f, -1.0e-42f, FLT_MAX, -FLT_MAX, 1.0e30f, -3.0e37f,   // finite
                                   inf, -inf, nan };
    // Eight keeps the finite edges only; eleven adds inf, -inf and NaN.
    const size_t allowed = finite ? 8 : 11;
    // Of the 24 picks, 8 or 11 return an edge and the rest fall to a uniform value in [-2, 2). For
    // example, pick 9 gives -inf when non-finite values are allowed, but with finite set it falls
    // through to the uniform draw.
    const auto pick = static_cast<size_t> (random() % 24);
    if (pick < allowed)
        return edges[pick];
    return std::uniform_real_distribution<float> (-2.0f, 2.0f) (random);
}

class VoiceLaneKernels : public lanecontract::ForcedTargets<>
{
};

// Block lengths from a single sample to 128. They mix odd counts and neighbours of 64 with whole
// multiples, so partial groups after the whole ones are covered whatever lane width a target uses.
const int32_t lengths[] = { 1, 3, 8, 17, 63, 64, 128 };
} // namespace

//==============================================================================
// The mixer: double sum = g0 s0; sum += gk sk ...; toFiniteFloat (sum).
TEST_F (VoiceLaneKernels, MixSourcesGivesTheBitsOfTheMixersLoop)
{
    // The lambda is rerun once for each instruction set, so every target meets the same seeded
    // inputs.
    lanecontract::onEveryTarget ([]
    {
        // A fixed seed makes a failing case repeat exactly.
        std::mt19937 random (11);
        for (int32_t n : lengths)
            for (int32_t count = 1; count <= 8; ++count)
            {
                std::vector<std::vector<float>> blocks (static_cast<size_t> (count), std::vector<float> (static_cast<size_t> (n)));
                // Fixed arrays of eight fit because count never exceeds eight.
                const float* sources[8];
                double gains[8];
                for (int32_t k = 0; k < count; ++k)
                {
                    for (auto& x : blocks[static_cast<size_t> (k)])
                        x = hostileFloat (random, true);   // the mixer's sources are made finite first
                    sources[k] = blocks[static_cast<size_t> (k)].data();
                    // Signed zeros check the sign of zero products. The huge gains push the double
                    // sum past DBL_MAX (-1e300 times FLT_MAX), so the kernel must match
                    // toFiniteFloat on overflow too.
                    const double pickGain[] = { 0.5, -0.25, 0.0, -0.0, 1.0e76, -1.0e300, 3.0 };
                    gains[k] = pickGain[random() % 7];
                }
                // Filled with 7.0f, so a sample the kernel never writes shows up as a mismatch.
                std::vector<float> out (static_cast<size_t> (n), 7.0f);
                voicelanes::mixSources (gains, sources, count, out.data(), n);
                for (int32_t i = 0; i < n; ++i)
                {
                    // The reference starts from the first product rather than from 0.0. A lone
                    // -0.0 product therefore keeps its sign, since 0.0 + -0.0 would give +0.0.
                    double sum = gains[0] * sources[0][i];
                    for (int32_t k = 1; k < count; ++k)
                        sum += gains[k] * sources[k][i];
                    // An ASSERT inside the lambda returns from it, so the first differing sample
                    // ends the run for that target.
                    ASSERT_TRUE (sameBits (out[static_cast<size_t> (i)], toFiniteFloat (sum)))
                        << count << " sources, " << n << " samples, sample " << i;
                }
            }
    });
}

// The VCA: toFiniteFloat (in[i] (start + i step)) in double.
TEST_F (VoiceLaneKernels, RampGainGivesTheBitsOfTheVcasLoop)
{
    lanecontract::onEveryTarget ([]
    {
        std::mt19937 random (12);
        // The start values include -0.0 and 1.0e300, whose product with a large input overflows
        // the double.
        const double starts[] = { 0.0, 1.3, -0.0, 1.0e300, 0.7 };
        // A step of 1.0e305 overflows within a few samples, and -1.0e-310 is a subnormal double.
        const double steps[] = { 0.01, -0.02, 0.0, 1.0e305, -1.0e-310 };
        for (int32_t n : lengths)
            for (double start : starts)
                for (double step : steps)
                {
                    std::vector<float> in (static_cast<size_t> (n)), out (static_cast<size_t> (n));
                    for (auto& x : in)
                        x = hostileFloat (random, false);
                    voicelanes::rampGain (in.data(), start, step, out.data(), n);
                    for (int32_t i = 0; i < n; ++i)
                        ASSERT_TRUE (sameBits (out[static_cast<size_t> (i)],
                                               toFiniteFloat (static_cast<double> (in[static_cast<size_t> (i)]) * (start + static_cast<double> (i) * step))))
                            << n << " samples from " << start << " by " << step << ", sample " << i;
                }
    });
}

// The feedback source's line: a float read position trailing the write,
// four-point Lagrange, the sample written after its read. Short trails read
// what the same block wrote; positions wrap at both ends of the line.
TEST_F (VoiceLaneKernels, FeedbackLineGivesTheBitsOfTheSampleLoop)
{
    lanecontract::onEveryTarget ([]
    {
        constexpr int32_t length = 44100;
        std::mt19937 random (13);
        // lineA goes to the kernel and lineB to the reference loop. Both start as identical copies
        // and must stay identical.
        std::vector<double> lineA (length), lineB;
        for (auto& x : lineA)
            x = static_cast<double> (hostileFloat (random, true));
        lineB = lineA;

        // The trails mix whole and fractional lengths, from the shortest, 3.0, up to length - 3.0.
        // Trails shorter than a block read samples written earlier in the same call.
        const double trails[] = { 3.0, 3.25, 7.9, 10.99, 11.0, 11.5, 100.37, 4410.123, length - 3.5, length - 3.0 };
        // Starts near the end make the write wrap in mid-block. For example, length - 9 with 17
        // samples wraps after 9.
        const int32_t starts[] = { 0, 1, 5, length - 70, length - 9, length - 1 };
        const double gains[] = { 10.0, 0.01, 1.0e300 };
        // writeA is passed to the kernel, which must advance it exactly as the reference advances
        // writeB.
        int32_t writeA = 0, writeB = 0;
        for (double trail : trails)
            for (int32_t start : starts)
                for (double gain : gains)
                    for (int32_t n : lengths)
                    {
                        std::vector<float> signal (static_cast<size_t> (n));
                        for (auto& x : signal)
                            x = hostileFloat (random, true);

                        // Only the write indices are reset per case. Both lines keep their
                        // contents, so later cases read what earlier ones wrote, on both sides
                        // alike.
                        writeA = writeB = start;
                        std::vector<double> shapedA (static_cast<size_t> (n));
                        voicelanes::runFeedbackLine (lineA.data(), length, writeA, trail, gain, signal.data(), shapedA.data(), n);

                        for (int32_t i = 0; i < n; ++i)
                        {
                            // The read position is rounded to float before use, as the kernel's
                            // float position is. With write 0 and trail 3.25 it is -3.25, which
                            // lagrangeRead4 must wrap to the line's end.
                            const auto position = static_cast<float> (static_cast<double> (writeB) - trail);
                            // The read comes before the write of the same sample. Reversing the
                            // order would change what a 3.0 trail at the block edge reads.
                            const double delayed = lagrangeRead4 (lineB.data(), length, static_cast<double> (position));
                            lineB[static_cast<size_t> (writeB)] = signal[static_cast<size_t> (i)];
                            if (++writeB >= length)
                                writeB = 0;
                            ASSERT_TRUE (sameBits (shapedA[static_cast<size_t> (i)], gain * delayed))
                                << "trail " << trail << " from " << start << ", " << n << " samples, sample " << i;
                        }
                        // After each block the kernel must have left the same write index and
                        // every double of the line unchanged from the reference, not just the
                        // outputs.
                        ASSERT_EQ (writeA, writeB);
                        ASSERT_EQ (0, std::memcmp (lineA.data(), lineB.data(), sizeof (double) * length))
                            << "trail " << trail << " from " << start << ": the lines differ";
                    }
    });
}

// An audio input's sum from live connections: ModuleBase::sumInputs into a
// cleared block, then made finite.
TEST_F (VoiceLaneKernels, SumAudioInputGivesTheBitsOfClearSumAndScrub)
{
    using Probe = InertModule;

    lanecontract::onEveryTarget ([]
    {
        std::mt19937 random (14);
        // Six sources of 128 samples, enough for the most connections and the longest block. They
        // may hold infinities and NaN.
        std::vector<std::vector<float>> sources (6, std::vector<float> (128));
        for (auto& source : sources)
            for (auto& x : source)
                x = hostileFloat (random, false);

        for (int32_t n : lengths)
            for (int round = 0; round < 40; ++round)
            {
                // Up to six connections, audio and control in any order.
                ConnectionEntry entry;
                entry.destination.audioRate = 1;
                std::vector<LiveConnection> live;
                // Between one and six connections per round.
                const int count = 1 + static_cast<int> (random() % 6);
                // One active flag shared by every connection, so all sources count as on.
                int32_t on = 1;
                for (int c = 0; c < count; ++c)
                {
                    auto* connection = new ModuleConnection();
                    connection->source = std::make_unique<ConnectionEndpoint>();
                    // One connection in three, on average, comes from a control-rate source.
                    connection->source->audioRate = random() % 3 == 0 ? 0 : 1;
                    connection->sourceValue = sources[static_cast<size_t> (c)].data();
                    connection->sourceActive = &on;
                    connection->amount = hostileFloat (random, false);
                    entry.connections.add (connection);
                    // The kernel's record mirrors each connection: its source block, a pointer to
                    // its amount, the amount's current value and its source rate.
                    live.push_back ({ connection->sourceValue, &connection->amount, connection->amount.load(),
                                      static_cast<int16_t> (connection->source->audioRate), 0 });
                }
                // Called once all connections are in, before sumInputs reads the entry.
                entry.rebuildFlatInputs();

                Probe probe;
                // The block length bounds both clearBlock and sumInputs to n samples.
                probe.blockLength = n;
                // Sized for the longest of the lengths.
                float expected[128], actual[128];
                probe.clearBlock (expected);
                probe.sumInputs (&entry, expected);
                // Makes the reference finite, as the kernel's result must be.
                scrubNonFinite (expected, n);
                voicelanes::sumAudioInput (live.data(), count, actual, n);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (expected[i], actual[i])) << count << " connections, " << n << " samples, sample " << i;
            }
    });
}

//==============================================================================
namespace
{
constexpr int32_t voices = 8;
constexpr int32_t numBlocks = 60;

// Runs `count` voices alone and, from copies, in groups regrouped at random
// every block; every output's bits must match.
void expectGroupsMatchAlone (const lanecontract::VoiceMaker& makeVoice, const lanecontract::BlockStep& beforeBlock,
                             uint32_t seed, int32_t blocks)
{
    lanecontract::Harnesses alone, together;
    // runRegrouped builds both sets of harnesses and checks every output. These locals only hold
    // them for the call.
    lanecontract::runRegrouped (makeVoice, { seed, blocks, -1, 0, lanecontract::allOutputs }, alone, together, beforeBlock);
}

// The envelope's gate codes through every stage: starts, held notes, releases
// heard out and cut short, kills, retriggers and codes it ignores.
float gateAt (int32_t voice, int32_t block)
{
    // Forty gate codes, with each voice offset by three blocks. Voice 2, for instance, reads
    // pattern[6], a 0, at block 0.
    static const float pattern[] = { 1, 2, 2, 2, 2, 3, 0, 0, 0, 1, 2, 2, 3, 0, 1, 1, 2, 4, 4, 0, 7, 2, 1, 2, 2, 2, 2, 2, 2, 3,
                                     0, 0, 0, 0, 0, 0, 0, 0, 2, 0 };
    // Voice 6 gets a NaN gate at blocks 5, 16, 27 and so on.
    if (voice == 6 && block % 11 == 5)
        return nan;
    return pattern[static_cast<size_t> ((block + 3 * voice) % 40)];
}

std::unique_ptr<ModuleHarness> makeEnvelope (int32_t voice, const RobustnessSetting* setting)
{
    auto h = std::make_unique<ModuleHarness> (ModuleType::AdsrEnvelope, 96000.0);
    h->setDefaults();
    if (setting != nullptr)
        lanecontract::applySetting (*h, *setting);
    else
    {
        // Attacks and releases from a block to a second, snaps from line to cubic.
        h->setValue (AdsrEnvelope::attackTime, 0.0005f + 0.02f * static_cast<float> (voice));
        // Decays run the other way: 0.121 s for voice 0 down to 0.016 s for voice 7.
        h->setValue (AdsrEnvelope::decayTime, 0.001f + 0.015f * static_cast<float> (voices - voice));
        // Sustain goes from 0 for voice 0 to 0.7 for voice 7, so one voice decays to silence.
        h->setValue (AdsrEnvelope::sustainLevel, 0.1f * static_cast<float> (voice));
        h->setValue (AdsrEnvelope::releaseTime, 0.002f + 0.01f * static_cast<float> (voice));
        // Snap goes from 0 to 1.05 across the voices.
        h->setValue (AdsrEnvelope::snap, 0.15f * static_cast<float> (voice));
    }
    // Only voice 3 runs in economy mode, so every group mixes both modes.
    if (voice == 3)
        h->setEconomy (true);
    h->applyConfig();
    h->activate();

    h->connectControl (0).playPerBlock ([voice] (int64_t block) { return gateAt (voice, static_cast<int32_t> (block)); });
    const float hostile[] = { nan, inf, -inf, 1.0e30f, -1.0f, -0.9999f, 0.0f, 3.0f };
    for (int32_t input = 1; input < AdsrEnvelope::numInputs; ++input)
        h->connectControl (input).playPerBlock ([voice, input, hostile] (int64_t block)
                                                {
                                                    // Each input gets a hostile value one block in nine,
                                                    // staggered by voice and input so they don't all
                                                    // land together.
                                                    if ((block + voice + input) % 9 == 0)
                                                        return hostile[static_cast<size_t> ((block + input) % 8)];
                                                    // Otherwise each input carries a slow sine of
                                                    // amplitude 0.3, phased per voice.
                                                    return 0.3f * static_cast<float> (std::sin (0.1 * static_cast<double> (block) + voice));
                                                });
    return h;
}

std::unique_ptr<ModuleHarness> makeKeyboardFollow (int32_t voice, bool ownSettings)
{
    auto h = std::make_unique<ModuleHarness> (ModuleType::KeyboardFollow, 96000.0);
    h->setDefaults();
    // The curves bent differently per voice when each has its own settings.
    const float bend = ownSettings ? static_cast<float> (voice) : 2.0f;
    h->setValue (KeyboardFollow::firstBreakpoint + 3, 10.0f + 9.0f * bend);
    h->setValue (KeyboardFollow::firstBreakpoint + 13, 120.0f - 7.0f * bend);
    h->setValue (KeyboardFollow::glide1Time, ownSettings ? 0.1f * static_cast<float> (voice) : 0.3f);
    // Voice 5 gets a NaN glide time and voice 2 a huge wheel amount, and only when settings are
    // the voice's own.
    h->setValue (KeyboardFollow::glide2Time, ownSettings && voice == 5 ? nan : 0.9f);
    h->setValue (KeyboardFollow::pitchWheelAmount, ownSettings && voice == 2 ? 1.0e30f : 2.0f);
    h->applyConfig();
    h->activate();
    return h;
}
} // namespace

TEST_F (VoiceLaneKernels, EnvelopeGroupsGiveTheBitsOfProcessingAlone)
{
    lanecontract::onEveryTarget ([]
    {
        // The block step does nothing, because every envelope input is played by its harness
        // connections.
        expectGroupsMatchAlone ([] (int32_t v) { return makeEnvelope (v, nullptr); }, [] (ModuleHarness&, int32_t, int32_t) {}, 5u,
                                numBlocks);
    });
}

TEST_F (VoiceLaneKernels, EnvelopeGroupsWithExtremeSettingsGiveTheBitsOfProcessingAlone)
{
    lanecontract::onEveryTarget ([]
    {
        // Each extreme setting is applied to all voices and run for a shorter 24 blocks.
        for (const auto& setting : extremeSettings (ModuleType::AdsrEnvelope))
        {
            SCOPED_TRACE (setting.name);
            expectGroupsMatchAlone ([&setting] (int32_t v) { return makeEnvelope (v, &setting); },
                                    [] (ModuleHarness&, int32_t, int32_t) {}, 6u, 24);
        }
    });
}

TEST_F (VoiceLaneKernels, KeyboardFollowGroupsGiveTheBitsOfProcessingAlone)
{
    // Notes, gates and wheel positions as the voice writes them, with values
    // no voice writes among them; settings shared by the group, then each
    // voice's own.
    const auto play = [] (ModuleHarness& h, int32_t voice, int32_t block)
    {
        // The voice's fields are written directly between blocks, as the voice does.
        auto* follow = h.as<KeyboardFollow>();
        if ((block + voice) % 7 == 0)
        {
            // Note numbers span -6 to 133, beyond the usual 0 to 127.
            follow->noteNumber = (block * 13 + voice * 5) % 140 - 6;
            follow->gate = 1.0f;
            follow->velocity = voice == 4 && block % 3 == 0 ? nan : 0.1f * static_cast<float> (voice);
        }
        if ((block + voice) % 11 == 0)
            follow->gate = block % 2 == 0 ? 3.0f : 4.0f;
        const float wheels[] = { 0.0f, 0.01f, -0.02f, inf, nan, 1.0e20f };
        // The wheel position changes every three blocks and includes inf, NaN and 1.0e20.
        follow->pitchWheelPosition = wheels[static_cast<size_t> ((block / 3 + voice) % 6)];
    };

    lanecontract::onEveryTarget ([&play]
    {
        // Shared settings first, then per-voice ones.
        for (bool own : { false, true })
        {
            SCOPED_TRACE (own ? "each voice its own settings" : "shared settings");
            expectGroupsMatchAlone ([own] (int32_t v) { return makeKeyboardFollow (v, own); }, play, 9u, numBlocks);
        }
    });
}

TEST (VoiceLanes, EnvelopeAndKeyboardFollowGroupsAllocateNothing)
{
    std::vector<std::unique_ptr<ModuleHarness>> harnesses;
    std::vector<ModuleBase*> envelopes, follows;
    for (int32_t v = 0; v < voices; ++v)
    {
        harnesses.push_back (makeEnvelope (v, nullptr));
        envelopes.push_back (&harnesses.back()->module());
        harnesses.push_back (makeKeyboardFollow (v, true));
        follows.push_back (&harnesses.back()->module());
    }
    // Looks up each group's process function from its first module. Both must exist before they
    // are called.
    const auto envelopeGroup = findModuleGroupProcess (envelopes[0]);
    const auto followGroup = findModuleGroupProcess (follows[0]);
    ASSERT_NE (envelopeGroup, nullptr);
    ASSERT_NE (followGroup, nullptr);
    envelopeGroup (envelopes.data(), voices);   // the dispatch picks its target on the first call
    followGroup (follows.data(), voices);

    // Counts allocations only within its scope, so only the eight calls after the first are
    // measured.
    testsupport::ScopedAllocationCount allocations;
    for (int32_t b = 0; b < 8; ++b)
    {
        envelopeGroup (envelopes.data(), voices);
        followGroup (follows.data(), voices);
    }
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace voice_lanes_test
