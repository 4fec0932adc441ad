/*
 * Checks the linear slider family: the static layout of background, track and value line, the
 * painted colours, the sync slider's division and seconds text, and the two effect frames that
 * each wrap one vertical slider. The layout and sync text tests are tables, with one row per case.
 * The effect frame test is typed, so both frame classes run the same checks on how their lock
 * splits the fade state between frame and inner slider.
 */
#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/framework/OrvaneMasterFxSlider.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneSyncSlider.h"
#include "tests/gui/framework/WidgetTestSupport.h"

#include <string>
#include <type_traits>

namespace orvane_slider_test
{
namespace
{
using namespace widgettest;
using R = juce::Rectangle<int>;

struct LayoutCase
{
    const char* name;
    int w, h;
    bool vertical, bipolar;
    double value;
    R track, line;
};

// Names the case in test listings instead of its bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class SliderLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (SliderLayout, PlacesTrackAndLine)
{
    const auto& c = GetParam();
    // The same value is passed for both value arguments, so each row describes a single position.
    const auto l = OrvaneSlider::layoutFor (c.w, c.h, c.vertical, c.bipolar, c.value, c.value);
    EXPECT_EQ (l.background, R (1, 1, c.w - 2, c.h - 2));
    EXPECT_EQ (l.track, c.track);
    EXPECT_EQ (l.line, c.line);
}

// The background is inset 1 px, leaving 98 px inside a 100 px box. Half fills 49 px from x 1, with
// a 2 px line at 49. Bipolar tracks grow from the centre at 50: a quarter spans 26..50 and full
// spans 50..99. Vertical tracks fill from the bottom. NaN draws as empty.
INSTANTIATE_TEST_SUITE_P (Table, SliderLayout, ::testing::Values (
    LayoutCase { "horizontal_half", 100, 10, false, false, 0.5, R (1, 1, 49, 8), R (49, 1, 2, 8) },
    LayoutCase { "horizontal_empty", 100, 10, false, false, 0.0, R (1, 1, 0, 8), R (1, 1, 2, 8) },
    LayoutCase { "bipolar_half", 100, 10, false, true, 0.5, R (50, 1, 0, 8), R (49, 1, 2, 8) },
    LayoutCase { "bipolar_quarter", 100, 10, false, true, 0.25, R (26, 1, 24, 8), R (24, 1, 2, 8) },
    LayoutCase { "bipolar_full", 100, 10, false, true, 1.0, R (50, 1, 49, 8), R (98, 1, 2, 8) },
    LayoutCase { "vertical_full", 10, 51, true, false, 1.0, R (1, 1, 8, 49), R (1, 1, 8, 2) },
    LayoutCase { "vertical_empty", 10, 51, true, false, 0.0, R (1, 50, 8, 0), R (1, 49, 8, 2) },
    LayoutCase { "nan_is_empty", 100, 10, false, false, std::numeric_limits<double>::quiet_NaN(), R (1, 1, 0, 8), R (1, 1, 2, 8) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (OrvaneSlider, PaintsTheLayoutInItsColoursAndGreysWhenOff)
{
    OrvaneSlider slider ("s", juce::Colour (0xFF0080FF));
    slider.setBounds (0, 0, 100, 10);
    slider.setValue (0.5, juce::dontSendNotification);

    auto image = guitest::snapshot (slider);
    // x 80 lies beyond the track, so it shows the background; x 20 is on the track, which blends
    // the colour in at alpha 114/255, within a tolerance of 3.
    EXPECT_TRUE (guitest::pixelIs (image, 80, 5, juce::Colour (0xFF323232)));
    EXPECT_TRUE (guitest::pixelIs (image, 49, 5, juce::Colour (0xFF0080FF)));  // line at full alpha over the track
    EXPECT_TRUE (guitest::pixelIs (image, 20, 5, juce::Colour (0xFF323232).interpolatedWith (juce::Colour (0xFF0080FF), 114.0f / 255.0f), 3));

    slider.setModuleEnabled (false);
    image = guitest::snapshot (slider);
    // Switching the module off replaces all three colours with greys.
    EXPECT_TRUE (guitest::pixelIs (image, 80, 5, juce::Colour (0xFF242424)));
    EXPECT_TRUE (guitest::pixelIs (image, 20, 5, juce::Colour (0xFF2D2D2D)));
    EXPECT_TRUE (guitest::pixelIs (image, 49, 5, juce::Colour (0xFF393939)));
}

struct SyncTextCase
{
    const char* name;
    const char* shortName;
    double normalised;
    const char* expected;
};

// Names the case in test listings instead of its bytes.
void PrintTo (const SyncTextCase& c, std::ostream* os) { *os << c.name; }

class SyncSliderText : public WidgetFixture, public ::testing::WithParamInterface<SyncTextCase> {};

TEST_P (SyncSliderText, NamesTheDivisionOfItsTable)
{
    const auto& c = GetParam();
    // The division table is picked by the parameter's short name, which must match exactly.
    store.infos[knobIndex].shortName = c.shortName;
    OrvaneSyncSlider slider ("rate", &editor, knobIndex, 13, juce::Colours::yellow);
    // Any sync value other than 0 turns sync on for the slider, unlike the knob, which needs
    // exactly 1.
    slider.parameterChanged (13, 0.3f, 0.0f);
    ASSERT_TRUE (slider.syncOn);
    EXPECT_EQ (slider.getSyncText (c.normalised, 0.0), juce::String (c.expected));
}

// Delay Time runs from 2*bpm to bpm/64, and Arp 1 Rate from bpm to bpm/128; a trailing space falls
// back to the Delay table. The step changes exactly at 7/15 computed in float: that value reads
// bpm/7 and the double just below it reads bpm/6.
INSTANTIATE_TEST_SUITE_P (Table, SyncSliderText, ::testing::Values (
    SyncTextCase { "delay_bottom", "Delay Time", 0.0, "2*bpm" },
    SyncTextCase { "delay_half", "Delay Time", 0.5, "bpm/7" },
    SyncTextCase { "delay_top", "Delay Time", 1.0, "bpm/64" },
    SyncTextCase { "arp_bottom", "Arp 1 Rate", 0.0, "bpm" },
    SyncTextCase { "arp_top", "Arp 1 Rate", 0.999, "bpm/128" },
    SyncTextCase { "arp_name_is_exact", "Arp 1 Rate ", 0.0, "2*bpm" },
    SyncTextCase { "delay_boundary_7", "Delay Time", (double) (7.0f / 15.0f), "bpm/7" },
    SyncTextCase { "delay_below_boundary_7", "Delay Time", std::nextafter ((double) (7.0f / 15.0f), 0.0), "bpm/6" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (WidgetFixture, SyncSliderOffShowsOneDecimalAtMouseDownAndWhileDragging)
{
    OrvaneSyncSlider slider ("rate", &editor, knobIndex, 13, juce::Colours::yellow);
    slider.setSize (100, 10);
    slider.showValuePopup = true;
    editor.plainValues[knobIndex] = 0.25f;
    slider.parameterChanged (13, 0.0f, 0.0f);
    EXPECT_FALSE (slider.syncOn);
    show (slider);

    mouse.down (slider, { 50, 5 });
    ASSERT_NE (slider.valuePopup, nullptr);
    // With sync off, the popup shows the plain value with one decimal: 0.25 shows as "0.2 s".
    // Later, the plain 3.25 passed to parameterChanged shows as "3.2 s".
    EXPECT_EQ (slider.valuePopup->valueText, "0.2 s");
    slider.parameterChanged (knobIndex, 0.7f, 3.25f);
    EXPECT_EQ (slider.valuePopup->valueText, "3.2 s");
    mouse.up (slider, { 50, 5 });

    editor.values[13] = 0.5f;
    slider.refreshParameters();
    EXPECT_TRUE (slider.syncOn);  // any value but 0
}

template <typename Frame>
class FxFrame : public WidgetFixture {};
using Frames = ::testing::Types<OrvaneInsertFxSlider, OrvaneMasterFxSlider>;
struct FrameName
{
    template <typename Frame>
    static std::string GetName (int)
    {
        // Gives each typed run a readable suffix in test listings.
        return std::is_same_v<Frame, OrvaneInsertFxSlider> ? "insert" : "master";
    }
};
TYPED_TEST_SUITE (FxFrame, Frames, FrameName);

TYPED_TEST (FxFrame, HoldsAVerticalAccentSliderAndPassesTheFadeThroughItsOwnLock)
{
    TypeParam frame ("level", &this->editor, knobIndex);
    auto& held = *frame.heldSlider;
    EXPECT_EQ (held.getParentComponent(), &frame);
    EXPECT_EQ (held.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (held.colour.getARGB(), 0xFFFED114u);

    frame.setLocked (true);
    frame.setModuleAlpha (0.3f);
    frame.setModuleEnabled (false);
    // While the frame is locked, its own fade fields stay at their defaults and the alpha and
    // enabled state are passed to the inner slider.
    EXPECT_EQ (frame.moduleAlpha, 1.0f);
    EXPECT_TRUE (frame.moduleEnabled);
    EXPECT_EQ (held.moduleAlpha, 0.3f);
    EXPECT_FALSE (held.moduleEnabled);

    // Once the inner slider is locked too, it keeps its 0.3 alpha and ignores the frame's new
    // value.
    held.setLocked (true);
    frame.setModuleAlpha (0.8f);
    EXPECT_EQ (held.moduleAlpha, 0.3f);
}
} // namespace
} // namespace orvane_slider_test
