/*
 * Confirmation dialog for deleting the library's current preset. The preset name is read once, in
 * the constructor, into nameLabel; OK deletes through the library's deleteCurrentPreset. On
 * failure the reason goes into messageLabel. Because currentBoxHeight depends on whether that text
 * is empty, paint and isOutsideBox both extend the box by 40 from then on.
 */
#include "gui/browser/DeletePresetDialog.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserNotices.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "presets/ZEKPresetEntry.h"

DeletePresetDialog::DeletePresetDialog (ZEKEditorInterface* editorInterface)
    : editor (editorInterface),
      nameLabel ("name", {}, juce::Justification::centred, false, 14.0f),
      messageLabel ("message", {}, juce::Justification::centred, true, 14.0f)
{
    styleMessageLabel (nameLabel, 14.0f);
    nameLabel.setFont (textFont (14.0f));
    // With no editor, library or current preset, the name label stays empty; OK then closes
    // without deleting.
    if (auto* library = editor != nullptr ? editor->getPresetManager() : nullptr)
        if (auto* current = library->getCurrentPreset())
            nameLabel.setText (current->name, juce::dontSendNotification);
    addAndMakeVisible (nameLabel);
    styleMessageLabel (messageLabel, 14.0f);
    messageLabel.minimumHorizontalScale = 1.0f;
    addAndMakeVisible (messageLabel);
    showButtonPair (okButton, cancelButton, *this);
}

void DeletePresetDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const double x0 = w / 2 - 166.5;
    // y0 centres the 129-pixel box and does not move when a message appears, so the box grows
    // downward.
    const double y0 = h / 2 - 64.5;
    nameLabel.setBounds ((int) x0, (int) (y0 + 52), 333, 15);
    placeButtonPair (okButton, cancelButton, (int) (y0 + 81));
    // The message area is always 40 high, the gap between boxHeight and boxHeightWithMessage.
    messageLabel.setBounds ((int) x0 + 12, (int) (y0 + 116), 309, 40);
}

void DeletePresetDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const double x0 = w / 2 - 166.5;
    const double y0 = h / 2 - 64.5;
    paintCaptionedBox (g, x0, y0, "Delete the selected preset?", (float) currentBoxHeight());
}

bool DeletePresetDialog::isOutsideBox (juce::Point<int> p) const
{
    // The edges are fixed coordinates. The bottom edge moves from 406 to 446 while a message is
    // shown (406 + 169 - 129).
    return p.x <= 368 || p.x >= 702 || p.y <= 276 || p.y >= 406 + currentBoxHeight() - boxHeight;
}

void DeletePresetDialog::buttonClicked (juce::Button* button)
{
    buttonPairClicked (button, "OK", [this]
                       {
                           auto* library = editor != nullptr ? editor->getPresetManager() : nullptr;
                           // The name comes from the label set at construction, so the message can
                           // name the preset even after the call.
                           const auto name = nameLabel.getText();
                           // A delete that fails changes nothing: the dialog says why and stays.
                           if (library != nullptr && library->deleteCurrentPreset() == DeletePresetResult::notDeleted)
                           {
                               // Another OK after a failure tries the delete again; if that
                               // succeeds, the dialog closes.
                               messageLabel.setText (browsernotices::notDeleted (name, library->getFileProblem()),
                                                     juce::dontSendNotification);
                               repaint();
                               return;
                           }
                           close();
                       });
}
