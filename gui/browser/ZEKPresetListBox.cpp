/*
 * A list box over the library's filtered presets that follows library notifications and can show a
 * notice box. The notice is a child component that placeNotice sizes to its text and pins above
 * the bottom edge on every resize and every show. PressWatcher, registered for the list and all
 * its nested children, hides the notice on the next press. The mouse-down time stored by
 * showNotice keeps the press that caused the notice from closing it. The constructor links a
 * PresetListBoxModel back to this list, and the destructor unlinks it only if the link still
 * points here.
 */
#include "gui/browser/ZEKPresetListBox.h"

#include "gui/browser/PresetListBoxModel.h"
#include "gui/framework/KeyboardFocusRule.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include "app/ZEKPresetManagerInterface.h"

#include <cmath>

namespace zek_preset_list_box
{
namespace
{
// Pixels: the gap below the notice, its left and right insets, and the padding inside the box.
constexpr int noticeMargin = 4;
constexpr int noticeLeft = 13;
constexpr int noticeRight = 9;
constexpr int noticePadding = 6;
constexpr float noticeFontHeight = 13.0f;
// An alpha of 0xF2, so the rows show only faintly through the fill.
constexpr juce::uint32 noticeFill = 0xF2303030;
constexpr juce::uint32 noticeOutline = 0xFF606060;

juce::Font noticeFont()
{
    return getDefaultFontManager().getLabelFont().withHeight (noticeFontHeight);
}
} // namespace
} // namespace zek_preset_list_box

// The box of a notice: the message in the dialogs' yellow, wrapped.
class ZEKPresetListBox::Notice : public juce::Component
{
public:
    Notice()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    // The height the text needs at this width.
    int heightFor (int width) const
    {
        using namespace zek_preset_list_box;
        juce::GlyphArrangement glyphs;
        // Text wraps at the box width minus the padding on both sides. The height of all glyphs
        // plus both paddings gives the result: a measured 31.2 gives 32 + 12 = 44.
        glyphs.addJustifiedText (noticeFont(), text, 0.0f, 0.0f, (float) (width - 2 * noticePadding),
                                 juce::Justification::left);
        return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getHeight()) + 2 * noticePadding;
    }

    void paint (juce::Graphics& g) override
    {
        using namespace zek_preset_list_box;
        // Inset by half a pixel so the one-pixel outline sits inside the bounds.
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (juce::Colour (noticeFill));
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (juce::Colour (noticeOutline));
        g.drawRoundedRectangle (area, 5.0f, 1.0f);

        juce::GlyphArrangement glyphs;
        // The first line's baseline sits at padding plus the font's ascent, so the text's top
        // starts at the padding.
        glyphs.addJustifiedText (noticeFont(), text, (float) noticePadding, (float) noticePadding + noticeFont().getAscent(),
                                 (float) (getWidth() - 2 * noticePadding), juce::Justification::left);
        g.setColour (ZEKPalette::colour (ZEKPalette::accent));
        glyphs.draw (g);
    }

    juce::String text;
};

ZEKPresetListBox::ZEKPresetListBox (const juce::String& name, juce::ListBoxModel* model,
                                    ZEKPresetManagerInterface* presetLibrary)
    : ZEKListBox (name, model), library (presetLibrary), notice (std::make_unique<Notice>())
{
    setRowHeight (13);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00FFFFFF));
    // A click on a row loads; the keys stay with the window.
    KeyboardFocusRule::refuse (*this);
    addChildComponent (*notice);
    // The true flag also delivers presses on the rows, the scroll bar and the notice itself to the
    // watcher.
    addMouseListener (&pressWatcher, true);
    if (auto* presetModel = dynamic_cast<PresetListBoxModel*> (model))
        presetModel->list = this;
}

ZEKPresetListBox::~ZEKPresetListBox()
{
    removeMouseListener (&pressWatcher);
    // Unlinks only its own link, so a list that took the model over keeps it.
    if (auto* presetModel = dynamic_cast<PresetListBoxModel*> (getModel()))
        if (presetModel->list == this)
            presetModel->list = nullptr;
}

void ZEKPresetListBox::resized()
{
    ZEKListBox::resized();
    placeNotice();
}

void ZEKPresetListBox::showNotice (const juce::String& text)
{
    notice->text = text;
    // The time of the press being handled, or of the last one. PressWatcher skips that very press,
    // so a notice shown by a click stays after it.
    noticePress = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
    placeNotice();
    notice->setVisible (true);
    // Raised above the rows without taking focus.
    notice->toFront (false);
    notice->repaint();
}

void ZEKPresetListBox::hideNotice()
{
    notice->setVisible (false);
}

bool ZEKPresetListBox::isNoticeShowing() const noexcept
{
    return notice->isVisible();
}

juce::String ZEKPresetListBox::getNoticeText() const
{
    // Empty while hidden, even though the text is kept.
    return notice->isVisible() ? notice->text : juce::String();
}

juce::Rectangle<int> ZEKPresetListBox::getNoticeBounds() const
{
    return notice->getBounds();
}

void ZEKPresetListBox::placeNotice()
{
    using namespace zek_preset_list_box;
    // Under the rows' own highlight (13 to width - 9 of a row), clear of
    // the scroll bar whether or not it shows now.
    const int rowWidth = getWidth() - getViewport()->getScrollBarThickness();
    // A list 300 wide with an 8-pixel scroll bar gives rows 292 wide and a notice 270 wide.
    const int width = juce::jmax (0, rowWidth - noticeLeft - noticeRight);
    // Capped so the notice fits between the margins: a list 60 high allows at most 52.
    const int height = juce::jmin (notice->heightFor (width), juce::jmax (0, getHeight() - 2 * noticeMargin));
    notice->setBounds (noticeLeft, getHeight() - noticeMargin - height, width, height);
}

void ZEKPresetListBox::PressWatcher::mouseDown (const juce::MouseEvent& e)
{
    // A new press anywhere, on the notice included, hides it. The press recorded by showNotice
    // does not.
    if (owner.isNoticeShowing() && e.mouseDownTime != owner.noticePress)
        owner.hideNotice();
}

void ZEKPresetListBox::presetManagerChanged (int code, int)
{
    // After a rebuild, the rows are re-read before selecting, so the row index matches the new
    // list.
    if (code == PresetLibraryCode::filteredListRebuilt)
    {
        updateContent();
        selectCurrentPreset();
    }
    else if (code == PresetLibraryCode::currentPresetChanged)
    {
        selectCurrentPreset();
    }
}

void ZEKPresetListBox::selectCurrentPreset()
{
    if (library == nullptr)
        return;
    // -1 means the current preset is not in the filtered list.
    const int row = library->getCurrentFilteredIndex();
    if (row != -1)
        selectRow (row);
    else if (getNumSelectedRows() > 0)
        deselectAllRows();
}
