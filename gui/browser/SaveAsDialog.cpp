/*
 * Runs the save-as dialog drawn over a dimmed page. The constructor pre-fills name, author and
 * note from the current preset and chooses a bank. Save walks through save's checks in order,
 * namely an acceptable name, an unused name and a chosen bank, before asking the library to write.
 * The dialog closes only on success; every refusal or failure is reported in the message label,
 * leaving it open. The editors, combo, backdrops and the hit test in isOutsideBox all use fixed
 * coordinates of one 312×343 box and must move together.
 */
#include "gui/browser/SaveAsDialog.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserActions.h"
#include "gui/framework/ZEKPalette.h"
#include "presets/ZEKPresetEntry.h"
#include "presets/ZEKPresetManagerBase.h"

SaveAsDialog::SaveAsDialog (ZEKPresetManagerInterface* presetLibrary)
    : library (presetLibrary), messageLabel ({}, {}, juce::Justification::centred, false, 14.0f)
{
    for (auto* editor : { &nameEditor, &authorEditor, &noteEditor })
    {
        // All three editors get the 32-character limit here; the note's limit is raised to 100
        // just after.
        styleNameEditor (*editor, 14.0f, 32);
        editor->setLookAndFeel (&lookAndFeel);
        editor->addListener (this);
    }
    noteEditor.setInputRestrictions (100);
    noteEditor.setMultiLine (true, true);
    // Return does not break lines in the note, although it wraps.
    noteEditor.setReturnKeyStartsNewLine (false);

    bankCombo.setLookAndFeel (&lookAndFeel);
    bankCombo.setColour (juce::ComboBox::textColourId, ZEKPalette::colour (ZEKPalette::accent));
    bankCombo.justification = juce::Justification::left;
    bankCombo.setJustificationType (juce::Justification::left);
    bankCombo.textFontHeight = 14.0f;
    bankCombo.arrowOffset = -6;
    bankCombo.addListener (this);
    bankCombo.setWantsKeyboardFocus (false);

    styleMessageLabel (messageLabel, 14.0f);
    for (auto* button : { &saveButton, &cancelButton })
    {
        styleButton (*button);
        button->addListener (this);
    }

    if (auto* current = library != nullptr ? library->getCurrentPreset() : nullptr)
    {
        // The suggested name differs from the current one so it does not clash straight away; for
        // example, "Pad" becomes "Pad_2".
        nameEditor.setText (current->name + "_2", true);
        authorEditor.setText (current->author, true);
        noteEditor.setText (current->note, true);
    }

    bankCombo.clear (juce::dontSendNotification);
    if (library != nullptr)
    {
        const auto& banks = library->getBankNames();
        for (int i = 0; i < banks.size(); ++i)
            bankCombo.addItem (banks[i], i + 1);
        // "My Sounds" is preselected when it exists, otherwise the first bank. With no banks
        // nothing is selected, which save reports.
        const int mySounds = banks.indexOf ("My Sounds");
        if (mySounds >= 0)
            bankCombo.setSelectedId (mySounds + 1, juce::dontSendNotification);
        else if (! banks.isEmpty())
            bankCombo.setSelectedId (1, juce::dontSendNotification);
    }

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &nameEditor, &authorEditor, &bankCombo, &noteEditor, &messageLabel, &saveButton, &cancelButton })
        addAndMakeVisible (child);
}

SaveAsDialog::~SaveAsDialog()
{
    // The custom look-and-feel is detached before the dialog's members are destroyed.
    for (auto* editor : { &nameEditor, &authorEditor, &noteEditor })
        editor->setLookAndFeel (nullptr);
    bankCombo.setLookAndFeel (nullptr);
}

void SaveAsDialog::resized()
{
    const int w = getWidth();
    nameEditor.setBounds (406, 216, 256, 20);
    authorEditor.setBounds (406, 276, 256, 20);
    bankCombo.setBounds (406, 336, 256, 20);
    noteEditor.setBounds (406, 396, 256, 43);
    // The two 114 px buttons sit 30 px apart, centred on the middle of the dialog.
    saveButton.setBounds (w / 2 - 129, 461, 114, 25);
    cancelButton.setBounds (w / 2 + 15, 461, 114, 25);
    messageLabel.setBounds (378, 493, 312, 10);
}

void SaveAsDialog::paint (juce::Graphics& g)
{
    paintDimming (g);
    g.setColour (juce::Colour (boxColour));
    g.fillRect (378.75f, 169.5f, 312.0f, 343.0f);

    g.setFont (textFont (14.0f));
    // Each backdrop starts 2.5 px above its widget; for example, the name editor sits at y 216 and
    // its backdrop at 213.5.
    const struct { const char* text; int y; float fieldY; float fieldH; } rows[] {
        { "Name", 196, 213.5f, 25.0f }, { "Author", 256, 273.5f, 25.0f },
        { "Bank", 316, 333.5f, 25.0f }, { "Note", 376, 393.5f, 47.0f },
    };
    for (const auto& row : rows)
    {
        g.setColour (juce::Colour (captionColour));
        g.drawText (row.text, 378, row.y, 312, 10, juce::Justification::centred, false);
        g.setColour (juce::Colour (fieldColour));
        g.fillRoundedRectangle (405.75f, row.fieldY, 256.0f, row.fieldH, 3.0f);
    }
}

bool SaveAsDialog::isOutsideBox (juce::Point<int> p) const
{
    // The box spans about x 378.75 to 690.75 and y 169.5 to 512.5. With the inclusive tests, x 378
    // counts as outside and x 379 as inside.
    return p.x <= 378 || p.x >= 691 || p.y <= 169 || p.y >= 513;
}

void SaveAsDialog::buttonClicked (juce::Button* button)
{
    buttonPairClicked (button, "Save", [this] { save(); });
}

void SaveAsDialog::save()
{
    if (library == nullptr)
        return;
    // An empty result means the name was not accepted, and saving stops.
    const auto name = acceptedName (nameEditor, messageLabel);
    if (name.isEmpty())
        return;
    if (library->presetNameExists (name))
    {
        messageLabel.setText ("Name already in use", juce::dontSendNotification);
        return;
    }
    const auto bank = bankCombo.getText();
    // An empty text also covers a combo that has items but no selection.
    if (bankCombo.getNumItems() == 0 || bank.isEmpty())
    {
        // No bank because the library folder cannot hold one: say that instead.
        const auto problem = library->getFolderProblem();
        messageLabel.setText (problem.isNotEmpty() ? problem : juce::String ("Create a bank first"), juce::dontSendNotification);
        return;
    }

    // The author and note are saved as typed. Any result other than the three named ones is
    // reported with the library's file problem.
    const int result = library->savePresetAsWithInfo (name, bank, authorEditor.getText(), noteEditor.getText());
    if (result == SaveResult::saved)
        close();
    else if (result == SaveResult::refused)
        messageLabel.setText ("Invalid character used", juce::dontSendNotification);
    else if (result == SaveResult::tooLarge)
        messageLabel.setText ("The preset is too large to save", juce::dontSendNotification);
    else
        messageLabel.setText ("Not saved: " + library->getFileProblem(), juce::dontSendNotification);
}
