#pragma once

// The strip under the module area: the five drawer tabs and the three
// keyboard-follow sources (keyb 1, keyb 2, velocity) with their labels. It
// draws only the dividers at the tabs' left edges.

#include "gui/editor/DrawerPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OrvaneLabel;
class ZEKBottomTabButton;
class ZEKEditorInterface;

class OrvaneBottomBar : public juce::Component
{
public:
    static constexpr juce::uint32 dividerColour = 0xFF464646;
    static constexpr std::array<int, 5> dividerX { 8, 93, 178, 263, 348 };
    // Keyboard-follow outputs of the three sources: keyb 1, keyb 2, velocity.
    static constexpr std::array<int, 3> sourceOutputs { 0, 1, 3 };

    OrvaneBottomBar (ZEKEditorInterface* editor, juce::Button::Listener* tabListener);
    ~OrvaneBottomBar() override;

    void paint (juce::Graphics& g) override;

    ZEKBottomTabButton* getTab (int page) const;
    juce::Component* getSource (int index) const { return sources[(size_t) index]; }
    OrvaneLabel* getLabel (int index) const { return labels[(size_t) index]; }

private:
    std::array<ZEKBottomTabButton*, numDrawerPages> tabs {};
    std::array<OrvaneLabel*, 3> labels {};
    std::array<juce::Component*, 3> sources {};

    JUCE_DECLARE_NON_COPYABLE (OrvaneBottomBar)
};
