#pragma once

// Asks before the current preset is deleted. OK deletes and closes the
// dialog; a delete that fails changes nothing, and the dialog stays open
// with the reason in a message below its buttons (its box grows for it).

#include "gui/browser/BrowserDialog.h"

class ZEKEditorInterface;

class DeletePresetDialog : public BrowserDialog, public juce::Button::Listener
{
public:
    explicit DeletePresetDialog (ZEKEditorInterface* editor);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isOutsideBox (juce::Point<int> p) const override;
    void buttonClicked (juce::Button* button) override;

    // The box's height without and with a message.
    static constexpr int boxHeight = 129;
    static constexpr int boxHeightWithMessage = 169;

    int currentBoxHeight() const { return messageLabel.getText().isEmpty() ? boxHeight : boxHeightWithMessage; }

    ZEKEditorInterface* editor = nullptr;
    OrvaneLabel nameLabel;
    OrvaneLabel messageLabel;
    ZEK2dButton okButton { "OK" };
    ZEK2dButton cancelButton { "Cancel" };
};
