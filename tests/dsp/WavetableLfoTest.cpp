// The wavetable LFO: shapes, rates, tempo and transport sync, delay and fade,
// note restarts and the wave-mix input.

#include "dsp/DspTables.h"
#include "dsp/WavetableLfo.h"
#include "framework/ModuleNames.h"
#include "tests/dsp/kit/ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace wavetable_lfo_test
{
using namespace dspkit;

namespace
{
const float qnan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();
constexpr double twoPi = 6.283185307179586;

float shapeAt (int32_t shape, int32_t i) { return LfoShapeTable.values[shape][i]; }

// An LFO at full level that fades in at once, free-running at `rate` Hz.
class Lfo
{
public:
    explicit Lfo (float rate = 0.0f, double sampleRate = 88200.0) : h (ModuleType::WavetableLfo, sampleRate)
    {
        h.setDefaults();
        h.setValue (WavetableLfo::rate1, rate);
        h.setValue (WavetableLfo::level, 1.0f);
        h.setValue (WavetableLfo::phase1, 0.0f);
        h.setValue (WavetableLfo::phase2, 0.0f);
        h.setValue (WavetableLfo::fadeInTime, 0.001f);
        h.setValue (WavetableLfo::delayStartTime, 0.0f);
        h.setValue (WavetableLfo::waveMix, 1.0f);
        shapes (9, 9);
        h.activate();
    }

    void shapes (float first, float second)
    {
        h.setValue (WavetableLfo::waveType1, first);
        h.setValue (WavetableLfo::waveType2, second);
    }

    // Runs until the fade-in is complete.
    void settle() { h.run (4); }

    float value() { return h.module().getOutput (0)[0]; }
    float phase() { return h.module().getOutput (1)[0]; }
    WavetableLfo& module() { return *h.as<WavetableLfo>(); }

    // The rate measured from the phase output over `seconds`: the unwrapped
    // phase advance in cycles over the time.
    double measureRate (double seconds)
    {
        const int64_t blocks = h.blocksFor (seconds);
        double previous = phase();
        double cycles = 0.0;
        for (int64_t b = 0; b < blocks; ++b)
        {
            h.process();
            double advance = phase() - previous;
            if (advance < 0.0)
                advance += 256.0;
            cycles += advance / 256.0;
            previous = phase();
        }
        const double time = static_cast<double> (blocks) * h.module().blockLength / h.module().effectiveSampleRate;
        return cycles / time;
    }

    ModuleHarness h;
};
} // namespace

//==============================================================================
// Shapes

// The nine fixed points of every shape, at i = 0, 32, ..., 224, 255.
TEST (WavetableLfo, EveryShapeAtItsNinePoints)
{
    const int32_t at[9] = { 0, 32, 64, 96, 128, 160, 192, 224, 255 };
    const float points[16][9] = {
        { 0, 0.8063f, 0.8722f, 0.8219f, 0.8245f, 0.8333f, 0.8335f, 0.8329f, 0.8327f },
        { -1, 0.4142f, 1, 0.4142f, -1, 0, -1, -1, -0.9813f },
        { 0, 0, 0.0006f, 0.0044f, 0.0188f, 0.0594f, 0.1593f, 0.3999f, 1 },
        { 1, -0.015873f, -1, -1, -1, -1, -1, -1, -1 },
        { -1, -1, -1, -1, -1, -1, -1, 0.015873f, 1 },
        { 0, 0.5f, 1, 0.5f, 0, -0.5312f, -1.0312f, -0.5156f, -0.0312f },
        { 1, 0.749020f, 0.498039f, 0.247059f, -0.003922f, -0.254902f, -0.505882f, -0.756863f, -1 },
        { -1, -0.749020f, -0.498039f, -0.247059f, 0.003922f, 0.254902f, 0.505882f, 0.756863f, 1 },
        { -1, 0.3274f, 0.7366f, 0.9396f, 0.7496f, -0.3448f, -0.7454f, -0.9434f, -1 },
        { 0, 0.707107f, 1, 0.707107f, 0, -0.707107f, -1, -0.707107f, -0.024541f },
        { 0, 0, 0.0018f, 0.0412f, 1, 0.0452f, 0.002f, 0.0001f, 0 },
        { 1, 1, 1, 1, -1, -1, -1, -1, -1 },
        { 0, 1 / 7.0f, 2 / 7.0f, 3 / 7.0f, 4 / 7.0f, 5 / 7.0f, 6 / 7.0f, 1, 1 },
        { 0, 2 / 15.0f, 4 / 15.0f, 6 / 15.0f, 8 / 15.0f, 10 / 15.0f, 12 / 15.0f, 14 / 15.0f, 1 },
        { -1, -0.873f, -0.4921f, 0.1428f, -1, -1, -1, -1, -1 },
        { -1, -0.1191f, 0.5078f, 0.8808f, -1, -1, -1, -1, -1 },
    };

    for (int32_t s = 0; s < 16; ++s)
    {
        // Read through the module: rate 0, the phase offset on the point.
        Lfo lfo;
        lfo.shapes (static_cast<float> (s), 0.0f);
        for (int32_t k = 0; k < 9; ++k)
        {
            EXPECT_NEAR (shapeAt (s, at[k]), points[s][k], 1e-6) << "shape " << s << " point " << at[k];
            lfo.h.setValue (WavetableLfo::phase1, static_cast<float> (at[k]) / 256.0f);
            lfo.settle();
            EXPECT_NEAR (lfo.value(), points[s][k], 1e-6) << "module, shape " << s << " point " << at[k];
        }
    }
}

TEST (WavetableLfo, ShapesWithARuleFollowItAtEveryPoint)
{
    for (int32_t i = 0; i < 256; ++i)
    {
        const double x = i;
        EXPECT_NEAR (shapeAt (3, i), i <= 63 ? 1.0 - 2.0 * x / 63.0 : -1.0, 1e-6) << i;
        EXPECT_NEAR (shapeAt (4, i), i <= 192 ? -1.0 : -1.0 + 2.0 * (x - 192.0) / 63.0, 1e-6) << i;
        EXPECT_NEAR (shapeAt (6, i), 1.0 - 2.0 * x / 255.0, 1e-6) << i;
        EXPECT_NEAR (shapeAt (7, i), -1.0 + 2.0 * x / 255.0, 1e-6) << i;
        EXPECT_NEAR (shapeAt (9, i), std::sin (twoPi * x / 256.0), 1e-6) << i;
        EXPECT_EQ (shapeAt (11, i), i <= 126 ? 1.0f : (i == 127 ? 0.0f : -1.0f)) << i;
        EXPECT_NEAR (shapeAt (12, i), std::min (i / 32, 7) / 7.0, 1e-7) << i;
        EXPECT_NEAR (shapeAt (13, i), (i / 16) / 15.0, 1e-7) << i;
    }
}

// The curved shapes keep their character between the points: within their
// range, monotone where the points are, and the jump of shapes 14 and 15.
TEST (WavetableLfo, CurvedShapesKeepTheirCharacter)
{
    for (int32_t s : { 0, 1, 2, 5, 8, 10, 14, 15 })
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_LE (std::fabs (shapeAt (s, i)), 1.0312f + 1e-6f) << s << " " << i;

    for (int32_t i = 1; i < 256; ++i)
        ASSERT_GE (shapeAt (2, i), shapeAt (2, i - 1)) << "the exponential rise falls at " << i;
    for (int32_t i = 1; i <= 128; ++i)
        ASSERT_GE (shapeAt (10, i), shapeAt (10, i - 1)) << "the spike falls before its peak at " << i;
    for (int32_t s : { 14, 15 })
    {
        for (int32_t i = 1; i < 128; ++i)
            ASSERT_GT (shapeAt (s, i), shapeAt (s, i - 1)) << s << " " << i;
        EXPECT_GT (shapeAt (s, 127) - shapeAt (s, 128), 1.5f) << s;
    }
}

// Between entries the read is linear, and entry 255 is followed by entry 0.
TEST (WavetableLfo, ReadsInterpolateAndWrap)
{
    struct Case
    {
        int32_t shape;
        double position;
    };
    for (const Case c : { Case { 7, 255.5 }, Case { 13, 255.5 }, Case { 9, 255.5 }, Case { 8, 10.25 }, Case { 5, 191.75 } })
    {
        Lfo lfo;
        lfo.shapes (static_cast<float> (c.shape), 0.0f);
        lfo.h.setValue (WavetableLfo::phase1, static_cast<float> (c.position / 256.0));
        lfo.settle();
        const auto i = static_cast<int32_t> (c.position);
        const double f = c.position - i;
        const double expected = (1.0 - f) * shapeAt (c.shape, i) + f * shapeAt (c.shape, (i + 1) % 256);
        EXPECT_NEAR (lfo.value(), expected, 1e-6) << c.shape << " at " << c.position;
    }
}

// Shape numbers: NaN is shape 0, anything above 15 (8192 at normalised 1.0,
// 1e9) plays 15, below 0 plays 0; fractions truncate. A value that is not
// finite counts as 0, as every parameter read does.
TEST (WavetableLfo, ShapeNumbersAreLimited)
{
    struct Case
    {
        float value;
        int32_t shape;
    };
    const Case cases[] = {
        { qnan, 0 }, { 8192.0f, 15 }, { 1e9f, 15 }, { inf, 0 }, { -inf, 0 }, { -3.0f, 0 }, { 9.99f, 9 }, { 15.5f, 15 },
    };
    for (const auto& c : cases)
    {
        Lfo lfo;
        lfo.shapes (c.value, c.value);
        lfo.h.setValue (WavetableLfo::phase1, 40.0f / 256.0f);
        lfo.settle();
        EXPECT_FLOAT_EQ (lfo.value(), shapeAt (c.shape, 40)) << c.value;
    }
}

//==============================================================================
// Mix and level

TEST (WavetableLfo, WaveMixAndItsInput)
{
    struct Case
    {
        float mix;
        bool connected;
        float input;
        int32_t sourceActive;
        double weight;   // of shape 1
    };
    const Case cases[] = {
        { 1.0f, false, 0.0f, 1, 1.0 }, { 0.0f, false, 0.0f, 1, 0.0 }, { 0.25f, false, 0.0f, 1, 0.25 },
        { 1.0f, true, -1.0f, 1, 0.0 }, { 0.0f, true, 1.0f, 1, 1.0 }, { 1.0f, true, 0.0f, 1, 0.5 },
        // a connection whose source is off adds nothing, but the input still overrides the mix
        { 1.0f, true, -1.0f, 0, 0.5 },
    };
    for (const auto& c : cases)
    {
        Lfo lfo;
        lfo.shapes (9, 12);
        lfo.h.setValue (WavetableLfo::waveMix, c.mix);
        lfo.h.setValue (WavetableLfo::phase1, 40.0f / 256.0f);
        lfo.h.setValue (WavetableLfo::phase2, 100.0f / 256.0f);
        if (c.connected)
        {
            SourceOptions o;
            o.audioRate = false;
            o.active = c.sourceActive;
            lfo.h.connect (6, o).hold (c.input);
        }
        lfo.settle();
        const double expected = c.weight * shapeAt (9, 40) + (1.0 - c.weight) * shapeAt (12, 100);
        EXPECT_NEAR (lfo.value(), expected, 1e-6) << c.mix << " " << c.connected << " " << c.input;
    }
}

TEST (WavetableLfo, LevelAndItsInput)
{
    struct Case
    {
        float level;
        float input;
        double gain;
    };
    for (const Case c : { Case { 0.5f, 0.0f, 0.5 }, Case { 0.5f, 1.0f, 1.0 }, Case { 0.8f, -1.0f, 0.0 }, Case { 1.0f, -0.25f, 0.75 } })
    {
        Lfo lfo;
        lfo.shapes (12, 12);
        lfo.h.setValue (WavetableLfo::phase1, 250.0f / 256.0f);   // shape 12 is 1 there
        lfo.h.setValue (WavetableLfo::level, c.level);
        lfo.h.connectControl (5).hold (c.input);
        lfo.settle();
        EXPECT_NEAR (lfo.value(), c.gain, 1e-6) << c.level << " " << c.input;
    }
}

//==============================================================================
// Rates

TEST (WavetableLfo, FreeRateAndItsInputAtEveryVoiceRate)
{
    for (double rate : { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        struct Case
        {
            float hertz;
            float semitones;
            double expected;
        };
        for (const Case c : { Case { 2.0f, 0.0f, 2.0 }, Case { 0.5f, 12.0f, 1.0 }, Case { 30.0f, -24.0f, 7.5 }, Case { 0.01f, 0.0f, 0.01 } })
        {
            Lfo lfo (c.hertz, rate);
            lfo.h.connectControl (1).hold (c.semitones);
            EXPECT_NEAR (lfo.measureRate (c.expected < 0.1 ? 20.0 : 4.0), c.expected, c.expected * 1e-4) << rate << " " << c.hertz;
        }
    }
}

// Synced at 120 BPM: normalised "Rate1" 1 is 1/64 beat (128 Hz), 0.5 one
// beat (2 Hz), 0 is 64 beats (0.03125 Hz).
TEST (WavetableLfo, TempoSyncedRates)
{
    struct Case
    {
        float normalised;
        double hertz;
        double seconds;
    };
    for (const Case c : { Case { 1.0f, 128.0, 2.0 }, Case { 0.5f, 2.0, 4.0 }, Case { 0.0f, 0.03125, 64.0 }, Case { 0.6f, 8.0, 4.0 } })
    {
        Lfo lfo;
        lfo.h.setValue (WavetableLfo::hostSync, 1.0f);
        lfo.h.setNormalisedValue (WavetableLfo::rate1, c.normalised);
        lfo.h.setTempo (120.0);
        EXPECT_NEAR (lfo.measureRate (c.seconds), c.hertz, c.hertz * 1e-4) << c.normalised;
    }
}

// Tempos of 0 and infinity are limited (5 and 999 BPM): finite output.
TEST (WavetableLfo, ExtremeTemposStayFinite)
{
    for (double tempo : { 0.0, static_cast<double> (inf), -120.0, static_cast<double> (qnan), 1e30 })
    {
        Lfo lfo;
        lfo.h.setValue (WavetableLfo::hostSync, 1.0f);
        lfo.h.setNormalisedValue (WavetableLfo::rate1, 1.0f);
        lfo.h.setTempo (tempo);
        lfo.h.run (2000);
        for (int32_t o = 0; o < 2; ++o)
            for (float v : lfo.h.output (o))
                ASSERT_TRUE (std::isfinite (v)) << tempo;
        for (float p : lfo.h.output (1))
        {
            ASSERT_GE (p, 0.0f) << tempo;
            ASSERT_LT (p, 256.0f) << tempo;
        }
    }
}

// Locked to the host transport, the phase is computed from the position
// every block: it follows jumps of the position at once.
TEST (WavetableLfo, TransportLockedPhaseFollowsThePosition)
{
    Lfo lfo (1.5f);
    const double effective = lfo.h.module().effectiveSampleRate;
    for (int64_t position : { int64_t { 0 }, int64_t { 40 }, int64_t { 22050 }, int64_t { 88200 * 7 + 1000 }, int64_t { 5000 },
                              int64_t { -64 }, int64_t { -300000 }, int64_t { 1 } << 40 })
    {
        lfo.h.setTransport (position, true, true);
        lfo.h.process();
        const double blocks = (position >= -63 && position <= 63) ? 1.0 : static_cast<double> (position / 64);
        double expected = std::fmod (1.5 * 256.0 * 64.0 / effective * blocks, 256.0);
        if (expected < 0.0)
            expected += 256.0;
        EXPECT_NEAR (lfo.phase(), expected, 2e-3) << position;
    }

    // Without the playing flag (or timeline sync) the phase runs on freely.
    lfo.h.setTransport (5000, false, true);
    const float before = lfo.phase();
    lfo.h.process();
    EXPECT_NEAR (lfo.phase(), std::fmod (before + 1.5 * 256.0 * 64.0 / effective, 256.0), 1e-3);
}

//==============================================================================
// Delay, fade and restarts

// Delay 1 s and fade 2 s: silent for 1 s, then linear to full level over
// 2 s, within one block; the same with the economy mode's half rate and
// 32-sample blocks.
TEST (WavetableLfo, DelayThenLinearFade)
{
    for (bool economy : { false, true })
    {
        Lfo lfo;
        lfo.shapes (12, 12);
        lfo.h.setValue (WavetableLfo::phase1, 250.0f / 256.0f);
        lfo.h.setValue (WavetableLfo::delayStartTime, 1.0f);
        lfo.h.setValue (WavetableLfo::fadeInTime, 2.0f);
        lfo.h.setValue (WavetableLfo::level, 0.8f);
        lfo.h.setEconomy (economy);
        const double t = lfo.h.module().blockLength * lfo.h.module().samplePeriod;
        ASSERT_NEAR (t, 64.0 / 88200.0, 1e-12);
        lfo.h.runSeconds (4.0);
        const auto& out = lfo.h.output (0);
        for (size_t b = 0; b < out.size(); ++b)
        {
            const double time = static_cast<double> (b) * t;
            const double expected = 0.8 * std::clamp ((time - 1.0) / 2.0, 0.0, 1.0);
            ASSERT_NEAR (out[b], expected, 0.8 * t / 2.0 + 1e-4) << "economy " << economy << " block " << b;
        }
    }
}

// A fade shorter than a block never takes the output above the level.
TEST (WavetableLfo, ShortFadeNeverExceedsTheLevel)
{
    Lfo lfo;
    lfo.shapes (12, 12);
    lfo.h.setValue (WavetableLfo::phase1, 250.0f / 256.0f);
    lfo.h.setValue (WavetableLfo::level, 0.7f);
    lfo.h.setValue (WavetableLfo::fadeInTime, 0.001f);
    lfo.h.setValue (WavetableLfo::delayStartTime, 0.001f);
    lfo.h.run (50);
    for (float v : lfo.h.output (0))
        ASSERT_LE (v, 0.7f);
    EXPECT_FLOAT_EQ (lfo.value(), 0.7f);
    EXPECT_EQ (lfo.module().getFade(), 1.0f);
}

// Without "Retrigg" only a note after all notes were released restarts
// delay and fade, and the phase runs on; with it every note start restarts
// phase, delay and fade.
TEST (WavetableLfo, NoteRestarts)
{
    auto make = [] (float retrigger) {
        auto lfo = std::make_unique<Lfo> (3.0f);
        lfo->h.setValue (WavetableLfo::delayStartTime, 0.2f);
        lfo->h.setValue (WavetableLfo::fadeInTime, 0.2f);
        lfo->h.setValue (WavetableLfo::retrigger, retrigger);
        return lfo;
    };
    // One block with a gate code, then no gate.
    auto gateBlock = [] (Lfo& lfo, Source& gate, float code) {
        gate.hold (code);
        lfo.h.process();
        gate.hold (0.0f);
    };

    {
        auto lfo = make (0.0f);
        auto& gate = lfo->h.connectControl (0);
        gateBlock (*lfo, gate, 1.0f);
        lfo->h.runSeconds (0.6);
        ASSERT_EQ (lfo->module().getFade(), 1.0f);
        const float phase = lfo->phase();
        gateBlock (*lfo, gate, 1.0f);   // a second note while the first is held
        EXPECT_EQ (lfo->module().getFade(), 1.0f);
        EXPECT_NE (lfo->phase(), 0.0f);
        EXPECT_NE (lfo->phase(), phase);
        EXPECT_EQ (lfo->module().getHeldNotes(), 2);

        gateBlock (*lfo, gate, 3.0f);
        gateBlock (*lfo, gate, 1.0f);   // one note still held
        EXPECT_EQ (lfo->module().getFade(), 1.0f);
        gateBlock (*lfo, gate, 3.0f);
        gateBlock (*lfo, gate, 3.0f);
        gateBlock (*lfo, gate, 3.0f);   // never below 0
        EXPECT_EQ (lfo->module().getHeldNotes(), 0);
        gateBlock (*lfo, gate, 1.0f);   // all released: the delay starts again
        EXPECT_EQ (lfo->value(), 0.0f);
        EXPECT_EQ (lfo->module().getFade(), 0.0f);
    }
    {
        auto lfo = make (1.0f);
        auto& gate = lfo->h.connectControl (0);
        gateBlock (*lfo, gate, 1.0f);
        lfo->h.runSeconds (0.6);
        ASSERT_EQ (lfo->module().getFade(), 1.0f);
        gateBlock (*lfo, gate, 1.0f);
        EXPECT_EQ (lfo->value(), 0.0f);
        EXPECT_EQ (lfo->module().getFade(), 0.0f);
        EXPECT_NEAR (lfo->phase(), 3.0 * 256.0 * 64.0 / 88200.0, 1e-4);   // restarted from 0 this block
    }
}

// Switched off and on, the LFO starts again from its reset state.
TEST (WavetableLfo, SwitchingOnResets)
{
    Lfo lfo (5.0f);
    lfo.h.runSeconds (0.3);
    ASSERT_NE (lfo.phase(), 0.0f);
    lfo.h.activate (0);
    lfo.h.activate (1);
    EXPECT_EQ (lfo.value(), 0.0f);
    EXPECT_EQ (lfo.phase(), 0.0f);
    EXPECT_EQ (lfo.module().getFade(), 0.0f);
}
} // namespace wavetable_lfo_test
