/*
 * Draws one wave-shape toggle button. The constructor loads the shape's glyph once from embedded
 * PNG data. Each paint asks lookFor for a background and a glyph tint, worked out from the toggle
 * state, the pointer state and the module's enabled flag and alpha. It then fills a fixed 33 x 15
 * rounded rectangle and draws the glyph over it at half its pixel size.
 */
#include "gui/slots/ZEKWaveformSelectButton.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKPalette.h"

ZEKWaveformSelectButton::ZEKWaveformSelectButton (const juce::String& name, int shape)
    : juce::ToggleButton (name)
{
    refuseKeyboardFocus (*this);
    shapeImage = glyphFor (shape);
}

juce::Image ZEKWaveformSelectButton::glyphFor (int shape)
{
    static const struct { const char* data; int size; } glyphs[4] = {
        { BinaryData::waveShapeIcon0_png, BinaryData::waveShapeIcon0_pngSize },
        { BinaryData::waveShapeIcon1_png, BinaryData::waveShapeIcon1_pngSize },
        { BinaryData::waveShapeIcon2_png, BinaryData::waveShapeIcon2_pngSize },
        { BinaryData::waveShapeIcon3_png, BinaryData::waveShapeIcon3_pngSize },
    };
    // An invalid image is returned for any other shape, and paintButton then draws only the
    // background.
    if (shape < 0 || shape > 3)
        return {};
    // ImageCache keys the decoded image by its data, so buttons of the same shape share one
    // decode.
    return juce::ImageCache::getFromMemory (glyphs[shape].data, glyphs[shape].size);
}

ZEKWaveformSelectButton::Look ZEKWaveformSelectButton::lookFor (bool on, bool over, bool down) const noexcept
{
    Look look;
    const auto control = ZEKPalette::colour (ZEKPalette::controlBackground);
    // The cases go in order: on, then pressed under the pointer, then hovered. A button held down
    // with the pointer moved off it falls to the plain control colour.
    if (on)
        look.background = moduleEnabled ? juce::Colour (0xFF353535) : juce::Colour (0xFF232323);
    else if (over && down)
        look.background = juce::Colour (0xFF1C1C1C), look.gradient = true;
    else if (over)
    {
        // 255 - (255 - c) / 1.05 per channel: 0xFF282828
        auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / 1.05f); };
        // The control colour's alpha is kept unchanged.
        look.background = juce::Colour (up (control.getRed()), up (control.getGreen()), up (control.getBlue()), control.getAlpha());
    }
    else
        look.background = control;

    // The accent is used only when the module is enabled and the button is on or held. Otherwise
    // the glyph is white with opacity moduleAlpha * 0.2 + 0.1 when on, or moduleAlpha * 0.4 + 0.1
    // when off, e.g. 0.5 for an off button at alpha 1.
    if (moduleEnabled && (on || down))
        look.glyph = ZEKPalette::colour (ZEKPalette::accent);
    else
        look.glyph = juce::Colours::white.withAlpha (alphaByte (moduleAlpha * (on ? 0.2f : 0.4f) + 0.1f));
    return look;
}

void ZEKWaveformSelectButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto look = lookFor (getToggleState(), over, down);
    if (look.gradient)
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1C1C1C), 0.0f, juce::Colour (0xFF232323), 13.0f));
    else
        g.setColour (look.background);
    // The size is fixed and does not follow the component's bounds.
    g.fillRoundedRectangle (0.0f, 0.0f, 33.0f, 15.0f, 3.0f);

    if (shapeImage.isValid())
    {
        g.setColour (look.glyph);
        // The final true draws the glyph through its alpha channel with the current colour, so the
        // tint set above colours it.
        g.drawImage (shapeImage, 6, 3, shapeImage.getWidth() / 2, shapeImage.getHeight() / 2,
                     0, 0, shapeImage.getWidth(), shapeImage.getHeight(), true);
    }
}
