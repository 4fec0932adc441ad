#pragma once

// Asks before the listed banks are deleted. The names come as a list (bank
// names may hold commas or colons); the box grows with the list.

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
    // name than one; with no names it is 15 lower.
    int extraHeight() const noexcept { return 15 * (names.size() - 1); }
    double boxHeight() const noexcept { return 129.0 + extraHeight(); }
    double boxTop() const noexcept { return getHeight() / 2 - boxHeight() / 2; }
    juce::String getPrompt() const { return names.size() > 1 ? "Delete the selected banks?" : "Delete the selected bank?"; }

    ZEKPresetManagerInterface* library = nullptr;
    ZEK2dButton okButton { "OK" };
    ZEK2dButton cancelButton { "Cancel" };
    juce::StringArray names;
};
