/*
 * Draws the characteristics selector's tag buttons and applies their clicks to the preset library.
 * Columns come from addVocabulary, and each button reports its clicks to the selector. In filter
 * mode a click adds or removes a library tag filter; in tagging mode it edits the current preset's
 * tags. After each library notification, updateButtonStates relights every button with
 * dontSendNotification, so relighting never feeds back into buttonClicked. The fx button is
 * matched through the library's fx filter tag rather than through its own name.
 */
#include "gui/browser/OrvanePresetFilterSelector.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/TagVocabulary.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "presets/ZEKPresetEntry.h"
#include "presets/ZEKPresetManagerBase.h"

namespace
{
// Whether a tag of a preset counts as the "fx" characteristic (every form
// the library accepts for it).
bool isFxForm (const juce::String& tag)
{
    // One default entry serves as the template; each call works on a copy, so the probe itself
    // never gains tags.
    static const ZEKPresetEntry probe;
    ZEKPresetEntry single (probe);
    single.tags.add (tag);
    // The library's own test decides, so every form it accepts as fx is recognised here.
    return ZEKPresetManagerBase::recordHasFilterTag (single, ZEKPresetManagerBase::fxFilterTag);
}
} // namespace

//==============================================================================
FilterSelectorButton::FilterSelectorButton (const juce::String& tag, OrvaneFilterColumn* column)
    : juce::ToggleButton (tag), owner (column)
{
    setName (tag);
    // The click toggles the state before listeners run, so buttonClicked reads the new state.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Font FilterSelectorButton::getFont()
{
    // fontHeight is clamped to 0.1 through 10000, so a zero or negative value still gives a usable
    // font; paintButton then sets the height to 13.
    return getDefaultFontManager().getButtonFont().withHeight (juce::jlimit (0.1f, 10000.0f, fontHeight));
}

void FilterSelectorButton::paintButton (juce::Graphics& g, bool mouseOver, bool pressed)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool on = getToggleState();
    g.setColour (juce::Colour (0xFF000000));
    // A black pill, then a fill inset by one pixel, which leaves a one-pixel outline; a radius of
    // half the height gives round ends.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, (float) (h / 2));
    g.setColour (on ? juce::Colour (0xFF353535) : ZEKPalette::colour (ZEKPalette::controlBackground));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), (float) ((h - 2) / 2));
    if (mouseOver && ! on)
    {
        g.setColour (juce::Colour (0xFF222222));
        g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), (float) ((h - 2) / 2));
    }
    g.setFont (getFont().withHeight (13.0f));
    g.setColour (on ? ZEKPalette::colour (ZEKPalette::accent)
                    : ZEKPalette::colour (mouseOver ? ZEKPalette::text : ZEKPalette::dimText));
    // The text drops by one pixel while the button is pressed.
    g.drawText (getName(), 0, pressed ? 1 : 0, w, h, juce::Justification::centred, false);
}

//==============================================================================
OrvaneFilterColumn::OrvaneFilterColumn (OrvanePresetFilterSelector* selector, const juce::String& columnTitle)
    : owner (selector), title (columnTitle), titleFont (getDefaultFontManager().getColumnFont())
{
    setWantsKeyboardFocus (false);
}

void OrvaneFilterColumn::addButton (const juce::String& text)
{
    auto* button = new FilterSelectorButton (text, this);
    // The selector, not the column, listens to every button.
    button->addListener (owner);
    buttons.add (button);
    addAndMakeVisible (button);
}

void OrvaneFilterColumn::resized()
{
    // Buttons start below the 18-pixel title; y is truncated after each step, so 23.65 acts as 23
    // and buttons sit at 24, 47, 70 and 93.
    double y = 24.0;
    for (auto* button : buttons)
    {
        button->setBounds (0, (int) y, getWidth(), 17);
        y = (double) (int) (y + 23.65);
    }
}

void OrvaneFilterColumn::paint (juce::Graphics& g)
{
    g.setFont (titleFont.withHeight (13.0f));
    g.setColour (ZEKPalette::colour (ZEKPalette::dimText));
    g.drawFittedText (title, 6, 2, getWidth() - 6, 18, juce::Justification::centredLeft, 1);
}

//==============================================================================
OrvanePresetFilterSelector::OrvanePresetFilterSelector (ZEKPresetManagerInterface* presetLibrary)
    : library (presetLibrary)
{
    setWantsKeyboardFocus (false);
    if (library != nullptr)
        library->addListener (this);
}

OrvanePresetFilterSelector::~OrvanePresetFilterSelector()
{
    if (library != nullptr)
        library->removeListener (this);
    // Clearing here deletes the columns and their buttons while the selector is still whole.
    columns.clear();
}

