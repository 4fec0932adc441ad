/*
 * Paints the inherited toggle as the word "note" in a 13-pixel label font, taking its colour from
 * the module state, the toggle state and hover.
 */
#include "gui/framework/ZEKNoteToggleButton.h"

#include "gui/framework/AlphaByte.h"
#include "gui/framework/WidgetDrawing.h"
#include "gui/framework/ZEKFontManager.h"

ZEKNoteToggleButton::ZEKNoteToggleButton (const juce::String& name, ZEKEditorInterface* e, int index)
    : ZEKToggleButton (name, e, index)
{
    font = getDefaultFontManager().getLabelFont().withHeight (13.0f);
}

void ZEKNoteToggleButton::paintButton (juce::Graphics& g, bool over, bool)
{
    g.setFont (font);
    juce::Colour colour (0xFF2A2A2A);
    // When the module is on and the toggle is off, alpha is moduleAlpha times 0.3 plus 0.7 when
    // hovered or 0.2 otherwise; moduleAlpha 1 while hovered gives full white.
    if (moduleEnabled)
        colour = getToggleState() ? ZEKPalette::colour (ZEKPalette::accent)
                                  : juce::Colours::white.withAlpha (alphaByte (moduleAlpha * 0.3f + (over ? 0.7f : 0.2f)));
    g.setColour (colour);
    g.drawText ("note", 0, 0, getWidth(), getHeight(), juce::Justification::left, false);
}
