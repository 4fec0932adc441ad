#pragma once

// The preset search field: a grey pill with a magnifier, a one-line text
// editor and, while it holds text, an invisible clear button at its right
// end. It hands every edit to its listeners and shows the library's search
// text after every library notification, so several fields over one library
// agree. It filters nothing itself.

#include "gui/browser/SpotlightListener.h"
#include "gui/framework/ZEKDeleteButton.h"
#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKPresetManagerInterface;

class Spotlight : public juce::Component,
                  public juce::TextEditor::Listener,
                  public juce::Button::Listener,
                  public PresetManagerListener
{
public:
    static constexpr int maxLength = 35;

    explicit Spotlight (ZEKPresetManagerInterface* library);
    ~Spotlight() override;

    // Appends unless present; listeners outlive the field (they own it).
    void addListener (SpotlightListener* listener);

    // Sets the text without telling any listener.
    void setText (const juce::String& text);
    juce::String getText() const { return editor.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}
    void presetManagerChanged (int code, int argument) override;

    juce::TextEditor& getEditor() noexcept { return editor; }
    ZEKDeleteButton* getClearButton() const noexcept { return clearButton.get(); }

private:
    void updateClearButton (const juce::String& text);

    ZEKPresetManagerInterface* library = nullptr;
    juce::TextEditor editor { "spotlight" };
    juce::Array<SpotlightListener*> listeners;
    std::unique_ptr<ZEKDeleteButton> clearButton;
    juce::Image searchIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spotlight)
};
