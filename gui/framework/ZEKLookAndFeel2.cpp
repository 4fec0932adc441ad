/*
 * Customises the inherited look-and-feel: it installs its own font manager at construction, draws
 * popup menu items itself, forwards document-window buttons to the base class and fills table
 * headers with one flat palette colour. To draw a menu item it takes slices off the item
 * rectangle: an icon strip on the left, the submenu arrow and a 3-pixel gap on the right. The
 * label then goes into what is left, and any shortcut text is drawn right-aligned in that same
 * space.
 */
#include "gui/framework/ZEKLookAndFeel2.h"

#include "gui/framework/OrvaneFontManager.h"
#include "gui/framework/ZEKPalette.h"

using namespace juce;

// During construction the virtual call resolves to this class's override, so the font manager
// installed here is the one from createFontManager below.
ZEKLookAndFeel2::ZEKLookAndFeel2() { createFontManager(); }
ZEKLookAndFeel2::~ZEKLookAndFeel2() = default;

// Assigning through the unique_ptr frees any manager that was installed before.
void ZEKLookAndFeel2::createFontManager() { fontManager = std::make_unique<OrvaneFontManager>(); }

void ZEKLookAndFeel2::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                         bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                         const String& shortcutKeyText, const Drawable* icon,
                                         const Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // This places the two 1-pixel lines at the vertical middle; for a 20-pixel item 9 rows are
        // removed, so the lines fall on rows 9 and 10.
        r.removeFromTop (area.getHeight() / 2 - 1);
        g.setColour (Colour (0x33000000u));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x66FFFFFFu));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour passed by the caller wins over the menu's text colour, but a highlighted item still
    // switches to the highlighted text colour below.
    const auto textCol = textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.toFloat(), 5.0f);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textCol);
    }

    // This dims everything drawn after it (text, icon, dot and arrow), but not the highlight
    // already filled.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // Example: a 26-pixel item allows at most a 20-pixel font, so a 24-pixel menu font shrinks to
    // 20.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The strip is 5/4 of the row height, capped at the row width; a 22-pixel row gives a 27-pixel
    // strip.
    const auto strip = r.removeFromLeft (jmin ((r.getHeight() * 5) / 4, r.getWidth()));
    const auto iconArea = strip.reduced (3).toFloat();

    // An icon takes precedence over the tick; a ticked item with no icon gets a 4-by-4 dot, 5
    // pixels into the inset strip and centred vertically.
    if (icon != nullptr)
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    else if (isTicked)
        g.fillEllipse (iconArea.getX() + 5.0f, iconArea.getY() + iconArea.getHeight() / 2.0f - 2.0f, 4.0f, 4.0f);

    if (hasSubMenu)
    {
        // This is sized from the unshrunk menu font, so the arrow does not follow the height cap
        // above; the arrow is 0.6 of its height wide, which fits inside the strip it takes.
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowStrip = r.removeFromRight ((int) arrowH);
        const float ax = (float) arrowStrip.getX();
        const float cy = (float) (r.getY() + r.getHeight() / 2);
        Path arrow;
        arrow.addTriangle (ax, cy - 0.5f * arrowH, ax, cy + 0.5f * arrowH, ax + 0.6f * arrowH, cy);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto f2 = font;
        f2.setHeight (f2.getHeight() * 0.75f);
        f2.setHorizontalScale (0.95f);
        g.setFont (f2);
        g.drawText (shortcutKeyText, r.toFloat(), Justification::centredRight, true);
    }
}

Button* ZEKLookAndFeel2::createDocumentWindowButton (int buttonType)
{
    return ZEKLookAndFeel::createDocumentWindowButton (buttonType);
}

void ZEKLookAndFeel2::drawTableHeaderBackground (Graphics& g, TableHeaderComponent& header)
{
    // Only the background is filled here.
    g.setColour (ZEKPalette::colour (ZEKPalette::controlBackground));
    g.fillRect (0, 0, header.getWidth(), header.getHeight());
}
