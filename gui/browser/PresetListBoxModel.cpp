/*
 * Provides the preset list's rows and the reactions to them. refreshComponentForRow reuses or
 * creates a row component and fills it from the library's filtered record for that row. A star
 * click edits the record's tags and has the library rewrite the file, restoring the old state and
 * telling the list when that fails. A selection change asks the library to load the preset, and on
 * failure forgets a vanished preset and returns the selection to the current one.
 */
#include "gui/browser/PresetListBoxModel.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserNotices.h"
#include "gui/browser/ZEKPresetListBox.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "presets/ZEKPresetEntry.h"

namespace
{
// Compared case-sensitively, so "Favorites" does not count.
constexpr const char* favouriteTag = "favorites";
}

ZEK_PresetFavoriteButton::ZEK_PresetFavoriteButton()
    : juce::Button ("Favorite")
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (icon);
}

ZEK_PresetListBoxComponent::ZEK_PresetListBoxComponent (ZEKPresetManagerInterface* presetLibrary)
    : library (presetLibrary)
{
    // The row lets clicks through to the list so a click selects it, while its children, the star,
    // still receive their own clicks.
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (false);
    star.icon.colour = ZEKPalette::argb[ZEKPalette::mutedGrey];
    star.addListener (this);
    addAndMakeVisible (star);
}

bool ZEK_PresetListBoxComponent::isFavourite (const juce::StringArray& tags)
{
    return tags.contains (favouriteTag, false);
}

void ZEK_PresetListBoxComponent::resized()
{
    // The star takes the rightmost 48 px at full height.
    star.setBounds (getWidth() - 48, 0, 48, getHeight());
    star.repaint();
}

void ZEK_PresetListBoxComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (selected)
    {
        g.setColour (juce::Colour (0xFF353535));
        // The highlight is a pill from x 13; for example, a 24 px row gets a corner radius of 10.
        g.fillRoundedRectangle (13.0f, 1.0f, (float) (w - 22), (float) (h - 2), (float) ((h - 4) / 2));
        g.setColour (ZEKPalette::colour (ZEKPalette::accent));
    }
    else
    {
        g.setColour (ZEKPalette::colour (ZEKPalette::dimText));
    }
    g.setFont (getDefaultFontManager().getListFont().withHeight (14.0f));
    g.drawFittedText (name, 24, 0, w - 10, h, juce::Justification::centredLeft, 1);
}

void ZEK_PresetListBoxComponent::buttonClicked (juce::Button* button)
{
    if (button != &star || library == nullptr)
        return;
    auto* record = library->getFilteredPreset (row);
    if (record == nullptr)
        return;   // the list shrank since this row was shown

    // The tags and the tint are copied so a failed write can put both back exactly.
    const juce::StringArray before = record->tags;
    const juce::uint32 tintBefore = star.icon.colour;
    const bool wasFavourite = isFavourite (record->tags);

    star.icon.colour = wasFavourite ? plainTint : favouriteTint;
    star.icon.repaint();
    if (wasFavourite)
    {
        // Walking backwards means each removal leaves the indexes still to be visited unchanged,
        // and every duplicate of the tag goes.
        for (int i = record->tags.size(); --i >= 0;)
            if (record->tags[i] == favouriteTag)
                record->tags.remove (i);
    }
    else
    {
        record->tags.add (favouriteTag);
    }

    if (library->writePresetTags (row))
        return;

    // The row shows what the file holds; the library said why on standard error.
    record->tags = before;
    star.icon.colour = tintBefore;
    star.icon.repaint();
    // Name and problem are copied now because the record cannot be used after forgetGonePreset.
    const auto name = record->name;
    const auto problem = library->getFileProblem();
    // Taking the row off deletes the record and may reuse this row.
    auto* list = findParentComponentOfClass<ZEKPresetListBox>();
    if (library->forgetGonePreset (row))
    {
        if (list != nullptr)
            list->showNotice (browsernotices::gone (name));
        return;
    }
    if (list != nullptr)
        list->showNotice (browsernotices::starNotSaved (name, problem));
}

int PresetListBoxModel::getNumRows()
{
    return library != nullptr ? library->getNumFilteredPresets() : 0;
}

juce::Component* PresetListBoxModel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    // A recycled component of another type is deleted and replaced. When the row has no record,
    // the component is returned unchanged.
    auto* component = dynamic_cast<ZEK_PresetListBoxComponent*> (existing);
    if (component == nullptr)
    {
        delete existing;
        component = new ZEK_PresetListBoxComponent (library);
    }
    auto* record = library != nullptr ? library->getFilteredPreset (row) : nullptr;
    if (record == nullptr)
        return component;

    component->selected = isRowSelected;
    component->name = record->name;
    component->row = row;
    component->star.icon.colour = ZEK_PresetListBoxComponent::isFavourite (record->tags)
                                      ? ZEK_PresetListBoxComponent::favouriteTint
                                      : ZEK_PresetListBoxComponent::plainTint;
    component->star.icon.repaint();
    component->repaint();
    return component;
}

void PresetListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // -1 means the selection was cleared, so there is nothing to load.
    if (lastRowSelected == -1 || library == nullptr)
        return;
    auto* record = library->getFilteredPreset (lastRowSelected);
    // The name is taken before loading because the record may be forgotten afterwards.
    const auto name = record != nullptr ? record->name : juce::String();
    const int result = library->loadFilteredPreset (lastRowSelected);
    // Only the two failure results lead on. Every other result, including a successful load, ends
    // here.
    if (record == nullptr || (result != LoadResult::notLoadable && result != LoadResult::unreadable))
        return;

    // Not loaded: the row goes when its file is gone, and the selection goes
    // back to the preset that sounds.
    const auto problem = library->getFileProblem();
    const bool gone = library->forgetGonePreset (lastRowSelected);
    if (list == nullptr)
        return;
    list->showNotice (gone ? browsernotices::gone (name) : browsernotices::notLoaded (name, problem));
    list->selectCurrentPreset();
}
