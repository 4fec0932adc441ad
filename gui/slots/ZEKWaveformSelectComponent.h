#pragma once

// A small radio column of three or four wave-shape buttons bound to one
// parameter: button i of n writes i / (n - 1) and reports the parameter's
// OSC name; changes from elsewhere move the selection. The analog
// oscillators use four (sine, saw, square, triangle), the phaser and chorus
// three. One MIDI-learn overlay covers the column.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/slots/ZEKWaveformSelectButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
struct ParameterInfo;

class ZEKWaveformSelectComponent : public juce::Component,
                                   public ZEKGUIParameterListener,
                                   public juce::Button::Listener,
                                   public ZEKComponent
{
public:
    ZEKWaveformSelectComponent (ZEKEditorInterface* editor, int parameterIndex, bool fourButtons);
    ~ZEKWaveformSelectComponent() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int controller, bool repaint) override;
    void midiCcRemoved (int index, int controller, bool repaint) override;
    void setModuleAlpha (float alpha) override;
    void setModuleEnabled (bool enabled) override;
    void refreshMidiCcAssignments() override;

    // The button switched on, -1 when none.
    int getSelectedButton() const noexcept;

    static constexpr int radioGroup = 88547;

    ZEKEditorInterface* editor = nullptr;  // not owned
    int parameterIndex = 0;
    const ParameterInfo* parameterInfo = nullptr;  // not owned; null outside the store
    juce::OwnedArray<ZEKWaveformSelectButton> buttons;
    int numButtons = 4;
    std::unique_ptr<MidiLearnToggleButton> midiLearnOverlay;
    bool midiLearnShown = false;
    int midiCC = -1;

private:
    void select (float normalised);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKWaveformSelectComponent)
};
