// Keyboard follow: drawn curves, glides, the wheel and the gate progression.

#include "dsp/DspTables.h"
#include "dsp/KeyboardFollow.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/support/DspTestSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace keyboard_follow_test
{
using namespace dspkit;

namespace
{
const float qnan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Five breakpoints (X, Y) of one curve.
struct Curve
{
    float x[5];
    float y[5];
};

const Curve identity { { 0, 32, 64, 96, 127 }, { 0, 32, 64, 96, 127 } };
const Curve flat { { 0, 32, 64, 96, 127 }, { 63.5f, 63.5f, 63.5f, 63.5f, 63.5f } };
const Curve inverted { { 0, 32, 64, 96, 127 }, { 127, 96, 64, 32, 0 } };

class Follow
{
public:
    Follow() : h (ModuleType::KeyboardFollow)
    {
        h.setDefaults();   // every breakpoint at 63.5: both curves flat
        h.activate();
    }

    // Curve 0 or 1 drawn through the breakpoints.
    void draw (int32_t curve, const Curve& c)
    {
        for (int32_t k = 0; k < 5; ++k)
        {
            h.setValue (KeyboardFollow::firstBreakpoint + 10 * curve + 2 * k, c.x[k]);
            h.setValue (KeyboardFollow::firstBreakpoint + 10 * curve + 2 * k + 1, c.y[k]);
        }
    }

    KeyboardFollow& module() { return *h.as<KeyboardFollow>(); }
    float out (int32_t port) { return h.module().getOutput (port)[0]; }
    double map (int32_t curve, int32_t note) { return KeyboardFollow::TestSeam::mapValue (module(), curve, note); }

    ModuleHarness h;
};

double unit (int32_t note) { return (note - 60) / 48.0; }
} // namespace

TEST (KeyboardFollow, DefaultTableIsTheCurveUnit)
{
    struct Case
    {
        int32_t note;
        double value;
    };
    for (const Case c : { Case { 0, -1.25 }, Case { 60, 0.0 }, Case { 72, 0.25 }, Case { 108, 1.0 }, Case { 127, 1.3958333 } })
        EXPECT_NEAR (KeyFollowDefaultTable[static_cast<size_t> (c.note)], c.value, 1e-7) << c.note;

    // A new module's maps are the table.
    Follow f;
    for (int32_t n = 0; n < 128; ++n)
        for (int32_t m = 0; m < 2; ++m)
            ASSERT_EQ (f.map (m, n), KeyFollowDefaultTable[static_cast<size_t> (n)]) << n;
}

// Identity curve, no glide: note 72 gives 0.25 within one block, at every
// rate of the voices (the module counts blocks, not seconds).
TEST (KeyboardFollow, IdentityCurveFollowsTheNote)
{
    for (double rate : { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        Follow f;
        f.h.setSampleRate (rate);
        f.draw (0, identity);
        f.draw (1, identity);
        f.h.setParameter (KeyboardFollow::glide1Time, 0.0f);   // coefficient 0.99999
        f.h.setParameter (KeyboardFollow::glide2Time, 0.0f);
        f.module().noteNumber = 72;
        f.h.process();
        EXPECT_NEAR (f.out (0), 0.25, 1e-5) << rate;
        EXPECT_NEAR (f.out (1), 0.25, 1e-5) << rate;
        f.h.run (10);
        EXPECT_NEAR (f.out (0), 0.25, 1e-6) << rate;
        for (int32_t n = 0; n < 128; ++n)
            ASSERT_EQ (f.map (0, n), KeyFollowDefaultTable[static_cast<size_t> (n)]) << n;
    }
}

// The glide coefficient per block: normalised 1 (coefficient 0) freezes the
// output at the value snapped when the configuration was set; in between the
// output approaches the note exponentially.
TEST (KeyboardFollow, GlideCoefficientPerBlock)
{
    Follow f;
    f.draw (0, identity);
    f.h.setParameter (KeyboardFollow::glide1Time, 1.0f);
    f.h.setParameter (KeyboardFollow::glide2Time, 0.5f);
    f.h.applyConfig();
    f.module().noteNumber = 108;
    f.h.run (500);
    EXPECT_EQ (f.out (0), 0.0f);   // map 1 at note 60, frozen

    const double c = f.h.plainOf (KeyboardFollow::glide2Time, 0.5f);
    ASSERT_GT (c, 0.0);
    ASSERT_LT (c, 0.1);
    Follow g;
    g.h.setParameter (KeyboardFollow::glide2Time, 0.5f);
    g.module().noteNumber = 108;
    double expected = 0.0;
    for (int b = 0; b < 50; ++b)
    {
        g.h.process();
        expected -= c * (expected - 1.0);
        ASSERT_NEAR (g.out (1), expected, 1e-5) << b;
    }
}

TEST (KeyboardFollow, PitchWheelAddsItsRange)
{
    struct Case
    {
        int wheel;
        float amount;
        double added;
    };
    const Case cases[] = {
        { 16383, 12.0f, 0.249969 }, { 0, 12.0f, -0.25 }, { 8192, 12.0f, 0.0 }, { 16383, 2.0f, 0.0416616 },
        { 0, -12.0f, 0.25 },
    };
    for (const auto& c : cases)
    {
        Follow f;
        f.draw (0, identity);
        f.h.setParameter (KeyboardFollow::glide1Time, 0.0f);
        f.h.setValue (KeyboardFollow::pitchWheelAmount, c.amount);
        f.module().noteNumber = 60;
        f.module().pitchWheelPosition = static_cast<float> ((c.wheel / 8192.0 - 1.0) / 48.0);
        f.h.run (20);
        EXPECT_NEAR (f.out (0), c.added, 1e-5) << c.wheel << " " << c.amount;
        EXPECT_NEAR (f.out (1), c.added, 1e-5) << c.wheel << " " << c.amount;
        EXPECT_FLOAT_EQ (f.out (4), f.module().pitchWheelPosition);
    }
}

// Start and release codes are passed on for one block; a kill persists.
TEST (KeyboardFollow, GateProgression)
{
    struct Case
    {
        float written;
        float seen[4];
    };
    const Case cases[] = {
        { 1.0f, { 1, 2, 2, 2 } }, { 3.0f, { 3, 0, 0, 0 } }, { 4.0f, { 4, 4, 4, 4 } }, { 2.0f, { 2, 2, 2, 2 } },
        { 0.0f, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        Follow f;
        f.module().gate = c.written;
        f.module().velocity = 0.7f;
        for (int b = 0; b < 4; ++b)
        {
            f.h.process();
            EXPECT_EQ (f.out (2), c.seen[b]) << c.written << " block " << b;
            EXPECT_FLOAT_EQ (f.out (3), 0.7f);
        }
    }
}

// Segments are drawn from a truncating table rule, not interpolated: each
// entry of a segment is the table entry at trunc(k x slope) + trunc(Y).
TEST (KeyboardFollow, SegmentsUseTheTruncatingTableRule)
{
    Follow f;
    f.draw (0, { { 0, 127, 127, 127, 127 }, { 0, 63, 63, 63, 63 } });   // one segment of slope 63/127
    f.draw (1, { { 10, 40, 70, 100, 127 }, { 20.7f, 50, 80, 110, 127 } });
    f.h.process();
    for (int32_t k = 0; k < 128; ++k)
        ASSERT_EQ (f.map (0, k), unit (k * 63 / 127)) << k;

    // Curve 2 starts at X1 = 10: the notes below keep the identity.
    for (int32_t n = 0; n < 10; ++n)
        ASSERT_EQ (f.map (1, n), unit (n)) << n;
    EXPECT_EQ (f.map (1, 10), unit (20));
    EXPECT_EQ (f.map (1, 11), unit (20));   // trunc(1 x 0.9767) + trunc(20.7)
    EXPECT_EQ (f.map (1, 12), unit (21));   // trunc(2 x 0.9767) + 20
    EXPECT_EQ (f.map (1, 39), unit (48));   // trunc(29 x 0.9767) + 20
    EXPECT_EQ (f.map (1, 40), unit (50));
    EXPECT_EQ (f.map (1, 127), unit (127));
}

// A curve drawn for one preset no longer survives into a preset whose
// curves are flat: every redraw starts from the identity.
TEST (KeyboardFollow, FlatCurveAfterADrawnOneIsTheIdentity)
{
    Follow f;
    f.draw (0, inverted);
    f.draw (1, inverted);
    f.h.process();
    EXPECT_EQ (f.map (0, 0), unit (127));
    EXPECT_EQ (f.map (1, 127), unit (0));

    f.draw (0, flat);
    f.draw (1, flat);
    f.h.process();
    for (int32_t n = 0; n < 128; ++n)
    {
        ASSERT_EQ (f.map (0, n), unit (n)) << n;
        ASSERT_EQ (f.map (1, n), unit (n)) << n;
    }
}

// The maps are drawn again only when a breakpoint changed; whatever the
// order of configurations, they equal a fresh module's for the last one.
TEST (KeyboardFollow, RedrawOnlyOnChangeGivesTheSameMaps)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> note (0.0f, 127.0f);
    const Curve pool[] = { identity, flat, inverted, { { 10, 20, 20, 60, 50 }, { 5, 90, 3, 3, 127 } } };

    Follow running;
    for (int round = 0; round < 200; ++round)
    {
        Curve c[2] = { pool[random() % 4], pool[random() % 4] };
        if (round % 3 == 0)
            c[random() % 2].y[random() % 5] = note (random);
        for (int32_t m = 0; m < 2; ++m)
            running.draw (m, c[m]);
        const int blocks = 1 + static_cast<int> (random() % 3);
        running.h.run (blocks);

        Follow fresh;
        for (int32_t m = 0; m < 2; ++m)
            fresh.draw (m, c[m]);
        fresh.h.process();
        for (int32_t m = 0; m < 2; ++m)
            for (int32_t n = 0; n < 128; ++n)
                ASSERT_EQ (running.map (m, n), fresh.map (m, n)) << "round " << round << " map " << m << " note " << n;
    }
}

// Breakpoints far outside 0..127 are limited before they are truncated: no
// segment loop runs longer than 128 entries and every output stays finite.
TEST (KeyboardFollow, HostileBreakpointsCostNoMoreThanARedraw)
{
    // Seconds per redraw, the best of a few runs of blocks that each redraw.
    auto redrawCost = [] (float hostile, int32_t index) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run)
        {
            Follow f;
            f.draw (0, inverted);
            f.draw (1, identity);
            f.h.setCapture (false);
            const auto start = std::chrono::steady_clock::now();
            for (int b = 0; b < 100; ++b)
            {
                // Alternating values force a redraw in every block.
                f.h.setValue (index, (b % 2) == 0 ? hostile : 64.0f);
                f.h.process();
                for (int32_t o = 0; o < 5; ++o)
                    if (! std::isfinite (f.out (o)))
                        return -1.0;
            }
            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / 100.0);
        }
        return best;
    };

    const double normal = redrawCost (30.0f, KeyboardFollow::firstBreakpoint + 2);
    ASSERT_GT (normal, 0.0);
    for (float hostile : { 1e9f, -1e9f, qnan, inf, -inf })
    {
        for (int32_t i : { 0, 1, 2, 3, 8, 9, 10, 11, 19 })
        {
            const double cost = redrawCost (hostile, KeyboardFollow::firstBreakpoint + i);
            ASSERT_GE (cost, 0.0) << "output not finite, breakpoint " << i << " at " << hostile;
            EXPECT_LT (cost, 10.0 * normal + 20e-6) << "breakpoint " << i << " at " << hostile;
        }
    }
}

