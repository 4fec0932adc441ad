// Input the X server sent while the program waited for a reply of its own:
// Xlib reads such events into its queue together with the reply, and the
// connection's socket stays empty. The program must serve them at once, not
// when the server next sends something (for a key, that is its release: the
// note would start and stop together).

#include "tests/support/gui/DesktopHost.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace x_event_queue_test
{
namespace
{
struct Target : guitest::HostPanel
{
    Target() : HostPanel (300, 200) { setWantsKeyboardFocus (true); }
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    bool keyPressed (const juce::KeyPress&) override { ++presses; return true; }
    int presses = 0;
};

struct QueuedCase
{
    const char* name;
    const char* input;   // xdotool's words for it
};

void PrintTo (const QueuedCase& c, std::ostream* os) { *os << c.name; }

struct XEventQueue : ::testing::TestWithParam<QueuedCase> {};

TEST_P (XEventQueue, InputReadInDuringARoundTripIsServedWithoutMoreTraffic)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "xdotool is not installed";

    Target target;
    guitest::DesktopHost host (target);
    auto& peer = host.getPeer();
    target.toFront (true);
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return peer.isFocused(); }, 10000));
    target.grabKeyboardFocus();
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return target.hasKeyboardFocus (false); }));
    const auto centre = target.getScreenBounds().getCentre();
    ASSERT_TRUE (guitest::runPumping ("xdotool mousemove " + juce::String (centre.x) + " " + juce::String (centre.y)));
    const auto window = juce::String ((juce::pointer_sized_int) peer.getNativeHandle());
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return guitest::windowUnderPointer() == window; }, 10000));
    testsupport::drainMessages();

    // The input goes out while no message is pumped: when xdotool has ended,
    // the server has queued it on the program's connection. The focus query
    // is a round trip, whose reply comes after it.
    juce::ChildProcess input;
    ASSERT_TRUE (input.start (juce::String ("xdotool ") + GetParam().input));
    ASSERT_TRUE (input.waitForProcessToFinish (10000));
    ASSERT_EQ (input.getExitCode(), 0u);
    ASSERT_TRUE (peer.isFocused());
    ASSERT_EQ (target.presses, 0);

    EXPECT_TRUE (testsupport::pumpMessages ([&] { return target.presses > 0; }, 3000))
        << "the input waited in Xlib's queue for the server's next event";
    guitest::parkPointer();
}

INSTANTIATE_TEST_SUITE_P (Inputs, XEventQueue,
                          ::testing::Values (QueuedCase { "click", "click 1" },
                                             QueuedCase { "key", "key a" }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace x_event_queue_test
