// Source dots and drop zones: colours, rings, lights, the zone's paint, and
// the zones' state right after the engine's calls return.

#include "SlotsFixture.h"
#include "framework/ModuleIdentifier.h"
#include "gui/framework/ZEKPalette.h"
#include "tests/support/gui/ImageProbes.h"

#include <array>

namespace sources_and_zones_test
{
namespace
{
// Shorthand so each expectation compares against a palette entry by its index.
juce::Colour palette (int i) { return ZEKPalette::colour (i); }

//==============================================================================
TEST (ModuleColours, EveryModuleIdMapsToItsSlot)
{
    // The table starts all zero and later writes overwrite earlier ones, so the full fill to 0
    // must come first; its 96 entries cover the ids checked at the end.
    std::array<int, 96> expected {};
    // Both ends are inclusive, so fill (20, 28, 8) sets nine entries.
    auto fill = [&] (int from, int to, int slot) { for (int i = from; i <= to; ++i) expected[(size_t) i] = slot; };
    fill (0, 95, 0);
    expected[1] = 16;
    // Channel c gives slot 11 + c to one id in each of three runs; for example, c = 2 sets ids 4,
    // 48 and 53 to slot 13.
    for (int c = 0; c < 5; ++c)
    {
        expected[(size_t) (2 + c)] = 11 + c;    // envelopes
        expected[(size_t) (46 + c)] = 11 + c;   // LFOs
        expected[(size_t) (51 + c)] = 11 + c;   // sequencers
    }
    // Slot n + 1 goes to ids first + n: n = 0 sets ids 7, 11 and 15 to slot 1, and n = 3 sets ids
    // 10, 14 and 18 to slot 4.
    for (int n = 0; n < 4; ++n)
        for (int first : { 7, 11, 15 })
            expected[(size_t) (first + n)] = n + 1;
    expected[19] = 7;
    fill (20, 28, 8);
    fill (29, 31, 10);
    fill (32, 40, 9);
    expected[41] = 20;
    expected[42] = 6;
    expected[45] = 16;
    expected[56] = 5;
    fill (59, 68, 17);
    fill (70, 79, 18);
    fill (81, 90, 19);
    expected[93] = 21;

    // The streamed id names the failing module, so one wrong entry doesn't hide behind the rest.
    for (int id = 0; id < 96; ++id)
        EXPECT_EQ (ModuleColourIndex[(size_t) id], expected[(size_t) id]) << "module " << id;
}

using Sources = SlotsFixture;

TEST_F (Sources, DotColoursFollowTheSlotAndTheKeyboardFollowOutput)
{
    // For modules 45 and 1 the output picks the entry: outputs 0 and 2 take the slot's
    // keyboard-follow colour, while outputs 1 and 3 take their own per-output entries.
    struct Case { int module, output, paletteEntry; };
    for (const auto& c : { Case { 56, 0, ZEKPalette::slotNoise }, Case { 48, 0, ZEKPalette::slotModulation3 },
                           Case { 45, 3, ZEKPalette::keyboardFollowOut3 }, Case { 45, 2, ZEKPalette::slotKeyboardFollow },
                           Case { 1, 1, ZEKPalette::keyboardFollowOut1 }, Case { 1, 0, ZEKPalette::slotKeyboardFollow } })
    {
        // Each dot is built fresh on the fixture's editor, and its colour is read straight after
        // construction.
        ConnectionSource dot (&editor(), id (c.module), c.output);
        EXPECT_EQ (dot.colour, palette (c.paletteEntry)) << "module " << c.module << " output " << c.output;
    }
}

TEST_F (Sources, TheRingShowsOnlyWhenHighlightedAndTheDragImageIsAtSixTenths)
{
    // The probes sit at the dot's centre (13, 13) and seven pixels above it (13, 6), where the
    // ring would be; before any highlight that spot stays almost transparent.
    auto& dot = source (noise);
    const auto colour = palette (ZEKPalette::slotNoise);

    auto plain = guitest::snapshot (dot);
    EXPECT_TRUE (guitest::pixelIs (plain, 13, 13, colour));
    EXPECT_LT (plain.getPixelAt (13, 6).getAlpha(), 10);

    // One source is first asked for another module, then every source is asked for noise, so the
    // noise dot must reflect the later request.
    editor().getConnectionManager()->connectionSources[0]->highlight (id (keyFollow), 0);
    for (auto* s : editor().getConnectionManager()->connectionSources)
        s->highlight (id (noise), 0);
    EXPECT_TRUE (dot.highlighted);
    auto ringed = guitest::snapshot (dot);
    // The tolerance of 40 allows for the ring's anti-aliased edge.
    EXPECT_TRUE (guitest::pixelIs (ringed, 13, 6, colour, 40));
    EXPECT_TRUE (guitest::pixelIs (ringed, 13, 13, colour));

    const auto image = ConnectionSource::makeDragImage (colour, 26, 26);
    EXPECT_EQ (image.getWidth(), 26);
    // 153 is 0.6 × 255, the six tenths in the test's name, with 1 either way for rounding.
    EXPECT_NEAR (image.getPixelAt (13, 13).getAlpha(), 153, 1);
    EXPECT_EQ (image.getPixelAt (13, 6).getAlpha(), 0);   // no ring in the image
}

TEST_F (Sources, HoveringAConnectedZoneRingsExactlyItsRequestedSource)
{
    // ASSERT stops the test on a null record, because every check below assumes zone 1 holds
    // output 1 of keyFollow.
    ASSERT_NE (connect (keyFollow, 1, 1, 0.5f), nullptr);
    mouse.move (zone (1), centre (zone (1)));
    EXPECT_TRUE (source (keyFollow, 1).highlighted);
    // Output 0 of the same module stays dark: the ring follows the pin as well as the module.
    EXPECT_FALSE (source (keyFollow, 0).highlighted);
    EXPECT_FALSE (source (lfo1).highlighted);

    // Leaving the zone for an empty spot must clear the ring again.
    mouse.move (mainPanel(), emptySpot());
    EXPECT_FALSE (source (keyFollow, 1).highlighted);

    // Hovering an empty zone lights nothing.
    mouse.move (zone (2), centre (zone (2)));
    // Every dot in the panel is checked, not just the ones lit earlier.
    for (auto& s : area->sourcesPanel->sources)
        EXPECT_FALSE (s->highlighted);
}

TEST_F (Sources, APressLightsOnlyTheEmptyZonesAndTheReleaseTurnsThemOff)
{
    // The move comes before the press, so the press lands on a dot that is already hovered.
    mouse.move (source (lfo1), centre (source (lfo1)));
    mouse.down (source (lfo1), centre (source (lfo1)));
    EXPECT_FALSE (zone (0).dropHighlight);   // holds the blank preset's envelope
    EXPECT_TRUE (zone (1).dropHighlight);
    EXPECT_TRUE (zone (2).dropHighlight);
    mouse.up (source (lfo1), centre (source (lfo1)));
    // After the release, all three zones are dark, including the two that were lit.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (zone (i).dropHighlight) << i;
}

TEST_F (Sources, ADestroyedPanelsSourcesLeaveTheManager)
{
    // A reference to the live list, so the size checks after the reset see its current state.
    auto& list = editor().getConnectionManager()->connectionSources;
    EXPECT_EQ (list.size(), (int) area->sourcesPanel->sources.size());
    // Destroying the panel must remove each of its dots from the manager, bringing the count to 0.
    area->sourcesPanel.reset();
    EXPECT_EQ (list.size(), 0);
    // The connection is made after the panel is gone, so the hovered zone's source has no dot
    // left.
    ASSERT_NE (connect (lfo1, 0, 1, 0.5f), nullptr);
    mouse.move (zone (1), centre (zone (1)));   // reaches no freed dot
}

TEST_F (Sources, MovingOnAfterTheStartMakesNoSecondDrag)
{
    mouse.move (source (lfo1), centre (source (lfo1)));
    mouse.down (source (lfo1), centre (source (lfo1)));
    // The first drag starts the drag; the second, further move must not start another, so the
    // count stays at 1.
    mouse.dragTo (mainPanel(), emptySpot(), 3);
    EXPECT_EQ (mainPanel().getNumCurrentDrags(), 1);
    mouse.dragTo (mainPanel(), emptySpot() + juce::Point<float> (8.0f, 8.0f), 5);
    EXPECT_EQ (mainPanel().getNumCurrentDrags(), 1);
    mouse.up (mainPanel(), emptySpot());
    // Waiting for the drag to end lets it finish before the fixture is torn down.
    EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));
}

