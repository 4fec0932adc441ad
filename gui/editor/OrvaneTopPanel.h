#pragma once

// The module area's content: the sixteen slots in three columns (sources;
// mixer, insert effects, filter and VCA; modulation), built once, placed and
// primed from the preset library. Exactly 1069 x 610. Keeps no state of its
// own: the slots follow the library themselves.

#include "gui/editor/ModuleAreaSlots.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvaneTopPanel : public juce::Component
{
public:
    static constexpr int width = 1069;
    static constexpr int height = 610;
    static constexpr juce::uint32 backgroundColour = 0xFF0A0A0A;

    OrvaneTopPanel (ZEKEditorInterface* editor, ViewPortListener* viewPortListener);
    ~OrvaneTopPanel() override;

    void paint (juce::Graphics& g) override;

    // Every panel of every slot shows its value pop-ups inside this panel.
    void routeValuePopups();

    // In placement order (OSC1 .. MODULATION5).
    const std::array<juce::Component*, 16>& getSlots() const noexcept { return slots; }

private:
    ZEKEditorInterface* editor;
    std::array<juce::Component*, 16> slots {};

    JUCE_DECLARE_NON_COPYABLE (OrvaneTopPanel)
};
