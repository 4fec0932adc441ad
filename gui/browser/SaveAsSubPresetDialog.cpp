/*
 * Saves the module alternative it was given as a named sub-preset through the editor's preset
 * library. The Save button and the Return key both go through act, which dispatches on the action
 * button's current name. saveNew checks the name and looks for it in the snapshot list of the
 * module's type. A match switches the dialog into overwrite mode, so the next action calls write
 * with the editor's text. write turns the library's result into either closing the dialog or a
 * message in messageLabel.
 */
#include "gui/browser/SaveAsSubPresetDialog.h"

#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "presets/OrvaneModuleSlotModel.h"
#include "presets/OrvanePresetManager.h"

SaveAsSubPresetDialog::SaveAsSubPresetDialog (ZEKEditorInterface* editorInterface, ModuleAlternative& moduleAlternative)
    : editor (editorInterface),
      promptLabel ("name:", {}, juce::Justification::centred, false, 15.0f),
      alternative (moduleAlternative),
      messageLabel ("info", {}, juce::Justification::centred, false, 10.0f)
{
    promptLabel.setCustomColour (juce::Colour (captionColour), true);
    promptLabel.setFont (textFont (15.0f));
    styleNameEditor (nameEditor, 12.0f, 32);
    nameEditor.addListener (this);
    styleMessageLabel (messageLabel, 10.0f);
    actionButton.setName ("Save");
    addAndMakeVisible (promptLabel);
    addAndMakeVisible (nameEditor);
    showButtonPair (actionButton, cancelButton, *this);
    addAndMakeVisible (messageLabel);
    // Ends in save mode. This renames the button, built as "OK", to "Save" and sets the first
    // prompt text.
    setOverwriteMode (false);
}

// act dispatches on the button's name, so switching the mode changes what both a click and Return
// do. The name editor is hidden in overwrite mode but keeps its text, which write then saves
// under.
void SaveAsSubPresetDialog::setOverwriteMode (bool overwrite)
{
    overwriteMode = overwrite;
    promptLabel.setText (overwrite ? "Overwrite existing subpreset?" : "Enter new subpreset name",
                         juce::dontSendNotification);
    nameEditor.setVisible (! overwrite);
    const juce::String action = overwrite ? "Overwrite" : "Save";
    actionButton.setName (action);
    if (actionButton.getButtonText() != action)
    {
        actionButton.setButtonText (action);
        actionButton.repaint();
    }
}

void SaveAsSubPresetDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The box is 333 by 129, centred. On a 1069 by 682 dialog, x0 = 534 - 166 = 368 and y0 = 341 -
    // 64 = 277.
    const int x0 = w / 2 - 166;
    const int y0 = h / 2 - 64;
    promptLabel.setBounds (x0, y0 + 25, 333, 15);
    nameEditor.setBounds (x0 + 39, y0 + 50, 256, 16);
    placeButtonPair (actionButton, cancelButton, y0 + 81);
    messageLabel.setBounds (x0, y0 + 110, 333, 15);
}

void SaveAsSubPresetDialog::paint (juce::Graphics& g)
{
    const int x0 = getWidth() / 2 - 166;
    const int y0 = getHeight() / 2 - 64;
    paintDimming (g);
    g.setColour (juce::Colour (boxColour));
    g.fillRect (x0, y0, 333, 129);
    g.setColour (juce::Colour (fieldColour));
    g.fillRoundedRectangle ((float) (x0 + 39), (float) (y0 + 47), 255.0f, 21.0f, 3.0f);
}

bool SaveAsSubPresetDialog::isOutsideBox (juce::Point<int> p) const
{
    // Fixed edges that do not follow getWidth or getHeight. They match the painted box when the
    // dialog is 1069 wide (368 to 701).
    return p.x <= 368 || p.x >= 702 || p.y <= 275 || p.y >= 406;
}

void SaveAsSubPresetDialog::buttonClicked (juce::Button* button)
{
    if (button != nullptr)
        act (button->getName());
}

void SaveAsSubPresetDialog::act (const juce::String& buttonName)
{
    // Any other name, such as the constructor's "OK", does nothing.
    if (buttonName == "Save")
        saveNew();
    else if (buttonName == "Overwrite")
        write (nameEditor.getText());
    else if (buttonName == "Cancel")
        close();
}

void SaveAsSubPresetDialog::saveNew()
{
    const auto name = acceptedName (nameEditor, messageLabel);
    // An empty result from acceptedName stops the save.
    if (name.isEmpty())
        return;
    auto* library = editor != nullptr ? editor->getPresetLibrary() : nullptr;
    // The type is -1 without a module. Only types from 0 to numSnapshotLists - 1 are searched; any
    // other type goes straight to write and leaves duplicates to the library.
    const int type = alternative.module != nullptr ? getModuleTypeOfModuleId (alternative.module->moduleId) : -1;
    if (library != nullptr && type >= 0 && type < OrvanePresetManager::numSnapshotLists)
    {
        for (auto* entry : library->getSnapshotList (type))
        {
            // An exact, case-sensitive match. It writes nothing yet: the dialog asks first, and a
            // later Overwrite action writes under the editor's text.
            if (entry->name == name)
            {
                setOverwriteMode (true);
                return;
            }
        }
    }
    write (name);
}

void SaveAsSubPresetDialog::write (const juce::String& name)
{
    auto* library = editor != nullptr ? editor->getPresetLibrary() : nullptr;
    // With no library, the result is notWritten, which falls to the default message below.
    const int result = library != nullptr ? library->saveSnapshot (alternative, name) : SnapshotResult::notWritten;
    // Only saved closes the dialog. Every other result leaves it open with the typed name and
    // keeps the current mode, overwrite included.
    switch (result)
    {
        case SnapshotResult::saved:
            close();
            break;
        case SnapshotResult::nameRefused:
            messageLabel.setText ("Invalid character used", juce::dontSendNotification);
            break;
        case SnapshotResult::nameInUse:
            messageLabel.setText ("Name already in use", juce::dontSendNotification);
            break;
        default:
            // With the library's reason when it gave one, as "save as" does.
            messageLabel.setText (library != nullptr && library->getFileProblem().isNotEmpty()
                                      ? "Not saved: " + library->getFileProblem()
                                      : juce::String ("Subpreset could not be saved"),
                                  juce::dontSendNotification);
            break;
    }
}
