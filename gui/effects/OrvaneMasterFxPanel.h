#pragma once

// The "effects" page of the drawer: the three master-effect slots side by
// side, brought to the preset library's state as each is placed, with two
// black lines between them.

#include "gui/framework/ZEKPanel.h"

#include <array>

class OrvaneMasterFxSlot;
class ZEKEditorInterface;

class OrvaneMasterFxPanel : public ZEKPanel
{
public:
    explicit OrvaneMasterFxPanel (ZEKEditorInterface* owner);
    ~OrvaneMasterFxPanel() override;

    void paint (juce::Graphics& g) override;

    // To every panel of slot 1, then 2, then 3.
    void setValuePopupParent (bool show, juce::Component* parent) override;

    OrvaneMasterFxSlot* getSlot (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, (int) slots.size()) ? slots[(size_t) index] : nullptr;
    }

    static constexpr int slotWidth = 351;
    static constexpr int slotHeight = 201;
    static constexpr int firstSlotId = 17;
    static constexpr juce::uint32 backgroundColour = 0xFF242424;

    ZEKEditorInterface* owner = nullptr;  // not owned
    std::array<OrvaneMasterFxSlot*, 3> slots {};   // children, owned

private:
    juce::Image background;  // the rounded fill at the current size

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMasterFxPanel)
};
