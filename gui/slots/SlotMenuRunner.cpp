#include "gui/slots/SlotMenuRunner.h"

namespace slotmenu
{
namespace
{
Runner& runnerSlot()
{
    static Runner runner;
    return runner;
}
} // namespace

int show (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    if (auto& runner = runnerSlot())
        return runner (menu, options);

   #if JUCE_MODAL_LOOPS_PERMITTED
    // showAt is a member of a non-const menu; the copy shares the items.
    juce::PopupMenu copy (menu);
    if (auto* target = options.getTargetComponent())
        return copy.showAt (target, 0, options.getMinimumWidth(), 0, 0);
    return copy.showMenu (options);
   #else
    juce::ignoreUnused (menu, options);
    return 0;
   #endif
}

void setRunner (Runner runner)
{
    runnerSlot() = std::move (runner);
}
} // namespace slotmenu
