#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tiny "x" in the corner of a MIDI-learn overlay that shows a mapping:
// a click removes the mapping (the overlay, its only listener, does that).
class MidiLearnRemoveButton : public juce::Button
{
public:
    MidiLearnRemoveButton();

    // Two black strokes of width 2 across its 7 x 7 area.
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnRemoveButton)
};
