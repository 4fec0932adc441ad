// The on-screen keyboard on the real processor: its geometry, the keys the
// mouse plays (heard through processBlock), the keys the MIDI processor's
// news light, and every way a held note must end.

#include "gui/editor/KeyboardComponent.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/gui/editor/PagesTestSupport.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keyboard_component_test
{
namespace
{
using pagetest::noteOff;
using pagetest::noteOn;

// The keyboard as the keyboard page sets it up: 525 x 55 at key width 7.
class KeyboardTest : public pagetest::PagesFixture
{
protected:
    // Creates the keyboard that the fixture owns and shows it at 525 x 55. The 525 is 75 white
    // keys times width 7 (notes 0 to 127 span ten full octaves of 7 white keys, plus C to G).
    // Every later test reads its geometry through this one object.
    KeyboardComponent& makeKeyboard()
    {
        keyboard = std::make_unique<KeyboardComponent> (&editor());
        keyboard->setSize (525, 55);
        keyboard->setKeyWidth (7.0f);
        return show (keyboard);
    }

    // A point on the white part of a key (below the black keys).
    juce::Point<float> whitePoint (int note) const
    {
        // The +3 lands inside a 7-pixel white key. The y of 48 lies below the 38-pixel black keys
        // and inside the 55-pixel height, so the press always hits the white key itself. For note
        // 69 this is (283, 48).
        return { (float) keyboard->getDrawnKeyX (note) + 3.0f, 48.0f };
    }

    std::unique_ptr<KeyboardComponent> keyboard;
};

// Note 60 has 35 white keys below it, so its x is 35 * 7 = 245. Black key 61 starts 4 pixels into
// that white key and is 5 wide. Note 69 is the sixth white key of the octave: 245 + 5 * 7 = 280.
// Note 127 is the 75th white key, at 74 * 7 = 518, so its end is exactly the width of 525.
TEST_F (KeyboardTest, KeyGeometryAtKeyWidthSeven)
{
    auto& k = makeKeyboard();
    struct Row { int note, x, width; };
    for (const auto& r : { Row { 0, 0, 7 }, Row { 1, 4, 5 }, Row { 60, 245, 7 }, Row { 61, 249, 5 }, Row { 69, 280, 7 },
                           Row { 127, 518, 7 } })
    {
        SCOPED_TRACE (r.note);
        EXPECT_EQ (k.getDrawnKeyX (r.note), r.x);
        EXPECT_EQ (k.getKeyPosition (r.note, 7.0f).getLength(), r.width);
    }
    EXPECT_EQ (k.getKeyPosition (127, 7.0f).getEnd(), 525);
    EXPECT_EQ (k.getBlackNoteLength(), 38);
    EXPECT_EQ (k.getFirstKey(), 0);
    EXPECT_EQ (k.getXOffset(), 0);
    EXPECT_FALSE (k.areScrollButtonsVisible());
}

// Black key 61 covers x 249 to 253 and y below 38. So (253, 37) is 61, but (253, 38) falls through
// to the white key 62, which begins at 252. Points left of x 0, at x 525 or at y 55 lie outside
// the component and give -1.
TEST_F (KeyboardTest, BlackKeysWinAboveTheirLengthWhiteKeysBelow)
{
    auto& k = makeKeyboard();
    struct Row { float x, y; int note; };
    for (const auto& r : { Row { 250, 10, 61 }, Row { 250, 45, 60 }, Row { 246, 10, 60 }, Row { 253, 37, 61 },
                           Row { 253, 38, 62 }, Row { 0, 54, 0 }, Row { 524, 54, 127 }, Row { 524, 5, 127 },
                           Row { 525, 20, -1 }, Row { -1, 20, -1 }, Row { 100, 55, -1 } })
    {
        SCOPED_TRACE (juce::String (r.x) + ", " + juce::String (r.y));
        EXPECT_EQ (k.xyToNote ({ r.x, r.y }), r.note);
    }
}

TEST_F (KeyboardTest, APressOn69SoundsAt440Hz)
{
    auto& k = makeKeyboard();
    processor().prepareToPlay (44100.0, 64);
    proctest::render (processor(), 4096, 64);

    mouse.down (k, whitePoint (69));
    EXPECT_EQ (k.getMouseDownNote(), 69);
    const auto held = proctest::render (processor(), 32768, 64);
    mouse.up (k, whitePoint (69));

    const double expected = 440.0;
    const double period = proctest::autocorrelationPeriod (held.channel0, 8192, 32768, 44100.0 / (expected * 1.1),
                                                           44100.0 / (expected * 0.9));
    EXPECT_NEAR (44100.0 / period, expected, expected * 0.005);
    // The release is only seen after delivery; until then the mouse-down note would still read 69.
    deliver();
    EXPECT_EQ (k.getMouseDownNote(), -1);
}

// The news must show the old note's off before the new note's on, so the two notes never overlap.
TEST_F (KeyboardTest, ADragAcrossKeysEndsTheOldNoteBeforeTheNewOne)
{
    auto& k = makeKeyboard();
    mouse.down (k, whitePoint (60));
    mouse.dragTo (k, whitePoint (62), 2);
    mouse.up (k, whitePoint (62));
    deliver();

    const std::vector<std::pair<int, int>> expected { { noteOn, 60 }, { noteOff, 60 }, { noteOn, 62 }, { noteOff, 62 } };
    EXPECT_EQ (noteNews(), expected);
}

// Dragging above the keyboard ends note 64 while the button is still held. The later release up
// there must add no second off.
TEST_F (KeyboardTest, LeavingTheKeysOrReleasingAnywhereEndsTheNote)
{
    auto& k = makeKeyboard();
    mouse.down (k, whitePoint (64));
    mouse.dragTo (k, { (float) k.getDrawnKeyX (64) + 3.0f, -30.0f }, 1);
    deliver();
    EXPECT_EQ (k.getMouseDownNote(), -1);
    mouse.up (k, { (float) k.getDrawnKeyX (64) + 3.0f, -30.0f });

    mouse.down (k, whitePoint (65));
    // The release lands far outside the keyboard and must still end note 65.
    mouse.up (k, { 600.0f, 200.0f });
    deliver();

    const std::vector<std::pair<int, int>> expected { { noteOn, 64 }, { noteOff, 64 }, { noteOn, 65 }, { noteOff, 65 } };
    EXPECT_EQ (noteNews(), expected);
    for (int n = 0; n < 128; ++n)
        EXPECT_FALSE (k.isKeyDown (n)) << n;
}

// The notes on channels 1 and 3 both light. Controller 123 (MIDI's all-notes-off) arrives on
// channel 3 only, yet it must unlight every key, including the one from channel 1.
TEST_F (KeyboardTest, MidiNotesLightTheirKeysUntilTheirNoteOffAndController123UnlightsAll)
{
    auto& k = makeKeyboard();
    real.play ({ juce::MidiMessage::noteOn (1, 60, 0.8f), juce::MidiMessage::noteOn (3, 72, 0.8f) });
    deliver();
    EXPECT_TRUE (k.isKeyDown (60));
    EXPECT_TRUE (k.isKeyDown (72));

    real.play ({ juce::MidiMessage::noteOff (1, 60) });
    deliver();
    EXPECT_FALSE (k.isKeyDown (60));
    EXPECT_TRUE (k.isKeyDown (72));

    real.play ({ juce::MidiMessage::controllerEvent (3, 123, 0) });
    deliver();
    for (int n = 0; n < 128; ++n)
        EXPECT_FALSE (k.isKeyDown (n)) << n;
}

// Each message, whether an arpeggiator note-on or a note outside 0 to 127, must be answered with 0
// and must leave every key dark.
TEST_F (KeyboardTest, ArpeggiatorNotesAndNotesOutsideTheKeysChangeNothing)
{
    auto& k = makeKeyboard();
    struct Row { int type, note; };
    for (const auto& r : { Row { ZEKMessageType::msgArpeggiatorNoteOn, 60 }, Row { noteOn, -1 }, Row { noteOn, 128 },
                           Row { noteOn, 1000 }, Row { noteOff, -1 } })
    {
        ZEKMessage message;
        message.type = r.type;
        message.intParam1 = 1;
        message.intParam2 = r.note;
        EXPECT_EQ (k.handleZEKMessage (&message), 0);
    }
    for (int n = 0; n < 128; ++n)
        EXPECT_FALSE (k.isKeyDown (n)) << n;
}

// Note 0 is used because it is a valid note next to the -1 that means none held. The release after
// the focus loss must add no second note-off.
TEST_F (KeyboardTest, FocusLossReleasesAHeldNoteZero)
{
    auto& k = makeKeyboard();
    mouse.down (k, whitePoint (0));
    ASSERT_EQ (k.getMouseDownNote(), 0);
    k.focusLost (juce::Component::focusChangedDirectly);
    deliver();
    EXPECT_EQ (k.getMouseDownNote(), -1);
    const std::vector<std::pair<int, int>> expected { { noteOn, 0 }, { noteOff, 0 } };
    EXPECT_EQ (noteNews(), expected);
    mouse.up (k, whitePoint (0));
    deliver();
    EXPECT_EQ (noteNews(), expected);
}

// The keyboard is placed in a host page so that removing it is a real change of parent. The final
// release goes to the page, away from the detached keyboard.
TEST_F (KeyboardTest, RemovingTheKeyboardFromItsPageWhileAKeyIsHeldEndsTheNote)
{
    auto page = std::make_unique<guitest::HostPanel> (600, 100);
    auto& p = show (page);
    keyboard = std::make_unique<KeyboardComponent> (&editor());
    keyboard->setBounds (0, 0, 525, 55);
    keyboard->setKeyWidth (7.0f);
    p.addAndMakeVisible (*keyboard);

    mouse.down (*keyboard, whitePoint (67));
    ASSERT_EQ (keyboard->getMouseDownNote(), 67);
    p.removeChildComponent (keyboard.get());
    deliver();
    const std::vector<std::pair<int, int>> expected { { noteOn, 67 }, { noteOff, 67 } };
    EXPECT_EQ (noteNews(), expected);
    mouse.up (p, { 550.0f, 80.0f });
}

// The peak check proves the voice sounds while the key is held. After the keyboard is deleted, the
// fourth second of a 4-second render must be below -60 dBFS: the note-off reached the voice and
// did not just reach the news.
TEST_F (KeyboardTest, DeletingTheKeyboardWhileAKeyIsHeldEndsTheNoteAndTheVoice)
{
    auto page = std::make_unique<guitest::HostPanel> (600, 100);
    auto& p = show (page);
    keyboard = std::make_unique<KeyboardComponent> (&editor());
    keyboard->setBounds (0, 0, 525, 55);
    keyboard->setKeyWidth (7.0f);
    p.addAndMakeVisible (*keyboard);
    auto& k = *keyboard;
    processor().prepareToPlay (44100.0, 64);
    proctest::render (processor(), 4096, 64);
    mouse.down (k, whitePoint (69));
    ASSERT_EQ (k.getMouseDownNote(), 69);
    const auto held = proctest::render (processor(), 4096, 64);
    EXPECT_GT (proctest::peak (held.channel0, 2048, 4096), 1.0e-3f);

    keyboard.reset();
    deliver();
    const std::vector<std::pair<int, int>> expected { { noteOn, 69 }, { noteOff, 69 } };
    EXPECT_EQ (noteNews(), expected);
    mouse.up (p, { 550.0f, 80.0f });

    const auto after = proctest::render (processor(), 44100 * 4, 64);
    EXPECT_LT (proctest::dBFS (proctest::rms (after.channel0, 44100 * 3, 44100 * 4)), -60.0);
}

// A vertical and a horizontal wheel movement must neither scroll nor shift the keys; note 60 stays
// at x 245.
TEST_F (KeyboardTest, TheWheelChangesNothing)
{
    auto& k = makeKeyboard();
    mouse.wheel (k, { 200.0f, 20.0f }, 1.0f);
    mouse.wheel (k, { 200.0f, 20.0f }, -2.0f, 3.0f);
    EXPECT_EQ (k.getFirstKey(), 0);
    EXPECT_EQ (k.getXOffset(), 0);
    EXPECT_EQ (k.getDrawnKeyX (60), 245);
}

// Key 60 spans x 245 to 251. Its first column is the grey separator and 247 is white key face. Lit
// key 62 spans 252 to 258, so 255 shows the lit colour. At (247, 10) the point is left of black
// key 61 and shows white; at (249, 30) it is inside 61 and shows black.
TEST_F (KeyboardTest, ColoursOfKeysSeparatorsAndLitKeys)
{
    auto& k = makeKeyboard();
    real.play ({ juce::MidiMessage::noteOn (1, 62, 0.8f) });
    deliver();

    const auto image = guitest::snapshot (k);
    EXPECT_TRUE (guitest::pixelIs (image, 247, 50, juce::Colour (0xFFFFFFFF)));
    EXPECT_TRUE (guitest::pixelIs (image, 245, 50, juce::Colour (0xFF959595)));
    EXPECT_TRUE (guitest::pixelIs (image, 255, 50, juce::Colour (0xFFB6B600)));
    EXPECT_TRUE (guitest::pixelIs (image, 247, 10, juce::Colour (0xFFFFFFFF)));
    EXPECT_TRUE (guitest::pixelIs (image, 249, 30, juce::Colour (0xFF000000)));
}

// The main window plays the computer keys: a click on the keyboard must not
// take their key-state changes away from it.
class KeyWindow : public guitest::HostPanel
{
public:
    // The window asks for keyboard focus, as the main window does in order to receive the computer
    // keys.
    KeyWindow() : guitest::HostPanel (600, 100) { setWantsKeyboardFocus (true); }
    bool keyStateChanged (bool isKeyDown) override
    {
        // Each key-state change that reaches the window counts. Returning true marks it as
        // handled.
        ++keyStateChanges;
        return true;
    }
    int keyStateChanges = 0;
};

TEST_F (KeyboardTest, AfterAClickTheWindowStillGetsKeyStateChanges)
{
    auto window = std::make_unique<KeyWindow>();
    auto& w = show (window);
    keyboard = std::make_unique<KeyboardComponent> (&editor());
    keyboard->setBounds (0, 0, 525, 55);
    keyboard->setKeyWidth (7.0f);
    w.addAndMakeVisible (*keyboard);

    // After a click on the keyboard, both key-state changes sent to the keyboard must reach the
    // window's count, not stop at the keyboard.
    mouse.click (*keyboard, whitePoint (60));
    mouse.keyStateChange (*keyboard, true);
    mouse.keyStateChange (*keyboard, false);
    EXPECT_EQ (w.keyStateChanges, 2);
}
} // namespace
} // namespace keyboard_component_test
