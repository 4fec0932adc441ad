#pragma once

// Asks before the current preset is deleted. OK closes the dialog, then
// deletes; a failed delete changes nothing.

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

    ZEKEditorInterface* editor = nullptr;
    OrvaneLabel nameLabel;
    ZEK2dButton okButton { "OK" };
    ZEK2dButton cancelButton { "Cancel" };
};