// The voice writes note, gate, velocity and wheel directly; values that are
// not numbers never reach an output, and the note is limited to 0..127.
TEST (KeyboardFollow, VoiceFieldsOutOfRange)
{
    Follow f;
    f.draw (0, identity);
    f.h.setParameter (KeyboardFollow::glide1Time, 0.0f);
    for (int32_t note : { -5, 200, std::numeric_limits<int32_t>::min() })
    {
        f.module().noteNumber = note;
        f.module().velocity = qnan;
        f.module().gate = inf;
        f.module().pitchWheelPosition = qnan;
        f.h.run (3);
        for (int32_t o = 0; o < 5; ++o)
            EXPECT_TRUE (std::isfinite (f.out (o))) << note << " output " << o;
        EXPECT_NEAR (f.out (0), unit (note < 0 ? 0 : 127), 1e-4) << note;
    }
}

// Setting a configuration or switching on snaps both glides to the maps at
// note 60 and clears outputs 0..3.
TEST (KeyboardFollow, SnapOnConfigurationAndSwitchOn)
{
    Follow f;
    f.draw (0, inverted);
    f.h.setParameter (KeyboardFollow::glide1Time, 1.0f);   // frozen: only snaps move it
    f.module().noteNumber = 100;
    f.module().gate = 4.0f;
    f.h.process();
    EXPECT_EQ (f.out (0), 0.0f);   // snapped to the identity map before the curve was drawn
    f.h.applyConfig();
    f.h.process();
    EXPECT_EQ (f.map (0, 60), unit (68));
    EXPECT_FLOAT_EQ (f.out (0), static_cast<float> (unit (68)));

    f.module().pitchWheelPosition = 0.01f;
    f.h.process();
    f.h.activate (0);
    for (int32_t o = 0; o < 4; ++o)
        EXPECT_EQ (f.out (o), 0.0f) << o;
    EXPECT_FLOAT_EQ (f.out (4), 0.01f);
}
} // namespace keyboard_follow_test
