/*
 * Confirmation dialog for deleting one or more named banks. paint and resized place everything
 * from boxTop and extraHeight, so each extra name lowers the buttons by 15. OK tries each listed
 * bank, sends action messages so both folder lists refresh, and then either closes or shows the
 * failures in messageLabel. Because messageLabel's height feeds back into boxHeight, the box grows
 * downward for the message.
 */
#include "gui/browser/DeleteBankDialog.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserActions.h"
#include "gui/browser/BrowserNotices.h"
#include "gui/framework/ZEKPalette.h"

DeleteBankDialog::DeleteBankDialog (ZEKPresetManagerInterface* presetLibrary, const juce::StringArray& bankNames)
    : library (presetLibrary), messageLabel ("message", {}, juce::Justification::centred, true, 14.0f), names (bankNames)
{
    for (auto* button : { &okButton, &cancelButton })
    {
        styleButton (*button);
        button->addListener (this);
    }
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    styleMessageLabel (messageLabel, 14.0f);
    // A minimum horizontal scale of 1 stops the failure text from being squeezed sideways.
    messageLabel.minimumHorizontalScale = 1.0f;
    addAndMakeVisible (messageLabel);
}

void DeleteBankDialog::resized()
{
    const int w = getWidth();
    const double y0 = boxTop();
    // With three names extraHeight is 30, so both buttons move from y0 + 81 down to y0 + 111.
    okButton.setBounds (w / 2 - 129, (int) (y0 + 81 + extraHeight()), 114, 25);
    cancelButton.setBounds (w / 2 + 15, (int) (y0 + 81 + extraHeight()), 114, 25);
    // The message sits 35 pixels below the buttons' top. messageHeight is 0 until failures are
    // shown, so the label takes no room before that.
    messageLabel.setBounds ((int) (w / 2 - 166.5) + 12, (int) (y0 + 116 + extraHeight()), 309, messageHeight());
}

void DeleteBankDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const double x0 = w / 2 - 166.5;
    const double y0 = boxTop();
    paintDimming (g);
    g.setColour (juce::Colour (boxColour));
    // boxHeight counts the message but boxTop does not, so a message lengthens the box downward
    // without moving its top.
    g.fillRect ((float) x0, (float) y0, 333.0f, (float) boxHeight());
    g.setColour (juce::Colour (captionColour));
    g.setFont (textFont (15.0f));
    g.drawText (getPrompt(),
                (int) x0, (int) (y0 + 28), 333, 10, juce::Justification::centred, true);
    g.setColour (ZEKPalette::colour (ZEKPalette::accent));
    g.setFont (textFont (14.0f));
    // Each name gets its own 15-pixel line starting at y0 + 52; extraHeight counts these lines.
    for (int i = 0; i < names.size(); ++i)
        g.drawText (names[i], (int) x0, (int) (y0 + 52) + 15 * i, 333, 15, juce::Justification::centred, true);
}

bool DeleteBankDialog::isOutsideBox (juce::Point<int> p) const
{
    const double y0 = boxTop();
    // The left and right limits are fixed. The top and bottom follow boxTop and boxHeight, so they
    // move with the number of names and with the message.
    return p.x <= 368 || p.x >= 702 || p.y <= (int) y0 || p.y >= (int) (y0 + boxHeight()) + 1;
}

void DeleteBankDialog::buttonClicked (juce::Button* button)
{
    buttonPairClicked (button, "OK", [this]
                       {
                           // One by one, so each bank that stays is named with its
                           // reason; one gone since (an OK before) is done.
                           juce::StringArray notDeleted;
                           // With no library nothing is deleted, but the lists still refresh and
                           // the dialog closes.
                           if (library != nullptr)
                               for (const auto& name : names)
                                   if (library->getBankNames().contains (name) && library->deleteBank (name) < 0)
                                       notDeleted.add (browsernotices::notDeleted (name, library->getFileProblem()));
                           // Both lists refresh even after a partial failure, so the browser shows
                           // which banks remain.
                           sendActionMessage (BrowserActions::updateBankFolder);
                           sendActionMessage (BrowserActions::updatePresetFolder);
                           if (notDeleted.isEmpty())
                           {
                               close();
                               return;
                           }
                           // failures sets messageHeight; two failed banks give 8 + 68 = 76
                           // pixels. resized then moves the label and repaint draws the taller
                           // box.
                           failures = notDeleted.size();
                           messageLabel.setText (notDeleted.joinIntoString ("\n"), juce::dontSendNotification);
                           resized();
                           repaint();
                       });
}
