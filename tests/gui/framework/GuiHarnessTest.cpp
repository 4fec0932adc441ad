// The GUI harness itself: the later GUI tests rely on it as it is, so what
// it promises is pinned here.

#include "gui/framework/OrvaneLookAndFeel.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/GuiTestEnvironment.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/MenuWindowDriver.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gui_harness_test
{
namespace
{
// Pins the process-wide setup the GUI tests depend on: the installed default look-and-feel and the
// private data folder.
TEST (GuiHarness, TheProductLookAndFeelIsTheDefaultAndTheDataFolderIsTheProcesssOwn)
{
    EXPECT_NE (dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &guitest::installedLookAndFeel());

    const auto data = guitest::dataHome();
    EXPECT_TRUE (data.isDirectory());
    // Either form of temporary location is accepted; the message prints the path when neither
    // holds.
    EXPECT_TRUE (data.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))
                 || data.getFullPathName().startsWith ("/tmp"))
        << data.getFullPathName();
}

// Records what reaches it, as one line per event.
class EventLog : public juce::Component
{
public:
    // 100 x 80 leaves room for every coordinate the tests use; the double click at (60, 60) is the
    // largest.
    EventLog() { setSize (100, 80); }

    void mouseEnter (const juce::MouseEvent& e) override { add ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { add ("exit", e); }
    void mouseMove (const juce::MouseEvent& e) override { add ("move", e); }
    void mouseDown (const juce::MouseEvent& e) override { add ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { add ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { add ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { add ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        // The wheel delta is scaled by 100 and truncated, so 0.5 logs as "wheel50" with no space
        // before the number.
        add ("wheel" + std::to_string ((int) (w.deltaY * 100.0f)), e);
    }

    // Each line is the event word, the position in this component's coordinates, then the held
    // buttons and keys in the fixed order L, R, shift, ctrl, alt; a right click with all three
    // keys gives "down 5,5 R shift ctrl alt".
    void add (const std::string& what, const juce::MouseEvent& e)
    {
        std::string line = what + " " + std::to_string (e.x) + "," + std::to_string (e.y);
        if (e.mods.isLeftButtonDown())
            line += " L";
        if (e.mods.isRightButtonDown())
            line += " R";
        if (e.mods.isShiftDown())
            line += " shift";
        if (e.mods.isCtrlDown())
            line += " ctrl";
        if (e.mods.isAltDown())
            line += " alt";
        lines.push_back (line);
        // Times are pushed alongside the lines, so `times[i]` belongs to `lines[i]`.
        times.push_back (e.eventTime.toMilliseconds());
    }

    std::vector<std::string> lines;
    std::vector<juce::int64> times;
};

// Members are built in declaration order: panel, log, host, input. The constructor body then adds
// the log to the already hosted panel at (20, 10). There its 100 x 80 area fits inside the 140 x
// 100 panel (20 + 100 = 120 and 10 + 80 = 90). Destruction runs in reverse, so the host goes
// before the log and the panel.
struct HostedLog
{
    HostedLog()
    {
        panel.addAndMakeVisible (log);
        log.setTopLeftPosition (20, 10);
    }
    guitest::HostPanel panel { 140, 100 };
    EventLog log;
    guitest::DesktopHost host { panel };
    guitest::InputDriver input;
};

TEST (GuiHarness, AClickArrivesAsEnterMoveDownUpWithRisingTimesInTheTargetsCoordinates)
{
    HostedLog h;
    h.input.click (h.log, { 30.0f, 40.0f });

    // As JUCE reports it: the up carries the button it released.
    EXPECT_EQ (h.log.lines, (std::vector<std::string> { "enter 30,40", "move 30,40", "down 30,40 L", "up 30,40 L" }));
    ASSERT_EQ (h.log.times.size(), 4u);
    // The enter and its move share one timestamp, while each later event must be strictly later
    // than the one before.
    EXPECT_EQ (h.log.times[0], h.log.times[1]) << "the enter comes with its move";
    EXPECT_LT (h.log.times[1], h.log.times[2]);
    EXPECT_LT (h.log.times[2], h.log.times[3]);
    // After the up, the component must see no button held, so the next test starts clean.
    EXPECT_FALSE (h.log.isMouseButtonDown());
}

TEST (GuiHarness, ButtonsAndKeysArriveAsFlags)
{
    HostedLog h;
    // The held keys live on the driver and are combined with the button given to each call.
    h.input.keys = guitest::mods::shift.withFlags (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    h.input.click (h.log, { 5.0f, 5.0f }, guitest::mods::right);

    // Exactly four lines (enter, move, down, up), so the right button and the keys add no extra
    // events.
    ASSERT_EQ (h.log.lines.size(), 4u);
    EXPECT_EQ (h.log.lines[2], "down 5,5 R shift ctrl alt");
    EXPECT_EQ (h.log.lines[3], "up 5,5 R shift ctrl alt");
}

TEST (GuiHarness, ADragHoldsTheButtonThroughItsStepsAndADoubleClickIsRecognised)
{
    HostedLog h;
    bool downDuringDrag = false;
    h.input.move (h.log, { 10.0f, 10.0f });
    h.input.down (h.log, { 10.0f, 10.0f });
    // Four steps from (10, 10) to (50, 30) add (10, 5) each, giving drags at 20,15; 30,20; 40,25;
    // 50,30. The slice below skips the first three lines, which come from the move and the down.
    h.input.dragTo (h.log, { 50.0f, 30.0f }, 4);
    // Read before the up, while the drag still holds the button.
    downDuringDrag = h.log.isMouseButtonDown();
    h.input.up (h.log, { 50.0f, 30.0f });

    EXPECT_TRUE (downDuringDrag);
    EXPECT_EQ (std::vector<std::string> (h.log.lines.begin() + 3, h.log.lines.end()),
               (std::vector<std::string> { "drag 20,15 L", "drag 30,20 L", "drag 40,25 L", "drag 50,30 L", "up 50,30 L" }));

    h.log.lines.clear();
    h.input.doubleClick (h.log, { 60.0f, 60.0f });
    // Only the presence of the double-click line is checked, not the count or order of the lines
    // around it.
    EXPECT_NE (std::find (h.log.lines.begin(), h.log.lines.end(), "double 60,60 L"), h.log.lines.end());
}

TEST (GuiHarness, TheWheelAndLeavingReachTheTarget)
{
    HostedLog h;
    h.input.wheel (h.log, { 12.0f, 13.0f }, 0.5f);
    h.input.leave (h.log);
    ASSERT_GE (h.log.lines.size(), 2u);
    EXPECT_NE (std::find (h.log.lines.begin(), h.log.lines.end(), "wheel50 12,13"), h.log.lines.end());
    // Leaving must end the log with an exit, whatever the wheel logged before it.
    EXPECT_EQ (h.log.lines.back().substr (0, 4), "exit");
}

TEST (GuiHarness, KeyPressesReachTheFocusedTextField)
{
    guitest::HostPanel panel (200, 40);
    juce::TextEditor field;
    panel.addAndMakeVisible (field);
    field.setBounds (5, 5, 150, 24);
    guitest::DesktopHost host (panel);
    guitest::InputDriver input;

    // The click must give the field focus first; the ASSERT stops the test if it does not, since
    // key presses would then go nowhere.
    input.click (field);
    ASSERT_TRUE (field.hasKeyboardFocus (true));
    EXPECT_TRUE (input.keyPress (field, juce::KeyPress ('a', {}, 'a')));
    EXPECT_TRUE (input.keyPress (field, juce::KeyPress ('B', juce::ModifierKeys::shiftModifier, 'B')));
    EXPECT_EQ (field.getText(), "aB");
}

//==============================================================================
juce::Image filled (juce::Colour colour, int w = 8, int h = 6)
{
    // The image is cleared, then filled opaquely; the 8 x 6 default matches the size of the
    // self-check golden.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

TEST (GuiHarness, PixelProbesCompareEachChannelWithinTheTolerance)
{
    const auto image = filled (juce::Colour (0xFF102030));
    // Tolerance 2 per channel: red 0x10 against 0x12 differs by 2 and passes, 0x13 differs by 3
    // and fails, and alpha 0xFF against 0xFC differs by 3 and fails.
    EXPECT_TRUE (guitest::pixelIs (image, 1, 1, juce::Colour (0xFF122030), 2));
    EXPECT_FALSE (guitest::pixelIs (image, 1, 1, juce::Colour (0xFF132030), 2));
    EXPECT_FALSE (guitest::pixelIs (image, 1, 1, juce::Colour (0xFC102030), 2)) << "alpha counts too";
    // x 8 lies outside columns 0..7, and a probe outside the image reports no match.
    EXPECT_FALSE (guitest::pixelIs (image, 8, 1, juce::Colour (0xFF102030))) << "outside";
    EXPECT_EQ (guitest::countPixels (image, { 0, 0, 4, 4 }, juce::Colour (0xFF102030)), 16);
}

TEST (GuiHarness, AGoldenMismatchFailsAndLeavesTheActualAndADifferenceImage)
{
    const juce::String name = "harness_self_check";
    const auto goldenFile = guitest::goldenFolder().getChildFile (name + ".png");
    // When ORVANE_UPDATE_GOLDENS is "1" the golden is being written rather than read, so its
    // existence is not required.
    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_UPDATE_GOLDENS", {}) != "1")
    {
        ASSERT_TRUE (goldenFile.existsAsFile()) << "tests/gui/golden/" << name << ".png";
    }

    // The golden: 8 x 6 of 0xFF336699.
    const auto same = filled (juce::Colour (0xFF336699));
    // In an update run this call writes the golden; otherwise it must match exactly.
    EXPECT_TRUE (guitest::matchesGolden (same, name));
    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_UPDATE_GOLDENS", {}) == "1")
        return;   // the update run rewrites, it does not compare

    // Red 0x33 against 0x34 differs by 1, within the default channel tolerance.
    EXPECT_TRUE (guitest::matchesGolden (filled (juce::Colour (0xFF346699)), name)) << "within 3";

    auto changed = same.createCopy();
    changed.setPixelAt (2, 3, juce::Colour (0xFFFFFFFF));
    const auto actualFile = guitest::goldenFailureFolder().getChildFile (name + ".actual.png");
    const auto diffFile = guitest::goldenFailureFolder().getChildFile (name + ".diff.png");
    // Old failure files are removed so the existence checks below reflect only this comparison.
    actualFile.deleteFile();
    diffFile.deleteFile();

    const auto result = guitest::matchesGolden (changed, name);
    EXPECT_FALSE (result);
    // One white pixel at (2, 3) is the only difference, so the message must report exactly one
    // differing pixel.
    EXPECT_NE (std::string (result.message()).find ("1 pixels differ"), std::string::npos) << result.message();
    ASSERT_TRUE (actualFile.existsAsFile());
    ASSERT_TRUE (diffFile.existsAsFile());
    const auto diff = juce::ImageFileFormat::loadFrom (diffFile);
    // The difference image marks the changed pixel in opaque red and leaves the unchanged pixels
    // unmarked.
    EXPECT_TRUE (guitest::pixelIs (diff, 2, 3, juce::Colour (0xFFFF0000), 0));
    EXPECT_FALSE (guitest::pixelIs (diff, 0, 0, juce::Colour (0xFFFF0000), 0));

    // The second tolerance value allows one differing pixel, enough for the single changed one.
    EXPECT_TRUE (guitest::matchesGolden (changed, name, { 3, 1 })) << "one pixel allowed";
    // A size mismatch fails even though every shared pixel is equal.
    EXPECT_FALSE (guitest::matchesGolden (filled (juce::Colour (0xFF336699), 9, 6), name)) << "another size";
    // A missing golden fails, and the actual image it leaves behind is removed afterwards.
    EXPECT_FALSE (guitest::matchesGolden (same, "no_such_golden"));
    guitest::goldenFailureFolder().getChildFile ("no_such_golden.actual.png").deleteFile();
}

// A user's click makes the program the active one, and JUCE closes a menu of a
// program that is not (the user switched away). The driver's clicks bypass the
// server, so the harness makes the test program the active one: a menu stays
// until it is picked, however late the pick comes.
TEST (GuiHarness, AMenuStaysOpenUntilItIsPickedHoweverLate)
{
    guitest::HostPanel panel (200, 60);
    juce::ComboBox box;
    box.addItemList ({ "one", "two", "three" }, 1);
    box.setBounds (10, 10, 120, 24);
    // As every control of the product: a click does not take the keyboard.
    box.setWantsKeyboardFocus (false);
    panel.addAndMakeVisible (box);
    guitest::DesktopHost host (panel);
    guitest::InputDriver input;

    const auto start = juce::Time::getMillisecondCounter();
    // The script waits for the menu window, then until 400 ms after `start`, then picks "three";
    // the delay makes the pick late on purpose, and 10000 ms bounds the whole script.
    guitest::MenuScript script ({ [] { return guitest::findMenuWindow() != nullptr; },
                                  [start] { return juce::Time::getMillisecondCounter() > start + 400; },
                                  [] { return guitest::pressMenuItem ("three"); } },
                                10000);
    input.click (box, guitest::InputDriver::centreOf (box));
    // Messages are pumped so the menu can open and the script can run; the test does not block on
    // the modal menu.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return script.finished(); }, 10000));
    // Closes any menu still open if the script never picked, so no menu outlives the test.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (box.getText(), "three");
}
} // namespace
} // namespace gui_harness_test
