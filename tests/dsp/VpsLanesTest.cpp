// The VPS oscillator's lane kernel on every instruction set it was compiled
// for: each lane against the scalar phase bending and low-pass (with the
// same vector sine) bit for bit, and whole oscillators regrouped every block
// against each oscillator alone, with hostile inputs and settings.

#include "dsp/LaneMaths.h"
#include "dsp/ModuleGroups.h"
#include "dsp/SimdTargets.h"
#include "dsp/VPSOscillator.h"
#include "dsp/VpsLanes.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/LaneKernelContract.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Robustness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vps_lanes_test
{
using namespace dspkit;
using namespace lanecontract;   // the typed suite's names, for its instantiation

namespace
{
constexpr int32_t lanes = vps::maxLanes;

template <typename T>
bool sameBits (T a, T b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The cycle every lane latches at its n-th start: a shape and period from
// a fixed sequence, so the kernel and the scalar loop latch the same.
struct Cycle
{
    float period;
    double d, v;
};

Cycle cycleFor (int32_t lane, int32_t count)
{
    std::mt19937 random (static_cast<uint32_t> (lane * 1000 + count));
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const double d = 0.02 + 0.96 * unit (random);
    return { static_cast<float> (1.0 / (40.0 + 4000.0 * unit (random))), d, 3.0 * unit (random) };
}

struct LaneCycles
{
    int32_t starts[lanes] {};
};

void latch (vps::VpsLanes& s, int32_t lane, const Cycle& c)
{
    s.period[lane] = c.period;
    s.d[lane] = c.d;
    s.v[lane] = c.v;
    s.inverseD[lane] = static_cast<float> (1.0 / c.d);
    s.inverseOneMinusD[lane] = static_cast<float> (1.0 / (1.0 - c.d));
}

void startLaneCycle (void* context, vps::VpsLanes& s, int32_t lane) noexcept
{
    auto& cycles = *static_cast<LaneCycles*> (context);
    const double ended = s.period[lane];
    const double t = s.t[lane];
    s.t[lane] = t > 2.0 * ended ? std::fmod (t, ended) : t - ended;
    latch (s, lane, cycleFor (lane, ++cycles.starts[lane]));
}

// One lane as the scalar loop renders it.
struct ScalarLane
{
    double t = 0.0;
    Cycle cycle {};
    int32_t starts = 0;
    VpsLowpass lowpass;

    float step (int32_t lane, double step, bool filtered)
    {
        if (t > cycle.period)
        {
            const double ended = cycle.period;
            t = t > 2.0 * ended ? std::fmod (t, ended) : t - ended;
            cycle = cycleFor (lane, ++starts);
        }
        const double p = t / cycle.period;
        const auto inverseD = static_cast<float> (1.0 / cycle.d);
        const auto inverseOneMinusD = static_cast<float> (1.0 / (1.0 - cycle.d));
        const double q = p < cycle.d ? cycle.v * p * inverseD : cycle.v + (1.0 - cycle.v) * (p - cycle.d) * inverseOneMinusD;
        double sine = 0.0;
        const double arg = 6.2831854820251465 * q;
        lanemaths::sinOf (&arg, &sine, 1);
        auto x = static_cast<float> (0.5 * sine);
        if (filtered)
            x = lowpass.process (x);
        t += step;
        return x;
    }
};

class VpsLanesTest : public ForcedTargets<> {};
} // namespace

// 1..8 lanes, economy and filtered lanes side by side, cycles from 40 Hz to
// 4 kHz at 96 and 192 kHz, 20 blocks of 1..128 samples.
TEST_F (VpsLanesTest, EveryLaneMatchesTheScalarLoopBitForBit)
{
    std::mt19937 random (23);
    for (const auto target : simd::runnableTargets())
    {
        SCOPED_TRACE (simd::targetName (target));
        simd::forceTarget (target);
        for (int32_t count = 1; count <= lanes; ++count)
        {
            vps::VpsLanes state;
            vps::VpsBlock block;
            LaneCycles cycles;
            ScalarLane scalar[lanes];
            for (int32_t k = 0; k < count; ++k)
            {
                block.step[k] = 1.0 / (k % 2 == 0 ? 96000.0 : 192000.0);
                block.filtered[k] = k % 3 == 2 ? 0.0 : 1.0;
                scalar[k].cycle = cycleFor (k, 0);
                latch (state, k, scalar[k].cycle);
            }
            for (int32_t b = 0; b < 20; ++b)
            {
                const int32_t n = 1 + static_cast<int32_t> (random() % ModuleBase::maxBlockLength);
                alignas (64) float out[ModuleBase::maxBlockLength * lanes] = {};
                vps::renderLanes (state, block, &startLaneCycle, &cycles, out, n, count);
                for (int32_t k = 0; k < count; ++k)
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const float expected = scalar[k].step (k, block.step[k], block.filtered[k] != 0.0);
                        ASSERT_TRUE (sameBits (expected, out[i * lanes + k]))
                            << count << " lanes, block " << b << ", lane " << k << ", sample " << i << ": " << expected << " scalar, "
                            << out[i * lanes + k] << " in lanes";
                    }
                for (int32_t k = 0; k < count; ++k)
                {
                    ASSERT_TRUE (sameBits (scalar[k].t, state.t[k])) << "lane " << k;
                    for (int32_t j = 0; j < 4; ++j)
                        ASSERT_TRUE (sameBits (scalar[k].lowpass.x[j], state.x[j][k]) && sameBits (scalar[k].lowpass.y[j], state.y[j][k]))
                            << "lane " << k << ", low-pass tap " << j;
                }
            }
            EXPECT_GT (cycles.starts[0], 3) << "the cycles must restart during the run";
        }
    }
}

namespace
{
// A voice's oscillator with its own shape, pitch and economy setting, and
// hostile values at its inputs.
struct VpsKernel
{
    static constexpr const char* name = "VPSOscillator";
    static constexpr int32_t moduleType = ModuleType::VPSOscillator;
    static constexpr Regrouping regrouping { 5u, 60, 13, 5 };   // voice 5 joins with a fresh cycle
    static constexpr int32_t soundingVoices = lanes;

    static std::unique_ptr<ModuleHarness> makeVoice (int32_t voice, const RobustnessSetting* setting)
    {
        auto h = std::make_unique<ModuleHarness> (ModuleType::VPSOscillator, 96000.0);
        h->setDefaults();
        if (setting != nullptr)
        {
            applySetting (*h, *setting);
        }
        else
        {
            h->setValue (0, 0.4f * static_cast<float> (voice));   // vertical: folds above 1
            h->setValue (1, static_cast<float> (voice) / 7.0f);  // horizontal, 0..1
            h->setValue (2, 1.0f);
            h->setValue (3, 1.0f);
        }
        h->setEconomy (voice % 3 == 2);
        h->applyConfig();
        h->activate();
        const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1.0e10f };
        for (int32_t input = 0; input < h->numInputs(); ++input)
            h->connect (input, { h->isInputAudio (input), 1.0f, 1, 0 })
                .play ([voice, input, hostile] (int64_t sample)
                       {
                           if ((voice == 2 || voice == 6) && (sample / 64) % 5 == input)
                               return hostile[static_cast<size_t> ((sample / 64 + voice) % 4)];
                           return static_cast<float> ((input == 0 ? 12.0 : 0.3) * std::sin (0.0003 * static_cast<double> (sample) + voice + input));
                       });
        return h;
    }
};
} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P (VpsLanes, LaneKernelContract, VpsKernel, KernelName);
} // namespace vps_lanes_test
