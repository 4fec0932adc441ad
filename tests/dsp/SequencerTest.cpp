// The step sequencer: loop directions, step lengths, restarts, smoothing,
// transport lock, and the step index kept inside the table.

#include "dsp/Sequencer.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace sequencer_test
{
using namespace dspkit;

namespace
{
class Steps
{
public:
    explicit Steps (double sampleRate = 88200.0) : h (ModuleType::Sequencer, sampleRate)
    {
        h.setDefaults();
        loop (0, 15, 1.0f);
        h.setParameter (Sequencer::outputSmooth, 0.0f);   // no smoothing
        h.setParameter (Sequencer::rate, 1.0f);           // 30 Hz: 46 blocks a step at 88.2 kHz
        for (int32_t i = 0; i < Sequencer::numSteps; ++i)
            level (i, static_cast<float> (i) / 15.0f);
        gate = &h.connectControl (0);
        gate->hold (0.0f);
        h.activate();
    }

    void loop (float first, float last, float direction)
    {
        h.setValue (Sequencer::loopStart, first);
        h.setValue (Sequencer::loopEnd, last);
        h.setValue (Sequencer::loopDirection, direction);
    }

    void level (int32_t step, float normalised) { h.setNormalisedValue (Sequencer::firstStepLevel + step, normalised); }

    void block (float code = 0.0f)
    {
        gate->hold (code);
        h.process();
        gate->hold (0.0f);
    }

    // Runs until the step changes (or the direction turns at a loop end);
    // the number of blocks, or -1 after `limit`.
    int64_t blocksToNextStep (int64_t limit = 10000000)
    {
        const int32_t step = module().getStep();
        const int32_t direction = module().getDirection();
        for (int64_t n = 1; n <= limit; ++n)
        {
            block();
            if (module().getStep() != step || module().getDirection() != direction)
                return n;
        }
        return -1;
    }

    // The step shown in the middle of each of the next `count` steps.
    std::vector<int32_t> stepSequence (int count, int64_t blocksPerStep)
    {
        std::vector<int32_t> steps;
        for (int k = 0; k < count; ++k)
        {
            for (int64_t b = 0; b < blocksPerStep; ++b)
            {
                block();
                if (b == blocksPerStep / 2)
                    steps.push_back (static_cast<int32_t> (out (1)));
            }
        }
        return steps;
    }

    float out (int32_t port) { return h.module().getOutput (port)[0]; }
    Sequencer& module() { return *h.as<Sequencer>(); }

    ModuleHarness h;
    Source* gate = nullptr;
};
} // namespace

//==============================================================================
// Loops

// Loop 2..5: bouncing repeats both end steps, looping jumps back, any other
// direction value stops on the last step.
TEST (Sequencer, LoopDirections)
{
    struct Case
    {
        float direction;
        std::vector<int32_t> steps;
    };
    const Case cases[] = {
        { 4.0f, { 2, 3, 4, 5, 5, 4, 3, 2, 2, 3 } },
        { 1.0f, { 2, 3, 4, 5, 2 } },
        { 2.0f, { 2, 3, 4, 5, 5, 5 } },
        { 6.0f, { 2, 3, 4, 5, 5, 5 } },   // normalised 1.0 gives 6: stops as well
    };
    for (const auto& c : cases)
    {
        Steps s;
        s.loop (2, 5, c.direction);
        ASSERT_EQ (s.blocksToNextStep(), 46);   // every step lasts 46 blocks at 30 Hz
        ASSERT_EQ (s.blocksToNextStep(), 46);   // step 2 has just begun
        const auto steps = s.stepSequence (static_cast<int> (c.steps.size()), 46);
        EXPECT_EQ (steps, c.steps) << c.direction;
    }
}

//==============================================================================
// Step lengths

TEST (Sequencer, FreeRateStepLengthAtEveryVoiceRate)
{
    for (double rate : { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        const double t = 64.0 / rate;
        struct Case
        {
            float normalised;
            double seconds;
        };
        for (const Case c : { Case { 1.0f, 1.0 / 30.0 }, Case { 0.0f, 100.0 }, Case { 0.5f, 1.0 / (0.01 + 29.99 * 0.15) } })
        {
            Steps s (rate);
            s.h.setParameter (Sequencer::rate, c.normalised);
            s.h.setCapture (false);
            const double seconds = static_cast<double> (s.blocksToNextStep()) * t;
            EXPECT_GE (seconds, c.seconds - 1e-6 * c.seconds) << rate << " " << c.normalised;
            EXPECT_LE (seconds, c.seconds + 1.001 * t) << rate << " " << c.normalised;
            if (c.normalised == 0.0f)
                continue;   // one 100-second step is enough
            EXPECT_NEAR (static_cast<double> (s.blocksToNextStep()) * t, seconds, 1e-12) << rate;
        }
    }
}

// Synced at 120 BPM, normalised 0.5 picks one beat: 0.5 s a step.
TEST (Sequencer, TempoSyncedStepLength)
{
    struct Case
    {
        float normalised;
        double tempo;
        double seconds;
    };
    for (const Case c : { Case { 0.5f, 120.0, 0.5 }, Case { 1.0f, 120.0, 0.0078125 }, Case { 0.0f, 120.0, 32.0 },
                          Case { 0.5f, 90.0, 60.0 / 90.0 }, Case { 1.0f, 1e30, 60.0 / 999.0 / 64.0 } })
    {
        Steps s;
        s.h.setValue (Sequencer::hostSync, 1.0f);
        s.h.setNormalisedValue (Sequencer::rate, c.normalised);
        s.h.setTempo (c.tempo);
        s.h.setCapture (false);
        const double t = 64.0 / 88200.0;
        s.blocksToNextStep();
        const double seconds = static_cast<double> (s.blocksToNextStep()) * t;
        EXPECT_GE (seconds, c.seconds * (1.0 - 1e-6)) << c.normalised << " " << c.tempo;
        EXPECT_LE (seconds, c.seconds + 1.001 * t) << c.normalised << " " << c.tempo;
    }
}

// Input 1 counts while its last connection comes from a module that is on:
// the step length is multiplied by 2^((24 - v) / 12).
TEST (Sequencer, StepLengthInput)
{
    struct Case
    {
        std::vector<int32_t> active;   // one connection per entry, in order
        float value;
        double factor;
    };
    const Case cases[] = {
        { {}, 0.0f, 1.0 }, { { 1 }, 0.0f, 4.0 }, { { 1 }, 24.0f, 1.0 }, { { 1 }, 36.0f, 0.5 },
        { { 0 }, 0.0f, 1.0 }, { { 1, 0 }, 12.0f, 1.0 }, { { 0, 1 }, 12.0f, 2.0 },
    };
    for (const auto& c : cases)
    {
        Steps s;
        s.h.setParameter (Sequencer::rate, 0.75f);
        s.h.setCapture (false);
        const double plain = 1.0 / (0.01 + 29.99 * 0.55);   // the taper table gives 0.55 at 0.75
        for (int32_t a : c.active)
        {
            SourceOptions o;
            o.audioRate = false;
            o.active = a;
            s.h.connect (1, o).hold (c.value);
        }
        s.blocksToNextStep();
        const double seconds = static_cast<double> (s.blocksToNextStep()) * 64.0 / 88200.0;
        EXPECT_NEAR (seconds, plain * c.factor, 64.0 / 88200.0) << c.value << " with " << c.active.size() << " connections";
    }
}

//==============================================================================
// Output

// With no smoothing, output 0 shows the level of the step of the block
// before; at normalised 1 it glides by 0.15 % a block.
TEST (Sequencer, OutputFollowsTheStepOneBlockLate)
{
    Steps s;
    for (int b = 0; b < 1000; ++b)
        s.block();
    const auto& value = s.h.output (0);
    const auto& step = s.h.output (1);
    for (size_t b = 1; b < value.size(); ++b)
        ASSERT_NEAR (value[b], 2.0 * step[b - 1] / 15.0 - 1.0, 3e-5) << b;

    Steps slow;
    slow.h.setParameter (Sequencer::outputSmooth, 1.0f);
    slow.h.setParameter (Sequencer::rate, 0.0f);   // 100 s on step 0
    slow.level (0, 1.0f);
    double y = 0.0;
    for (int b = 0; b < 300; ++b)
    {
        slow.block();
        ASSERT_NEAR (slow.out (0), 2.0 * y - 1.0, 1e-5) << b;
        y -= 0.0015 * (y - 1.0);
    }
}

// Restart on a note with "NewNoteRestart": step 1's level shows at once; the
// smoother and the step output are left for the next block.
TEST (Sequencer, RestartShowsTheFirstStepAtOnce)
{
    Steps s;
    s.h.setValue (Sequencer::newNoteRestart, 1.0f);
    s.h.setParameter (Sequencer::outputSmooth, 1.0f);   // slow, so the smoother's value is easy to tell
    s.level (0, 0.25f);
    for (int b = 0; b < 200; ++b)
        s.block();
    const float stepBefore = s.out (1);
    ASSERT_NE (stepBefore, 0.0f);
    const float smootherOutput = s.out (0);

    s.block (1.0f);
    EXPECT_FLOAT_EQ (s.out (0), -0.5f);
    EXPECT_EQ (s.out (1), stepBefore);
    EXPECT_EQ (s.module().getStep(), 0);

    s.block();
    EXPECT_NEAR (s.out (0), smootherOutput, 0.01);
    EXPECT_EQ (s.out (1), 0.0f);

    // Without "NewNoteRestart" at exactly 1.0 a note start is a normal block.
    Steps free;
    free.h.setValue (Sequencer::newNoteRestart, 0.999f);
    for (int b = 0; b < 200; ++b)
        free.block();
    const int32_t step = free.module().getStep();
    free.block (1.0f);
    EXPECT_EQ (free.module().getStep(), step);
}

TEST (Sequencer, ReleaseBlockHoldsBothOutputs)
{
    Steps s;
    for (int b = 0; b < 45; ++b)
        s.block();
    const float value = s.out (0), step = s.out (1);
    for (int b = 0; b < 10; ++b)
    {
        s.block (3.0f);
        ASSERT_EQ (s.out (0), value);
        ASSERT_EQ (s.out (1), step);
    }
    s.block();
    EXPECT_NE (s.out (1), step);   // the advance that was due
}

// Locked to the host transport, the step advances when the position crosses
// a step boundary.
TEST (Sequencer, TransportLockedStepsFollowThePosition)
{
    Steps s;
    s.h.setValue (Sequencer::hostSync, 1.0f);
    s.h.setNormalisedValue (Sequencer::rate, 0.5f);   // 0.5 s at 120 BPM
    int64_t position = 0;
    std::vector<int64_t> changes;
    int32_t step = s.module().getStep();
    for (int b = 0; b < 3000; ++b)
    {
        s.h.setTransport (position, true, true);
        s.block();
        if (s.module().getStep() != step)
        {
            changes.push_back (position);
            step = s.module().getStep();
        }
        position += 64;
    }
    ASSERT_GE (changes.size(), 4u);
    for (size_t k = 0; k < changes.size(); ++k)
    {
        const double boundary = static_cast<double> (k + 1) * 0.5 * 88200.0;
        EXPECT_GE (static_cast<double> (changes[k]), boundary) << k;
        EXPECT_LT (static_cast<double> (changes[k]), boundary + 64.0) << k;
    }
}

//==============================================================================
// The step index

// Running backwards below a loop start moved above the step used to reach
// step -1; the step now returns to the loop start running forward.
TEST (Sequencer, LoopStartMovedAboveABackwardStep)
{
    Steps s;
    s.h.setParameter (Sequencer::rate, 1.0f);
    s.loop (0, 15, 4.0f);
    while (! (s.module().getDirection() == -1 && s.module().getStep() == 8))
        s.block();
    s.loop (12, 15, 4.0f);
    s.blocksToNextStep();
    EXPECT_EQ (s.module().getStep(), 12);
    EXPECT_EQ (s.module().getDirection(), 1);
    for (int b = 0; b < 5000; ++b)
    {
        s.block();
        ASSERT_GE (s.module().getStep(), 12);
        ASSERT_LE (s.module().getStep(), 15);
    }
}

// A restart whose step is shorter than a block, while running backwards,
// used to land on step -1.
TEST (Sequencer, ShortRestartWhileRunningBackwards)
{
    Steps s;
    s.h.setValue (Sequencer::newNoteRestart, 1.0f);
    s.loop (0, 3, 4.0f);
    while (s.module().getDirection() != -1)
        s.block();
    s.h.connectControl (1).hold (200.0f);   // steps far shorter than a block
    s.block (1.0f);
    EXPECT_EQ (s.module().getStep(), 0);
    EXPECT_EQ (s.module().getDirection(), 1);
    EXPECT_FLOAT_EQ (s.out (0), -1.0f);   // level 0 of step 0
}

// Loop points, direction, restarts, rate and smoothing changed every block
// for 10,000 blocks: the step output stays in 0..15 and the value in -1..1.
TEST (Sequencer, RandomisedRunStaysInRange)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    Steps s;
    auto& rateInput = s.h.connectControl (1);
    auto& smoothInput = s.h.connectControl (2);
    const float gates[] = { 0, 1, 2, 3, 4 };
    for (int b = 0; b < 10000; ++b)
    {
        for (int32_t p : { Sequencer::loopStart, Sequencer::loopEnd, Sequencer::outputSmooth, Sequencer::rate,
                           Sequencer::loopDirection })
            s.h.setParameter (p, unit (random));
        s.h.setValue (Sequencer::newNoteRestart, (random() % 2) == 0 ? 1.0f : 0.0f);
        s.h.setValue (Sequencer::hostSync, (random() % 4) == 0 ? 1.0f : 0.0f);
        rateInput.hold (unit (random) * 300.0f - 100.0f);
        smoothInput.hold (unit (random) * 10.0f - 5.0f);
        s.h.setTransport (static_cast<int64_t> (random() % 1000000), (random() % 3) == 0, (random() % 2) == 0);
        s.block (gates[random() % 5]);
        ASSERT_GE (s.out (1), 0.0f) << b;
        ASSERT_LE (s.out (1), 15.0f) << b;
        ASSERT_GE (s.out (0), -1.0f) << b;
        ASSERT_LE (s.out (0), 1.0f) << b;
        ASSERT_GE (s.module().getStep(), 0) << b;
        ASSERT_LE (s.module().getStep(), 15) << b;
    }
}

// The smoothing coefficient times (1 + input 2) is limited to 0..1: +2 no
// longer overshoots into divergence, -3 no longer runs away from the level.
TEST (Sequencer, SmoothingInputStaysBounded)
{
    for (float input : { 2.0f, -3.0f, 1e30f, -1e30f })
    {
        Steps s;
        s.h.setParameter (Sequencer::outputSmooth, 0.0f);
        s.h.connectControl (2).hold (input);
        for (int32_t i = 0; i < Sequencer::numSteps; ++i)
            s.level (i, (i % 2) == 0 ? 0.0f : 1.0f);
        for (int b = 0; b < 5000; ++b)
        {
            s.block();
            ASSERT_GE (s.out (0), -1.0f) << input << " " << b;
            ASSERT_LE (s.out (0), 1.0f) << input << " " << b;
        }
    }
}

TEST (Sequencer, SwitchingClearsTheOutputsAndKeepsThePosition)
{
    Steps s;
    for (int b = 0; b < 300; ++b)
        s.block();
    const int32_t step = s.module().getStep();
    ASSERT_GT (step, 0);
    s.h.activate (0);
    s.h.activate (1);
    EXPECT_EQ (s.out (0), 0.0f);
    EXPECT_EQ (s.out (1), 0.0f);
    EXPECT_EQ (s.module().getStep(), step);
}
} // namespace sequencer_test
