#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The one place the slot header and the module panels show their menus:
// synchronously, as PopupMenu::showAt does. Tests may put a runner in its
// place that picks the result without a menu window.
namespace slotmenu
{
using Runner = std::function<int (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)>;

// Shows the menu modally and returns the chosen item id (0: dismissed).
int show (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

// Test seam: while set, `show` hands the menu to the runner instead. An
// empty runner restores the real menu.
void setRunner (Runner runner);
} // namespace slotmenu
