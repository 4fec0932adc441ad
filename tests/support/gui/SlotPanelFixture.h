#pragma once

#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"
#include "tests/support/gui/StandInMainPanel.h"

#include <memory>
#include <utility>
#include <vector>

class ConnectionTarget;

namespace guitest
{
// A module slot on the real processor's editor, in a stand-in main panel
// with a strip of source dots below it, shown on the desktop so that real
// mouse drags reach its drop zones. A test makes the main panel and the slot
// (makeMain, showSlot), then the strip (showSources); tearing down waits for a drag
// still running and takes the parts down before the editor goes.
template <typename Slot>
class SlotPanelFixture : public RealProcessorFixture
{
protected:
    // The main panel, for the slot to be made with.
    StandInMainPanel* makeMain (int width, int height)
    {
        main = std::make_unique<StandInMainPanel> (width, height);
        return main.get();
    }

    // The slot made with the main panel, at the given bounds in it.
    void showSlot (std::unique_ptr<Slot> made, juce::Rectangle<int> bounds)
    {
        slot = std::move (made);
        slot->setBounds (bounds);
        main->addAndMakeVisible (*slot);
    }

    // The strip of the outputs' dots at the left edge, `top` pixels down; the
    // editor refreshed, and the main panel put on the desktop.
    void showSources (std::vector<SourcesPanel::Output> outputs, int top)
    {
        dragged = outputs.empty() ? SourcesPanel::Output { -1, 0 } : outputs.front();
        sources = std::make_unique<SourcesPanel> (editor(), std::move (outputs));
        main->addAndMakeVisible (*sources);
        sources->setTopLeftPosition (0, top);
        editor().refreshAll();
        host = std::make_unique<DesktopHost> (*main);
    }

    void TearDown() override
    {
        if (main != nullptr)
            waitForDragEnd (*main);
        host.reset();
        sources.reset();
        slot.reset();
        main.reset();
        deliver();
    }

    // Drags the dot of the strip's first output onto the zone with real
    // events and drops it there.
    void dropOn (ConnectionTarget& zone) { dropOn (zone, dragged.moduleId, dragged.output); }

    // The same with the dot of the given output.
    void dropOn (ConnectionTarget& zone, int sourceModule, int output = 0)
    {
        auto& dot = sources->source (sourceModule, output);
        mouse.move (dot, InputDriver::centreOf (dot));
        mouse.down (dot, InputDriver::centreOf (dot));
        mouse.dragTo (zone, InputDriver::centreOf (zone), 6);
        mouse.up (zone, InputDriver::centreOf (zone));
        EXPECT_TRUE (waitForDragEnd (*main));
        deliver();
    }

    std::unique_ptr<StandInMainPanel> main;
    std::unique_ptr<Slot> slot;
    std::unique_ptr<SourcesPanel> sources;
    std::unique_ptr<DesktopHost> host;
    InputDriver mouse;

private:
    SourcesPanel::Output dragged { -1, 0 };
};
} // namespace guitest