//==============================================================================
using Zones = SlotsFixture;

TEST_F (Zones, StateIsCurrentWhenTheEngineCallReturns)
{
    // No pumping between the calls and the checks.
    auto* added = connect (lfo1, 0, 1, -0.25f);
    ASSERT_NE (added, nullptr);
    EXPECT_TRUE (zone (1).connected);
    EXPECT_EQ (zone (1).record, added);
    EXPECT_EQ (zone (1).colour, palette (ZEKPalette::slotModulation1));
    EXPECT_FLOAT_EQ (zone (1).amount, -0.25f);
    EXPECT_FALSE (zone (2).connected);
    // Zone 0 is already connected before any call, through the blank preset's envelope.
    EXPECT_TRUE (zone (0).connected);
    // Kept so the removal below can be shown to leave zone 0's record untouched.
    const auto* p = zone (0).record;

    synth().removeConnection (added);
    EXPECT_FALSE (zone (1).connected);
    EXPECT_EQ (zone (1).record, nullptr);
    EXPECT_FLOAT_EQ (zone (1).amount, -0.25f);   // kept after the connection goes
    EXPECT_EQ (zone (0).record, p);
}

TEST_F (Zones, ASecondMatchingRecordReplacesTheFirstAndAnyRemovalEmpties)
{
    // Zone 0 already holds the envelope's record; the newer matching record takes its place.
    auto* second = connect (lfo1, 0, 0, 0.3f);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (zone (0).record, second);
    // Removing the newer record empties the zone even though the envelope's record remains; only
    // refreshAll rebuilds the zone from the list.
    synth().removeConnection (second);
    EXPECT_FALSE (zone (0).connected);
    editor().refreshAll();
    EXPECT_TRUE (zone (0).connected);   // the envelope's record is still in the list
}

