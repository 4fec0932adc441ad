// The header strip of a slot and the simple strip of the drawer pages: what
// they paint, and where their clicks go.

#include "gui/slots/ModuleControlComponentSimple.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/gui/ImageProbes.h"

namespace slottest
{
namespace slot_header_test
{
namespace
{
// -------------------------------------------------------------- paint

struct PillCase
{
    const char* name;
    bool hasEnableButton;
    int lit;   // 0 none, 1 title hovered, 2 power hovered, 3 title pressed
    // Expected ARGB of the inner pill: 0xFF1E1E1E when idle, 0xFF505050 when lit.
    juce::uint32 inner;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<< (std::ostream& os, const PillCase& c) { return os << c.name; }

class HeaderPill : public ::testing::TestWithParam<PillCase>
{
};

TEST_P (HeaderPill, TheInnerPillLightsOnlyInStripsWithAPowerSymbol)
{
    const auto& c = GetParam();
    guitest::RecordingEditorInterface editor;
    ModuleControlComponent strip (&editor, c.hasEnableButton, nullptr);
    strip.setTitle ("envelope", false);
    // All sampled points below assume this 165×25 strip, so the test stops here if the size
    // changes.
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 165, 25));

    if (c.lit == 1)
        strip.titleButton->setState (juce::Button::buttonOver);
    else if (c.lit == 2)
        strip.enableButton->setState (juce::Button::buttonOver);
    else if (c.lit == 3)
        strip.titleButton->setState (juce::Button::buttonDown);

    const auto image = guitest::snapshot (strip);
    // Column 40 of rows 5 and 23 is the outer pill's edge; (160,14) lies right of the menu arrow
    // and (20,19) below the power symbol, both on the inner pill.
    EXPECT_TRUE (guitest::pixelIs (image, 40, 5, juce::Colours::black)) << "outer pill top";
    EXPECT_TRUE (guitest::pixelIs (image, 40, 23, juce::Colours::black)) << "outer pill bottom";
    EXPECT_TRUE (guitest::pixelIs (image, 160, 14, juce::Colour (c.inner))) << "inner pill right of the arrow";
    EXPECT_TRUE (guitest::pixelIs (image, 20, 19, juce::Colour (c.inner))) << "inner pill below the symbol";
    // Row 2 is above the pill and must stay fully transparent.
    EXPECT_EQ (image.getPixelAt (40, 2).getAlpha(), 0) << "nothing above the pill";
}

// With a power symbol, title hover, power hover and title press all give the same lit colour;
// without one, title hover leaves the pill idle.
INSTANTIATE_TEST_SUITE_P (Header, HeaderPill, ::testing::Values (
    PillCase { "idle", true, 0, 0xFF1E1E1E },
    PillCase { "titleHovered", true, 1, 0xFF505050 },
    PillCase { "powerHovered", true, 2, 0xFF505050 },
    PillCase { "titlePressed", true, 3, 0xFF505050 },
    PillCase { "noPowerIdle", false, 0, 0xFF1E1E1E },
    PillCase { "noPowerTitleHovered", false, 1, 0xFF1E1E1E }),
    [] (const auto& info) { return std::string (info.param.name); });

// on is the toggle state, over the hover flag passed to paintButton, colour the expected ARGB of
// the stem.
struct PowerCase
{
    const char* name;
    bool on, over;
    juce::uint32 colour;
};

std::ostream& operator<< (std::ostream& os, const PowerCase& c) { return os << c.name; }

class PowerSymbol : public ::testing::TestWithParam<PowerCase>
{
};

TEST_P (PowerSymbol, StemColourFollowsStateAndHoverAndTheDividerIsNearBlack)
{
    const auto& c = GetParam();
    ModuleEnableButton button ("OnOff");
    button.setSize (28, 25);
    button.setToggleState (c.on, juce::dontSendNotification);

    // At four times the size the 1.5 px stem and the 2 px divider cover whole pixels.
    juce::Image image (juce::Image::ARGB, 28 * 4, 25 * 4, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (4.0f));
        button.paintButton (g, c.over, false);
    }
    // In button units this samples (13.75, 9), just left of the centre line on the stem.
    EXPECT_TRUE (guitest::pixelIs (image, 14 * 4 - 1, 9 * 4, juce::Colour (c.colour))) << "stem";
    // Checks that the table's colour and symbolColour agree, so the table cannot drift from the
    // code.
    EXPECT_TRUE (guitest::pixelIs (image, 14 * 4 - 1, 9 * 4, ModuleEnableButton::symbolColour (c.on, c.over)));
    // Sampled at (27.5, 12) in button units, inside the 2 px divider at the right edge.
    EXPECT_TRUE (guitest::pixelIs (image, 28 * 4 - 2, 12 * 4, juce::Colour (0xFF0C0C0Cu))) << "divider";
    // (62,36) is (15.5, 9) in button units: beside the stem at its height, where the ring leaves
    // its gap.
    EXPECT_EQ (image.getPixelAt (62, 36).getAlpha(), 0) << "the ring opens at the top";
    // (56,52) is the symbol's centre (14, 13), inside the ring.
    EXPECT_EQ (image.getPixelAt (14 * 4, 13 * 4).getAlpha(), 0) << "the ring is hollow";
    // (56,66) is (14, 16.5), on the ring's lower arc.
    EXPECT_GT (image.getPixelAt (14 * 4, 17 * 4 - 2).getAlpha(), 0) << "the ring's bottom";
}

// Paints the button up and pressed at full size and demands identical pixels, so only hover and
// toggle state change the look.
TEST_P (PowerSymbol, PressingDoesNotChangeTheColour)
{
    const auto& c = GetParam();
    ModuleEnableButton button ("OnOff");
    button.setSize (28, 25);
    button.setToggleState (c.on, juce::dontSendNotification);
    juce::Image up (juce::Image::ARGB, 28, 25, true), down (juce::Image::ARGB, 28, 25, true);
    {
        juce::Graphics g (up);
        button.paintButton (g, c.over, false);
    }
    {
        juce::Graphics g (down);
        button.paintButton (g, c.over, true);
    }
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 28; ++x)
            ASSERT_EQ (up.getPixelAt (x, y), down.getPixelAt (x, y)) << x << "," << y;
}

