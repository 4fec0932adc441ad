/*
 * Finds JUCE popup-menu windows among the desktop's top-level components, reads their items, and
 * presses items, all through accessibility handlers. A desktop window counts as a menu only while
 * it is showing and has at least one child whose accessibility role is menuItem. MenuScript runs
 * test steps from a 5 ms timer, which the menu's modal loop keeps dispatching. Each step is
 * retried until it succeeds, and a deadline dismisses every menu so that showAt returns.
 */
#include "tests/support/gui/MenuWindowDriver.h"

#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"

namespace guitest
{
namespace
{
bool isMenuItem (juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    return handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem;
}

bool holdsMenuItems (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (isMenuItem (*child))
            return true;
    return false;
}

// Windows are listed in the desktop's own order, and hidden ones are left out.
std::vector<juce::Component*> showingMenuWindows()
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && holdsMenuItems (*c))
            windows.push_back (c);
    return windows;
}
} // namespace

juce::Component* findMenuWindow (int depth)
{
    // Sub-menus are added to the desktop after their parents.
    const auto windows = showingMenuWindows();
    // A negative depth, or one beyond the showing menus, gives null; for example, depth 1 with
    // only the outer menu open.
    return depth >= 0 && (size_t) depth < windows.size() ? windows[(size_t) depth] : nullptr;
}

std::vector<MenuItemState> menuItems (juce::Component& window)
{
    std::vector<juce::Component*> children;
    for (auto* child : window.getChildren())
        if (isMenuItem (*child))
            children.push_back (child);
    // Sorting by Y gives top-to-bottom order, and the stable sort keeps child order for items on
    // the same row.
    std::stable_sort (children.begin(), children.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });

    std::vector<MenuItemState> items;
    for (auto* child : children)
    {
        auto* handler = child->getAccessibilityHandler();
        const auto state = handler->getCurrentState();
        // The checked state becomes the tick, and the expandable state marks an item that opens a
        // sub-menu.
        items.push_back ({ handler->getTitle(), state.isChecked(), state.isExpandable() });
    }
    return items;
}

bool dismissAllMenus (int timeoutMs)
{
    // True while menu windows exist; each call dismisses what is left.
    return testsupport::pumpMessages ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, timeoutMs);
}

bool pressMenuItem (const juce::String& text, int depth)
{
    auto windows = showingMenuWindows();
    // A depth narrows the search to that one window; if there is no window at that depth the list
    // is emptied and the call returns false.
    if (depth >= 0)
    {
        auto* window = findMenuWindow (depth);
        windows.assign (window != nullptr ? 1 : 0, window);
    }
    for (auto* window : windows)
        for (auto* child : window->getChildren())
            if (isMenuItem (*child))
                if (auto* handler = child->getAccessibilityHandler(); handler->getTitle() == text)
                {
                    const auto& actions = handler->getActions();
                    // Items that offer showMenu open their sub-menu; every other item is pressed.
                    const auto type = actions.contains (juce::AccessibilityActionType::showMenu)
                                          ? juce::AccessibilityActionType::showMenu
                                          : juce::AccessibilityActionType::press;
                    return actions.invoke (type);
                }
    return false;
}

MenuScript::MenuScript (std::vector<std::function<bool()>> stepsToRun, int timeoutMs)
    : steps (std::move (stepsToRun)), deadline (juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs)
{
    activateProgram();
    // The 5 ms period is how often a failing step is retried.
    startTimer (5);
}

MenuScript::~MenuScript()
{
    // Stopping the timer here means no callback can reach the script after it is destroyed.
    stopTimer();
}

void MenuScript::timerCallback()
{
    if (finished())
    {
        stopTimer();
        return;
    }
    // A step may delete the menu and return into its loop's end: advance first.
    const auto index = next;
    // A step that returns false leaves the index unchanged, so the same step runs again on the
    // next tick.
    if (steps[index]())
        next = index + 1;
    if (finished())
        stopTimer();
    else if (juce::Time::getMillisecondCounter() > deadline)
    {
        stopTimer();
        // Dismissing the menus ends their modal loop, so the code under test returns from showAt
        // instead of waiting.
        juce::PopupMenu::dismissAllActiveMenus();
    }
}
} // namespace guitest
