#pragma once

#include "gui/slots/ConnectionDragContainer.h"
#include "gui/slots/SubPresetDialogHost.h"
#include "gui/slots/ViewPortListener.h"

#include <vector>

struct ModuleAlternative;

namespace guitest
{
// A small stand-in for the product's main panel, so that a test of panels
// needs no whole editor: the drag container of the modulation drags (with its
// end-of-drag handling), the scroller the panels report to, and a save-as host
// that records what it is asked for. Tests put their panels inside it.
class StandInMainPanel : public ConnectionDragContainer,
                         public ViewPortListener,
                         public SubPresetDialogHost
{
public:
    StandInMainPanel (int width, int height);

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF0A0A0Au)); }

    void viewPortMoved (int deltaY) override { viewPortMoves.push_back (deltaY); }
    void showSaveAsSubPresetDialog (ModuleAlternative& alternative) override { saveAsRequests.push_back (&alternative); }

    // The drags ended so far, and their descriptions.
    int dragsEnded = 0;
    std::vector<juce::String> endedDescriptions;

    std::vector<int> viewPortMoves;
    std::vector<ModuleAlternative*> saveAsRequests;

protected:
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;
};
} // namespace guitest
