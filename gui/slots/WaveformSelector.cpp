/*
 * Shows the wavetable chooser: a preview strip on top draws the hovered table with its name, and
 * below it a scrolling grid holds ten tables per row. The grid component sends mouse moves and
 * presses to hoverCell and chooseCell through positionAt. A press chooses a table and broadcasts a
 * change message, which the owning WaveformComponent applies while the chooser stays open. A
 * double-click toggles the cell's bit in the owner's marks, and paint shows the marks through line
 * or fill colour. A press on the preview, Escape, or input elsewhere while modal calls
 * owner->closeChooser, which deletes the chooser; an empty list shows a notice instead of the
 * grid.
 */
#include "gui/slots/WaveformSelector.h"

#include "dsp/WavetableEntry.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/WaveformComponent.h"

WaveformSelector::WaveformSelector (WaveformComponent* ownerIn, int oscillatorIn, int tableSlotIn, juce::Colour colourIn)
    : oscillator (oscillatorIn), tableSlot (tableSlotIn), owner (ownerIn), colour (colourIn)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    font = getDefaultFontManager().getLabelFont().withHeight (20.0f);
    // The table count is read once here; rows, width and the grid are all derived from it.
    tableCount = owner != nullptr ? owner->numTables() : 0;
    if (tableCount == 0)
        emptyNotice = emptyNoticeFor (owner != nullptr ? owner->wavetablesNotice() : juce::String());
    // Hover and choice start on the slot's current table, or -1 when it has none; & 1 keeps the
    // index within tableIndex's two entries.
    const int start = owner != nullptr ? owner->tableIndex[tableSlot & 1] : -1;
    hoverIndex = chosenIndex = start;
    // Rounds up: 23 tables give 3 rows.
    rows = tableCount / 10 + (tableCount % 10 != 0 ? 1 : 0);
    // The extra 14 px, the scroll bar thickness set below, is added only for more than 110 tables.
    width = 10 * cellWidth + (tableCount > 110 ? 14 : 0);
    contentHeight = cellHeight * rows + 100;

    shadow.setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x4C), 5, {}));
    setComponentEffect (&shadow);
    setAlwaysOnTop (true);

    viewport = std::make_unique<juce::Viewport> ("waves");
    viewport->setWantsKeyboardFocus (false);
    viewport->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*viewport);
    viewport->setBounds (0, (int) previewHeight + 1, width, height - (int) previewHeight);
    viewport->setScrollBarThickness (14);
    viewport->setScrollBarsShown (true, false);

    // marks may be null, and double-clicks then change nothing.
    grid = new WaveformSelectorViewportComponent (this, owner != nullptr ? owner->marksFor (tableSlot) : nullptr);
    grid->setSize (width, cellHeight * rows + 1);
    // The viewport owns the grid and deletes it, so resetting the viewport in the destructor frees
    // both.
    viewport->setViewedComponent (grid, true);
}

// Drops the owner's listener and detaches the shadow before the member holding it is destroyed.
WaveformSelector::~WaveformSelector()
{
    if (owner != nullptr)
        removeChangeListener (owner);
    setComponentEffect (nullptr);
    viewport.reset();
}

// Maps a grid point to list position column + 10 × row. Points left of or above the grid, right of
// the tenth column, or past the last table give -1.
int WaveformSelector::positionAt (juce::Point<int> p) const noexcept
{
    if (p.y < 0 || p.x < 0)
        return -1;
    const int column = p.x / cellWidth;
    if (column > 9)
        return -1;
    const int i = column + 10 * (p.y / cellHeight);
    return i < tableCount ? i : -1;
}

void WaveformSelector::hoverCell (int i)
{
    // Out-of-range and unchanged positions are ignored, so moving within one cell repaints
    // nothing.
    if (i < 0 || i >= tableCount || i == hoverIndex)
        return;
    const int old = hoverIndex;
    hoverIndex = i;
    // Repaints the preview strip and only the old and new cells, not the whole grid.
    repaint (0, 0, juce::jmin (getWidth(), grid->getWidth()), juce::jmin (getHeight(), (int) previewHeight));
    if (old >= 0)
        grid->repaint (grid->cellArea (old));
    grid->repaint (grid->cellArea (i));
}

// The change message is asynchronous: the owner applies chosenIndex when it arrives, or when
// closeChooser dispatches it.
void WaveformSelector::chooseCell (int i)
{
    if (i < 0 || i >= tableCount)
        return;
    // The clicked cell is what sounds, and the preview shows it.
    chosenIndex = i;
    hoverIndex = i;
    sendChangeMessage();
    repaint (0, 0, getWidth(), (int) previewHeight);
    grid->repaint();
}

