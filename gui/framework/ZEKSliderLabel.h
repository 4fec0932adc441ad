#pragma once

// A number box for a count on a range: a vertical drag moves it one unit per
// five pixels, snapped to its interval and kept under a limit that another
// parameter may set. It tells its listeners of values it takes itself.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/SliderLabelListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKEditorInterface;

class ZEKSliderLabel : public juce::Component, public ZEKGUIParameterListener
{
public:
    ZEKSliderLabel (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex, int limitParameterIndex);
    ~ZEKSliderLabel() override;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}
    virtual void setNotifyListeners (bool notify);

    void addListener (SliderLabelListener* listener);
    void setLimit (float value);

    // Snaps x to the interval and keeps it in the range (at or above the maximum: the limit).
    float constrain (double x) const noexcept;
    // The text shown for the current value.
    juce::String getText() const;

    ZEKEditorInterface* editor = nullptr;  // not owned
    float rangeMinimum = 0.0f;
    float rangeMaximum = 1.0f;
    float interval = 0.1f;
    float limit = 1.0f;  // the range maximum until the owner sets it
    float displayedValue = 0.0f;
    int parameterIndex = 0;
    int limitParameterIndex = -1;
    float dragStartValue = 0.0f;
    bool notifyListeners = false;
    juce::Array<SliderLabelListener*> listeners;  // not owned
    int justification = juce::Justification::centred;
    juce::Font font;

private:
    void takeValue (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKSliderLabel)
};
