#pragma once

// The bracket above a sequencer's 16 steps that shows and edits the loop:
// drag either end, or the middle to shift the whole loop. Steps are sent as
// step / 15; the bracket repaints when the change comes back.

#include "framework/ZEKGUIParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKEditorInterface;

class ZEKLoopSelection : public juce::Component, public ZEKGUIParameterListener
{
public:
    ZEKLoopSelection (juce::Colour colour, ZEKEditorInterface* editor, int startParameterIndex, int endParameterIndex);
    ~ZEKLoopSelection() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}

    // What a press at x grabs: 0 nothing, 1 the start, 2 the end, 3 the whole loop.
    int modeForPress (float x) const noexcept;
    static int stepForValue (float value) noexcept;

    static constexpr int lastStep = 15;

    juce::Colour colour;
    ZEKEditorInterface* editor = nullptr;  // not owned
    int startParameterIndex = 0;
    int endParameterIndex = 0;
    float stepWidth = 0.0f;
    int startStep = 0;
    int endStep = 0;
    int dragMode = 0;
    int dragStartStart = 0;
    int dragStartEnd = 0;
    bool isMouseOver = false;
    bool moduleEnabled = false;  // written by the sequencer panel

private:
    void moveStart (int step);
    void moveEnd (int step);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKLoopSelection)
};
