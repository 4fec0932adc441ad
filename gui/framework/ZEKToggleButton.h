#pragma once

// The on/off button bound to one parameter. A click writes exactly 1.0 or
// 0.0; a change from anywhere else turns it on or off without writing back.
// It may show an off and an on text, and lays the MIDI-learn overlay over
// itself in learn mode. The product toggles change only its look.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/MidiLearnToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
struct ParameterInfo;

class ZEKToggleButton : public juce::ToggleButton,
                        public ZEKGUIParameterListener,
                        public juce::Button::Listener
{
public:
    ZEKToggleButton (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex);
    ZEKToggleButton (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex,
                     const juce::String& offText, const juce::String& onText);
    ~ZEKToggleButton() override;

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    void refreshParameters() override;
    void buttonClicked (juce::Button* button) override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int cc, bool repaint) override;
    void midiCcRemoved (int index, int cc, bool repaint) override;
    void refreshMidiCcAssignments() override;

    void resized() override;

    ZEKEditorInterface* editor = nullptr;  // not owned
    int parameterIndex = 0;
    bool hasTexts = false;
    juce::StringArray texts;  // [0] off, [1] on
    juce::Font font;
    ParameterInfo* parameterInfo = nullptr;  // not owned; null outside the store
    std::unique_ptr<MidiLearnToggleButton> midiLearnOverlay;
    bool midiLearnShown = false;
    int midiCC = -1;

private:
    void initialise();
    void showState (bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKToggleButton)
};