struct ArcCase
{
    const char* name;
    float amount;
    // The expected paint at four probe pixels, one in each quadrant of the zone.
    bool upperRight, upperLeft, lowerRight, lowerLeft;
};

class ZonePaint : public SlotsFixture, public ::testing::WithParamInterface<ArcCase>
{
};

TEST_P (ZonePaint, ArcCentreDotAndOutline)
{
    const auto c = GetParam();
    ASSERT_NE (connect (lfo1, 0, 1, c.amount), nullptr);
    const auto colour = palette (ZEKPalette::slotModulation1);
    const auto image = guitest::snapshot (zone (1));

    // A pixel counts as painted when its channel difference from the slot colour is under 70.
    auto painted = [&] (int x, int y) { return guitest::channelDifference (image.getPixelAt (x, y), colour) < 70; };
    EXPECT_EQ (painted (9, 2), c.upperRight);
    EXPECT_EQ (painted (2, 2), c.upperLeft);
    EXPECT_EQ (painted (9, 9), c.lowerRight);
    EXPECT_EQ (painted (2, 9), c.lowerLeft);
    EXPECT_TRUE (painted (5, 5));   // the centre dot
}

// Amount +0.5 paints only the upper right and −0.5 only the upper left; ±1 adds the lower quadrant
// on the same side; zero leaves just the centre dot.
const ArcCase arcs[] = {
    { "half", 0.5f, true, false, false, false },
    { "minus_half", -0.5f, false, true, false, false },
    { "zero", 0.0f, false, false, false, false },
    { "plus_one", 1.0f, true, false, true, false },
    { "minus_one", -1.0f, false, true, false, true },
};

