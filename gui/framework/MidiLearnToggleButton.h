#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiLearnRemoveButton;
class ZEKEditorInterface;

// The translucent cover a learnable control shows while MIDI learn is on.
// A click arms it: it blinks and its parameter becomes the target of the
// next controller. It shows "CC<n>" for the controller mapped to its
// parameter, with an "x" that removes the mapping; the display changes only
// when the MIDI processor's mapping news comes back through the editor.
//
// The toggle state means "armed": the overlay's own click sets it and the
// editor clears it when another overlay is armed (a click never flips it).
// Message thread; the owning control creates and deletes it.
class MidiLearnToggleButton : public juce::Button,
                              public juce::Button::Listener,
                              public juce::Timer
{
public:
    // controller: the one mapped to the parameter, -1 for none; label: a
    // short text drawn in the middle (empty for a single control).
    MidiLearnToggleButton (ZEKEditorInterface* editor, int parameterIndex, int controller,
                           const juce::String& label);
    ~MidiLearnToggleButton() override;

    // -1 deletes the "x", another number creates it when absent.
    void setCC (int controller, bool repaintNow);

    // 0.05 up or down per tick between 0.15 and 0.5.
    void timerCallback() override;

    void buttonClicked (juce::Button* button) override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    int getParameterIndex() const noexcept { return parameterIndex; }
    int getController() const noexcept { return controller; }
    float getBlinkAlpha() const noexcept { return blinkAlpha; }
    bool isRising() const noexcept { return rising; }
    const juce::String& getLabel() const noexcept { return label; }
    MidiLearnRemoveButton* getRemoveButton() const noexcept { return removeButton.get(); }

    // The label's font; an owner may change it (the sequencer uses height 8).
    juce::Font font;

    static constexpr int blinkIntervalMs = 100;
    static constexpr float blinkStep = 0.05f;

private:
    ZEKEditorInterface* editor;
    int parameterIndex;
    int controller;
    float blinkAlpha = 0.1f;
    bool rising = true;
    juce::String label;
    std::unique_ptr<MidiLearnRemoveButton> removeButton;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnToggleButton)
};
