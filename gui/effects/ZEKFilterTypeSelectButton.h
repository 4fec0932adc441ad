#pragma once

// One picture button of the filter-type selector: a 33 x 15 toggle showing
// the glyph of one filter type. It carries no tooltip.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKFilterTypeSelectButton : public juce::ToggleButton, public ZEKComponent
{
public:
    // index: the created position 0..5, which picks the picture for the layout.
    ZEKFilterTypeSelectButton (int index, bool dualLayout, juce::Colour accent);

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void setTooltip (const juce::String&) override {}

    // The filter type (0 LP12, 1 BP12, 2 HP12, 3 LP24, 4 BP24, 5 HP24) the
    // picture of created position `index` shows in a layout.
    static int pictureFor (int index, bool dualLayout) noexcept;
    // The glyph of a filter type; invalid outside 0..5.
    static juce::Image glyphFor (int type);

    // The background and glyph colour for a state.
    struct Look
    {
        juce::Colour background;
        juce::Colour glyph;
        bool gradient = false; // the pressed-under-the-mouse gradient instead of `background`
    };
    Look lookFor (bool on, bool over, bool down) const noexcept;

    int index = 0;
    juce::Image picture;
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKFilterTypeSelectButton)
};
