#pragma once

// Asks for the name of a new bank and creates its folder. A refused, taken
// or unwritable name is reported and the dialog stays.

#include "gui/browser/BrowserDialog.h"

class ZEKPresetManagerInterface;

class AddBankDialog : public BrowserDialog, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    explicit AddBankDialog (ZEKPresetManagerInterface* library);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isOutsideBox (juce::Point<int> p) const override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { createBank(); }
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    void createBank();

    ZEKPresetManagerInterface* library = nullptr;
    juce::TextEditor nameEditor { "name" };
    OrvaneLabel messageLabel;
    ZEK2dButton okButton { "OK" };
    ZEK2dButton cancelButton { "Cancel" };
};
