#include "gui/browser/DeleteBankDialog.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserActions.h"
#include "gui/framework/ZEKPalette.h"

DeleteBankDialog::DeleteBankDialog (ZEKPresetManagerInterface* presetLibrary, const juce::StringArray& bankNames)
    : library (presetLibrary), names (bankNames)
{
    for (auto* button : { &okButton, &cancelButton })
    {
        styleButton (*button);
        button->addListener (this);
    }
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
}

void DeleteBankDialog::resized()
{
    const int w = getWidth();
    const double y0 = boxTop();
    okButton.setBounds (w / 2 - 129, (int) (y0 + 81 + extraHeight()), 114, 25);
    cancelButton.setBounds (w / 2 + 15, (int) (y0 + 81 + extraHeight()), 114, 25);
}

void DeleteBankDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const double x0 = w / 2 - 166.5;
    const double y0 = boxTop();
    paintDimming (g);
    g.setColour (juce::Colour (boxColour));
    g.fillRect ((float) x0, (float) y0, 333.0f, (float) boxHeight());
    g.setColour (juce::Colour (captionColour));
    g.setFont (textFont (15.0f));
    g.drawText (getPrompt(),
                (int) x0, (int) (y0 + 28), 333, 10, juce::Justification::centred, true);
    g.setColour (ZEKPalette::colour (ZEKPalette::accent));
    g.setFont (textFont (14.0f));
    for (int i = 0; i < names.size(); ++i)
        g.drawText (names[i], (int) x0, (int) (y0 + 52) + 15 * i, 333, 15, juce::Justification::centred, true);
}

bool DeleteBankDialog::isOutsideBox (juce::Point<int> p) const
{
    const double y0 = boxTop();
    return p.x <= 368 || p.x >= 702 || p.y <= (int) y0 || p.y >= (int) (y0 + boxHeight()) + 1;
}

void DeleteBankDialog::buttonClicked (juce::Button* button)
{
    buttonPairClicked (button, "OK", [this]
                       {
                           if (library != nullptr && ! names.isEmpty())
                               library->deleteBanks (names);
                           sendActionMessage (BrowserActions::updateBankFolder);
                           sendActionMessage (BrowserActions::updatePresetFolder);
                           close();
                       });
}