void WaveformSelector::mouseDown (const juce::MouseEvent& e)
{
    // Only a press above previewHeight closes the chooser; presses in the grid reach the grid
    // component instead.
    if ((float) e.y < previewHeight && owner != nullptr)
        owner->closeChooser(); // deletes this
}

bool WaveformSelector::keyPressed (const juce::KeyPress& key)
{
    // Escape closes the chooser and reports the key as used; nothing of this object is touched
    // after closeChooser returns. Other keys go on unhandled.
    if (! key.isKeyCode (juce::KeyPress::escapeKey) || owner == nullptr)
        return false;
    owner->closeChooser(); // deletes this
    return true;
}

void WaveformSelector::inputAttemptWhenModal()
{
    // This is called while modal when input lands elsewhere, such as a click outside, and that
    // closes the chooser.
    if (owner != nullptr)
        owner->closeChooser(); // deletes this
}

void WaveformSelector::paint (juce::Graphics& g)
{
    // With no tables only the notice is drawn, wrapped 12 px in from each side.
    if (tableCount == 0)
    {
        g.fillAll (juce::Colours::black);
        g.setColour (ZEKPalette::colour (ZEKPalette::text));
        g.setFont (font.withHeight (15.0f));
        g.drawMultiLineText (emptyNotice, 12, 28, width - 24);
        return;
    }

    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, width, contentHeight);
    g.setColour (colour);
    g.drawLine (0.0f, previewHeight, (float) width, previewHeight);
    // The preview shows the hovered table, labelled and unframed, 10 px in from the sides and 95
    // px tall.
    drawTable (g, hoverIndex, 10, 3, width - 20, 95, false, true, juce::Colours::black, colour);
}

juce::String WaveformSelector::labelOf (const WavetableEntry& entry)
{
    // Number text, when present, leads the name, separated by a space.
    if (entry.numberText.isEmpty())
        return entry.displayName;
    return entry.numberText + " " + entry.displayName;
}

juce::String WaveformSelector::problemOf (const WavetableEntry& entry)
{
    return entry.readProblem.isEmpty() ? juce::String() : "unreadable: " + entry.readProblem;
}

juce::String WaveformSelector::emptyNoticeFor (const juce::String& cause)
{
    // A blank cause falls back to a fixed sentence; the install hint is appended in both cases.
    return "No wavetables to choose from.\n\n" + (cause.isEmpty() ? juce::String ("None were read.") : cause)
           + "\n\nThe factory set is installed with:\n    orvane_wavetables --install";
}

