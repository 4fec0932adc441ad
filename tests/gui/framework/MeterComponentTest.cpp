/*
 * Tests MeterComponent's peak display. setLevel clamps its input into targetLevel and shows a rise
 * at once. A fall is held for four displayTick calls, after which each tick shrinks the gap to the
 * target by a factor of 0.707 until it snaps to the target. The tests drive ticks by hand with
 * Ticks::run, read level and targetLevel directly, and check paint output and repaint counts.
 */
#include "gui/framework/MeterComponent.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace meter_component_test
{
namespace
{
// Drives the meter's display-clock ticks by hand.
struct Ticks
{
    static int run (MeterComponent& m, int n)
    {
        for (int i = 0; i < n; ++i)
            m.displayTick();
        return n;
    }
};

TEST (MeterComponent, AFallIsHeldFourTicksThenDecays)
{
    MeterComponent meter;
        meter.setLevel (0.8f);
    meter.setLevel (0.2f);
    Ticks::run (meter, 4);
    EXPECT_EQ (meter.level, 0.8f);
    meter.displayTick();
    // The fifth tick is the first decay: 0.2 + (0.8 - 0.2) * 0.707 = 0.6242.
    EXPECT_NEAR (meter.level, 0.2f + 0.6f * 0.707f, 1.0e-5);
}

TEST (MeterComponent, FromFullScaleToSilenceTakesFourHoldsThirteenDecaysAndASnap)
{
    MeterComponent meter;
        meter.setLevel (1.0f);
    meter.setLevel (0.0f);
    Ticks::run (meter, 4);
    EXPECT_EQ (meter.level, 1.0f);
    // After 13 decays from 1.0, 0.707 to the 13th power is about 0.011, still above 0.01. The
    // fourteenth tick snaps to exactly 0 instead of giving about 0.0078.
    Ticks::run (meter, 13);
    EXPECT_GT (meter.level, 0.01f);
    meter.displayTick();
    EXPECT_EQ (meter.level, 0.0f);
}

TEST (MeterComponent, ANewPeakDuringTheDecayRestartsTheHold)
{
    MeterComponent meter;
        meter.setLevel (0.8f);
    meter.setLevel (0.0f);
    Ticks::run (meter, 6);
    // After 4 holds and 2 decays the level is about 0.4, so 0.9 is a new peak. It is shown at
    // once, and the hold counts four ticks again from here.
    meter.setLevel (0.9f);
    meter.setLevel (0.0f);
    Ticks::run (meter, 4);
    EXPECT_EQ (meter.level, 0.9f);
}

TEST (MeterComponent, OutsideLevelsAreClampedAndNaNIsSilence)
{
    MeterComponent meter;
        // A level above full scale is clamped to 1 and shown at once.
        meter.setLevel (1.5f);
    EXPECT_EQ (meter.level, 1.0f);
    meter.setLevel (-0.3f);
    EXPECT_EQ (meter.targetLevel, 0.0f);
    // The negative input only lowers the target to 0; the displayed level is still being held at
    // 1.
    EXPECT_EQ (meter.level, 1.0f);
    meter.setLevel (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (meter.targetLevel, 0.0f);
}

TEST (MeterComponent, HalfLightsTheFirstTwentyColumns)
{
    MeterComponent meter;
        meter.setSize (40, 12);
    meter.setLevel (0.5f);
    const auto image = guitest::snapshot (meter);
    const auto& bg = meter.backgroundImage;
    ASSERT_TRUE (bg.isValid());
    // Lit columns show the picture at full strength, the rest at 0.2.
    for (int x : { 0, 10, 19, 20, 30, 39 })
    {
        const int y = 4;
        const int pictureAlpha = bg.getPixelAt (x, y).getAlpha();
        // Level 0.5 on a 40-pixel meter lights columns 0 to 19. The unlit ones show the picture's
        // alpha times 0.2, so an alpha of 255 is expected as 51.
        const int expected = x < 20 ? pictureAlpha : (int) (pictureAlpha * 0.2f);
        EXPECT_NEAR (image.getPixelAt (x, y).getAlpha(), expected, 4) << "x " << x;
    }
}

TEST (MeterComponent, RepaintsOnlyWhenTheLevelChanges)
{
    struct Counted : MeterComponent
    {
        void paint (juce::Graphics& g) override { ++paints; MeterComponent::paint (g); }
        int paints = 0;
    };
    Counted meter;
        meter.setSize (40, 12);
    guitest::DesktopHost host (meter);
    // Waits out the paints caused by first showing the window, so the count taken next is stable.
    guitest::waitForExposePaints (meter.paints);
    const int start = meter.paints;

    meter.setLevel (0.0f);
    // Both calls leave the target at 0, the level it already shows, and 20 ticks then have nothing
    // to decay, so none of this may cause a repaint.
    meter.setLevel (-0.3f);
    for (int i = 0; i < 20; ++i)
        meter.displayTick();
    // A fixed wait: nothing may repaint.
    testsupport::pumpFor (40);
    EXPECT_EQ (meter.paints, start);

    meter.setLevel (0.5f);
    // A real change must repaint, proving the quiet period above was not just a meter that never
    // repaints.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return meter.paints > start; }));
}
} // namespace
} // namespace meter_component_test
