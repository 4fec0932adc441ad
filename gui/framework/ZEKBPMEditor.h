#pragma once

// The number box of the preset tempo. Its parameter carries the tempo itself
// (0..320), not a fraction. A vertical drag changes it: 1 BPM per pixel in the
// left half, 0.01 in the right; the box shows what comes back from the store.

#include "framework/ZEKGUIParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKEditorInterface;

class ZEKBPMEditor : public juce::Component, public ZEKGUIParameterListener
{
public:
    ZEKBPMEditor (ZEKEditorInterface* editor, int parameterIndex);
    ~ZEKBPMEditor() override;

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

    // The tempo a drag of dy pixels (down positive) gives from `start`.
    static float tempoForDrag (float start, int dy, bool fine) noexcept;
    // The whole number shown for a tempo.
    static juce::String textFor (float tempo);

    static constexpr float maximumTempo = 320.0f;

    ZEKEditorInterface* editor = nullptr;  // not owned
    int parameterIndex = 0;
    float displayedValue = 0.0f;
    float dragStartValue = 0.0f;
    bool fineDrag = false;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKBPMEditor)
};
