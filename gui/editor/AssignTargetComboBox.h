#pragma once

// The cell editor of the mapping table's "type" column: "global" or
// "preset". It shows the row's scope without notification; a choice the
// user makes is written through the table for the row shown at that moment.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiCCEditor;
class ZEKComboBox;

class AssignTargetComboBox : public juce::Component, public juce::ComboBox::Listener
{
public:
    explicit AssignTargetComboBox (MidiCCEditor& owner);
    ~AssignTargetComboBox() override;

    void show (int row, int scope);

    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ComboBox& getComboBox() noexcept;
    int getRow() const noexcept { return row; }

private:
    MidiCCEditor& owner;
    int row = -1;
    std::unique_ptr<ZEKComboBox> box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssignTargetComboBox)
};
