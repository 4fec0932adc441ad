#pragma once

// Saves one module's settings as a named sub-preset. A name already held by
// a sub-preset of the same module type turns the dialog into an overwrite
// question; a name held by another type is refused.

#include "gui/browser/BrowserDialog.h"

struct ModuleAlternative;
class ZEKEditorInterface;

class SaveAsSubPresetDialog : public BrowserDialog, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    SaveAsSubPresetDialog (ZEKEditorInterface* editor, ModuleAlternative& alternative);

    void setOverwriteMode (bool overwrite);
    bool isOverwriteMode() const noexcept { return overwriteMode; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isOutsideBox (juce::Point<int> p) const override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { act (actionButton.getName()); }
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    ZEKEditorInterface* editor = nullptr;
    OrvaneLabel promptLabel;
    juce::TextEditor nameEditor { "name" };
    ZEK2dButton actionButton { "OK" };
    ZEK2dButton cancelButton { "Cancel" };
    bool overwriteMode = false;
    ModuleAlternative& alternative;
    OrvaneLabel messageLabel;

private:
    void act (const juce::String& buttonName);
    void saveNew();
    void write (const juce::String& name);
};
