// The phaser filter's lane kernel on every instruction set it was compiled
// for: each lane against the scalar stage chain (the allpass stages of
// AllpassStage.h with the same vector tanh) bit for bit, and whole filters
// regrouped every block against each filter alone, with hostile inputs.

#include "dsp/AllpassStage.h"
#include "dsp/Filters.h"
#include "dsp/LaneMaths.h"
#include "dsp/ModuleGroups.h"
#include "dsp/PhaserLanes.h"
#include "dsp/SimdTargets.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"
#include "tests/dsp/kit/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace phaser_lanes_test
{
using namespace dspkit;
using namespace lanecontract;   // the typed suite's names, for its instantiation

namespace
{
// Sizes the scalar chains and the interleaved buffers. Lane counts from 1 to this value are
// tested.
constexpr int32_t lanes = phaser::maxLanes;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Compares raw bytes, which is stricter than ==. NaN matches a NaN with the same bits, and +0 and
// -0 differ.
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Runs the lane maths tanh on a single element, so the scalar reference uses the same tanh as the
// lanes and bit equality is reachable.
double tanhOne (double x)
{
    double y = 0.0;
    lanemaths::tanhOf (&x, &y, 1);
    return y;
}

// One lane of the chain as scalar code.
struct ScalarChain
{
    // The saturated first stage takes k1, and the three plain stages after it take scaledK.
    SaturatedAllpassStage first;
    AllpassStage stages[3];
    // tanh of the previous sample's last-stage output. It feeds back into the next sample.
    double memory = 0.0;

    // For one sample, in order: feedback from memory, the first stage minus that feedback, the
    // three stages, a new memory, and a wet and dry mix passed through toFiniteFloat.
    float step (double s, double k1, double scaledK, double feedbackGain, double wetGain, double dryGain)
    {
        const double fb = tanhOne (feedbackGain * memory);
        double w = first.process (s, k1) - fb;
        for (auto& stage : stages)
            w = stage.process (w, scaledK);
        memory = tanhOne (w);
        return toFiniteFloat (wetGain * static_cast<double> (toFiniteFloat (w)) + dryGain * s);
    }
};

// Fixture from the lane contract, used with simd::forceTarget to pin the instruction set per run.
class PhaserLanesTest : public ForcedTargets<> {};
} // namespace

// Random block values per lane (stage frequencies 6 Hz to 18 kHz at 96 kHz,
// feedback from none to far beyond the parameter's range, any mix) and
// inputs from silence to 1e10, 1..8 lanes, 30 blocks of 1..128 samples.
TEST_F (PhaserLanesTest, EveryLaneMatchesTheScalarChainBitForBit)
{
    // A fixed seed makes the random blocks repeat on every run.
    std::mt19937 random (17);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    // Indexed by (b + k) % 7, so each lane gets a different level in a block and the level rotates
    // block to block.
    const double levels[] = { 0.0, 1.0e-6, 0.5, 1.0, 30.0, 3.0e4, 1.0e10 };
    // Every target the machine can run is forced in turn, and the same comparison runs under each
    // one.
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        for (int32_t count = 1; count <= lanes; ++count)
        {
            // Fresh lane state and scalar chains for each lane count, so each count starts from
            // zero history.
            phaser::PhaserLanes state;
            ScalarChain scalar[lanes];
            for (int32_t b = 0; b < 30; ++b)
            {
                phaser::PhaserBlock block;
                // Block lengths from 1 to maxBlockLength.
                const int32_t n = 1 + static_cast<int32_t> (random() % ModuleBase::maxBlockLength);
                // Interleaved layout: sample i of lane k is at in[i x lanes + k]. The stride is
                // lanes even when count is smaller.
                alignas (64) float in[ModuleBase::maxBlockLength * lanes] = {};
                alignas (64) float out[ModuleBase::maxBlockLength * lanes] = {};
                for (int32_t k = 0; k < count; ++k)
                {
                    // Log-uniform stage frequency: u = 0 gives 6 Hz, u = 1 gives 6 x 3000 = 18000
                    // Hz.
                    const double f = 6.0 * std::pow (3000.0, unit (random));
                    const auto c = allpassStageCoefficients (-2.0 * 3.14159265358979323846 * f / 96000.0);
                    block.k1[k] = c.k1;
                    block.scaledK[k] = AllpassStage::scaled (c.k);
                    // Blocks 3, 10, 17 and 24 get a feedback gain of 1e9. Others get up to 0.858 x
                    // 1.2, about 1.03.
                    block.feedbackGain[k] = b % 7 == 3 ? 1.0e9 : 0.858 * 1.2 * unit (random);
                    block.wetGain[k] = unit (random);
                    // Dry and wet always sum to 1 in these blocks.
                    block.dryGain[k] = 1.0 - block.wetGain[k];
                    const double level = levels[(static_cast<size_t> (b) + static_cast<size_t> (k)) % std::size (levels)];
                    for (int32_t i = 0; i < n; ++i)
                        in[i * lanes + k] = static_cast<float> (level * (2.0 * unit (random) - 1.0));
                }
                phaser::renderLanes (state, block, in, out, n, count);
                for (int32_t k = 0; k < count; ++k)
                {
                    auto& s = scalar[k];
                    for (int32_t i = 0; i < n; ++i)
                    {
                        // The scalar chain takes the same float input, widened to double, with the
                        // block's values for lane k.
                        const float expected = s.step (in[i * lanes + k], block.k1[k], block.scaledK[k], block.feedbackGain[k],
                                                       block.wetGain[k], block.dryGain[k]);
                        ASSERT_TRUE (sameBits (expected, out[i * lanes + k]))
                            << count << " lanes, block " << b << ", lane " << k << ", sample " << i << ": " << expected << " scalar, "
                            << out[i * lanes + k] << " in lanes";
                    }
                    // States are checked after each block as well, so a divergence that has not
                    // yet reached the output is still caught.
                    ASSERT_TRUE (sameBits (s.first.state, state.firstState[k]) && sameBits (s.first.previousInput, state.firstPrevious[k])
                                 && sameBits (s.memory, state.memory[k]))
                        << count << " lanes, block " << b << ", lane " << k << ": state differs";
                    for (int32_t j = 0; j < 3; ++j)
                        ASSERT_TRUE (sameBits (s.stages[j].state, state.state[j][k]) && sameBits (s.stages[j].previousInput, state.previous[j][k]))
                            << count << " lanes, block " << b << ", lane " << k << ", stage " << j;
                }
            }
        }
    }
}

