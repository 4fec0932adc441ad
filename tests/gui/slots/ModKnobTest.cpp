// The modulatable knob: where it puts its knob and zones, and how the
// panel's fade reaches them.

#include "gui/framework/OrvaneKnob.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include "engine/OrvaneSynthesizer.h"

namespace mod_knob_test
{
namespace
{
// One placement case: knob style, requested zone count, the expected knob bounds inside the
// control, and the expected zone x positions in connection-slot order.
struct PlaceCase
{
    const char* name;
    int style, zones;
    juce::Rectangle<int> knob;
    std::vector<int> zoneXs;
};

// Each PlaceCase row runs as its own test, named after the row.
class ModKnobPlace : public guitest::RealProcessorFixture, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P (ModKnobPlace, KnobAndZones)
{
    const auto c = GetParam();
    auto* vca = editor().getSynthesizer()->getModuleIdentifier (41);
    // Builds the knob on the identifier of synthesizer module 41, with the style and zone count of
    // the case.
    OrvaneModKnob control ("Level", &editor(), 193, vca, 1, c.style, c.zones, false, juce::Colours::yellow);
    control.placeAt (132, 42);

    // placeAt sets the top-left corner. The width is 46 for style 0 and 56 for any other style;
    // the height is always 56.
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (132, 42, c.style == 0 ? 46 : 56, 56));
    EXPECT_EQ (control.knob->getBounds(), c.knob);
    ASSERT_EQ (control.numTargets, (int) c.zoneXs.size());
    for (int i = 0; i < control.numTargets; ++i)
    {
        // Every zone is 12 by 12 at y 40, and zone i answers for connection slot i. With two
        // zones, slot 0 is the right one.
        EXPECT_EQ (control.targets[(size_t) i]->getBounds(), juce::Rectangle<int> (c.zoneXs[(size_t) i], 40, 12, 12)) << "slot " << i;
        EXPECT_EQ (control.targets[(size_t) i]->connectionSlot, i);
    }
    // targets has room for three entries; entries past numTargets stay null.
    for (int i = control.numTargets; i < 3; ++i)
        EXPECT_EQ (control.targets[(size_t) i], nullptr);
}

// Zone counts outside 1 to 3 (7 and 0) give the same three zones at x 8, 22 and 36 as an explicit
// three. Style 0 uses a smaller knob at y 4 and spreads its zones between x 3 and 31.
const PlaceCase places[] = {
    { "style3_three_zones", 3, 3, { 9, 0, 36, 36 }, { 8, 22, 36 } },
    { "style3_two_zones_slot0_right", 3, 2, { 9, 0, 36, 36 }, { 36, 8 } },
    { "style3_one_zone", 3, 1, { 9, 0, 36, 36 }, { 22 } },
    { "style0_one_zone", 0, 1, { 9, 4, 26, 26 }, { 17 } },
    { "style0_two_zones", 0, 2, { 9, 4, 26, 26 }, { 31, 3 } },
    { "style0_three_zones", 0, 3, { 9, 4, 26, 26 }, { 8, 17, 26 } },
    { "style2_three_zones", 2, 3, { 12, 2, 31, 31 }, { 8, 22, 36 } },
    { "seven_zones_build_three", 3, 7, { 9, 0, 36, 36 }, { 8, 22, 36 } },
    { "zero_zones_build_three", 3, 0, { 9, 0, 36, 36 }, { 8, 22, 36 } },
};

// The lambda names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P (Cases, ModKnobPlace, ::testing::ValuesIn (places),
                          [] (const ::testing::TestParamInfo<PlaceCase>& info) { return std::string (info.param.name); });

using ModKnobFade = guitest::RealProcessorFixture;

TEST_F (ModKnobFade, FadesReachKnobAndEveryZoneUnlessLocked)
{
    auto* vca = editor().getSynthesizer()->getModuleIdentifier (41);
    // Asks for 7 zones, so three are built. The fade checks below cover exactly those three.
    OrvaneModKnob control ("Level", &editor(), 193, vca, 1, 3, 7, false, juce::Colours::yellow);
    control.placeAt (0, 0);

    // Alpha and enabled state go down to the knob and every zone, but the control's own fields
    // stay at 1 and true.
    control.setModuleAlpha (0.3f);
    control.setModuleEnabled (false);
    EXPECT_FLOAT_EQ (control.knob->moduleAlpha, 0.3f);
    EXPECT_FALSE (control.knob->moduleEnabled);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (control.targets[(size_t) i]->moduleAlpha, 0.3f) << i;
        EXPECT_FALSE (control.targets[(size_t) i]->moduleEnabled) << i;
    }
    // The control's own values stay.
    EXPECT_FLOAT_EQ (control.moduleAlpha, 1.0f);
    EXPECT_TRUE (control.moduleEnabled);

    // Once locked, later alpha and enabled changes no longer reach the children, which keep 0.3
    // and false.
    control.setLocked (true);
    control.setModuleAlpha (0.9f);
    control.setModuleEnabled (true);
    EXPECT_FLOAT_EQ (control.knob->moduleAlpha, 0.3f);
    EXPECT_FLOAT_EQ (control.targets[2]->moduleAlpha, 0.3f);
    EXPECT_FALSE (control.targets[2]->moduleEnabled);
}

TEST_F (ModKnobFade, TheSyncFormIsStyleThreeAndItsZonesRegister)
{
    auto* lfo = editor().getSynthesizer()->getModuleIdentifier (46);
    const int before = editor().getConnectionManager()->connectionListeners.size();
    {
        // This constructor form always gives style 3 and width 56, and adds two connection
        // listeners to the editor's manager.
        OrvaneModKnob control ("Rate", &editor(), 10, 11, lfo, 1, 2, juce::Colours::yellow);
        control.placeAt (0, 0);
        EXPECT_EQ (control.knobStyle, 3);
        EXPECT_EQ (control.getWidth(), 56);
        EXPECT_EQ (editor().getConnectionManager()->connectionListeners.size(), before + 2);
    }
    // Leaving the scope destroys the control, and that must take both of its listeners out again.
    EXPECT_EQ (editor().getConnectionManager()->connectionListeners.size(), before);
}
} // namespace
} // namespace mod_knob_test
