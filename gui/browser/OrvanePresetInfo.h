#pragma once

// The right-hand panel of the "patches" page: the current preset's name
// ("*" while modified), author and note (editable, written into the record
// and marking the preset modified), bank, and the bank select and program
// change that recall it. It carries the page's "characteristics" toggle and
// delete-preset button. It follows the library's code 2.

#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEKBrowserDelPresetButton.h"
#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKPresetEntry;
class ZEKPresetManagerInterface;

class OrvanePresetInfo : public juce::Component,
                         public PresetManagerListener,
                         public juce::TextEditor::Listener
{
public:
    static constexpr int authorLength = 64;
    static constexpr int noteLength = 100;

    OrvanePresetInfo (ZEKPresetManagerInterface* library, juce::Button::Listener* buttonListener);
    ~OrvanePresetInfo() override;

    void updateInfo();

    void paint (juce::Graphics& g) override;
    void resized() override;

    void presetManagerChanged (int code, int argument) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    ZEKPresetManagerInterface* library = nullptr;
    ZEKPresetEntry* currentPreset = nullptr;

    OrvaneLabel nameLabel;
    OrvaneLabel authorCaption;
    juce::TextEditor authorField { "Author" };
    OrvaneLabel bankCaption;
    OrvaneLabel bankLabel;
    OrvaneLabel noteCaption;
    juce::TextEditor noteField { "Note" };
    OrvaneLabel pcCaption;
    OrvaneLabel pcLabel;
    ZEK2dToggleButton characteristicsToggle { "characteristics" };
    ZEKBrowserDelPresetButton deleteButton { "Delete" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePresetInfo)
};
