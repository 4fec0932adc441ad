#pragma once

// The base of every knob and slider: a juce::Slider bound to one parameter
// through the editor interface. A drag sets the parameter; a change from
// anywhere else moves the slider unless the user holds it. While pressed it
// may show a value bubble; in learn mode it carries the MIDI-learn overlay.
// The unbound form is a plain slider with the same bubble; its owner listens.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
struct ParameterInfo;

class ZEKKnob : public ZEKComponent,
                public juce::Slider,
                public ZEKGUIParameterListener,
                public juce::Slider::Listener
{
public:
    ZEKKnob (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex, bool bipolar);
    explicit ZEKKnob (const juce::String& name);
    ~ZEKKnob() override;

    void refreshParameters() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void valueChanged() override {}
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int cc, bool repaint) override;
    void midiCcRemoved (int index, int cc, bool repaint) override;
    void refreshMidiCcAssignments() override;
    void startedDragging() override;
    void stoppedDragging() override;
    virtual juce::String getValueText (double normalised, double plain);
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    ZEKEditorInterface* editor = nullptr;  // not owned
    int parameterIndex = 0;
    bool learnModeOn = false;
    int assignedCc = -1;
    ParameterInfo* parameterInfo = nullptr;  // not owned; null unbound or outside the store
    std::unique_ptr<MidiLearnToggleButton> learnButton;
    int displayKind = 0;  // 1 semitones, 2 percent, 3 bipolar percent, else plain value and unit
    int semitoneMinimum = 0;
    int semitoneMaximum = 0;
    bool isBipolar = false;
    bool isBound = false;
    bool showValuePopup = false;
    std::unique_ptr<ZEKPopupDisplayComponent> valuePopup;  // only while pressed
    juce::Component* valuePopupParent = nullptr;  // null puts the bubble on the desktop

protected:
    // Fills the bubble's lines (the value line only when it changed) and places it.
    void updateValuePopup (const juce::String& valueText);
    // A change from the store for a tempo-synced control: the slider moves
    // unless it is held, and an open bubble shows the new value text.
    void showSyncedChange (float normalised, const juce::String& valueText);
    void placeValuePopup();
    void hideAmountPopups();
    // The slider's value cleaned of NaN and clamped to its range.
    static double sanitise (float normalised);

private:
    void initialiseSlider();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKKnob)
};