void OrvanePresetFilterSelector::addColumn (const juce::String& title)
{
    auto* column = new OrvaneFilterColumn (this, title);
    addAndMakeVisible (column);
    columns.add (column);
    // Every column is placed again on each add; resized later replaces these provisional bounds.
    for (int i = 0; i < columns.size(); ++i)
        columns[i]->setBounds (i * 90, 0, 150, 18);
}

void OrvanePresetFilterSelector::addVocabulary()
{
    for (const auto& column : tagvocabulary::columns)
        addColumn (column.title);
    // Columns are matched to vocabulary entries by index; an index with no column is skipped.
    for (size_t c = 0; c < tagvocabulary::columns.size(); ++c)
        if ((int) c < columns.size())
            for (auto* tag : tagvocabulary::columns[c].tags)
                columns[(int) c]->addButton (tag);
}

FilterSelectorButton* OrvanePresetFilterSelector::findButton (const juce::String& tag) const
{
    // The first match wins, so if a tag appears in two columns, only the earlier column's button
    // is returned.
    for (auto* column : columns)
        for (auto* button : column->buttons)
            if (button->getName() == tag)
                return button;
    return nullptr;
}

void OrvanePresetFilterSelector::updateButtonStates()
{
    ZEKPresetEntry* current = library != nullptr ? library->getCurrentPreset() : nullptr;
    juce::StringArray source;
    if (library != nullptr)
    {
        // With no library, or in tagging mode with no current preset, the source stays empty and
        // every button goes dark.
        if (mode == filterMode)
            source = library->getTagFilters();
        else if (current != nullptr)
            source = current->tags;
    }

    for (auto* column : columns)
    {
        for (auto* button : column->buttons)
        {
            const auto name = button->getName();
            bool on = false;
            // In filter mode fx is lit by the fx filter tag; in tagging mode the library's test on
            // the preset decides, so any accepted fx form lights it.
            if (name == tagvocabulary::fx)
            {
                if (mode == filterMode)
                    on = source.contains (ZEKPresetManagerBase::fxFilterTag);
                else if (current != nullptr)
                    on = ZEKPresetManagerBase::recordHasFilterTag (*current, ZEKPresetManagerBase::fxFilterTag);
            }
            else
            {
                on = source.contains (name);
            }
            button->setToggleState (on, juce::dontSendNotification);
        }
    }
}

void OrvanePresetFilterSelector::tagCurrentPreset (const juce::String& tag, bool on)
{
    auto* current = library->getCurrentPreset();
    // With no current preset, relighting from the library undoes the toggle the click just made.
    if (current == nullptr)
    {
        updateButtonStates();
        return;
    }

    // The snapshot means the preset is marked modified only when its tags actually changed.
    const juce::StringArray before = current->tags;
    if (on)
    {
        library->addTagToCurrentPreset (tag);
    }
    else if (tag == tagvocabulary::fx)
    {
        // Turning fx off removes every tag the library counts as fx; the loop walks the snapshot
        // because removal changes the live list.
        for (const auto& held : before)
            if (isFxForm (held))
                library->removeTagFromCurrentPreset (held);
    }
    else
    {
        library->removeTagFromCurrentPreset (tag);
    }

    if (current->tags != before)
        library->markCurrentPresetModified();
    // Relights from the preset itself, so each button shows what the library actually stored.
    updateButtonStates();
}

void OrvanePresetFilterSelector::buttonClicked (juce::Button* button)
{
    if (button == nullptr || library == nullptr)
        return;
    juce::String tag = button->getName();
    const bool on = button->getToggleState();

    if (mode == filterMode)
    {
        if (on)
            library->addTagFilter (tag);
        else
            library->removeTagFilter (tag);
    }
    else
    {
        tagCurrentPreset (tag, on);
    }
}

void OrvanePresetFilterSelector::presetManagerChanged (int code, int)
{
    // Every notification relights the buttons; only a change of current preset in tagging mode
    // also repaints.
    updateButtonStates();
    if (code == PresetLibraryCode::currentPresetChanged && mode == taggingMode)
        repaint();
}

void OrvanePresetFilterSelector::resized()
{
    const int h = getHeight();
    for (int i = 0; i < columns.size(); ++i)
        columns[i]->setBounds (8 + 90 * i, 0, 76, h);
}

void OrvanePresetFilterSelector::paint (juce::Graphics& g)
{
    if (mode != taggingMode)
        return;
    g.setColour (ZEKPalette::colour (ZEKPalette::accent).withAlpha ((juce::uint8) 0x33));
    // The tagging backdrop spans from y 18 to 13 pixels above the bottom.
    g.fillRoundedRectangle (4.0f, 18.0f, (float) (getWidth() - 6), (float) (getHeight() - 31), 6.0f);
}
