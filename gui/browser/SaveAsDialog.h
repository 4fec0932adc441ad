#pragma once

// Saves the current sound as a new preset: name (prefilled with the current
// name and "_2"), author, bank and note. Refused names, a taken name, a
// missing bank and a failed write are reported in the dialog, which then
// stays open with the fields as typed.

#include "gui/browser/BrowserDialog.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKLookAndFeel2.h"

class ZEKPresetManagerInterface;

class SaveAsDialog : public BrowserDialog,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener,
                     public juce::TextEditor::Listener
{
public:
    explicit SaveAsDialog (ZEKPresetManagerInterface* library);
    ~SaveAsDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isOutsideBox (juce::Point<int> p) const override;

    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { save(); }
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    void save();

    ZEKPresetManagerInterface* library = nullptr;
    ZEKLookAndFeel2 lookAndFeel;
    juce::TextEditor nameEditor { "name" };
    juce::TextEditor authorEditor { "author" };
    ZEKComboBox bankCombo { "bank", false };
    juce::TextEditor noteEditor { "note" };
    OrvaneLabel messageLabel;
    ZEK2dButton saveButton { "Save" };
    ZEK2dButton cancelButton { "Cancel" };
};
