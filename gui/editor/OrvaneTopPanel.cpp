/*
 * Creates one slot per entry of moduleAreaPlacements, places it at that entry's bounds and hands
 * the filled array to wireAndPrimeModuleSlots; the destructor frees the slots by hand.
 */
#include "gui/editor/OrvaneTopPanel.h"

OrvaneTopPanel::OrvaneTopPanel (ZEKEditorInterface* editorInterface, ViewPortListener* viewPortListener)
    : editor (editorInterface)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setOpaque (true);

    // Each placement writes slots[i], so the placement list may hold at most sixteen entries.
    for (size_t i = 0; i < moduleAreaPlacements.size(); ++i)
    {
        const auto& placement = moduleAreaPlacements[i];
        auto* slot = makeModuleSlot (placement, *editor, *viewPortListener);
        addAndMakeVisible (slot);
        slot->setBounds (placement.bounds());
        slots[i] = slot;
    }

    wireAndPrimeModuleSlots (slots, *editor);
}

OrvaneTopPanel::~OrvaneTopPanel()
{
    // The slots delete their panels.
    for (auto*& slot : slots)
    {
        removeChildComponent (slot);
        delete slot;
        slot = nullptr;
    }
}

void OrvaneTopPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void OrvaneTopPanel::routeValuePopups()
{
    routeSlotValuePopups (slots, *this);
}
