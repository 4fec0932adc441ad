/*
 * Paints the small switch at a fixed size whatever its bounds. Style 0 first lays a near-black 35
 * x 17 frame and insets the body by one pixel; other styles paint only the 33 x 15 body at the
 * origin. The body and text colours depend first on the toggle state, then on press with hover,
 * then on hover alone.
 */
#include "gui/framework/OrvaneToggleButton_V2.h"

#include "gui/framework/WidgetDrawing.h"

OrvaneToggleButton_V2::OrvaneToggleButton_V2 (const juce::String& name, ZEKEditorInterface* e, int index)
    : ZEKToggleButton (name, e, index)
{
    font.setHeight (11.0f);
}

OrvaneToggleButton_V2::OrvaneToggleButton_V2 (const juce::String& name, ZEKEditorInterface* e, int index,
                                              const juce::String& offText, const juce::String& onText)
    : ZEKToggleButton (name, e, index, offText, onText)
{
    font.setHeight (11.0f);
}

void OrvaneToggleButton_V2::paintButton (juce::Graphics& g, bool over, bool down)
{
    g.setFont (font);

    // The switch keeps its size whatever its bounds.
    juce::Rectangle<float> body (0.0f, 0.0f, 33.0f, 15.0f);
    if (style == 0)
    {
        g.setColour (juce::Colour (0xFF070707));
        g.fillRoundedRectangle (0.0f, 0.0f, 35.0f, 17.0f, 3.0f);
        body = { 1.0f, 1.0f, 33.0f, 15.0f };
    }

    const auto faded = widgetdrawing::fadedWhite (moduleAlpha, 0.2f);
    const auto accent = moduleEnabled ? ZEKPalette::colour (ZEKPalette::accent) : faded;
    juce::Colour bodyColour = ZEKPalette::colour (ZEKPalette::controlBackground);
    // Off and idle, the text is white at moduleAlpha x 0.2 + 0.1.
    juce::Colour textColour = faded;
    if (getToggleState())
    {
        // The on state takes precedence over hover and press. A disabled module darkens the body,
        // and the faded white replaces the accent.
        bodyColour = moduleEnabled ? juce::Colour (0xFF353535) : juce::Colour (0xFF232323);
        textColour = accent;
    }
    else if (over && down)
    {
        bodyColour = juce::Colour (0xFF313131);
        textColour = accent;
    }
    else if (over)
    {
        bodyColour = ZEKPalette::colour (ZEKPalette::controlBackground).brighter (0.05f);
    }

    g.setColour (bodyColour);
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (textColour);
    // The text is centred in the full bounds, not in the body, on a single line with JUCE's
    // default squeeze.
    g.drawFittedText (getButtonText(), 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1, 0.0f);
}
