/*
 * Main panel for drag tests that counts each finished drag and keeps its description before
 * passing the end on to the container.
 */
#include "tests/support/gui/StandInMainPanel.h"

namespace guitest
{
StandInMainPanel::StandInMainPanel (int width, int height)
{
    setSize (width, height);
    setOpaque (true);
}

void StandInMainPanel::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    ++dragsEnded;
    endedDescriptions.push_back (details.description.toString());
    ConnectionDragContainer::dragOperationEnded (details);
}
} // namespace guitest
