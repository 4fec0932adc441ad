/*
 * Builds and paints one filter-type toggle. The constructor maps the created position to a filter
 * type for the layout and loads that type's glyph from embedded PNG data. paintButton asks lookFor
 * for colours, which depend on the toggle, hover and press state plus the module's enabled flag
 * and alpha. It then draws a fixed rounded plate and the glyph, tinted in the look's glyph colour.
 */
#include "gui/effects/ZEKFilterTypeSelectButton.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKPalette.h"

namespace
{
// Created position -> filter type. The dual layout puts low-pass in the top
// row, band-pass (24 dB left) in the middle and high-pass at the bottom.
constexpr int singlePictures[6] = { 0, 1, 2, 3, 4, 5 };
// In the dual layout, position 3 (second row, right) shows type 1 (BP12), and position 4 (third
// row, left) shows type 2 (HP12).
constexpr int dualPictures[6] = { 0, 3, 4, 1, 2, 5 };

// alphaByte truncates rather than rounds, so faintWhite (0.1f) gets alpha 25.
juce::Colour faintWhite (float alpha) { return juce::Colours::white.withAlpha (alphaByte (alpha)); }
} // namespace

ZEKFilterTypeSelectButton::ZEKFilterTypeSelectButton (int indexIn, bool dualLayout, juce::Colour accentIn)
    : juce::ToggleButton ("wave selector"), index (indexIn), accent (accentIn)
{
    refuseKeyboardFocus (*this);
    // The picture stays invalid only when the index lies outside 0..5, because pictureFor then
    // gives -1 and glyphFor an empty image; paintButton checks for this.
    picture = glyphFor (pictureFor (indexIn, dualLayout));
}

int ZEKFilterTypeSelectButton::pictureFor (int i, bool dualLayout) noexcept
{
    // Out-of-range positions give -1 so that glyphFor returns an empty image instead of indexing
    // past the tables.
    if (i < 0 || i > 5)
        return -1;
    return dualLayout ? dualPictures[i] : singlePictures[i];
}

juce::Image ZEKFilterTypeSelectButton::glyphFor (int type)
{
    // The table is a function-local static, built once on the first call and shared by every
    // button.
    static const struct { const char* data; int size; } glyphs[6] = {
        { BinaryData::filterTypeIcon0_png, BinaryData::filterTypeIcon0_pngSize },
        { BinaryData::filterTypeIcon1_png, BinaryData::filterTypeIcon1_pngSize },
        { BinaryData::filterTypeIcon2_png, BinaryData::filterTypeIcon2_pngSize },
        { BinaryData::filterTypeIcon3_png, BinaryData::filterTypeIcon3_pngSize },
        { BinaryData::filterTypeIcon4_png, BinaryData::filterTypeIcon4_pngSize },
        { BinaryData::filterTypeIcon5_png, BinaryData::filterTypeIcon5_pngSize },
    };
    if (type < 0 || type > 5)
        return {};
    // JUCE's image cache can hand back the already-decoded image for the same data on later calls.
    return juce::ImageCache::getFromMemory (glyphs[type].data, glyphs[type].size);
}

ZEKFilterTypeSelectButton::Look ZEKFilterTypeSelectButton::lookFor (bool on, bool over, bool down) const noexcept
{
    const auto control = ZEKPalette::colour (ZEKPalette::controlBackground);
    // Switched-on state: enabled buttons show the accent glyph; disabled ones show a faint white
    // whose alpha ranges from 0.1 to 0.3 with moduleAlpha.
    if (on)
        return moduleEnabled ? Look { juce::Colour (0xFF353535), accent }
                             : Look { juce::Colour (0xFF232323), faintWhite (0.1f + 0.2f * moduleAlpha) };
    // Not under the mouse: only a press on an enabled module shows the accent; otherwise the glyph
    // fades from 0.1 to 0.5 alpha with moduleAlpha.
    if (! over)
        return (down && moduleEnabled) ? Look { control, accent } : Look { control, faintWhite (0.1f + 0.4f * moduleAlpha) };
    // Pressed under the mouse sets the gradient flag, so paintButton ignores this look's
    // background colour.
    if (down)
        return Look { juce::Colour (0xFF1C1C1C), moduleEnabled ? accent : faintWhite (0.1f + 0.4f * moduleAlpha), true };
    // 255 - (255 - c) / 1.05 per channel: 0xFF282828
    auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / 1.05f); };
    // The cast truncates each channel and keeps the control colour's alpha unchanged.
    return Look { juce::Colour (up (control.getRed()), up (control.getGreen()), up (control.getBlue()), control.getAlpha()),
                  faintWhite (0.1f + 0.4f * moduleAlpha) };
}

void ZEKFilterTypeSelectButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto look = lookFor (getToggleState(), over, down);
    // The gradient runs from the top edge down to y = 13, two pixels short of the plate's height.
    if (look.gradient)
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1C1C1C), 0.0f, juce::Colour (0xFF232323), 13.0f));
    else
        g.setColour (look.background);
    // The plate is always 33 x 15 from the origin, whatever bounds the parent gives.
    g.fillRoundedRectangle (0.0f, 0.0f, 33.0f, 15.0f, 3.0f);

    if (picture.isValid())
    {
        g.setColour (look.glyph);
        // The glyph is drawn at half its pixel size from offset (6, 3). The final true fills the
        // image's alpha with the current colour, so the glyph takes look.glyph.
        g.drawImage (picture, 6, 3, picture.getWidth() / 2, picture.getHeight() / 2,
                     0, 0, picture.getWidth(), picture.getHeight(), true);
    }
}
