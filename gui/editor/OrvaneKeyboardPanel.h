#pragma once

// The "keyboard" drawer page: the arpeggiator on the left (switched from its
// header strip, which fades the section in two 2 ms steps), the curve editor
// over the on-screen keyboard in the middle, and the keyboard-follow glide
// and bend knobs with the two curve resets on the right. Every child has
// fixed bounds; the page does no layout. Message thread.

#include "framework/ModuleParameters.h"
#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/ZEKPanel.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardComponent;
class OrvaneKnob;
class OrvaneLabel;
class OrvaneSlider;
class OrvaneSyncSlider;
class OrvaneToggleButton_V2;
class ModuleControlComponentSimple;
class ZEK3dButton;
class ZEKComboBox;
class ZEKEditorInterface;
class ZEKKFEditor;

class OrvaneKeyboardPanel : public ZEKPanel,
                            public juce::Button::Listener,
                            public ZEKGUIParameterListener,
                            public juce::Timer,
                            public juce::ActionListener
{
public:
    static constexpr int arpeggiatorEnabledIndex = getParameterIndex (ModuleId::arpeggiator,
                                                                      ArpeggiatorParameter::Enabled);
    static constexpr int fadeIntervalMs = 2;

    explicit OrvaneKeyboardPanel (ZEKEditorInterface* editor);
    ~OrvaneKeyboardPanel() override;

    void setValuePopupParent (bool show, juce::Component* parent) override;

    void buttonClicked (juce::Button* button) override;
    virtual void setArpSectionAlpha (bool repaintNow, float alpha);
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;
    virtual void startArpFade (bool on);

    void paint (juce::Graphics& g) override;

    float getArpAlpha() const noexcept { return arpAlpha; }
    bool isArpFading() const noexcept { return arpFading; }
    bool getArpFadeTarget() const noexcept { return arpFadeTarget; }

    KeyboardComponent* getKeyboard() const noexcept { return keyboard; }
    ZEKKFEditor* getCurveEditor() const noexcept { return curveEditor; }
    ModuleControlComponentSimple* getArpeggiatorHeader() const noexcept { return arpHeader; }
    ZEK3dButton* getResetButton (int curve) const noexcept { return curve == 0 ? resetCurve1 : resetCurve2; }

    // The arpeggiator controls that follow the switch, in the order they fade.
    juce::Array<juce::Component*> getArpeggiatorControls() const;

private:
    template <typename T, typename... Args>
    T* add (Args&&... args);

    ZEKEditorInterface* editor = nullptr;   // not owned
    ModuleControlComponentSimple* arpHeader = nullptr;
    ModuleControlComponentSimple* followHeader = nullptr;
    ZEKComboBox* modeBox = nullptr;
    OrvaneSyncSlider* rateSlider = nullptr;
    OrvaneSlider* lengthSlider = nullptr;
    OrvaneSlider* shiftSlider = nullptr;
    OrvaneSlider* swingSlider = nullptr;
    OrvaneToggleButton_V2* holdToggle = nullptr;
    OrvaneToggleButton_V2* syncToggle = nullptr;
    OrvaneLabel* sectionLabels[5] {};
    OrvaneKnob* glide1Knob = nullptr;
    OrvaneKnob* glide2Knob = nullptr;
    OrvaneKnob* bendKnob = nullptr;
    ZEKKFEditor* curveEditor = nullptr;
    KeyboardComponent* keyboard = nullptr;
    ZEK3dButton* resetCurve1 = nullptr;
    ZEK3dButton* resetCurve2 = nullptr;

    juce::OwnedArray<juce::Component> children;  // deleted last added first

    float arpAlpha = 1.0f;
    bool arpFadeTarget = true;
    bool arpFading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneKeyboardPanel)
};
