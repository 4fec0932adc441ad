#pragma once

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MidiLearnToggleButton;
class ZEKSynthesizerInterface;
class ZEKEditorInterface;
class ZEKPopupDisplayComponent;
struct ParameterInfo;

// One voice's position on the envelope curve: a small disc that takes no clicks.
class EnvelopeNoteFeedback : public juce::Component
{
public:
    explicit EnvelopeNoteFeedback (juce::Colour colour);
    void paint (juce::Graphics& g) override;

    juce::Colour dotColour;
};

// The ADSR curve with four draggable handles. A drag writes through an
// async updater (at most one write per message-loop turn, the last one
// flushed on release) inside one host gesture; a change from the store moves
// the handles. The panel's timer moves up to 32 voice dots from the
// synthesizer's lock-free published values.
class EnvelopeComponent : public juce::Component,
                          public ZEKGUIParameterListener,
                          public ZEKComponent,
                          public juce::AsyncUpdater
{
public:
    EnvelopeComponent (ZEKEditorInterface* editor, int attackIndex, int decayIndex, int sustainIndex, int releaseIndex,
                       int snapIndex, juce::Colour moduleColour, int channel);
    ~EnvelopeComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void refreshMidiCcAssignments() override;
    void midiCcAssigned (int index, int controller, bool repaint) override;
    void midiCcRemoved (int index, int controller, bool repaint) override;
    void midiLearnModeChanged (bool on) override;
    void handleAsyncUpdate() override;

    void setAttack (float normalised, float plain);
    void setDecay (float normalised, float plain);
    void setSustain (float normalised, float plain);
    void setRelease (float normalised, float plain);

    // Places or hides the 32 dots; allocates nothing.
    void updateVoiceDots();
    void hideVoiceDots();

    // "0.250 seconds": three decimals, a blank, the unit.
    static juce::String valueText (const ParameterInfo& info, double plain);

    // The curve's level at t (0..1) for each stage, with snap c.
    static float attackLevel (float t, float c) noexcept;
    static float decayLevel (float t, float c, float sustain) noexcept;
    static float releaseLevel (float t, float c, float sustain) noexcept;

    // The handle a press at (mx, my) takes: -1 none, 0..3 A, D, S, R.
    int handleAt (int mx, int my) const noexcept;

    // The value a drag of `handle` to (mx, my) gives, quantised and clamped.
    float dragValue (int handle, int mx, int my) const noexcept;

    juce::Path buildCurve() const;

    int indexOf (int handle) const noexcept;

    ZEKEditorInterface* editor = nullptr;
    ZEKSynthesizerInterface* synthesizer = nullptr;
    int attackIndex, decayIndex, sustainIndex, releaseIndex, snapIndex;
    float attack = 1.0f, decay = 1.0f, sustain = 0.5f, release = 1.0f, snap = 0.0f;
    const ParameterInfo* attackInfo = nullptr;
    const ParameterInfo* decayInfo = nullptr;
    const ParameterInfo* sustainInfo = nullptr;
    const ParameterInfo* releaseInfo = nullptr;
    const ParameterInfo* snapInfo = nullptr;
    juce::Colour moduleColour;

    static constexpr int originX = 11;
    static constexpr int originY = 12;
    static constexpr int stageWidth = 70;
    static constexpr int curveHeight = 66;
    static constexpr int handleRadius = 5;
    static constexpr float valueQuantum = 0.001f;
    static constexpr int maxVoiceDots = 32;

    float attackX = 0, decayX = 0, sustainY = 0, sustainEndX = 0, releaseX = 0;
    int dragHandle = -1;
    bool showValuePopup = false;
    juce::Component* popupParent = nullptr;
    ZEKPopupDisplayComponent* valuePopup = nullptr;   // owned, only during a press
    juce::Font font;
    std::array<EnvelopeNoteFeedback*, maxVoiceDots> voiceDots {};
    int channel = 0;
    std::array<MidiLearnToggleButton*, 4> midiLearnOverlays {};
    std::array<bool, 4> midiLearnShown {};
    std::array<int, 4> midiCCs { -1, -1, -1, -1 };

private:
    void layoutHandles() noexcept;
    const ParameterInfo* infoOf (int handle) const noexcept;
    float valueOf (int handle) const noexcept;
    void refreshBubble (int handle, double plain);
    void closeValuePopup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeComponent)
};
