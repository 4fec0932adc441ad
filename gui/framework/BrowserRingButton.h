#pragma once

// The ringed plus and minus buttons of the preset browser: a ring, a
// horizontal line, and for the plus a vertical one, both as long as the
// width allows. Yellow under the mouse.

#include <juce_gui_basics/juce_gui_basics.h>

class BrowserRingButton : public juce::TextButton
{
public:
    BrowserRingButton (const juce::String& name, bool plus);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    juce::Font font;  // kept for owners; the drawing has no text
    const bool drawsPlus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserRingButton)
};
