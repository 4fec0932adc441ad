#include "gui/slots/ConnectionDragContainer.h"

#include "gui/slots/ConnectionDragDescription.h"
#include "gui/slots/ConnectionTarget.h"

namespace
{
// JUCE skips the exit when the dragged component vanished mid-drag: a zone
// still previewing then undoes its preview here.
void undoStalePreviews (juce::Component& parent, const juce::DragAndDropTarget::SourceDetails& details)
{
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        auto* child = parent.getChildComponent (i);
        if (auto* zone = dynamic_cast<ConnectionTarget*> (child); zone != nullptr && zone->dragOver)
            zone->itemDragExit (details);
        undoStalePreviews (*child, details);
    }
}
} // namespace

void ConnectionDragContainer::focusDragImage()
{
    if (! isDragAndDropActive())
        return;

    // JUCE's image: a focusable child kept on top that lets clicks through.
    for (auto* child : getChildren())
    {
        bool clicks = true, childClicks = true;
        child->getInterceptsMouseClicks (clicks, childClicks);
        if (child->getWantsKeyboardFocus() && ! clicks && child->isAlwaysOnTop()
            && dynamic_cast<juce::DragAndDropTarget*> (child) == nullptr)
        {
            if (child->isVisible() && ! child->hasKeyboardFocus (false))
                child->grabKeyboardFocus();
            return;
        }
    }
}

void ConnectionDragContainer::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    undoStalePreviews (*this, details);

    // A connection carried away from its zone and cancelled (Escape) while
    // the button is still held has left every zone by now: it goes back to
    // where it came from. A release already settled the drag (the zone saw
    // its mouse-up), and a cancelled source drag restored at its exit.
    if (details.description.isString() && details.description.toString() == ConnectionDragDescription::target)
        if (auto* zone = dynamic_cast<ConnectionTarget*> (details.sourceComponent.get()))
            zone->restoreAfterCancelledDrag();

    // JUCE hands the focus to this panel once the drag image goes, and from
    // here to the first focusable child; a text field would then swallow the
    // note keys. Give it back to the window after JUCE has removed the image.
    juce::WeakReference<ConnectionDragContainer> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            if (auto* top = self->getTopLevelComponent(); top != nullptr && top->isShowing())
                top->grabKeyboardFocus();
    });
}
