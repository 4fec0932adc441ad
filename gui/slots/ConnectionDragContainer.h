#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The container of the modulation drags: the main panel, and the stand-in
// panel of the tests. It finishes what JUCE leaves undone when a drag ends.
class ConnectionDragContainer : public juce::Component, public juce::DragAndDropContainer
{
public:
    // During a drag, gives the keyboard focus to JUCE's drag image when it
    // shows and has lost it (it needs it for Escape to cancel the drag).
    void focusDragImage();

protected:
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectionDragContainer)
};
