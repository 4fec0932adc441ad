/*
 * Paints all 16 LFO shapes in a 4 x 4 grid and turns a press into a choice for the owning
 * selector, which deletes the grid afterwards.
 */
#include "gui/slots/LFOTableSelector.h"

#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/LfoWaveDrawing.h"

LFOTableSelector::LFOTableSelector (LFOWavetableSelector* selectorIn, int waveIn, juce::Colour colourIn)
    : selector (selectorIn), wave (waveIn), colour (colourIn)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setSize (4 * cellWidth, 4 * cellHeight);
    setAlwaysOnTop (true);
}

int LFOTableSelector::shapeAt (juce::Point<int> p) noexcept
{
    if (p.x < 0 || p.y < 0 || p.x >= 240 || p.y >= 240)
        return -1;
    // A press at (130, 70) is column 2, row 1, so k = 6.
    const int k = p.x / 60 + 4 * (p.y / 60);
    return k >= 0 && k < 16 ? k : -1;
}

void LFOTableSelector::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xE6));
    g.fillRoundedRectangle (0.0f, 0.0f, 240.0f, 240.0f, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
    for (int v = 60; v <= 180; v += 60)
    {
        g.drawLine ((float) v, 0.0f, (float) v, 240.0f);
        g.drawLine (0.0f, (float) v, 240.0f, (float) v);
    }
    g.setColour (colour);
    for (int k = 0; k < 16; ++k)
    {
        const int column = k % 4, row = k / 4;
        // Each preview sits 2 pixels in and 5 down in its cell and is 56 x 50.
        drawLfoWave (g, lfowave::shape (k), 0.0f, (float) (60 * column + 2), (float) (60 * row + 5), 56.0f, 50.0f);
    }
}

void LFOTableSelector::mouseDown (const juce::MouseEvent& e)
{
    // Outside a cell shapeAt gives -1. The grid is deleted inside this call, so nothing may follow
    // it.
    if (selector != nullptr)
        selector->chooseShape (wave, shapeAt (e.getPosition())); // closes (deletes) this
}

void LFOTableSelector::inputAttemptWhenModal()
{
    // Input elsewhere while this grid is modal closes it.
    if (selector != nullptr)
        selector->closeShapeGrid(); // deletes this
}