// The generator turns each case's name into the test's suffix, for example ".../half".
INSTANTIATE_TEST_SUITE_P (Amounts, ZonePaint, ::testing::ValuesIn (arcs),
                          [] (const ::testing::TestParamInfo<ArcCase>& info) { return std::string (info.param.name); });

// The empty ring is a 1-px outline: its pixels carry the ring's alpha times
// their coverage, so the brightest pixel compares the bytes across states.
int brightestAlpha (const juce::Image& image)
{
    // Every pixel is scanned, and an empty image gives 0.
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

TEST_F (Zones, EmptyRingBytesFollowTheFadeAndTheLight)
{
    auto& z = zone (2);
    z.setModuleAlpha (1.0f);
    const int normal = brightestAlpha (guitest::snapshot (z));
    z.setModuleAlpha (0.0f);
    const int faded = brightestAlpha (guitest::snapshot (z));
    // The light is switched on while the zone is still faded, so lit is measured at module alpha
    // 0.
    z.setDropHighlight (true);
    const int lit = brightestAlpha (guitest::snapshot (z));

    // ASSERT guards the divisions below against a zero denominator.
    ASSERT_GT (lit, 0);
    EXPECT_LE (lit, 0x66);
    // The expected ratios are 0x3F/0x66 ≈ 0.62 for the normal ring and, below, 0x19/0x66 ≈ 0.25
    // for the faded one.
    EXPECT_NEAR ((double) normal / lit, 0x3F / (double) 0x66, 0.04);
    EXPECT_NEAR ((double) faded / lit, 0x19 / (double) 0x66, 0.04);

    // A connected zone ignores the light.
    zone (0).setDropHighlight (true);
    // setDropHighlight has no effect on a connected zone.
    EXPECT_FALSE (zone (0).dropHighlight);
}
} // namespace

namespace
{
struct ReleaseCase
{
    const char* name;
    juce::Point<float> at;   // in the carrying zone's coordinates
    bool keepsSource;
};

class CarriedRelease : public SlotsFixture, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P (CarriedRelease, ReleaseInsideKeepsTheDragSourceOutsideClearsIt)
{
    const auto c = GetParam();
    ASSERT_NE (connect (lfo1, 0, 1, 0.5f), nullptr);
    auto& a = zone (1);
    // start() is called before the press, so the three steps (out, back, release) follow it;
    // finish() must report all of them done.
    guitest::StepScript script;
    script.then ([&] { mouse.dragTo (mainPanel(), emptySpot(), 3); })
        .then ([&] { mouse.dragTo (a, c.at, 3); })
        .then ([&] { mouse.up (a, c.at); });
    mouse.move (a, centre (a));
    script.start();
    mouse.down (a, centre (a));
    EXPECT_TRUE (script.finish());
    EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));

    // If the release keeps the source, it is lfo1's pin 0; otherwise the zone resets to null and
    // pin −1.
    if (c.keepsSource)
    {
        ASSERT_NE (a.dragSource, nullptr);
        EXPECT_EQ (a.dragSource->moduleId, lfo1);
        EXPECT_EQ (a.dragSourcePin, 0);
    }
    else
    {
        EXPECT_EQ (a.dragSource, nullptr);
        EXPECT_EQ (a.dragSourcePin, -1);
    }
}

// Both edges, 0 and 12, count as inside the zone, while 12.5 and −0.5 already count as outside.
const ReleaseCase releases[] = {
    { "centre", { 6.0f, 6.0f }, true },
    { "top_left_edge", { 0.0f, 0.0f }, true },
    { "bottom_right_edge", { 12.0f, 12.0f }, true },
    { "just_right", { 12.5f, 6.0f }, false },
    { "just_above", { 6.0f, -0.5f }, false },
    { "far_away", { 200.0f, 40.0f }, false },
};

INSTANTIATE_TEST_SUITE_P (Points, CarriedRelease, ::testing::ValuesIn (releases),
                          [] (const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace sources_and_zones_test
