#pragma once

// Asks before the listed banks are deleted. The names come as a list (bank
// names may hold commas or colons); the box grows with the list. When a bank
// could not be deleted, the dialog stays open and says which and why in a
// message below its buttons (the box grows down for it); the browser's lists
// show what is left.

#include "gui/browser/BrowserDialog.h"

class ZEKPresetManagerInterface;

class DeleteBankDialog : public BrowserDialog, public juce::Button::Listener
{
public:
    DeleteBankDialog (ZEKPresetManagerInterface* library, const juce::StringArray& bankNames);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isOutsideBox (juce::Point<int> p) const override;
    void buttonClicked (juce::Button* button) override;

    // The box's height and top for the editor's height: 15 more or less per
    // name than one; with no names it is 15 lower. A message adds to the
    // bottom, two lines per bank not deleted.
    int extraHeight() const noexcept { return 15 * (names.size() - 1); }
    int messageHeight() const { return messageLabel.getText().isEmpty() ? 0 : 8 + 34 * failures; }
    double boxHeight() const { return 129.0 + extraHeight() + messageHeight(); }
    double boxTop() const noexcept { return getHeight() / 2 - (129.0 + extraHeight()) / 2; }
    juce::String getPrompt() const { return names.size() > 1 ? "Delete the selected banks?" : "Delete the selected bank?"; }

    ZEKPresetManagerInterface* library = nullptr;
    ZEK2dButton okButton { "OK" };
    ZEK2dButton cancelButton { "Cancel" };
    OrvaneLabel messageLabel;
    juce::StringArray names;
    int failures = 0;   // banks the last OK could not delete
};
