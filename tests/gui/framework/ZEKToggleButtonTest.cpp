/*
 * Covers the parameter-bound toggle, the small V2 switch and the dual switch through the widget
 * fixture's call-logging editor. The tests check how a stored or incoming value sets the toggle
 * state, and how an optional off/on text pair replaces the label. A click writes exactly 1 or 0
 * after the parameter's name, with no gesture around it. Further tests cover the learn overlay,
 * which appears only for visible, stored parameters. Pixel checks verify the frame, text and body
 * colours, including how the module's enabled state and alpha reach each half of the dual switch.
 */
#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEKToggleButton.h"
#include "tests/gui/framework/WidgetTestSupport.h"

namespace zek_toggle_button_test
{
namespace
{
using namespace widgettest;

class ToggleTest : public WidgetFixture {};

TEST_F (ToggleTest, HalfAtConstructionIsOffPlainAndOnWithTextsThenChangeAndRefreshDiffer)
{
    editor.values[otherIndex] = 0.5f;
    ZEKToggleButton plain ("Sync", &editor, otherIndex);
    ZEKToggleButton texts ("Sync", &editor, otherIndex, "free", "sync");
    // At 0.5 the plain button starts off but the one with texts starts on, showing its on text.
    EXPECT_FALSE (plain.getToggleState());
    EXPECT_EQ (plain.getButtonText(), "Sync");
    EXPECT_TRUE (texts.getToggleState());
    EXPECT_EQ (texts.getButtonText(), "sync");

    editor.parameterChanged (otherIndex, 0.5f, 0.0f);
    // parameterChanged with 0.5 turns the plain button on, yet refreshParameters with the same
    // stored value turns it off again, so the two paths judge 0.5 differently.
    EXPECT_TRUE (plain.getToggleState());
    plain.refreshParameters();
    EXPECT_FALSE (plain.getToggleState());
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (ToggleTest, AClickWritesExactlyOneOrZeroAfterTheNameWithNoGesture)
{
    ZEKToggleButton toggle ("Sync", &editor, otherIndex);
    toggle.setSize (40, 20);
    show (toggle);
    mouse.click (toggle);
    mouse.click (toggle);
    // Parameter 5 is written 1 then 0, each after its name, with no begin or end calls.
    EXPECT_EQ (editor.calls, (std::vector<std::string> { "osc Osc1/Switch", "set 5 1", "osc Osc1/Switch", "set 5 0" }));
}

TEST_F (ToggleTest, TextsFollowTheStateAndAreReplacedOnlyWhenTheyDiffer)
{
    ZEKToggleButton same ("x", &editor, otherIndex, "same", "same");
    ZEKToggleButton emptyOn ("x", &editor, otherIndex, "off", "");
    editor.parameterChanged (otherIndex, 1.0f, 0.0f);
    EXPECT_EQ (same.getButtonText(), "same");
    // An empty on text still replaces the label, giving an empty string.
    EXPECT_EQ (emptyOn.getButtonText(), "");
    editor.parameterChanged (otherIndex, 0.0f, 0.0f);
    EXPECT_EQ (emptyOn.getButtonText(), "off");
    editor.parameterChanged (otherIndex, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    // NaN counts as off.
    EXPECT_FALSE (emptyOn.getToggleState());
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (ToggleTest, PaintsAOnePixelFrameAndTextBrightWhenOnOrWithTexts)
{
    ZEKToggleButton toggle ("IIIIIIII", &editor, otherIndex);
    toggle.setBounds (0, 0, 60, 20);
    auto image = guitest::snapshot (toggle);
    // The one-pixel frame is checked at the left edge and the top edge.
    EXPECT_TRUE (guitest::pixelIs (image, 0, 10, juce::Colour (0xFF222222)));
    EXPECT_TRUE (guitest::pixelIs (image, 30, 0, juce::Colour (0xFF222222)));
    EXPECT_GT (guitest::countPixels (image, { 2, 2, 56, 16 }, juce::Colour (0xFF7F7F7F), 12), 4);
    // While off, the text is grey with no white pixels; the change to 1.0 turns it white.
    EXPECT_EQ (guitest::countPixels (image, { 2, 2, 56, 16 }, juce::Colours::white, 12), 0);

    editor.parameterChanged (otherIndex, 1.0f, 0.0f);
    image = guitest::snapshot (toggle);
    EXPECT_GT (guitest::countPixels (image, { 2, 2, 56, 16 }, juce::Colours::white, 12), 4);
}

TEST_F (ToggleTest, TheOverlayComesOnlyForVisibleParametersAndKeepsTheController)
{
    ZEKToggleButton toggle ("x", &editor, otherIndex);
    toggle.setSize (30, 15);
    // Removing a controller that was never assigned leaves midiCC at −1.
    toggle.midiCcRemoved (otherIndex, 3, false);
    EXPECT_EQ (toggle.midiCC, -1);
    toggle.midiCcAssigned (otherIndex, 64, false);
    editor.setMidiLearnMode (true);
    // Enabling learn mode twice still yields a single overlay child.
    editor.setMidiLearnMode (true);
    ASSERT_NE (toggle.midiLearnOverlay, nullptr);
    EXPECT_TRUE (toggle.midiLearnShown);
    EXPECT_EQ (toggle.getNumChildComponents(), 1);
    EXPECT_EQ (toggle.midiLearnOverlay->getController(), 64);
    editor.setMidiLearnMode (false);
    EXPECT_EQ (toggle.midiLearnOverlay, nullptr);
    EXPECT_FALSE (toggle.midiLearnShown);

    ZEKToggleButton hidden ("x", &editor, hiddenIndex);
    // Neither the hidden nor the missing index gets an overlay.
    ZEKToggleButton missing ("x", &editor, missingIndex);
    editor.setMidiLearnMode (true);
    EXPECT_EQ (hidden.midiLearnOverlay, nullptr);
    EXPECT_EQ (missing.midiLearnOverlay, nullptr);
    editor.setMidiLearnMode (false);
}

TEST_F (ToggleTest, TheSmallSwitchKeepsItsFrameSizeInsideLargerBounds)
{
    OrvaneToggleButton_V2 toggle ("on", &editor, otherIndex);
    toggle.setBounds (0, 0, 60, 30);
    auto image = guitest::snapshot (toggle);
    // The frame's right edge at x 34, and empty pixels at x 40 and y 20, show the switch keeps its
    // small frame in the top-left corner of the 60 by 30 bounds.
    EXPECT_TRUE (guitest::pixelIs (image, 17, 0, juce::Colour (0xFF070707)));
    EXPECT_TRUE (guitest::pixelIs (image, 34, 8, juce::Colour (0xFF070707)));
    EXPECT_TRUE (guitest::pixelIs (image, 5, 8, juce::Colour (0xFF1E1E1E)));
    EXPECT_EQ (image.getPixelAt (40, 8).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 20).getAlpha(), 0);
}

TEST_F (ToggleTest, TheSmallSwitchOnWithItsModuleOffIsDarkWithFadedText)
{
    OrvaneToggleButton_V2 toggle ("MMMM", &editor, otherIndex);
    toggle.setBounds (0, 0, 35, 17);
    editor.parameterChanged (otherIndex, 1.0f, 0.0f);
    toggle.setModuleEnabled (false);
    auto image = guitest::snapshot (toggle);
    EXPECT_TRUE (guitest::pixelIs (image, 3, 3, juce::Colour (0xFF232323)));
    // The text's darkest-to-brightest strokes stay at or under white at alpha 76 over the body.
    const auto faded = juce::Colour (0xFF232323).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 76));
    EXPECT_GT (guitest::countPixels (image, { 2, 2, 31, 13 }, faded, 6), 2);
    EXPECT_EQ (guitest::countPixels (image, { 2, 2, 31, 13 }, juce::Colour (0xFFFED114), 40), 0);

    toggle.setModuleEnabled (true);
    image = guitest::snapshot (toggle);
    // Re-enabled, the body lightens to 0x353535 and the yellow returns.
    EXPECT_TRUE (guitest::pixelIs (image, 3, 3, juce::Colour (0xFF353535)));
    EXPECT_GT (guitest::countPixels (image, { 2, 2, 31, 13 }, juce::Colour (0xFFFED114), 20), 2);
}

TEST_F (ToggleTest, TheDualSwitchPassesTheFadeToBothAndEachKeepsItsParameter)
{
    OrvaneDualToggleButton_V2 dual (&editor, otherIndex, knobIndex, "up", "down");
    // The halves stack as two 33 by 15 switches, 1 px in from the edges, one row apart.
    EXPECT_EQ (dual.upperToggle->getBounds(), juce::Rectangle<int> (1, 1, 33, 15));
    EXPECT_EQ (dual.lowerToggle->getBounds(), juce::Rectangle<int> (1, 17, 33, 15));
    EXPECT_EQ (dual.upperToggle->style, 1);
    EXPECT_EQ (dual.lowerToggle->style, 2);

    dual.setModuleEnabled (false);
    dual.setModuleAlpha (0.5f);
    for (auto* t : { dual.upperToggle.get(), dual.lowerToggle.get() })
    {
        EXPECT_FALSE (t->moduleEnabled);
        EXPECT_EQ (t->moduleAlpha, 0.5f);
    }
    // Fade and enable are handed to both halves, while the container keeps its own defaults.
    EXPECT_TRUE (dual.moduleEnabled);
    EXPECT_EQ (dual.moduleAlpha, 1.0f);

    editor.parameterChanged (knobIndex, 1.0f, 0.0f);
    // Only the lower half, bound to knobIndex, follows that parameter.
    EXPECT_FALSE (dual.upperToggle->getToggleState());
    EXPECT_TRUE (dual.lowerToggle->getToggleState());
}
} // namespace
} // namespace zek_toggle_button_test
