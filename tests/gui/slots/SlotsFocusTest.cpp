// The computer keyboard plays notes through the window holding the focus:
// presses on dots, zones and pop-ups never move it, and after a drag (drop
// or Escape) the window has it back, also when a text field is showing.
// Real window focus, on the display of this test process.

#include "SlotsFixture.h"
#include "gui/slots/AmountSlider.h"
#include "gui/slots/ConnectionAmountPopup.h"
#include "tests/support/MessageManagerFixture.h"

namespace slots_focus_test
{
namespace
{
// The application's window: takes the focus itself, holds the main panel.
class FocusWindow : public juce::Component
{
public:
    explicit FocusWindow (juce::Component& content)
    {
        setWantsKeyboardFocus (true);
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
    }
};

class SlotsFocus : public SlotsFixture
{
public:
    void SetUp() override
    {
        auto outputs = guitest::SourcesPanel::defaultOutputs();
        area = std::make_unique<guitest::SlotsTestArea> (editor(), outputs);
        area->addFocusableButton();
        editor().refreshAll();
        window = std::make_unique<FocusWindow> (*area->main);
        host = std::make_unique<guitest::DesktopHost> (*window);
        log = std::make_unique<guitest::ConnectionLog> (synth());

        // The display is this process's own, so the focus comes.
        window->toFront (true);
        window->grabKeyboardFocus();
        ASSERT_TRUE (testsupport::pumpMessages ([this] { return window->hasKeyboardFocus (false); }, 3000))
            << "the display gives the test window no focus";
    }

    void TearDown() override
    {
        if (area != nullptr)
            guitest::waitForDragEnd (*area->main);
        log.reset();
        host.reset();
        if (area != nullptr)
            window->removeChildComponent (area->main.get());
        window.reset();
        area.reset();
        deliver();
    }

    bool windowHasFocus() const { return juce::Component::getCurrentlyFocusedComponent() == window.get(); }

    // After the end: JUCE removes the image, then the panel returns the focus.
    bool windowGetsFocusBack() { return testsupport::pumpMessages ([this] { return windowHasFocus(); }, 2000); }

    std::unique_ptr<FocusWindow> window;
};

TEST_F (SlotsFocus, APressOnASourceDotLeavesTheFocus)
{
    mouse.click (source (lfo1));
    EXPECT_TRUE (windowHasFocus());
}

TEST_F (SlotsFocus, APressOnAConnectedZoneWithItsPopupOpenLeavesTheFocus)
{
    bool duringPopup = false, duringSlider = false;
    guitest::StepScript script;
    script.then ([&] { mouse.up (zone (0), centre (zone (0))); duringPopup = windowHasFocus(); })
        .then ([&] { mouse.down (*zone (0).amountPopup->slider, { 7.0f, 30.0f }); duringSlider = windowHasFocus(); })
        .then ([&] { mouse.up (*zone (0).amountPopup->slider, { 7.0f, 30.0f }); });
    mouse.move (zone (0), centre (zone (0)));
    script.start();
    mouse.down (zone (0), centre (zone (0)));
    EXPECT_TRUE (script.finish());

    EXPECT_TRUE (duringPopup);
    EXPECT_TRUE (duringSlider);
    EXPECT_TRUE (windowHasFocus());
}

// A press on a connected zone runs the amount pop-up's loop, and moving on
// starts the drag inside it. When that loop ends JUCE hands the focus back to
// what held it at the start, but the drag image must keep it: a real Escape
// then reaches it, and the carried connection goes back to its zone.
TEST_F (SlotsFocus, ADragStartedFromTheAmountPopupKeepsTheFocusForEscape)
{
    const auto before = levelConnections();
    ASSERT_EQ (before.size(), 1u) << "the blank preset's envelope in zone 0";

    guitest::StepScript script;
    script.then ([&] { mouse.dragTo (mainPanel(), emptySpot(), 4); });
    mouse.move (zone (0), centre (zone (0)));
    script.start();
    mouse.down (zone (0), centre (zone (0)));
    EXPECT_TRUE (script.finish());
    ASSERT_TRUE (mainPanel().isDragAndDropActive());
    EXPECT_TRUE (levelConnections().empty()) << "the connection is carried";

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    EXPECT_NE (focused, window.get()) << "the pop-up's loop gave the focus back to the window";
    EXPECT_EQ (focused->getParentComponent(), &mainPanel()) << "not the drag image";
    EXPECT_TRUE (mouse.keyPress (mainPanel(), juce::KeyPress (juce::KeyPress::escapeKey)));
    mouse.up (mainPanel(), emptySpot());
    EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));

    EXPECT_EQ (levelConnections(), before) << "Escape did not bring the connection back";
    EXPECT_TRUE (windowGetsFocusBack());
}

struct EndCase
{
    const char* name;
    bool escape;
    bool withTextField;
};

class SlotsFocusAfterDrag : public SlotsFocus, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P (SlotsFocusAfterDrag, TheWindowHasTheFocusAgain)
{
    const auto c = GetParam();
    if (c.withTextField)
        area->addTextField();

    mouse.move (source (lfo1), centre (source (lfo1)));
    mouse.down (source (lfo1), centre (source (lfo1)));
    mouse.dragTo (zone (1), centre (zone (1)), 4);
    // During the drag the focus stays inside the window (the image may hold it).
    auto* during = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (during == window.get() || window->isParentOf (during));
    if (c.escape)
        guitest::pressEscapeDuringDrag (mainPanel(), mouse);
    mouse.up (zone (1), centre (zone (1)));
    EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));

    EXPECT_TRUE (windowGetsFocusBack());
    if (area->textField != nullptr)
    {
        EXPECT_FALSE (area->textField->hasKeyboardFocus (false));
    }
}

const EndCase ends[] = {
    { "drop", false, false },
    { "escape", true, false },
    { "drop_with_a_text_field", false, true },
    { "escape_with_a_text_field", true, true },
};

INSTANTIATE_TEST_SUITE_P (Ends, SlotsFocusAfterDrag, ::testing::ValuesIn (ends),
                          [] (const ::testing::TestParamInfo<EndCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace slots_focus_test
