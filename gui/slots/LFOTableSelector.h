#pragma once

// The LFO's shape grid: all 16 shapes in a 4 x 4 grid of 60-pixel cells,
// modal over the main panel. A click on a cell chooses that shape for its
// wave; any click closes the grid, a click outside without a change.

#include <juce_gui_basics/juce_gui_basics.h>

class LFOWavetableSelector;

class LFOTableSelector : public juce::Component, public juce::ChangeBroadcaster
{
public:
    LFOTableSelector (LFOWavetableSelector* selector, int wave, juce::Colour colour);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void inputAttemptWhenModal() override;

    // The shape under a point of the grid, -1 outside 0..15.
    static int shapeAt (juce::Point<int> p) noexcept;

    LFOWavetableSelector* selector = nullptr;  // not owned
    int wave = 0;
    juce::Colour colour;
    int cellWidth = 60;
    int cellHeight = 60;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOTableSelector)
};
