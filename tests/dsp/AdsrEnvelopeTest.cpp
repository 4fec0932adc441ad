// The ADSR envelope, driven by gate codes through a real connection.

#include "dsp/AdsrEnvelope.h"
#include "dsp/GateCodes.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace adsr_envelope_test
{
using namespace dspkit;

// The voice and the keyboard follow send these values; the tests below drive
// the envelope with them as numbers.
static_assert (GateCode::none == 0.0f && GateCode::noteStart == 1.0f && GateCode::noteHeld == 2.0f
                   && GateCode::noteReleased == 3.0f && GateCode::kill == 4.0f,
               "gate codes");

namespace
{
// 64 samples at 88.2 kHz.
constexpr double blockTime = 64.0 / 88200.0;   // 0.000725624

// An envelope with plain times, its gate on input 0.
class Envelope
{
public:
    explicit Envelope (float attack = 0.01f, float decay = 0.1f, float sustain = 0.5f, float release = 0.2f,
                       float snap = 0.0f, double rate = 88200.0)
        : h (ModuleType::AdsrEnvelope, rate)
    {
        h.setDefaults();
        set (AdsrEnvelope::attackTime, attack);
        set (AdsrEnvelope::decayTime, decay);
        set (AdsrEnvelope::sustainLevel, sustain);
        set (AdsrEnvelope::releaseTime, release);
        set (AdsrEnvelope::snap, snap);
        gate = &h.connectControl (0);
        gate->hold (0.0f);
        h.activate();
    }

    void set (int32_t index, float plain) { h.setValue (index, plain); }

    // One block with the gate code.
    float block (float code)
    {
        gate->hold (code);
        h.process();
        return value();
    }

    // Blocks with the gate code until the stage is reached; the number of
    // blocks run, or -1 after `limit` blocks.
    int64_t blocksUntil (int32_t stage, float code, int64_t limit = 1000000)
    {
        for (int64_t n = 1; n <= limit; ++n)
        {
            block (code);
            if (this->stage() == stage)
                return n;
        }
        return -1;
    }

    float value() { return h.module().getOutput (0)[0]; }
    int32_t stage() { return static_cast<int32_t> (h.module().getOutput (1)[0]); }
    AdsrEnvelope& module() { return *h.as<AdsrEnvelope>(); }

    ModuleHarness h;
    Source* gate = nullptr;
};
} // namespace

//==============================================================================
// Attack

// The attack of 1 ms passes its end inside the second block: x is taken as
// the output before the end test, so the overshoot shows for one block.
TEST (AdsrEnvelope, ShortAttackOvershootsForOneBlock)
{
    Envelope e (0.001f, 1.0f, 0.5f);
    EXPECT_NEAR (e.block (1.0f), 0.725624, 1e-6);
    EXPECT_EQ (e.stage(), AdsrEnvelope::attack);
    EXPECT_NEAR (e.block (2.0f), 1.451247, 1e-5);
    EXPECT_EQ (e.stage(), AdsrEnvelope::decay);
    EXPECT_LE (e.block (2.0f), 1.0f);
}

TEST (AdsrEnvelope, AttackReachesDecayAfterFourteenBlocks)
{
    struct Case
    {
        float snap;
        double first;
    };
    for (const Case c : { Case { 0.0f, 0.0725624 }, Case { 1.0f, 0.202273 }, Case { 0.5f, 0.1374177 } })
    {
        Envelope e (0.01f, 1.0f, 0.5f, 0.2f, c.snap);
        EXPECT_NEAR (e.block (1.0f), c.first, 1e-6) << c.snap;
        EXPECT_EQ (e.blocksUntil (AdsrEnvelope::decay, 2.0f), 13) << c.snap;   // 14 blocks with the gate-1 block
    }
}

// The attack ramp is linear in blocks at every rate of the note voice: the
// time to the decay stage is the attack time within one block.
TEST (AdsrEnvelope, StageTimesAtEveryVoiceRate)
{
    for (double rate : { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        const double t = 64.0 / rate;
        Envelope e (0.05f, 0.2f, 0.5f, 0.3f, 0.0f, rate);
        e.block (1.0f);
        const double attack = static_cast<double> (1 + e.blocksUntil (AdsrEnvelope::decay, 2.0f)) * t;
        // Within one block (a whole number of blocks may round up to one more).
        EXPECT_NEAR (attack, 0.05, 1.01 * t) << rate;
        const double decay = static_cast<double> (e.blocksUntil (AdsrEnvelope::sustain, 2.0f)) * t;
        EXPECT_NEAR (decay, 0.2, 1.01 * t) << rate;
        e.block (3.0f);
        const double release = static_cast<double> (1 + e.blocksUntil (AdsrEnvelope::idle, 0.0f)) * t;
        EXPECT_NEAR (release, 0.3, 1.01 * t) << rate;
    }
}

//==============================================================================
// Decay, sustain, release

TEST (AdsrEnvelope, DecayAndReleaseLastTheirTimeInBlocks)
{
    {
        Envelope e (0.001f, 0.1f, 0.5f);
        e.block (1.0f);
        e.block (2.0f);   // the attack ends: decay
        ASSERT_EQ (e.stage(), AdsrEnvelope::decay);
        EXPECT_EQ (e.blocksUntil (AdsrEnvelope::sustain, 2.0f), 138);
        EXPECT_FLOAT_EQ (e.value(), 0.5f);
    }

    struct Case
    {
        float release;
        int64_t blocks;   // counting the gate-3 block
    };
    for (const Case c : { Case { 0.2f, 276 }, Case { 1.0f, 1379 } })
    {
        Envelope e (0.001f, 0.001f, 0.8f, c.release);
        e.block (1.0f);
        e.blocksUntil (AdsrEnvelope::sustain, 2.0f);
        e.block (3.0f);
        ASSERT_EQ (e.stage(), AdsrEnvelope::release);
        EXPECT_EQ (1 + e.blocksUntil (AdsrEnvelope::idle, 0.0f), c.blocks) << c.release;
        EXPECT_EQ (e.value(), 0.0f);
    }
}

TEST (AdsrEnvelope, SustainModulationIsLimitedToOne)
{
    struct Case
    {
        float sustain;
        float modulation;
        float level;
    };
    const Case cases[] = {
        { 0.8f, 0.5f, 1.0f }, { 0.8f, -0.5f, 0.4f }, { 0.8f, 0.0f, 0.8f }, { 1.0f, 1.0f, 1.0f },
        { 0.5f, -1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Envelope e (0.001f, 0.001f, c.sustain);
        e.h.connectControl (3).hold (c.modulation);
        e.block (1.0f);
        e.blocksUntil (AdsrEnvelope::sustain, 2.0f, 100);
        EXPECT_FLOAT_EQ (e.block (2.0f), c.level) << c.sustain << " x (1 + " << c.modulation << ")";
    }
}

// Snap 0 draws straight segments, 1 cubic ones, and values between blend the
// two in every segment; in every release block the cubic term carries the
// weight of the snap.
TEST (AdsrEnvelope, SnapBlendsLinesAndCubics)
{
    for (float s : { 0.0f, 0.25f, 1.0f })
    {
        const float level = 0.6f;
        Envelope e (0.001f, 0.05f, level, 0.1f, s);
        e.block (1.0f);
        e.block (2.0f);   // into decay with x = 1

        double x = 1.0;
        const double decayStep = blockTime / 0.05;
        for (int b = 0; b < 20; ++b)
        {
            x -= decayStep;
            const double expected = s * ((1.0 - level) * x * x * x + level) + (1.0 - s) * ((1.0 - level) * x + level);
            ASSERT_NEAR (e.block (2.0f), expected, 2e-5) << "decay, snap " << s << " block " << b;
        }

        e.blocksUntil (AdsrEnvelope::sustain, 2.0f);
        x = 1.0;
        const double releaseStep = blockTime / 0.1;
        for (int b = 0; b < 100; ++b)
        {
            x -= releaseStep;
            const double expected = level * (s * x * x * x + (1.0 - s) * x);
            ASSERT_NEAR (e.block (b == 0 ? 3.0f : 0.0f), expected, 2e-5) << "release, snap " << s << " block " << b;
        }
    }
}

//==============================================================================
// Gate codes and stages

TEST (AdsrEnvelope, StagesOfANote)
{
    Envelope e (0.005f, 0.02f, 0.5f, 0.02f);
    e.block (0.0f);
    std::vector<int32_t> stages { e.stage() };
    auto note = [&] (float code, int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            e.block (code);
            if (stages.back() != e.stage())
                stages.push_back (e.stage());
        }
    };
    note (1.0f, 1);
    note (2.0f, 100);
    note (3.0f, 1);
    note (0.0f, 100);
    EXPECT_EQ (stages, (std::vector<int32_t> { 3, 1, 2, 3, 5, 0 }));
}

// Switched on with no note, the envelope sits in the sustain stage at 0.
TEST (AdsrEnvelope, SwitchedOnItReadsSustainUntilANote)
{
    Envelope e;
    for (int b = 0; b < 10; ++b)
    {
        EXPECT_EQ (e.block (0.0f), 0.0f);
        EXPECT_EQ (e.stage(), AdsrEnvelope::sustain);
    }
    e.block (1.0f);
    EXPECT_EQ (e.stage(), AdsrEnvelope::attack);
}

// Codes other than 0..4 (compared exactly) leave everything as it was,
// in every stage.
TEST (AdsrEnvelope, UnknownGateCodesChangeNothing)
{
    for (float code : { 2.5f, 1.0001f, -1.0f, 5.0f })
    {
        Envelope e (0.01f, 0.05f, 0.5f, 0.05f, 0.5f);
        const float script[] = { 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 0, 0, 0, 0, 0 };
        for (float g : script)
        {
            e.block (g);
            const float value = e.value();
            const int32_t stage = e.stage();
            const float x = e.module().getRampPosition();
            for (int b = 0; b < 3; ++b)
            {
                e.block (code);
                ASSERT_EQ (e.value(), value) << code;
                ASSERT_EQ (e.stage(), stage) << code;
                ASSERT_EQ (e.module().getRampPosition(), x) << code;
            }
        }
    }
}

// Gate 0 during the attack, decay or sustain holds the value where it is;
// gate 2 then goes on from there.
TEST (AdsrEnvelope, GateZeroFreezesARunningNote)
{
    Envelope e (0.5f, 0.5f, 0.3f);
    e.block (1.0f);
    for (int b = 0; b < 100; ++b)
        e.block (2.0f);
    const float held = e.value();
    for (int b = 0; b < 500; ++b)
    {
        ASSERT_EQ (e.block (0.0f), held);
        ASSERT_EQ (e.stage(), AdsrEnvelope::attack);
    }
    EXPECT_GT (e.block (2.0f), held);
}

TEST (AdsrEnvelope, KillSilencesAtOnceFromEveryStage)
{
    for (int blocks : { 1, 5, 60, 400 })
    {
        Envelope e (0.01f, 0.1f, 0.5f);
        e.block (1.0f);
        for (int b = 1; b < blocks; ++b)
            e.block (2.0f);
        e.block (3.0f);
        EXPECT_EQ (e.block (4.0f), 0.0f) << blocks;
        EXPECT_EQ (e.stage(), AdsrEnvelope::idle) << blocks;
        EXPECT_EQ (e.block (0.0f), 0.0f) << blocks;
    }
}

// A new note restarts the attack from the level where the envelope is; a
// second note start inside the attack continues the running ramp.
TEST (AdsrEnvelope, RetriggerStartsFromTheCurrentLevel)
{
    const double step = blockTime / 0.02;
    {
        Envelope e (0.02f, 0.1f, 0.5f, 0.5f);
        e.block (1.0f);
        e.blocksUntil (AdsrEnvelope::sustain, 2.0f);
        e.block (3.0f);
        for (int b = 0; b < 200; ++b)
            e.block (0.0f);
        const double from = e.value();
        ASSERT_GT (from, 0.1);
        EXPECT_NEAR (e.block (1.0f), from + (1.0 - from) * step, 1e-6);
        EXPECT_NEAR (e.block (2.0f), from + 2.0 * (1.0 - from) * step, 1e-6);
    }
    {
        Envelope e (0.02f, 0.1f, 0.5f, 0.5f);
        const double first = e.block (1.0f);
        EXPECT_NEAR (first, step, 1e-6);
        EXPECT_NEAR (e.block (1.0f), first + (1.0 - first) * step, 1e-6);
    }
}

// A note start in the block right after a short attack overshot used to
// start the ramp above 1, where it ran downwards without end. The attack
// now starts at 1 and ends in the next block.
TEST (AdsrEnvelope, RetriggerAfterTheOvershootEndsItsAttack)
{
    for (float snap : { 0.0f, 1.0f })
    {
        Envelope e (0.001f, 0.5f, 0.5f, 0.5f, snap);
        e.block (1.0f);
        e.block (2.0f);
        ASSERT_GT (e.value(), 1.0f);
        e.block (1.0f);
        EXPECT_FLOAT_EQ (e.value(), 1.0f);
        e.block (2.0f);
        EXPECT_EQ (e.stage(), AdsrEnvelope::decay);
        for (int b = 0; b < 2000; ++b)
        {
            e.block (2.0f);
            ASSERT_GE (e.value(), 0.5f - 1e-6f) << snap;
            ASSERT_LE (e.value(), 1.0f) << snap;
        }
        EXPECT_EQ (e.stage(), AdsrEnvelope::sustain);
    }
}

// Time modulation of -1 or below used to divide by zero or by a negative
// time. Modulated times are limited to 1 ms, so the output stays finite and
// overshoots at most as far as the shortest attack does.
TEST (AdsrEnvelope, TimeModulationAtOrBelowMinusOneStaysBounded)
{
    for (int32_t input : { 1, 2, 4 })
    {
        for (float modulation : { -1.0f, -5.0f, -1e30f })
        {
            for (float snap : { 0.0f, 1.0f })
            {
                Envelope e (0.001f, 0.001f, 0.5f, 0.001f, snap);
                e.h.connectControl (input).hold (modulation);
                float highest = 0.0f;
                for (int note = 0; note < 20; ++note)
                {
                    const int held = note % 4;
                    e.block (1.0f);
                    for (int b = 0; b < held; ++b)
                        e.block (2.0f);
                    e.block (3.0f);
                    for (int b = 0; b < note % 3; ++b)
                        e.block (0.0f);
                    for (float v : e.h.output (0))
                    {
                        ASSERT_TRUE (std::isfinite (v)) << input << " " << modulation;
                        ASSERT_GE (v, 0.0f) << input << " " << modulation;
                        highest = std::max (highest, v);
                    }
                }
                EXPECT_LE (highest, 1.4513f) << input << " " << modulation;
            }
        }
    }
}
} // namespace adsr_envelope_test
