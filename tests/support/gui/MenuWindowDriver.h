#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Driving JUCE's real popup-menu windows from a test while the code under
// test runs the menu synchronously (showAt): the steps run from a timer,
// which the menu's modal loop dispatches. Items are found by their
// accessibility title, which is the item text, and pressed through their
// accessibility action, as a click on them would trigger them.
namespace guitest
{
// The showing menu window at that nesting depth (0: the outermost; 1: its
// open sub-menu), or null.
juce::Component* findMenuWindow (int depth = 0);

struct MenuItemState
{
    juce::String title;
    bool ticked = false;
    bool hasSubMenu = false;
};

// The items of a menu window, top to bottom (separators left out).
std::vector<MenuItemState> menuItems (juce::Component& window);

// Presses the first item titled `text` in the menu window at that depth, or
// in any showing one when the depth is -1 (a sub-menu item opens its
// sub-menu). False when there is none.
bool pressMenuItem (const juce::String& text, int depth = -1);

// Dismisses every menu and pumps messages until their windows are gone (a
// menu window is deleted after its modal loop ends); false at the deadline.
bool dismissAllMenus (int timeoutMs = 10000);

// Runs its steps in order from a timer: a step is retried every few
// milliseconds until it returns true, then the next one starts. After
// `timeoutMs` without finishing it dismisses every menu, so a test never
// hangs in a menu's loop.
class MenuScript : private juce::Timer
{
public:
    explicit MenuScript (std::vector<std::function<bool()>> steps, int timeoutMs = 5000);
    ~MenuScript() override;

    bool finished() const noexcept { return next >= steps.size(); }

private:
    void timerCallback() override;

    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    juce::uint32 deadline = 0;
};
} // namespace guitest
