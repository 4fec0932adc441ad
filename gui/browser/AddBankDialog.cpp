/*
 * Builds the new-bank dialog, lays out and paints its box about the component's centre, and turns
 * OK or Return into a bank creation. createBank checks the name and asks the library to create the
 * bank. On success it tells the main panel to refresh the bank folder and then asks to be closed.
 * Each failure writes its reason into the message label and leaves the dialog open.
 */
#include "gui/browser/AddBankDialog.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserActions.h"

AddBankDialog::AddBankDialog (ZEKPresetManagerInterface* presetLibrary)
    : library (presetLibrary), messageLabel ({}, {}, juce::Justification::centred, false, 10.0f)
{
    styleNameEditor (nameEditor, 12.0f, 32);
    nameEditor.addListener (this);
    styleMessageLabel (messageLabel, 10.0f);
    addAndMakeVisible (nameEditor);
    showButtonPair (okButton, cancelButton, *this);
    addAndMakeVisible (messageLabel);
}

void AddBankDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // w / 2 is integer division before the subtraction: for a width of 1070, x0 = 535 - 166.5 =
    // 368.5.
    const double x0 = w / 2 - 166.5;
    const double y0 = h / 2 - 64.5;
    // The editor sits inside the field that paint fills at (x0 + 39, y0 + 47), 255 x 21.
    nameEditor.setBounds ((int) (x0 + 39), (int) (y0 + 50), 256, 16);
    placeButtonPair (okButton, cancelButton, (int) (y0 + 81));
    messageLabel.setBounds ((int) x0, (int) (y0 + 110), 333, 15);
}

void AddBankDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const double x0 = w / 2 - 166.5;
    const double y0 = h / 2 - 64.5;
    paintCaptionedBox (g, x0, y0, "Enter new bank name");
    g.setColour (juce::Colour (fieldColour));
    g.fillRoundedRectangle ((float) (x0 + 39), (float) (y0 + 47), 255.0f, 21.0f, 3.0f);
}

bool AddBankDialog::isOutsideBox (juce::Point<int> p) const
{
    // Fixed numbers that do not follow x0 and y0. They match the box drawn in a 1070 x 682
    // component, which runs from 368.5 to 701.5 across and from 276.5 to 405.5 down.
    return p.x <= 368 || p.x >= 702 || p.y <= 276 || p.y >= 406;
}

void AddBankDialog::buttonClicked (juce::Button* button)
{
    // Only the button named OK creates a bank; Cancel closes the dialog.
    buttonPairClicked (button, "OK", [this] { createBank(); });
}

void AddBankDialog::createBank()
{
    if (library == nullptr)
        return;
    const auto name = acceptedName (nameEditor, messageLabel);
    // An empty result comes both from an empty editor and from a refused character. In the second
    // case acceptedName has already set the message.
    if (name.isEmpty())
        return;
    switch (library->createBank (name))
    {
        case CreateBankResult::made:
            // The bank list is asked to refresh before the close request goes out.
            sendActionMessage (BrowserActions::updateBankFolder);
            close();
            break;
        case CreateBankResult::existed:
            messageLabel.setText ("Name already in use", juce::dontSendNotification);
            break;
        case CreateBankResult::refused:
            messageLabel.setText ("Invalid character used", juce::dontSendNotification);
            break;
        // Any other result, including one outside the three named values, shows the library's file
        // problem with its first letter raised. For example, "is a file" becomes "Is a file". If
        // there is no file problem, a general text is shown.
        default:
        {
            // The cause when the library knows it ("... is a file, not a folder").
            const auto problem = library->getFileProblem();
            messageLabel.setText (problem.isNotEmpty() ? problem.substring (0, 1).toUpperCase() + problem.substring (1)
                                                       : juce::String ("Bank folder could not be created"),
                                  juce::dontSendNotification);
            break;
        }
    }
}
