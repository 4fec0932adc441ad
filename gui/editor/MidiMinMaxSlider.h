#pragma once

// The cell editor of the mapping table's "min" and "max" columns: a bar
// slider 0..1 in steps of 0.001. It shows what the table gives it; only the
// user's drag writes, through the table, for the row shown at that moment.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiCCEditor;
class OrvaneSlider;

class MidiMinMaxSlider : public juce::Component, public juce::Slider::Listener
{
public:
    explicit MidiMinMaxSlider (MidiCCEditor& owner);
    ~MidiMinMaxSlider() override;

    // Shows the value for the row and column; nothing is written.
    void show (int row, int column, float value);

    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override { userDragging = true; }
    void sliderDragEnded (juce::Slider*) override { userDragging = false; }

    juce::Slider& getSlider() noexcept;
    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }

private:
    MidiCCEditor& owner;
    int row = -1;
    int column = 0;
    bool userDragging = false;
    std::unique_ptr<OrvaneSlider> slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMinMaxSlider)
};
