#include "tests/gui/browser/BrowserTestSupport.h"

#include "gui/browser/PresetBrowserPopup.h"
#include "tests/support/gui/MenuWindowDriver.h"

namespace popup_window_test
{
namespace
{
using namespace browsertest;

// The pop-up as the toolbar shows it: a real menu against a button of the
// editor, typed into through the peer as X delivers keys.
struct PresetPopupWindow : LibraryFixture
{
    void SetUp() override
    {
        for (auto n : { "Bass One", "Alpha", "Arp" })
            write ("B0", n);
        start();
        panel.addAndMakeVisible (nameButton);
        nameButton.setBounds (400, 4, 200, 26);
        window = std::make_unique<guitest::DesktopHost> (panel);
    }

    void TearDown() override
    {
        guitest::dismissAllMenus();
        menu.reset();
        deliver();
    }

    // As after the user's click on the preset name: the editor's window is
    // active (JUCE closes the menus of an application in the background).
    bool activateEditorWindow()
    {
        panel.toFront (true);
        return testsupport::pumpMessages ([&] { return window->getPeer().isFocused(); }, 10000);
    }

    // Opens the menu; the text the search field holds after typing "ba".
    juce::String openAndType (juce::Component* parent)
    {
        EXPECT_TRUE (activateEditorWindow());
        OrvanePresetBrowserCallout* callout = nullptr;
        menu = presetbrowserpopup::build (&editor, nullptr, &callout);
        presetbrowserpopup::show (*menu, nameButton, parent);
        const bool shown = testsupport::pumpMessages ([&] { return callout != nullptr && callout->isShowing(); }, 3000);
        EXPECT_TRUE (shown);
        if (! shown)
            return {};
        EXPECT_EQ (callout->getWidth(), 351);
        EXPECT_EQ (callout->getHeight(), 510);
        auto& field = callout->getSearchField().getEditor();
        input.click (field);
        EXPECT_TRUE (testsupport::pumpMessages ([&] { return field.hasKeyboardFocus (false); }));
        for (auto c : juce::String ("ba"))
            input.keyPress (*callout, juce::KeyPress (0, {}, c));
        deliver();
        return field.getText();
    }

    guitest::HostPanel panel { 1069, 682 };
    juce::TextButton nameButton { "preset name" };
    std::unique_ptr<guitest::DesktopHost> window;
    std::unique_ptr<juce::PopupMenu> menu;
    guitest::InputDriver input;
};

juce::String typeThroughX (PresetPopupWindow& f, juce::Component* parent);

TEST_F (PresetPopupWindow, WithTheEditorAsParentTypingReachesTheSearchField)
{
    EXPECT_EQ (openAndType (&panel), "ba");
    EXPECT_EQ (lib().getSearchText(), "ba");
    EXPECT_EQ (lib().getNumFilteredPresets(), 1);
}

TEST_F (PresetPopupWindow, AsADesktopWindowThePeerStillGetsTheKeys)
{
    EXPECT_EQ (openAndType (nullptr), "ba");
    EXPECT_EQ (lib().getSearchText(), "ba");
}

// Through the X server: the pointer clicks into the field and xdotool types,
// as a user would. Returns what the field then holds.
juce::String typeThroughX (PresetPopupWindow& f, juce::Component* parent)
{
    EXPECT_TRUE (f.activateEditorWindow()) << "the editor's window never got the focus";
    OrvanePresetBrowserCallout* callout = nullptr;
    f.menu = presetbrowserpopup::build (&f.editor, nullptr, &callout);
    presetbrowserpopup::show (*f.menu, f.nameButton, parent);
    if (! testsupport::pumpMessages ([&] { return callout != nullptr && callout->isShowing(); }, 3000))
        return "<not shown>";
    const auto centre = callout->getSearchField().getEditor().getScreenBounds().getCentre();
    EXPECT_TRUE (guitest::runPumping ("xdotool mousemove " + juce::String (centre.x) + " " + juce::String (centre.y)));
    // JUCE shows the callout before the server has mapped its window; a
    // click until then lands on what lies beneath. The server says which
    // window the pointer is over.
    const auto calloutWindow = juce::String ((juce::pointer_sized_int) callout->getPeer()->getNativeHandle());
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return guitest::windowUnderPointer() == calloutWindow; }, 10000))
        << "the pointer is over window " << guitest::windowUnderPointer() << ", not the callout's " << calloutWindow;
    EXPECT_TRUE (guitest::runPumping ("xdotool click 1"));
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return callout->getSearchField().getEditor().hasKeyboardFocus (false); }));
    EXPECT_TRUE (guitest::runPumping ("xdotool type --delay 20 ba"));
    testsupport::pumpMessages ([&] { return f.lib().getSearchText() == "ba"; }, 2000);
    guitest::parkPointer();
    return callout->getSearchField().getText();
}

TEST_F (PresetPopupWindow, WithTheEditorAsParentRealTypingReachesTheSearchField)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_EQ (typeThroughX (*this, &panel), "ba");
    EXPECT_EQ (lib().getSearchText(), "ba");
}

// The form the toolbar uses: a menu window of its own against the button.
// JUCE makes it ignore key presses, yet a click into the field gives it the
// X focus (without a window manager, as under Xvfb), so the keys arrive.
TEST_F (PresetPopupWindow, AsADesktopWindowRealTypingReachesTheSearchField)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_EQ (typeThroughX (*this, nullptr), "ba");
    EXPECT_EQ (lib().getSearchText(), "ba");
}
} // namespace
} // namespace popup_window_test
