#pragma once

// Chooses a filter's type: six picture buttons in one radio group bound to a
// stepped type parameter (type i stored as i / 5). The single layout has the
// 12 dB types on top and the 24 dB types below (103 x 33); the dual layout
// stacks low-, band- and high-pass rows of two (69 x 49). A click writes the
// type and reports the parameter's OSC name; changes from elsewhere move the
// selection. One MIDI-learn overlay covers all six buttons.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/effects/ZEKFilterTypeSelectButton.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
struct ParameterInfo;

class ZEKFilterTypeSelectComponent : public juce::Component,
                                     public ZEKGUIParameterListener,
                                     public juce::Button::Listener,
                                     public ZEKComponent
{
public:
    // colour: the accent of the dual layout; the single layout always uses palette 34.
    ZEKFilterTypeSelectComponent (ZEKEditorInterface* owner, int parameterIndex, bool dualLayout, juce::Colour colour);
    ~ZEKFilterTypeSelectComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    void buttonClicked (juce::Button* button) override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int controller, bool repaint) override;
    void midiCcRemoved (int index, int controller, bool repaint) override;
    void setModuleAlpha (float alpha) override;
    void setModuleEnabled (bool enabled) override;
    void refreshMidiCcAssignments() override;
    virtual bool isDualLayout() const noexcept { return dualLayout; }

    // The array position switched on, -1 when none.
    int getSelectedPosition() const noexcept;

    static constexpr int radioGroup = 88567;

    ZEKEditorInterface* owner = nullptr;  // not owned
    int parameterIndex = 0;
    ParameterInfo* parameterInfo = nullptr;  // not owned; null outside the store
    // In value order: position i writes i / 5.
    juce::OwnedArray<ZEKFilterTypeSelectButton> buttons;
    std::unique_ptr<MidiLearnToggleButton> midiLearnOverlay;
    bool midiLearnShown = false;
    int assignedController = -1;
    bool dualLayout = false;

private:
    void select (float normalised);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKFilterTypeSelectComponent)
};