namespace
{
// A voice's phaser with its own settings and hostile audio: NaN, infinities
// and 1e10 among noise, a moving frequency modulation.
struct PhaserKernel
{
    static constexpr const char* name = "PhaserFilter";
    static constexpr int32_t moduleType = ModuleType::PhaserFilter;
    static constexpr Regrouping regrouping { 9u, 40, 11, 4 };   // voice 4 joins with a fresh chain
    static constexpr int32_t soundingVoices = lanes - 1;                        // voice 0 hears silence

    // With a setting, it applies that setting. With none, it uses voice-dependent values so that
    // every lane differs.
    static std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting)
    {
        auto h = std::make_unique<ModuleHarness> (ModuleType::PhaserFilter, 96000.0);
        h->setDefaults();
        if (setting != nullptr)
        {
            applySetting (*h, *setting);
        }
        else
        {
            // For voice 3, for example: value 0 is 0.45, value 1 is 30 x 1.9^3, about 205.8, value
            // 2 is 3/7, and value 4 is 0.7.
            h->setValue (0, 0.15f * static_cast<float> (voice));
            h->setValue (1, 30.0f * std::pow (1.9f, static_cast<float> (voice)));
            h->setValue (2, static_cast<float> (voice) / 7.0f);
            h->setValue (4, 1.0f - 0.1f * static_cast<float> (voice));
        }
        h->applyConfig();
        h->activate();
        // Shared so the lambda copy keeps the noise alive. 4096 samples, reused by index modulo.
        const auto noise = std::make_shared<std::vector<float>> (whiteNoise (4096, static_cast<uint32_t> (voice + 5)));
        h->connectAudio (0).play ([voice, noise] (int64_t sample) -> float
                                  {
                                      // Voice 2 gets NaN at samples 7, 60, 113 and so on. Voice 5
                                      // gets -inf at 3 (odd) and +inf at 74 (even), every 71
                                      // samples.
                                      if (voice == 2 && sample % 53 == 7)
                                          return nan;
                                      if (voice == 5 && sample % 71 == 3)
                                          return sample % 2 == 0 ? inf : -inf;
                                      // Picked by voice. Voice 0 has level 0 and stays silent.
                                      const float levels[] = { 0.0f, 0.5f, 300.0f, 3.0e4f, 1.0e10f, 2000.0f, 1.0f, 0.1f };
                                      return (*noise)[static_cast<size_t> (sample) % noise->size()] * levels[voice];
                                  });
        // The control on input 1 steps from -24 to +24 in sixes, changing every block. For voice 2
        // at block 0 it is 6 x 2 - 24 = -12.
        h->connectControl (1).playPerBlock ([voice] (int64_t block) { return 6.0f * static_cast<float> ((block + voice) % 9) - 24.0f; });
        return h;
    }
};
} // namespace

// Runs the shared lane contract suite with PhaserKernel supplying the module and its voices.
INSTANTIATE_TYPED_TEST_SUITE_P (PhaserLanes, LaneKernelContract, PhaserKernel, KernelName);
} // namespace phaser_lanes_test