void WaveformSelector::drawTable (juce::Graphics& g, int i, int x, int y, int w, int h, bool framed, bool labelled,
                                  juce::Colour background, juce::Colour line) const
{
    // Positions outside the list, and entries shorter than level0Size, draw nothing at all, not
    // even the background.
    if (i < 0 || i >= tableCount || owner == nullptr)
        return;
    const auto* e = owner->entry (i);
    if (e == nullptr || e->levels[0].size() < (size_t) WavetableEntry::level0Size)
        return;

    g.setColour (background);
    g.fillRect (x + 1, y + 1, w - 1, h - 1);
    if (framed)
    {
        g.setColour (colour);
        g.drawRect (x + 1, y + 1, w - 1, h - 1, 2);
    }
    g.setColour (line);
    if (labelled)
    {
        g.setFont (font);
        g.drawText (labelOf (*e), x + 2, y + 2, 300, 30, juce::Justification::centredLeft, false);
    }

    // A table whose file gave none is crossed out, and the preview says why.
    if (e->readProblem.isNotEmpty())
    {
        const auto mark = ZEKPalette::colour (ZEKPalette::accent);
        g.setColour (mark);
        if (labelled)
        {
            g.setFont (font.withHeight (15.0f));
            g.drawText (problemOf (*e), x + 2, y + 32, w - 4, 24, juce::Justification::centredLeft, true);
        }
        else
        {
            g.drawLine ((float) x + 8.0f, (float) y + 6.0f, (float) (x + w) - 8.0f, (float) (y + h) - 6.0f, 1.5f);
            g.drawLine ((float) x + 8.0f, (float) (y + h) - 6.0f, (float) (x + w) - 8.0f, (float) y + 6.0f, 1.5f);
        }
        return;
    }

    // A tenth of the height is kept as margin above and below, with 20 px more at the top when
    // labelled. The preview (h = 95, y = 3) gives tenth 9, top 29, half 28 and a centre at 3 + 57
    // = 60. A 30 px grid cell gives tenth 3, half 12 and a centre 15 below its top.
    const int tenth = h / 10;
    int top = tenth, a = h - 2 * tenth;
    if (labelled)
    {
        top = tenth + 20;
        a = h - 2 * tenth - 20;
    }
    const int half = a / 2;
    const int mid = top + half;
    // Narrower than 9 px leaves no column to draw.
    if (w < 9)
        return;
    const auto& level = e->levels[0];
    // m = w - 8 points starting at x + 4: a 60 px cell gives 52 points with a step of about 39.4
    // samples.
    const int m = w - 8;
    const float step = 2048.0f / (float) m;
    juce::Path path;
    for (int j = 0; j < m; ++j)
    {
        const int s = juce::jlimit (0, WavetableEntry::level0Size - 1, (int) (step * (float) j));
        const float py = (float) mid - level[(size_t) s] * (float) half + (float) y;
        if (j == 0)
            path.startNewSubPath ((float) (x + 4 + j), py);
        else
            path.lineTo ((float) (x + 4 + j), py);
    }
    // Carries the curve to x + w - 4 at the last sample, so the right end matches the left inset.
    path.lineTo ((float) (x + w - 4), (float) mid - level[WavetableEntry::level0Size - 1] * (float) half + (float) y);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

//==============================================================================

WaveformSelectorViewportComponent::WaveformSelectorViewportComponent (WaveformSelector* selectorIn, juce::BigInteger* marksIn)
    : selector (selectorIn), marks (marksIn)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Rectangle<int> WaveformSelectorViewportComponent::cellArea (int i) const noexcept
{
    // A 60 × 30 cell shifted by 1 px and clipped to the grid: i = 23 gives column 3, row 2 and
    // (181, 61, 60, 30).
    const int c = i % 10, r = i / 10;
    return juce::Rectangle<int> (60 * c + 1, 30 * r + 1, 60, 30).getIntersection (getLocalBounds());
}

void WaveformSelectorViewportComponent::mouseMove (const juce::MouseEvent& e)
{
    selector->hoverCell (selector->positionAt (e.getPosition()));
}

void WaveformSelectorViewportComponent::mouseDown (const juce::MouseEvent& e)
{
    // Presses off any cell give -1, which chooseCell ignores.
    selector->chooseCell (selector->positionAt (e.getPosition()));
}

void WaveformSelectorViewportComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int i = selector->positionAt (e.getPosition());
    // Toggles the cell's bit in the owner's mark set; with no marks, or off any cell, nothing
    // happens.
    if (i < 0 || marks == nullptr)
        return;
    marks->setBit (i, ! (*marks)[i]);
    repaint();
}

void WaveformSelectorViewportComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int rows = selector->rows;
    if (rows == 0)
        return;   // the chooser says why there is no table
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x3F));
    // Nine column separators at 60 px spacing, then a line between each pair of rows.
    for (int x = 60; x <= 540; x += 60)
        g.drawLine ((float) x, 0.0f, (float) x, (float) h);
    for (int r = 1; r < rows; ++r)
        g.drawLine (0.0f, (float) (30 * r), (float) w, (float) (30 * r));

    // Marked cells that are not chosen get a fill at a fifth of each slot-colour channel.
    const auto dimmed = juce::Colour ((juce::uint8) (selector->colour.getRed() * 0.2f),
                                      (juce::uint8) (selector->colour.getGreen() * 0.2f),
                                      (juce::uint8) (selector->colour.getBlue() * 0.2f),
                                      selector->colour.getAlpha());
    const auto clip = g.getClipBounds();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 10; ++c)
        {
            const int i = 10 * r + c;
            if (i >= selector->tableCount)
                break;
            // Cells outside the clip are skipped; the 61 × 31 test box covers the 1 px shift that
            // cellArea uses.
            if (! clip.intersects (juce::Rectangle<int> (60 * c, 30 * r, 61, 31)))
                continue;
            const bool marked = marks != nullptr && (*marks)[i];
            // The chosen cell is filled in the slot colour, with a white curve if marked and a
            // black one if not. Other cells have a white curve, a frame when hovered, and the
            // dimmed fill when marked.
            if (i == selector->chosenIndex)
                selector->drawTable (g, i, 60 * c, 30 * r, 60, 30, false, false, selector->colour,
                                     marked ? juce::Colours::white : juce::Colours::black);
            else
                selector->drawTable (g, i, 60 * c, 30 * r, 60, 30, i == selector->hoverIndex, false,
                                     marked ? dimmed : juce::Colours::black, juce::Colours::white);
        }
}
