// The equaliser displays: the curve is what the module plays (its own curves,
// limits, sections and rate), the handles sit on what sounds, and drags,
// double-clicks, gestures, OSC names, bubble and overlays behave as the
// panels need them.

#include "catalogue/OrvaneParameterInfo.h"
#include "dsp/Filters.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterCurve.h"
#include "gui/effects/ZEKParamEQ.h"
#include "gui/effects/ZEKShelvingEQ.h"
#include "tests/dsp/VoiceEffectsTestSupport.h"
#include "tests/support/ConnectionGuiDoubles.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace eq_display_test
{
namespace
{
// Parameter indices of the parametric EQ (frequency, Q and gain for each band) and of the shelving
// EQ (frequency and gain for each band). make() writes values under these indices before building
// a display.
constexpr int peqF1 = 117, peqQ1 = 118, peqG1 = 119, peqF2 = 120, peqQ2 = 121, peqG2 = 122;
constexpr int seqF1 = 125, seqG1 = 126, seqF2 = 127, seqG2 = 128;

// Each test gets a fresh store filled with infos 110 to 179, an editor that records its calls, and
// a synthesizer at 88200 Hz unless the test changes the rate.
class EqFixture : public ::testing::Test
{
protected:
    EqFixture()
    {
        for (int i = 110; i < 180; ++i)
            OrvaneParameterInfo().getParameterInfo (i, &store.infos[i]);
        editor.parameterManager = &store;
        editor.synthesizer = &synth;
        synth.setSampleRate (88200.0);
    }

    // Merges the given values into the editor's map, which persists within a test, so a later
    // make() with fewer entries keeps the earlier ones. The 258 by 47 bounds are set before the
    // refresh so the curve is computed at that size.
    template <typename Display>
    std::unique_ptr<Display> make (std::map<int, float> values, int slot = 1)
    {
        for (auto [index, v] : values)
            editor.values[index] = v;
        auto d = std::make_unique<Display> (&editor, slot);
        d->setBounds (0, 0, 258, 47);
        d->refreshParameters();
        return d;
    }

    // Puts the component on the desktop so the input driver can deliver real mouse events.
    // Replacing host closes the previous window.
    void show (juce::Component& c) { host = std::make_unique<guitest::DesktopHost> (c); }

    guitest::ParameterStoreDouble store;
    guitest::RecordingEditorInterface editor;
    OrvaneSynthesizer synth;
    guitest::InputDriver mouse;
    std::unique_ptr<guitest::DesktopHost> host;
};

// dB shown at a level y of the 47-pixel display.
double dbOfY (float y) { return 40.0 - 80.0 * y / 47.0; }

// With both gains at 0.5 (0 dB) the curve is flat at y 23.5, the middle of 47 pixels. The x axis
// spans 4 Hz to 16384 Hz, which is twelve octaves over 258 pixels, or 21.5 pixels per octave.
TEST_F (EqFixture, TwoHundredSixtyPointsFrom4HzAndBothGainsAtHalfDrawTheMiddleLine)
{
    auto eq = make<ZEKShelvingEQ> ({ { seqF1, 0.3f }, { seqG1, 0.5f }, { seqF2, 0.7f }, { seqG2, 0.5f } });
    EXPECT_EQ (eq->pointCount, 260);
    for (int k = 0; k < eq->pointCount; ++k)
        ASSERT_NEAR (eq->levelAt (k), 23.5f, 0.01f) << k;
    EXPECT_FLOAT_EQ (eq->xForFrequency (4.0), 0.0f);
    EXPECT_NEAR (eq->xForFrequency (16384.0), 258.0f, 1e-3f);
}

// (display, band 1 values, rate, where) -> dB, band 2 flat.
struct LevelRow
{
    const char* name;
    bool peaking;
    // These are normalised parameter values for band 1. q is only written for the bell.
    float f, g, q;
    double rate;
    double hz;         // > 0: that frequency; <= 0: band 1's frequency times -hz
    double expectedDb;
    double tolerance;
};

class EqLevels : public EqFixture, public ::testing::WithParamInterface<LevelRow> {};

TEST_P (EqLevels, ReadsWhatTheModuleMaps)
{
    const auto& row = GetParam();
    // The rate is set before make(), so the display computes its curve at this row's rate; the
    // next check confirms the display picked it up.
    synth.setSampleRate (row.rate);
    std::unique_ptr<ZEKEQBase> eq;
    if (row.peaking)
        eq = make<ZEKParamEQ> ({ { peqF1, row.f }, { peqG1, row.g }, { peqQ1, row.q }, { peqF2, 0.3f }, { peqG2, 0.5f }, { peqQ2, 0.5f } });
    else
        eq = make<ZEKShelvingEQ> ({ { seqF1, row.f }, { seqG1, row.g }, { seqF2, 0.9f }, { seqG2, 0.5f } });
    EXPECT_DOUBLE_EQ (eq->rate, row.rate);
    // A negative hz means a multiple of band 1's frequency: -1 is the centre itself, -2 one octave
    // up and -4 two octaves up.
    const double hz = row.hz > 0.0 ? row.hz : eq->bandFrequency (0, row.rate) * -row.hz;
    EXPECT_NEAR (eq->levelDbAt (hz), row.expectedDb, row.tolerance);
}

// Gain maps linearly to ±20 dB: 1 gives +20, 0.75 gives +10, 0.5 gives 0, 0.25 gives -10 and 0
// gives -20. Band 2 stays at gain 0.5, so only band 1 shapes the level.
INSTANTIATE_TEST_SUITE_P (Table, EqLevels, ::testing::Values (
    LevelRow { "bell_gain_1_peaks_20dB", true, 0.5f, 1.0f, 0.5f, 88200.0, -1.0, 20.0, 0.01 },
    LevelRow { "bell_gain_quarter_is_minus_10dB", true, 0.5f, 0.25f, 0.5f, 88200.0, -1.0, -10.0, 0.01 },
    LevelRow { "bell_gain_three_quarters_is_plus_10dB", true, 0.5f, 0.75f, 0.5f, 88200.0, -1.0, 10.0, 0.01 },
    LevelRow { "bell_gain_0_is_minus_20dB", true, 0.5f, 0.0f, 0.5f, 88200.0, -1.0, -20.0, 0.01 },
    LevelRow { "bell_q_half_one_octave_up", true, 0.5f, 1.0f, 0.5f, 88200.0, -2.0, 18.1, 0.1 },
    LevelRow { "bell_q_half_two_octaves_up", true, 0.5f, 1.0f, 0.5f, 88200.0, -4.0, 13.6, 0.1 },
    LevelRow { "bell_v09_at_16k_rate_88k", true, 0.9f, 1.0f, 0.5f, 88200.0, 16384.0, 18.4, 0.1 },
    LevelRow { "low_shelf_v08_at_10k_rate_96k", false, 0.8f, 1.0f, 0.0f, 96000.0, 10000.0, 5.7, 0.1 },
    LevelRow { "low_shelf_v08_at_10k_rate_88k", false, 0.8f, 1.0f, 0.0f, 88200.0, 10000.0, 5.6, 0.1 },
    LevelRow { "low_shelf_quarter_plateau_at_the_left", false, 0.25f, 1.0f, 0.0f, 88200.0, 4.0, 20.0, 0.05 }),
    [] (const auto& info) { return std::string (info.param.name); });

// hz is the frequency that value v maps to, and column is the pixel x where that frequency falls.
struct ColumnRow
{
    const char* name;
    float v;
    double rate;
    double hz;
    int column;
};

class EqPeakColumn : public EqFixture, public ::testing::WithParamInterface<ColumnRow> {};

TEST_P (EqPeakColumn, ABellPeaksAt20dBInTheColumnOfItsFrequencyAtEveryRate)
{
    const auto& row = GetParam();
    synth.setSampleRate (row.rate);
    auto eq = make<ZEKParamEQ> ({ { peqF1, row.v }, { peqG1, 1.0f }, { peqQ1, 0.5f }, { peqF2, 0.1f }, { peqG2, 0.5f } });
    // The mapped frequency depends only on v, so each v gives the same hz at all three rates.
    EXPECT_NEAR (eq->bandFrequency (0, row.rate), row.hz, row.hz * 0.001);
    // Because y grows downward, the smallest y is the highest level, so this search finds the
    // peak's column.
    int best = 0;
    for (int k = 1; k < eq->pointCount; ++k)
        if (eq->levelAt (k) < eq->levelAt (best))
            best = k;
    // Worked example: log2(380.2 / 4) ≈ 6.57 octaves × 21.5 pixels ≈ 141.3, which rounds to 141.
    // Likewise 4223 Hz gives about 215.9 (216) and 9422 Hz gives about 240.8 (241).
    EXPECT_NEAR (best, row.column, 1);
    EXPECT_NEAR (dbOfY (eq->levelAt (best)), 20.0, 0.3);
    // The handle sits on the peak's column, rounded to a whole pixel.
    EXPECT_EQ (eq->handlePosition (0).x, row.column);
    EXPECT_EQ (eq->handlePosition (0).y, 12); // +20 dB: a quarter of the height, 11.75
}

INSTANTIATE_TEST_SUITE_P (Table, EqPeakColumn, ::testing::Values (
    ColumnRow { "v05_device_44k", 0.5f, 88200.0, 380.2, 141 },
    ColumnRow { "v05_device_48k", 0.5f, 96000.0, 380.2, 141 },
    ColumnRow { "v05_device_96k", 0.5f, 192000.0, 380.2, 141 },
    ColumnRow { "v08_device_44k", 0.8f, 88200.0, 4223.0, 216 },
    ColumnRow { "v08_device_48k", 0.8f, 96000.0, 4223.0, 216 },
    ColumnRow { "v08_device_96k", 0.8f, 192000.0, 4223.0, 216 },
    ColumnRow { "v09_device_44k", 0.9f, 88200.0, 9422.0, 241 },
    ColumnRow { "v09_device_48k", 0.9f, 96000.0, 9422.0, 241 },
    ColumnRow { "v09_device_96k", 0.9f, 192000.0, 9422.0, 241 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EqFixture, QBelowTheModulesFloorDrawsAsQ01)
{
    // Q value 0 is the reference. The later make() calls change only Q1; every other value stays
    // in the editor.
    auto floor = make<ZEKParamEQ> ({ { peqF1, 0.5f }, { peqG1, 1.0f }, { peqQ1, 0.0f }, { peqG2, 0.5f } });
    auto narrower = make<ZEKParamEQ> ({ { peqQ1, 0.2f } });
    // Confirms that Q 0.2 lies above the floor, so the equality below does not hold simply because
    // Q never matters.
    EXPECT_GT (std::abs (narrower->levelAt (100) - floor->levelAt (100)), 0.2f); // above the floor Q changes the bell
    for (float q : { 0.0f, 0.05f })
    {
        auto eq = make<ZEKParamEQ> ({ { peqQ1, q } });
        // Q values 0 and 0.05 both map below the module's minimum. Both clamp to a width of 0.1
        // and draw the same curve as Q 0, checked at every 13th point.
        EXPECT_FLOAT_EQ ((float) eq->bandWidth (0), 0.1f);
        for (int k = 0; k < eq->pointCount; k += 13)
            EXPECT_FLOAT_EQ (eq->levelAt (k), floor->levelAt (k)) << q << " " << k;
    }
}

TEST_F (EqFixture, ARateChangeRedrawsAtTheNextRecomputeAndNaNCountsAsZero)
{
    auto eq = make<ZEKParamEQ> ({ { peqF1, 0.9f }, { peqG1, 1.0f }, { peqQ1, 0.5f }, { peqG2, 0.5f } });
    const double at88 = eq->levelDbAt (16384.0);
    synth.setSampleRate (192000.0);
    // Changing the synthesizer's rate alone does not redraw the display; it takes the new rate
    // only when a parameter change makes it recompute.
    EXPECT_DOUBLE_EQ (eq->rate, 88200.0); // nothing recomputed yet
    // Any parameter change triggers the recompute, even writing band 2's unchanged gain.
    eq->parameterChanged (peqG2, 0.5f, 0.0f);
    EXPECT_DOUBLE_EQ (eq->rate, 192000.0);
    // At 192 kHz the level near 16 kHz differs from the 88.2 kHz level by more than 0.2 dB.
    EXPECT_GT (std::abs (eq->levelDbAt (16384.0) - at88), 0.2);

    // A NaN value is treated as 0, which gives band 1 the lowest frequency, 6.875 Hz, and every
    // level stays finite.
    eq->parameterChanged (peqF1, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_FLOAT_EQ ((float) eq->bandFrequency (0, eq->rate), 6.875f);
    for (int k = 0; k < eq->pointCount; ++k)
        ASSERT_TRUE (std::isfinite (eq->levelAt (k)));
}

TEST_F (EqFixture, TheLowShelfHandleSitsOnItsPlateauAndThePointerMapsBack)
{
    auto eq = make<ZEKShelvingEQ> ({ { seqF1, 0.25f }, { seqG1, 1.0f }, { seqF2, 0.9f }, { seqG2, 0.5f } });
    // At frequency value 0.25 the low shelf is already on its +20 dB plateau at the far left,
    // which is y 11.75.
    EXPECT_NEAR (dbOfY (eq->levelAt (0)), 20.0, 0.05); // a quarter from the top at the left
    const auto h = eq->handlePosition (0);
    EXPECT_EQ (h.y, 12); // +20 dB: 11.75
    // The handle's x is the x of the band's frequency, rounded to an integer pixel.
    EXPECT_EQ (h.x, juce::roundToInt (eq->xForFrequency (eq->bandFrequency (0, 88200.0))));
    // Mapping back from the handle's pixel centre recovers the frequency value within 0.01, and y
    // 11.75 recovers gain 1.
    EXPECT_NEAR (eq->frequencyValueAt (0, (float) h.x + 0.5f), 0.25f, 0.01f);
    EXPECT_NEAR (eq->gainValueAt (0, 11.75f), 1.0f, 1e-4f);
    // Beyond the range the value stays at its limit.
    EXPECT_FLOAT_EQ (eq->gainValueAt (0, 0.0f), 1.0f);
    // Below the bottom edge the gain clamps to 0, and left of x 0 the frequency value clamps to 0.
    EXPECT_FLOAT_EQ (eq->gainValueAt (0, 47.0f), 0.0f);
    EXPECT_FLOAT_EQ (eq->frequencyValueAt (0, -5.0f), 0.0f);
}

// The drawn level against the real module measured at the same rate.
struct ModuleRow
{
    const char* name;
    int kind; // 0 low shelf, 1 high shelf, 2 bell
    double rate;
};

class EqAgainstModule : public EqFixture, public ::testing::WithParamInterface<ModuleRow> {};

TEST_P (EqAgainstModule, DrawnLevelWithinAFifthOfADecibelOfTheMeasuredModule)
{
    using namespace voicefx;
    const auto& row = GetParam();
    const double rate = row.rate;
    synth.setSampleRate (rate);
    // Bells use frequency value 0.6 and shelves use 0.5. Only bells sweep three Q values, so
    // shelves run one pass per gain.
    const float freqV = row.kind == 2 ? 0.6f : 0.5f;
    const float qs[] = { 0.1f, 0.5f, 1.0f };
    const int qCount = row.kind == 2 ? 3 : 1;
    // Five gains from -20 dB to +20 dB, each paired with every Q in use.
    for (float g : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (int qi = 0; qi < qCount; ++qi)
        {
            std::unique_ptr<ZEKEQBase> eq;
            voicefx::Setup setup;
            if (row.kind == 2)
            {
                eq = make<ZEKParamEQ> ({ { peqF1, freqV }, { peqG1, g }, { peqQ1, qs[qi] }, { peqF2, 0.3f }, { peqG2, 0.5f }, { peqQ2, 0.5f } });
                // The module receives the same Hz, Q and dB values that the display derives from
                // the parameter infos, so both sides start from identical mapped values.
                const float hz = mapParameterCurve (store.infos[peqF1], freqV), q = mapParameterCurve (store.infos[peqQ1], qs[qi]);
                const float db = mapParameterCurve (store.infos[peqG1], g);
                // The closure captures the mapped values by copy and writes them, together with
                // fixed values for the other inputs, into the harness before each measurement.
                setup = [=] (dspkit::ModuleHarness& h)
                { setValues (h, { { 0, 1.0f }, { 1, hz }, { 2, q }, { 3, db }, { 4, 3000.0f }, { 5, 0.5f }, { 6, 0.0f }, { 7, 1.0f } }); };
            }
            else
            {
                // For a low shelf, band 1 is tested and band 2 is held at 0.5; for a high shelf
                // the roles swap.
                const int fRow = row.kind == 0 ? seqF1 : seqF2, gRow = row.kind == 0 ? seqG1 : seqG2;
                const int otherF = row.kind == 0 ? seqF2 : seqF1, otherG = row.kind == 0 ? seqG2 : seqG1;
                eq = make<ZEKShelvingEQ> ({ { fRow, freqV }, { gRow, g }, { otherF, 0.5f }, { otherG, 0.5f } });
                const float hz = mapParameterCurve (store.infos[fRow], freqV), db = mapParameterCurve (store.infos[gRow], g);
                setup = [=] (dspkit::ModuleHarness& h)
                {
                    // Only the tested band's frequency and gain come from the mapping; the
                    // untested band's inputs are fixed constants.
                    if (row.kind == 0)
                        setValues (h, { { 0, 1.0f }, { 1, hz }, { 2, db }, { 3, 5000.0f }, { 4, 0.0f }, { 5, 1.0f } });
                    else
                        setValues (h, { { 0, 1.0f }, { 1, 200.0f }, { 2, 0.0f }, { 3, hz }, { 4, db }, { 5, 1.0f } });
                };
            }
            const int type = row.kind == 2 ? ModuleType::ParamEq : ModuleType::ShelvingEq;
            for (int j = 0; j < 10; ++j)
            {
                // Ten test frequencies, 0.85 octave apart, run from 40 Hz up to 40 × 2^7.65 ≈ 8000
                // Hz.
                const double hz = 40.0 * std::pow (2.0, j * 0.85);
                // sineGainDb measures the module's gain for a sine at hz and this rate. The drawn
                // level must match it within 0.2 dB.
                const double measured = sineGainDb (type, rate, hz, 0.25, setup, 0.3, 0.2);
                EXPECT_NEAR (eq->levelDbAt (hz), measured, 0.2) << "gain " << g << " q " << qs[qi] << " at " << hz;
            }
        }
}

// Covers both shelves and the bells at 88.2 kHz, plus one high-shelf row and one bell row at other
// rates.
INSTANTIATE_TEST_SUITE_P (Table, EqAgainstModule,
                          ::testing::Values (ModuleRow { "low_shelf", 0, 88200.0 }, ModuleRow { "high_shelf", 1, 88200.0 },
                                             ModuleRow { "bells", 2, 88200.0 }, ModuleRow { "high_shelf_device_96k", 1, 192000.0 },
                                             ModuleRow { "bells_device_48k", 2, 96000.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Editing in a window

std::vector<std::string> without (const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind (prefix, 0) != 0)
            out.push_back (c);
    return out;
}

TEST_F (EqFixture, ADragOpensBothGesturesWritesStepsAndFlushesTheLastBeforeClosing)
{
    auto eq = make<ZEKParamEQ> ({ { peqF1, 0.5f }, { peqG1, 0.5f }, { peqQ1, 0.5f }, { peqF2, 0.9f }, { peqG2, 0.5f } });
    show (*eq);
    // The drag starts on band 1's handle and ends 20 pixels to the right at y 6, so both frequency
    // and gain change.
    const auto start = eq->handlePosition (0).toFloat();
    const juce::Point<float> end (start.x + 20.0f, 6.0f);
    // Three steps, each writing values while both gestures are open.
    mouse.drag (*eq, start, end, 3);
    // OSC calls are removed so the gesture calls can be checked by position.
    const auto calls = without (editor.calls, "osc");
    ASSERT_GE (calls.size(), 6u);
    // Both gestures open first, frequency then gain, and close last in the same order.
    EXPECT_EQ (calls[0], "begin 117");
    EXPECT_EQ (calls[1], "begin 119");
    EXPECT_EQ (calls[calls.size() - 2], "end 117");
    EXPECT_EQ (calls.back(), "end 119");
    // The last write is the last drag step.
    const auto sets = editor.callsStartingWith ("set 117");
    ASSERT_FALSE (sets.empty());
    // The last frequency write matches the value the display holds, formatted the same way, so no
    // final step was lost.
    EXPECT_EQ (sets.back(), "set 117 " + juce::String (eq->frequency[0]).toStdString());
    EXPECT_NEAR (eq->frequency[0], eq->frequencyValueAt (0, end.x), 1e-6f);
    EXPECT_NEAR (eq->gain[0], eq->gainValueAt (0, end.y), 1e-6f);
    // draggedBand is back at -1 once the mouse is released.
    EXPECT_EQ (eq->draggedBand, -1);
}

TEST_F (EqFixture, ShelvingGainMovesInHundredthsAndParametricContinuously)
{
    auto shelf = make<ZEKShelvingEQ> ({ { seqF1, 0.3f }, { seqG1, 0.5f }, { seqF2, 0.9f }, { seqG2, 0.5f } });
    show (*shelf);
    // Both displays get the same drag of 3 by -7.3 pixels. The fractional pixel makes an
    // unquantised gain land between hundredths.
    mouse.drag (*shelf, shelf->handlePosition (0).toFloat(), shelf->handlePosition (0).toFloat() + juce::Point<float> (3.0f, -7.3f), 2);
    // The shelf's gain ends on a multiple of 0.01 and has moved away from 0.5.
    EXPECT_NEAR (shelf->gain[0] * 100.0f, std::round (shelf->gain[0] * 100.0f), 1e-3f);
    EXPECT_NE (shelf->gain[0], 0.5f);

    // Closes the shelf's window before the bell's window is shown.
    host.reset();
    auto bell = make<ZEKParamEQ> ({ { peqF1, 0.3f }, { peqG1, 0.5f }, { peqQ1, 0.5f }, { peqF2, 0.9f }, { peqG2, 0.5f } });
    show (*bell);
    mouse.drag (*bell, bell->handlePosition (0).toFloat(), bell->handlePosition (0).toFloat() + juce::Point<float> (3.0f, -7.3f), 2);
    // The bell's gain lies off the hundredths, so it is not quantised.
    EXPECT_GT (std::abs (bell->gain[0] * 100.0f - std::round (bell->gain[0] * 100.0f)), 1e-3f);
}

struct QDragRow
{
    const char* name;
    int band;
    bool rightButton;
    bool ctrl;
    // Whether any write to that band's Q index is expected.
    bool changesQ;
};

class EqQDrag : public EqFixture, public ::testing::WithParamInterface<QDragRow> {};

TEST_P (EqQDrag, OnlyTheRightButtonOnBand2OrCtrlChangesQ)
{
    const auto& row = GetParam();
    auto eq = make<ZEKParamEQ> ({ { peqF1, 0.3f }, { peqG1, 0.5f }, { peqQ1, 0.5f }, { peqF2, 0.8f }, { peqG2, 0.5f }, { peqQ2, 0.5f } });
    show (*eq);
    // Ctrl is held for the whole drag and cleared afterwards so it does not carry into later
    // input.
    if (row.ctrl)
        mouse.keys = guitest::mods::ctrl;
    const auto p = eq->handlePosition (row.band).toFloat();
    // A vertical-only drag to y 40, using the left or right button according to the row.
    mouse.drag (*eq, p, { p.x, 40.0f }, 2, row.rightButton ? guitest::mods::right : guitest::mods::left);
    mouse.keys = {};
    const int qRow = row.band == 0 ? peqQ1 : peqQ2;
    EXPECT_EQ (! editor.callsStartingWith ("set " + std::to_string (qRow)).empty(), row.changesQ);
    if (row.changesQ)
    {
        // When Q changes, the width follows the pointer's y (40 / 47 ≈ 0.851), and the band's
        // frequency index gets no write.
        EXPECT_NEAR (eq->width[row.band], 40.0f / 47.0f, 1e-4f);
        EXPECT_TRUE (editor.callsStartingWith ("set " + std::to_string (eq->frequencyIndex (row.band))).empty());
    }
}

// The right button alone changes Q only on band 2. Ctrl with either button changes Q on either
// band. The left button alone on band 2 moves the frequency instead.
INSTANTIATE_TEST_SUITE_P (Table, EqQDrag, ::testing::Values (
    QDragRow { "right_on_band2", 1, true, false, true },
    QDragRow { "right_on_band1_nothing", 0, true, false, false },
    QDragRow { "ctrl_left_on_band1", 0, false, true, true },
    QDragRow { "ctrl_left_on_band2", 1, false, true, true },
    QDragRow { "ctrl_right_on_band1", 0, true, true, true },
    QDragRow { "left_on_band2_moves_frequency", 1, false, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EqFixture, OverlappingHandlesGiveBand2TheDoubleClickWhichResetsWithoutAGesture)
{
    // Both bands have identical values, so their handles coincide and band 2 takes the press.
    auto eq = make<ZEKParamEQ> ({ { peqF1, 0.5f }, { peqG1, 0.7f }, { peqQ1, 0.3f }, { peqF2, 0.5f }, { peqG2, 0.7f }, { peqQ2, 0.3f } });
    show (*eq);
    mouse.doubleClick (*eq, eq->handlePosition (0).toFloat());
    // Each of the two clicks opens and closes band 2's gestures. The double-click then writes
    // frequency 0.75 and gain 0.5 with no gesture around them.
    const auto calls = without (editor.calls, "osc");
    // The double-click comes after the second release: its writes stand outside every gesture.
    const std::vector<std::string> expected { "begin 120", "begin 122", "end 120", "end 122", "begin 120", "begin 122",
                                              "end 120", "end 122", "set 120 0.75", "set 122 0.5" };
    EXPECT_EQ (calls, expected);
    EXPECT_TRUE (editor.callsStartingWith ("set 121").empty()); // Q is not reset
}

TEST_F (EqFixture, APressBesideTheHandlesWritesNothingAndTheOscNamesCycle)
{
    auto eq = make<ZEKParamEQ> ({ { peqF1, 0.3f }, { peqG1, 0.5f }, { peqF2, 0.8f }, { peqG2, 0.5f } });
    show (*eq);
    const auto h = eq->handlePosition (0).toFloat();
    // 9 pixels apart: three single presses, not a double-click.
    for (float dx : { -9.0f, 0.0f, 9.0f })
        mouse.click (*eq, h + juce::Point<float> (dx, 0.0f));
    // A double-click far from both handles, at x 250 and y 44.
    mouse.doubleClick (*eq, { 250.0f, 44.0f });
    auto oscCalls = editor.callsStartingWith ("osc");
    // There is one OSC call per press: three single presses plus two from the double-click.
    ASSERT_EQ (oscCalls.size(), 5u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE (oscCalls[i].find (i == 0 ? "Freq" : (i == 1 ? "Level" : "Q")), std::string::npos) << oscCalls[i];
    // Presses away from every handle send an empty OSC name.
    EXPECT_EQ (oscCalls[3], "osc ");
    EXPECT_EQ (oscCalls[4], "osc ");
    // Presses without movement write no values.
    EXPECT_TRUE (editor.callsStartingWith ("set").empty());
}

TEST_F (EqFixture, TheBubbleShowsNameAndPlainValueAndEveryPressClosesAmountPopups)
{
    // A connection-manager listener with a popupOpen flag. Any press on an EQ must clear that
    // flag.
    testsupport::DropTargetDouble zone (29, 1, 0);
    editor.connectionManager.addListener (&zone);
    for (int kind = 0; kind < 2; ++kind)
    {
        std::unique_ptr<ZEKEQBase> eq;
        if (kind == 0)
            eq = make<ZEKParamEQ> ({ { peqF1, 0.5f }, { peqG1, 0.5f }, { peqF2, 0.8f }, { peqG2, 0.5f } });
        else
            eq = make<ZEKShelvingEQ> ({ { seqF1, 0.5f }, { seqG1, 0.5f }, { seqF2, 0.8f }, { seqG2, 0.5f } });
        juce::Component parent;
        parent.setSize (400, 200);
        parent.addAndMakeVisible (*eq);
        // Only the parametric display enables the value bubble. The shelving pass checks that a
        // press still closes the popup without a bubble.
        eq->valuePopupEnabled = kind == 0;
        // The bubble is placed in parent, which is why parent rather than the display goes on the
        // desktop.
        eq->valuePopupParent = &parent;
        show (parent);
        zone.popupOpen = true;
        const int f1 = eq->frequencyIndex (0);
        mouse.down (*eq, eq->handlePosition (0).toFloat());
        EXPECT_FALSE (zone.popupOpen) << kind;
        if (kind == 0)
        {
            ASSERT_NE (eq->valuePopup, nullptr);
            // The bubble's text is set through parameterChanged, so it shows the value just
            // written.
            eq->parameterChanged (f1, 0.5f, 0.0f);
            EXPECT_EQ (eq->valuePopup->nameText, store.infos[f1].displayName);
            // The text is the mapped value with three decimals followed by "Hz"; value 0.5 maps to
            // 380.18… Hz.
            const auto expected = juce::String (mapParameterCurve (store.infos[f1], 0.5f), 3) + "Hz";
            EXPECT_TRUE (expected.startsWith ("380.18")) << expected;
            EXPECT_EQ (eq->valuePopup->valueText, expected);
        }
        mouse.up (*eq, eq->handlePosition (0).toFloat());
        // Releasing the mouse removes the bubble.
        EXPECT_EQ (eq->valuePopup, nullptr);
        host.reset();
    }
    editor.connectionManager.removeListener (&zone);
}

TEST_F (EqFixture, OverlaysSitInLearnOrderWithTheirLabels)
{
    // Both displays read slot 2 with no values set, since only the learn overlays are checked
    // here.
    auto shelf = make<ZEKShelvingEQ> ({}, 2);
    auto bell = make<ZEKParamEQ> ({}, 2);
    // Turning learn mode on creates one overlay for each learn entry.
    editor.setMidiLearnMode (true);
    const char* shelfLabels[] = { "F1", "G1", "F2", "G2" };
    const int shelfRows[] = { 175, 176, 177, 178 };
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_NE (shelf->learn[k]->overlay, nullptr);
        // The shelf overlays are 40 × 40 pixels at x 10, 75, 140 and 205.
        EXPECT_EQ (shelf->learn[k]->overlay->getBounds(), juce::Rectangle<int> (10 + 65 * k, 5, 40, 40));
        EXPECT_EQ (shelf->learn[k]->overlay->getLabel(), shelfLabels[k]);
        EXPECT_EQ (shelf->learn[k]->index, shelfRows[k]);
    }
    const char* bellLabels[] = { "F1", "G1", "Q1", "F2", "G2", "Q2" };
    // The overlays run F, G, Q for each band, while the indices run F 167, Q 168, G 169, so learn
    // order does not follow index order.
    const int bellRows[] = { 167, 169, 168, 170, 172, 171 };
    for (int k = 0; k < 6; ++k)
    {
        ASSERT_NE (bell->learn[k]->overlay, nullptr);
        // The bell overlays are 40 × 40 pixels at x 3, 45, 87, 129, 171 and 213.
        EXPECT_EQ (bell->learn[k]->overlay->getBounds(), juce::Rectangle<int> (3 + 42 * k, 5, 40, 40));
        EXPECT_EQ (bell->learn[k]->overlay->getLabel(), bellLabels[k]);
        EXPECT_EQ (bell->learn[k]->index, bellRows[k]);
    }
    // Assigning CC 7 to index 172 (G2) shows up on the fifth overlay.
    bell->midiCcAssigned (172, 7, false);
    EXPECT_EQ (bell->learn[4]->overlay->getController(), 7);
    editor.setMidiLearnMode (false);
    // Leaving learn mode removes the overlays.
    EXPECT_EQ (bell->learn[0]->overlay, nullptr);
}

} // namespace
} // namespace eq_display_test
