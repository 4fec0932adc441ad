/*
 * Paints the slot's power toggle as a filled ring with a gap and a vertical stem, coloured by
 * toggle state and hover, and draws a divider line along its right edge.
 */
#include "gui/slots/ModuleEnableButton.h"

#include "gui/framework/ZEKComponent.h"

ModuleEnableButton::ModuleEnableButton (const juce::String& name)
    : juce::ToggleButton (name)
{
    ZEKComponent::refuseKeyboardFocus (*this);
}

juce::Colour ModuleEnableButton::symbolColour (bool on, bool over) noexcept
{
    // One of four colours for each pair of toggle state and hover. The pressed flag passed to
    // paintButton plays no part.
    if (on)
        return juce::Colour (over ? 0xFFDCDCDCu : 0xE6D2D2D2u);
    return juce::Colour (over ? 0xFF787878u : 0x996E6E6Eu);
}

void ModuleEnableButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float x = w * 0.5f;

    g.setColour (symbolColour (getToggleState(), isMouseOver));

    // A thin ring around (x, 13) open by 86.4 degrees at the top.
    juce::Path symbol;
    // The outer arc is traced forward and the inner arc back, then the path is closed, so the fill
    // covers only the band between radius 3.6 and 4.
    symbol.startNewSubPath (x + 2.7381885f, 10.084126f);
    symbol.addCentredArc (x, 13.0f, 4.0f, 4.0f, 0.0f, 7.0371675f, 11.812388f, false);
    symbol.addCentredArc (x, 13.0f, 3.6f, 3.6f, 0.0f, 11.812388f, 7.0371675f, false);
    symbol.closeSubPath();
    g.fillPath (symbol);

    // The stem is added to the same path after the fill, so this stroke also outlines the ring at
    // 1.5 wide.
    symbol.startNewSubPath (x, 12.0f);
    symbol.lineTo (x, 7.0f);
    g.strokePath (symbol, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    juce::Path divider;
    // The divider lies on x = w, the right edge, so half of its 2-pixel stroke falls outside the
    // button.
    divider.startNewSubPath (w, 4.0f);
    divider.lineTo (w, h - 4.0f);
    g.setColour (juce::Colours::black.brighter (0.05f));
    g.strokePath (divider, juce::PathStrokeType (2.0f));
}
