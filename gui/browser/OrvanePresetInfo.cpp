/*
 * Shows and edits the current preset's details in a side panel, kept in step with the library. The
 * constructor fills the labels and editors from the library's current record through updateInfo,
 * then subscribes, so presetManagerChanged re-reads the record whenever the current preset
 * switches. Typing in the author or note editor goes the other way: textEditorTextChanged writes
 * the text straight into the record and asks the library to mark the preset modified. The layout
 * and the rounded field backdrops use fixed pixel positions that resized and paint must keep
 * matching.
 */
#include "gui/browser/OrvanePresetInfo.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "presets/ZEKPresetEntry.h"

namespace
{
// Shared by every label built in the constructor's initialiser list.
const auto leftCentred = juce::Justification::centredLeft;

// `length` caps how many characters can be typed. The outline and shadow are made fully
// transparent, and the background matches the colour used in paint, so the rounded rectangles
// drawn there form the field's visible edge.
void styleField (juce::TextEditor& field, juce::TextEditor::Listener* listener, int length)
{
    field.setInputRestrictions (length);
    field.addListener (listener);
    field.setFont (getDefaultFontManager().getLabelFont().withHeight (13.0f));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF353535));
    field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    field.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    field.setColour (juce::TextEditor::textColourId, ZEKPalette::colour (ZEKPalette::text));
}
} // namespace

OrvanePresetInfo::OrvanePresetInfo (ZEKPresetManagerInterface* presetLibrary, juce::Button::Listener* buttonListener)
    : library (presetLibrary),
      nameLabel ({}, {}, leftCentred, false, 13.0f),
      authorCaption ("author:", "author", leftCentred, false, 13.0f),
      bankCaption ("bank:", "bank", leftCentred, false, 13.0f),
      bankLabel ({}, {}, leftCentred, false, 13.0f),
      noteCaption ("note:", "note", leftCentred, false, 13.0f),
      pcCaption ("pc:", "pc", leftCentred, false, 13.0f),
      pcLabel ({}, {}, leftCentred, false, 13.0f)
{
    setWantsKeyboardFocus (false);
    nameLabel.setCustomColour (ZEKPalette::colour (ZEKPalette::accent), true);
    for (auto* label : { &authorCaption, &bankCaption, &bankLabel, &noteCaption, &pcCaption, &pcLabel })
        label->setCustomColour (ZEKPalette::colour (ZEKPalette::text), true);

    styleField (authorField, this, authorLength);
    styleField (noteField, this, noteLength);
    noteField.setMultiLine (true, true);
    noteField.setReturnKeyStartsNewLine (true);
    noteField.setScrollbarsShown (true);

    characteristicsToggle.addListener (buttonListener);
    characteristicsToggle.customTextColours = true;
    characteristicsToggle.textOnColour = ZEKPalette::colour (ZEKPalette::accent);
    characteristicsToggle.textOffColour = ZEKPalette::colour (ZEKPalette::dimText);
    characteristicsToggle.font = characteristicsToggle.font.withHeight (13.0f);
    characteristicsToggle.customFillColours = true;
    characteristicsToggle.fillColour = juce::Colour (0xFF232323);
    characteristicsToggle.fillOverColour = juce::Colour (0xFF353535);
    characteristicsToggle.customBorderColours = true;
    characteristicsToggle.borderColour = juce::Colour (0xFF000000);
    characteristicsToggle.borderOverColour = juce::Colour (0xFF000000);
    characteristicsToggle.setClickingTogglesState (true);
    deleteButton.addListener (buttonListener);
    deleteButton.setWantsKeyboardFocus (false);
    deleteButton.setMouseClickGrabsKeyboardFocus (false);

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &nameLabel, &authorCaption, &authorField, &bankCaption, &bankLabel, &noteCaption, &noteField,
             &pcCaption, &pcLabel, &characteristicsToggle, &deleteButton })
        addAndMakeVisible (child);

    // The record is fetched before updateInfo so the fields show it at once. Without a library the
    // panel stays empty and never subscribes.
    if (library != nullptr)
        currentPreset = library->getCurrentPreset();
    updateInfo();
    if (library != nullptr)
        library->addListener (this);
}

OrvanePresetInfo::~OrvanePresetInfo()
{
    authorField.removeListener (this);
    noteField.removeListener (this);
    if (library != nullptr)
        library->removeListener (this);
}

