// The wave-shape selector: values to buttons, clicks to values, its look and
// its learn overlay; and the generated glyphs it draws.

#include "gui/slots/ZEKWaveformSelectComponent.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace waveform_shape_select_test
{
namespace
{
// Parameter 600 is registered with the final flag false; the overlay test shows that it gets no
// learn overlay.
class ShapeSelect : public ::testing::Test
{
protected:
    ShapeSelect()
    {
        store.add (56, "AnalogOsc1/WaveType", "Wave");
        store.add (501, "Phaser3/LfoShape", "Shape");
        store.add (600, "Hidden/Shape", "Shape", "", false);
        editor.parameterManager = &store;
    }

    guitest::ParameterStoreDouble store;
    guitest::RecordingEditorInterface editor;
    guitest::InputDriver mouse;
    std::unique_ptr<guitest::DesktopHost> host;
};

// One row of the value table: the generated test name, whether there are four buttons, the value
// that is set and the button that should then be selected.
struct ValueRow
{
    const char* name;
    bool four;
    float value;
    int button;
};

class ShapeSelectValues : public ShapeSelect, public ::testing::WithParamInterface<ValueRow> {};

TEST_P (ShapeSelectValues, ValuesRoundToTheNearestButtonHalvesToEven)
{
    ZEKWaveformSelectComponent s (&editor, 56, GetParam().four);
    // Setting 1.0 first selects the last button, which rows with an out-of-range or NaN value
    // expect to stay selected.
    s.parameterChanged (56, 1.0f, 0.0f);
    s.parameterChanged (56, GetParam().value, 0.0f);
    EXPECT_EQ (s.getSelectedButton(), GetParam().button);
}

INSTANTIATE_TEST_SUITE_P (Table, ShapeSelectValues, ::testing::Values (
    ValueRow { "four_0_1", true, 0.1f, 0 }, ValueRow { "four_0_2", true, 0.2f, 1 },
    ValueRow { "four_0_5", true, 0.5f, 2 }, ValueRow { "four_0_9", true, 0.9f, 3 },
    ValueRow { "three_0_25", false, 0.25f, 0 }, ValueRow { "three_0_75", false, 0.75f, 2 },
    ValueRow { "outside_keeps_the_last", true, 1.4f, 3 }, ValueRow { "nan_keeps_the_last", false, std::nanf (""), 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ShapeSelect, AClickWritesItsValueLastAndTheButtonGoingOffWritesItsOwnFirst)
{
    ZEKWaveformSelectComponent s (&editor, 501, false);
    s.setSize (35, 65);
    host = std::make_unique<guitest::DesktopHost> (s);
    EXPECT_EQ (s.getSelectedButton(), 0);
    // The old button 0 going off writes its own value, 0, first. The clicked button 2 then writes
    // 2 / 2 = 1 last. Each click also writes an "osc" call with the parameter's path, and no
    // gesture is opened.
    mouse.click (s, { 17.0f, 40.0f }); // button 2 (square)
    EXPECT_EQ (s.getSelectedButton(), 2);
    const auto sets = editor.callsStartingWith ("set");
    ASSERT_EQ (sets.size(), 2u);
    EXPECT_EQ (sets[0], "set 501 0");
    EXPECT_EQ (sets[1], "set 501 1");
    EXPECT_EQ (editor.callsStartingWith ("osc").back(), "osc Phaser3/LfoShape");
    EXPECT_TRUE (editor.callsStartingWith ("begin").empty());
}

TEST_F (ShapeSelect, ColumnButtonsAndLooks)
{
    ZEKWaveformSelectComponent four (&editor, 56, true), three (&editor, 501, false);
    four.setSize (35, 65);
    three.setSize (35, 65);
    // Four buttons of 33 by 15 are stacked every 16 px from y 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (four.buttons[i]->getBounds(), juce::Rectangle<int> (1, 1 + 16 * i, 33, 15));
    // The three-button layout has a 070707 back that ends at y 49, leaving transparency below it.
    // The button face is 353535, and the selected first button draws its glyph in FED114.
    auto image = guitest::snapshot (three);
    EXPECT_TRUE (guitest::pixelIs (image, 0, 25, juce::Colour (0xFF070707), 0));
    EXPECT_TRUE (guitest::pixelIs (image, 17, 48, juce::Colour (0xFF070707), 0));
    EXPECT_EQ (image.getPixelAt (17, 55).getAlpha(), 0); // the three-button back ends at 49
    EXPECT_TRUE (guitest::pixelIs (image, 3, 3, juce::Colour (0xFF353535), 0));
    EXPECT_GT (guitest::countPixels (image, { 1, 1, 33, 15 }, juce::Colour (0xFFFED114), 60), 5);

    const auto& on = *four.buttons[0];
    const auto& off = *four.buttons[1];
    // With the module off, the selected button gets a 232323 back and a white glyph at alpha 76,
    // and an unselected one gets white at alpha 127. Re-enabled, the other flag combinations give
    // a 282828 back, a gradient and the FED114 glyph.
    four.setModuleEnabled (false);
    EXPECT_EQ (on.lookFor (true, false, false).background, juce::Colour (0xFF232323));
    EXPECT_EQ (on.lookFor (true, false, false).glyph, juce::Colours::white.withAlpha ((juce::uint8) 76));
    EXPECT_EQ (off.lookFor (false, false, false).glyph, juce::Colours::white.withAlpha ((juce::uint8) 127));
    four.setModuleEnabled (true);
    EXPECT_EQ (off.lookFor (false, true, false).background, juce::Colour (0xFF282828));
    EXPECT_TRUE (off.lookFor (false, true, true).gradient);
    EXPECT_EQ (off.lookFor (false, false, true).glyph, juce::Colour (0xFFFED114));
}

TEST_F (ShapeSelect, NoOverlayForAHiddenParameterAndTheControllerWaitsForTheOverlay)
{
    ZEKWaveformSelectComponent s (&editor, 56, true), hidden (&editor, 600, true);
    s.setSize (35, 65);
    // The controller is assigned before any overlay exists, and the overlay shows it once learn
    // mode creates it.
    s.midiCcAssigned (56, 21, false);
    editor.setMidiLearnMode (true);
    ASSERT_NE (s.midiLearnOverlay, nullptr);
    EXPECT_EQ (s.midiLearnOverlay->getController(), 21);
    // The overlay covers the whole component, the hidden parameter gets none, and leaving learn
    // mode deletes it.
    EXPECT_EQ (s.midiLearnOverlay->getBounds(), s.getLocalBounds());
    EXPECT_EQ (hidden.midiLearnOverlay, nullptr);
    editor.setMidiLearnMode (false);
    EXPECT_EQ (s.midiLearnOverlay, nullptr);
}

TEST (WaveShapeGlyphs, FourWhiteLinesOnTransparentAndTheSineGoesDownFirst)
{
    for (int i = 0; i < 4; ++i)
    {
        // Indices 0 to 3 each give a 34 by 20 image with a transparent corner and more than 20
        // white pixels, while index 4 gives an invalid image.
        const auto g = ZEKWaveformSelectButton::glyphFor (i);
        ASSERT_TRUE (g.isValid()) << i;
        EXPECT_EQ (g.getWidth(), 34);
        EXPECT_EQ (g.getHeight(), 20);
        EXPECT_EQ (g.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_GT (guitest::countPixels (g, g.getBounds(), juce::Colours::white, 0), 20) << i;
    }
    EXPECT_FALSE (ZEKWaveformSelectButton::glyphFor (4).isValid());
    // A quarter period in, the sine is below the middle line (y grows downwards).
    const auto sine = ZEKWaveformSelectButton::glyphFor (0);
    // At x 10, the stroke is at y 16, below the centre line at y 10, and nothing is drawn at y 4.
    EXPECT_GT (sine.getPixelAt (10, 16).getAlpha(), 200);
    EXPECT_EQ (sine.getPixelAt (10, 4).getAlpha(), 0);
}
} // namespace
} // namespace waveform_shape_select_test
