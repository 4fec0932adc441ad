/*
 * A flat rounded text button. Each paint fills an outline shape, then a body one pixel in from
 * each edge, then the text. Every look comes from the public fields, which are read at paint time.
 */
#include "gui/framework/ZEK2dButton.h"

#include "gui/framework/ZEKFontManager.h"

ZEK2dButton::ZEK2dButton (const juce::String& name)
    : juce::TextButton (name)
{
    // Neither Tab nor a click gives this button keyboard focus.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Paint replaces this with the label font, so the small button font serves only until the
    // first paint.
    font = getDefaultFontManager().getSmallButtonFont().withHeight (fontHeight);
}

void ZEK2dButton::mouseEnter (const juce::MouseEvent& e)
{
    // Only forwards; the base class's hover handling is kept.
    juce::TextButton::mouseEnter (e);
}

void ZEK2dButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
}

void ZEK2dButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (outlineColour);
    // The outline fills the whole area, and the body drawn next covers all but a one-pixel rim;
    // for a 60×20 button the body is 58×18 at (1,1).
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
    // Pressed takes precedence over hover, and hover over normal.
    g.setColour (down ? downColour : (over ? overColour : normalColour));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 3.0f);

    font = getDefaultFontManager().getLabelFont().withHeight (fontHeight);
    // Because the font is rebuilt on every paint, clearing useKerning takes effect at the next
    // repaint.
    if (useKerning)
        font.setExtraKerningFactor (kerning);
    g.setFont (font);
    g.setColour (textColour);
    // The box keeps width w but starts at textOffsetX, so centred text moves by that offset; the
    // default -1 moves it one pixel left.
    g.drawText (getButtonText(), textOffsetX, 0, w, h, juce::Justification::centred, false);
}
