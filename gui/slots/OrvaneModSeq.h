#pragma once

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MidiLearnToggleButton;
class ZEKEditorInterface;
class ZEKLoopSelection;
class ZEKPopupDisplayComponent;
struct ParameterInfo;

// The light bar over the step the engine plays; takes no clicks.
class SeqStepHighlight : public juce::Component
{
public:
    explicit SeqStepHighlight (juce::Colour moduleColour);
    void paint (juce::Graphics& g) override;

    juce::Colour highlightColour;
};

// The 16-step editor: bipolar bars around a centre line, drawn by pressing
// and dragging across them. Drag writes go through an async updater: every
// step changed since the last write is written once, in ascending order,
// and the last ones are flushed on release. Steps a fast drag skips over get
// values interpolated between the two events. No host gesture is opened.
class OrvaneModSeq : public juce::Component,
                     public ZEKGUIParameterListener,
                     public juce::Button::Listener,
                     public ZEKComponent,
                     public juce::AsyncUpdater
{
public:
    OrvaneModSeq (ZEKEditorInterface* editor, int loopStartIndex, int loopEndIndex, int firstStepIndex, int noteIndex,
                  juce::Colour moduleColour);
    ~OrvaneModSeq() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void buttonClicked (juce::Button* button) override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int controller, bool repaint) override;
    void midiCcRemoved (int index, int controller, bool repaint) override;
    void refreshMidiCcAssignments() override;
    void handleAsyncUpdate() override;
    void setModuleEnabled (bool on) override;

    // Sets a bar value (clamped to -1..+1). notify: write the step, at once
    // (immediate) or on the next loop turn.
    void setStepValue (int step, float value, bool notify, bool immediate);

    // Writes a normalised value p at once and shows the bar 2p - 1, so the
    // bar is right even when the parameter does not change.
    void writeStepNow (int step, float normalised);

    void randomiseSteps();
    void resetSteps();
    void setPlayingStep (unsigned step);

    // The step and bar value of a pointer position, clamped.
    int stepAt (int mx) const noexcept;
    float valueAt (int my) const noexcept;

    // One drag event at (step, value): fills the skipped steps, marks them.
    void dragTo (int step, float value);

    juce::String bubbleText (int step) const;

    ZEKEditorInterface* editor = nullptr;
    ZEKLoopSelection* loopSelection = nullptr;
    int loopStartIndex, loopEndIndex;
    int loopStartStep = 2, loopEndStep = 5;
    static constexpr float gridWidth = 193.0f;
    static constexpr float gridHeight = 70.0f;
    static constexpr int stepWidth = 12;
    static constexpr int numSteps = 16;
    std::array<float, numSteps> stepValues {};
    juce::Colour moduleColour;
    int firstStepIndex, noteIndex;
    bool noteMode = false;
    float minValue = -1.0f, maxValue = 1.0f, valueQuantum = 0.01f;
    bool showValuePopup = false;
    juce::Component* popupParent = nullptr;
    ZEKPopupDisplayComponent* valuePopup = nullptr;
    std::array<const ParameterInfo*, numSteps> stepInfos {};
    SeqStepHighlight* stepHighlight = nullptr;
    bool mouseIsDown = false;
    int editStep = -1;
    std::array<MidiLearnToggleButton*, numSteps> midiLearnOverlays {};
    std::array<bool, numSteps> midiLearnShown {};
    std::array<int, numSteps> midiCCs {};

private:
    void closeValuePopup();
    void writePending();

    std::array<bool, numSteps> pending {};
    int lastDragStep = -1;
    float lastDragValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneModSeq)
};