void OrvanePresetInfo::updateInfo()
{
    if (currentPreset == nullptr)
    {
        // With no preset every field is blanked. The note is cleared with a change message, which
        // later reaches textEditorTextChanged; that handler finds no record and does nothing.
        nameLabel.setText ({}, juce::dontSendNotification);
        bankLabel.setText ({}, juce::dontSendNotification);
        pcLabel.setText ({}, juce::dontSendNotification);
        authorField.setText ({}, false);
        noteField.setText ({}, true);
        return;
    }

    // For example, a modified preset named "Pad" shows as "Pad*".
    nameLabel.setText (currentPreset->name + (currentPreset->modified ? "*" : ""), juce::dontSendNotification);
    authorField.setText (currentPreset->author, false);
    // This sends a change message. textEditorTextChanged then finds the record already equal to
    // the text, so showing a preset does not mark it modified.
    noteField.setText (currentPreset->note, true);
    // An unsaved new preset has no bank or MIDI address yet, so the pc row explains why.
    if (library != nullptr && library->isCurrentPresetNew())
    {
        bankLabel.setText ({}, juce::dontSendNotification);
        pcLabel.setText ("save preset to allow pc", juce::dontSendNotification);
    }
    else
    {
        bankLabel.setText (currentPreset->bank, juce::dontSendNotification);
        // For example, midiBank 2 and midiProgram 5 show as "Bank 2 - Program 5".
        pcLabel.setText ("Bank " + juce::String (currentPreset->midiBank) + " - Program "
                             + juce::String (currentPreset->midiProgram),
                         juce::dontSendNotification);
    }
}

void OrvanePresetInfo::presetManagerChanged (int code, int)
{
    // The argument is ignored, and every other library notification leaves the panel as it is.
    if (code != PresetLibraryCode::currentPresetChanged)
        return;
    currentPreset = library != nullptr ? library->getCurrentPreset() : nullptr;
    updateInfo();
}

void OrvanePresetInfo::textEditorTextChanged (juce::TextEditor& editor)
{
    // The record may have changed since this (asynchronous) message was sent.
    currentPreset = library != nullptr ? library->getCurrentPreset() : nullptr;
    if (currentPreset == nullptr)
        return;

    juce::String* field = nullptr;
    // The editors are matched by the names given in their member initialisers, so renaming an
    // editor silently stops its edits from reaching the record.
    if (editor.getName() == "Author")
        field = &currentPreset->author;
    else if (editor.getName() == "Note")
        field = &currentPreset->note;
    // Equal text means the change came from updateInfo rather than from typing, so the preset is
    // not marked modified. When `field` is set, currentPreset is non-null, which implies library
    // is non-null too.
    if (field == nullptr || *field == editor.getText())
        return;

    *field = editor.getText();
    library->markCurrentPresetModified();
}

void OrvanePresetInfo::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Only the name's width and the bottom row follow the panel's size; everything else sits at
    // fixed offsets that line up with the backdrops in paint.
    nameLabel.setBounds (3, 0, w - 10, 20);
    authorCaption.setBounds (3, 25, 66, 16);
    authorField.setBounds (70, 24, 156, 16);
    bankCaption.setBounds (3, 45, 66, 16);
    bankLabel.setBounds (72, 45, 156, 16);
    noteCaption.setBounds (3, 67, 66, 16);
    noteField.setBounds (70, 65, 156, 64);
    pcCaption.setBounds (3, 133, 170, 16);
    pcLabel.setBounds (60, 133, 170, 16);
    characteristicsToggle.setBounds (137, h - 20, 99, 17);
    deleteButton.setBounds (3, h - 25, 25, 25);
}

void OrvanePresetInfo::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF353535));
    // The three backdrops sit behind the author field, the bank label and the note field. Each
    // starts 10 px left of its widget (x 60 against 70), so the text sits inside the rounded end.
    g.fillRoundedRectangle (60.0f, 24.0f, 176.0f, 16.0f, 10.0f);
    g.fillRoundedRectangle (60.0f, 44.0f, 176.0f, 16.0f, 10.0f);
    g.fillRoundedRectangle (60.0f, 65.0f, 176.0f, 64.0f, 10.0f);
}
