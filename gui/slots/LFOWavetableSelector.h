#pragma once

// The centre of the wavetable-LFO panel: two wave displays (wave 1 above,
// wave 2 below) drawn from the LFO's shapes with their phases, a horizontal
// drag in a display moving that wave's phase; an arrow per display opening
// the shape grid; the wave-mix fader; and the mix display with the played
// part of the cycle lit. Bound to the LFO's two shapes, two phases and mix.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/slots/LFOMixComponent.h"
#include "gui/slots/LFOTableSelector.h"
#include "gui/slots/LFOWavetableNameButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;

class LFOWavetableSelector : public juce::Component,
                             public juce::Button::Listener,
                             public ZEKGUIParameterListener,
                             public ZEKComponent,
                             public juce::AsyncUpdater
{
public:
    LFOWavetableSelector (ZEKEditorInterface* editor, juce::Colour colour, int channel,
                          int waveType1, int waveType2, int waveMix, int phase1, int phase2);
    // Closes an open shape grid first.
    ~LFOWavetableSelector() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int controller, bool repaint) override;
    void midiCcRemoved (int index, int controller, bool repaint) override;
    void refreshMidiCcAssignments() override;
    void setModuleAlpha (float alpha) override;
    void setModuleEnabled (bool enabled) override;
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button* button) override;

    // Opens the shape grid of wave w over the main panel, not modally
    // (buttonClicked adds the modal loop); null without a main panel.
    LFOTableSelector* openShapeGrid (int w);
    // Shape k for wave w from the grid (k outside 0..15 changes nothing), then the grid closes.
    void chooseShape (int w, int k);
    void closeShapeGrid();

    // The new phase after a drag of dx pixels in a display of `areaWidth`: 0..1.
    static float draggedPhase (float phase, int dx, int areaWidth) noexcept;

    ZEKEditorInterface* editor = nullptr;  // not owned
    juce::Colour colour;
    int channel = 0;
    const float* waveTable[2] {};
    int waveTypeParameter[2] {};
    int waveMixParameter = 0;
    int phaseParameter[2] {};
    float phase[2] {};
    std::unique_ptr<LFOWavetableNameButton> nameButtons[2];
    std::unique_ptr<OrvaneSlider> fader;
    std::unique_ptr<LFOMixComponent> mixDisplay;
    LFOTableSelector* tablePopup = nullptr;  // owned while open
    int waveAreaWidth = 0;
    int dragWave = -1;
    int lastMouseX = 0;
    std::unique_ptr<MidiLearnToggleButton> midiLearnOverlay[2];
    int midiCC[2] { -1, -1 };

private:
    void takeValue (int index, float normalised);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOWavetableSelector)
};
