/*
 * Sizes and paints the inner content of a bubble whose name and value texts the owner fills in.
 * Width comes from the measured text widths in the value-popup font, and the height is fixed.
 * paintContent splits that height into a name half and a value half.
 */
#include "gui/framework/ZEKPopupDisplayComponent.h"

#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

namespace
{
juce::Font popupFont()
{
    return getDefaultFontManager().getValuePopupFont();
}
} // namespace

ZEKPopupDisplayComponent::ZEKPopupDisplayComponent (juce::Component* owner)
    : ownerComponent (owner)
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ZEKPopupDisplayComponent::getContentSize (int& width, int& height)
{
    // If either text is empty the size is zero, so no bubble content is shown.
    if (nameText.isEmpty() || valueText.isEmpty())
    {
        width = 0;
        height = 0;
        return;
    }
    const auto font = popupFont();
    const int w1 = (int) std::ceil (font.getStringWidthFloat (nameText));
    const int w2 = (int) std::ceil (font.getStringWidthFloat (valueText));
    // Example: a name 42.3 pixels wide and a value 30 pixels wide give 43 + 10 = 53.
    width = juce::jmax (w1 + 10, w2 + 10);
    height = 50;
}

void ZEKPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    const int half = height / 2;
    g.setFont (popupFont());
    // Minimum scale 0 leaves JUCE's own squashing limit in force.
    g.setColour (ZEKPalette::colour (ZEKPalette::text));
    // The name starts 7 pixels down in the top half, and the value fills the bottom half; each may
    // wrap onto up to 5 lines.
    g.drawFittedText (nameText, 0, 7, width, half, juce::Justification::centred, 5, 0.0f);
    g.setColour (ZEKPalette::colour (ZEKPalette::accent));
    g.drawFittedText (valueText, 0, half, width, half, juce::Justification::centred, 5, 0.0f);
}
