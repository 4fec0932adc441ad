#pragma once

// The title of a module slot's header: a word with a small down arrow when
// the slot can hold several modules. Owners set the text, layout and arrow
// through the public fields and repaint. It stays readable when faded.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TextArrowButton : public juce::Button, public ZEKComponent
{
public:
    explicit TextArrowButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    // Palette 37 at 0.2 (0.4 under the mouse) + 0.6 x module alpha.
    juce::Colour getDrawColour() const;

    // Where layout `mode` puts the text and the half-size arrow, for a button of w x h.
    struct Layout
    {
        juce::Rectangle<int> text;
        juce::Justification justification { juce::Justification::left };
        juce::Point<int> arrow;
        bool drawn = false;
    };
    Layout layoutFor (int mode, int w, int h) const;

    juce::String text;
    int layoutMode = 0;
    bool showArrow = false;
    juce::Font font;
    juce::Image arrowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextArrowButton)
};
