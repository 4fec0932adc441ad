// Every drop zone of the eight insert panels in both slots: a real drop
// connects the engine's (module, input, slot) the zone stands for, and a
// constant source on that input changes what a held note sounds like.

#include "InsertFxFixture.h"

#include <ostream>
#include <string>

namespace insert_zones_test
{
namespace
{
using namespace insertfxtest;

struct Zone
{
    int input, slot;
    juce::Rectangle<int> bounds;  // empty: a knob's zone, placed by the knob
};

struct ZonePanel
{
    const char* name;
    int kind;
    std::vector<Zone> zones;  // in child order
    // Set-1 rows and values under which every input is heard: a fader between
    // three different vowels, bands that boost or cut, a rate crush that a
    // factor can move (+50 in set 2).
    std::vector<std::pair<int, float>> setting;
};

const std::vector<ZonePanel>& zonePanels()
{
    static const std::vector<ZonePanel> panels {
        { "mouth", 0, { { 2, 0, { 103, 83, 12, 12 } }, { 2, 1, { 122, 83, 12, 12 } }, { 2, 2, { 141, 83, 12, 12 } } },
          { { 103, 0.0f }, { 104, 0.5f }, { 105, 1.0f }, { 106, 0.25f } } },
        { "fuzz", 1, { { 1, 0, {} }, { 2, 0, {} } }, {} },
        { "overdrive", 2, { { 1, 0, {} }, { 2, 0, {} } }, {} },
        // F1 G1 Q1 F2 G2 Q2
        { "parametric", 3, { { 1, 0, { 31, 82, 11, 11 } }, { 5, 0, { 76, 82, 11, 11 } }, { 3, 0, { 121, 82, 11, 11 } },
                             { 2, 0, { 166, 82, 11, 11 } }, { 6, 0, { 211, 82, 11, 11 } }, { 4, 0, { 256, 82, 11, 11 } } },
          { { 119, 0.75f }, { 120, 0.8f }, { 122, 0.25f } } },
        // lo f, lo g, hi f, hi g
        { "shelving", 4, { { 1, 0, { 37, 82, 11, 11 } }, { 3, 0, { 110, 82, 11, 11 } }, { 2, 0, { 183, 82, 11, 11 } },
                           { 4, 0, { 256, 82, 11, 11 } } },
          { { 125, 0.7f }, { 126, 0.75f }, { 128, 0.25f } } },
        { "phaser", 5, { { 1, 0, {} }, { 1, 1, {} }, { 1, 2, {} }, { 2, 0, {} } }, { { 132, 0.4f } } },
        { "crusher", 6, { { 1, 0, {} }, { 2, 0, {} } }, { { 137, 0.3f } } },
        // Amount in the middle, where the factor on input 2 moves it.
        { "ringmod", 7, { { 1, 0, {} }, { 1, 1, {} }, { 1, 2, {} }, { 2, 0, {} } }, { { 140, 0.8f }, { 141, 0.4f } } },
    };
    return panels;
}

struct ZoneCase
{
    int which;
    ZonePanel panel;
};

void PrintTo (const ZoneCase& c, std::ostream* os) { *os << "INSERTFX" << c.which + 1 << " " << c.panel.name; }

class InsertZones : public InsertFxArea, public ::testing::WithParamInterface<ZoneCase>
{
};

TEST_P (InsertZones, EveryZoneConnectsItsInputAndChangesTheSound)
{
    const auto& c = GetParam();
    const int module = moduleOf (c.which, c.panel.kind);
    processor().prepareToPlay (44100.0, 64);
    build (c.which, c.panel.kind);
    ASSERT_EQ (panel().moduleId, module);

    for (auto [row, value] : c.panel.setting)
        editor().setParameter (c.which == 0 ? row : row + 50, value);
    deliver();

    std::vector<ConnectionTarget*> zones;
    collectZones (panel(), zones);
    ASSERT_EQ (zones.size(), c.panel.zones.size());

    for (int i = 0; i < 4; ++i)
        renderNote();  // the voices' smoothed mix and volume settle
    const auto plain = renderNote();
    const auto again = renderNote();
    ASSERT_GT (proctest::rms (plain, 0, plain.size()), 1.0e-3) << "the note sounds";
    const double noise = distance (again, plain);
    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto& expected = c.panel.zones[i];
        auto& zone = *zones[i];
        SCOPED_TRACE ("zone " + std::to_string (i) + " input " + std::to_string (expected.input) + " slot "
                      + std::to_string (expected.slot));
        EXPECT_EQ (zone.popupSide, 2);
        if (! expected.bounds.isEmpty())
        {
            EXPECT_EQ (zone.getBounds(), expected.bounds);
        }

        dropOn (zone);
        const auto made = connectionsFromSource();
        ASSERT_EQ (made.size(), 1u);
        EXPECT_EQ (made[0].module, module);
        EXPECT_EQ (made[0].input, expected.input);
        EXPECT_EQ (made[0].slot, expected.slot);
        EXPECT_FLOAT_EQ (made[0].amount, 1.0f);

        const auto modulated = renderNote();
        EXPECT_GT (distance (modulated, plain), std::max (0.002, 8.0 * noise))
            << "a constant +1 on the input is not heard (render-to-render " << noise << ")";
        removeConnectionsFromSource();
    }
}

std::vector<ZoneCase> zoneCases()
{
    std::vector<ZoneCase> cases;
    for (int which : { 0, 1 })
        for (const auto& p : zonePanels())
            cases.push_back ({ which, p });
    return cases;
}

std::string zoneCaseName (const ::testing::TestParamInfo<ZoneCase>& info)
{
    return std::string ("INSERTFX") + (info.param.which == 0 ? "1_" : "2_") + info.param.panel.name;
}

INSTANTIATE_TEST_SUITE_P (Table, InsertZones, ::testing::ValuesIn (zoneCases()), zoneCaseName);
} // namespace
} // namespace insert_zones_test