// Idle colours are partly transparent (alpha 0xE6 on, 0x99 off); hovered ones are opaque and
// lighter.
INSTANTIATE_TEST_SUITE_P (Header, PowerSymbol, ::testing::Values (
    PowerCase { "onIdle", true, false, 0xE6D2D2D2 },
    PowerCase { "onHovered", true, true, 0xFFDCDCDC },
    PowerCase { "offIdle", false, false, 0x996E6E6E },
    PowerCase { "offHovered", false, true, 0xFF787878 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (HeaderStrip, TitleLayoutFollowsTheSlotsKind)
{
    guitest::RecordingEditorInterface editor;
    ModuleControlComponent strip (&editor, true, nullptr);
    // Before setTitle the strip shows the default title "Name", and the power button takes no
    // keyboard focus.
    EXPECT_EQ (strip.title, "Name");
    EXPECT_EQ (strip.titleButton->text, "Name");
    EXPECT_FALSE (strip.enableButton->getWantsKeyboardFocus());

    strip.setTitle ("analog", false);
    // With a power symbol the title starts at x 28, right after the 28 px power button.
    EXPECT_EQ (strip.titleButton->getBounds(), juce::Rectangle<int> (28, 1, 136, 25));
    EXPECT_EQ (strip.enableButton->getBounds(), juce::Rectangle<int> (0, 2, 28, 25));
    EXPECT_TRUE (strip.titleButton->showArrow);
    EXPECT_EQ (strip.titleButton->layoutMode, 3);

    // The second argument true drops the menu arrow.
    strip.setTitle ("noise", true);
    EXPECT_FALSE (strip.titleButton->showArrow);
    // setPosition moves the strip but keeps its 165×25 size.
    strip.setPosition (77, 1);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (77, 1, 165, 25));

    // Alpha and enabled state are passed straight to the title button and the toggle.
    strip.setModuleAlpha (0.5f);
    EXPECT_FLOAT_EQ (strip.titleButton->moduleAlpha, 0.5f);
    strip.setModuleEnabled (true);
    EXPECT_TRUE (strip.enableButton->getToggleState());
}

TEST (HeaderStrip, WithoutAPowerSymbolTheButtonIsNoChild)
{
    guitest::RecordingEditorInterface editor;
    ModuleControlComponent strip (&editor, false, nullptr);
    // The button object exists but is never added, so the strip shows only its title.
    EXPECT_EQ (strip.enableButton->getParentComponent(), nullptr);
    EXPECT_EQ (strip.titleButton->getParentComponent(), &strip);
}

// -------------------------------------------------------------- clicks

using HeaderClicks = SlotFixture;

TEST_F (HeaderClicks, APowerClickSwitchesTheLibraryAndTheToggleFollowsTheSlot)
{
    makeSlot();
    // Starting from a settled off state, each click flips both the library and the toggle.
    settle (false);
    guitest::DesktopHost host (*slot);
    auto& power = *slot->header->enableButton;

    mouse.click (power);
    EXPECT_TRUE (library().getSlotState (modulationSlot));
    EXPECT_TRUE (power.getToggleState());
    // The first click starts the slot's timer; the second click comes only after it has stopped.
    ASSERT_TRUE (testsupport::pumpMessages ([&] { return ! slot->isTimerRunning(); }));

    mouse.click (power);
    EXPECT_FALSE (library().getSlotState (modulationSlot));
    EXPECT_FALSE (power.getToggleState());

    // A switch from elsewhere (a preset load) moves the toggle too.
    library().setSlotState (modulationSlot, true);
    EXPECT_TRUE (power.getToggleState());
}

TEST_F (HeaderClicks, TheTitleOpensTheMenuOnlyWithSeveralPanelsAndAPowerSymbol)
{
    struct Row
    {
        const char* name;
        bool hasEnableButton;
        int panels;
        size_t menus;
    };
    for (const auto& row : { Row { "three panels", true, 3, 1 }, Row { "one panel", true, 1, 0 },
                             Row { "no power symbol", false, 3, 0 } })
    {
        // A single panel also makes the slot single-title, as a real one-panel slot would be.
        ModuleSlot s (&editor(), nullptr, modulationSlot, row.hasEnableButton, row.panels == 1);
        const int modules[] = { envelopeModule, lfoModule, sequencerModule };
        for (int i = 0; i < row.panels; ++i)
            s.addModule (new RecordingPanel (&editor(), "p", "panel", modules[i]));
        s.setBounds (0, 0, 380, 120);
        s.setActiveModule (0, true);
        guitest::DesktopHost host (s);
        // Made inside the loop so each row counts only its own menus, and the runner is reset when
        // it goes out of scope.
        ScriptedMenus menus;
        mouse.click (*s.header->titleButton);
        EXPECT_EQ (menus.shown.size(), row.menus) << row.name;
    }
}

TEST_F (HeaderClicks, HoveringTheTitleOrThePowerSymbolLightsThePillAndLeavingRestoresIt)
{
    makeSlot();
    guitest::DesktopHost host (*slot);
    auto& strip = *slot->header;
    // Samples the inner pill at the same point as the paint tests.
    const auto inner = [&] { return guitest::snapshot (strip).getPixelAt (160, 14); };
    const juce::Colour idle (0xFF1E1E1Eu), lit (0xFF505050u);

    // JUCE sends a new window a move at the pointer's last place, which an
    // earlier test may have left over this title.
    mouse.hover (*slot, { 40.0f, 90.0f });
    EXPECT_EQ (inner(), idle);
    mouse.hover (*strip.titleButton);
    EXPECT_EQ (inner(), lit) << "title";
    mouse.hover (*strip.enableButton);
    EXPECT_EQ (inner(), lit) << "power symbol";
    mouse.hover (*slot, { 40.0f, 90.0f });
    EXPECT_EQ (inner(), idle) << "left";
    // Moves the pointer off the slot so the next host does not start with it hovering.
    mouse.leave (*slot);

    // A single-title slot without power symbol, holding only the output panel.
    ModuleSlot vca (&editor(), nullptr, 20, false, true);
    vca.addModule (new RecordingPanel (&editor(), "output", "output", 41));
    vca.setBounds (0, 0, 351, 100);
    vca.setActiveModule (0, true);
    guitest::DesktopHost vcaHost (vca, { 500, 40 });
    mouse.hover (*vca.header->titleButton);
    EXPECT_EQ (guitest::snapshot (*vca.header).getPixelAt (160, 14), idle) << "a strip without power symbol never lights";
}

// -------------------------------------------------------------- simple strip

struct ActionLog : juce::ActionListener
{
    // Keeps every broadcast message in arrival order.
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

TEST (SimpleStrip, PowerClicksSendOnAndOffAfterTheTitleAlphaAndTheTitleSendsNothingNamed)
{
    guitest::RecordingEditorInterface editor;
    ModuleControlComponentSimple strip ("Name", &editor, true);
    strip.setTitle ("arpeggiator", true);
    ActionLog log;
    strip.addActionListener (&log);
    guitest::DesktopHost host (strip);
    guitest::InputDriver mouse;
    std::vector<float> alphas;

    mouse.click (*strip.enableButton);
    // Alpha is read right after each click: 1 after switching on, 0 after switching off.
    alphas.push_back (strip.titleButton->moduleAlpha);
    mouse.click (*strip.enableButton);
    alphas.push_back (strip.titleButton->moduleAlpha);
    // A click on the title broadcasts an empty message.
    mouse.click (*strip.titleButton);
    // Action messages arrive asynchronously, so the test pumps until all three are in.
    testsupport::pumpMessages ([&] { return log.messages.size() >= 3; });

    EXPECT_EQ (log.messages, juce::StringArray ({ "buttonOn", "buttonOff", "" }));
    EXPECT_EQ (alphas, (std::vector<float> { 1.0f, 0.0f }));

    // Setting alpha and state directly changes only the widgets and broadcasts nothing.
    strip.setModuleAlpha (0.25f);
    strip.setModuleEnabled (true);
    EXPECT_TRUE (strip.enableButton->getToggleState());
    EXPECT_FLOAT_EQ (strip.titleButton->moduleAlpha, 0.25f) << "the toggle alone changes";
    testsupport::pumpFor (10);   // a fixed wait: nothing may be sent
    EXPECT_EQ (log.messages.size(), 3) << "setting the state sends nothing";
    // log is destroyed before strip, so it must be unregistered first.
    strip.removeActionListener (&log);
}

TEST (SimpleStrip, StartsWithItsOwnTitle)
{
    guitest::RecordingEditorInterface editor;
    ModuleControlComponentSimple strip ("voicing", &editor, false);
    EXPECT_EQ (strip.title, "voicing");
    EXPECT_EQ (strip.titleButton->text, "voicing");
    // A simple strip has no slot; its starting title is the one given to its constructor.
    EXPECT_EQ (strip.slot, nullptr);
}
} // namespace
} // namespace slot_header_test
} // namespace slottest
