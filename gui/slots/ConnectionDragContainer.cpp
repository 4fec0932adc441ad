#include "gui/slots/ConnectionDragContainer.h"

void ConnectionDragContainer::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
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
