#pragma once

// The wavetable oscillator's display: the crossfade of its two chosen
// wavetables drawn in the slot colour, a name button above ("wave 1") and
// below ("wave 2") that opens the chooser for that table, and a fader for
// the crossfade. The tables come from the synthesizer's list, read on the
// message thread (the engine never changes it after the build); positions
// are stored as i / 8191. The chooser is modal over the main panel, stays
// open after a choice and closes on a press outside it or on its preview.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEK3DArrowButton.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WaveformSelector;
class ZEKEditorInterface;
struct WavetableEntry;

class WaveformComponent : public juce::Component,
                          public juce::Button::Listener,
                          public juce::ChangeListener,
                          public ZEKGUIParameterListener,
                          public ZEKComponent
{
public:
    WaveformComponent (ZEKEditorInterface* owner, int oscillator, juce::Colour colour,
                       int table1Parameter, int table2Parameter, int faderParameter);
    // Closes an open chooser first.
    ~WaveformComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}
    void setModuleAlpha (float alpha) override;
    void setModuleEnabled (bool enabled) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The list position a stored value reads back as, -1 outside a list of `entries`.
    static int positionFor (float normalised, int entries) noexcept;

    // Takes table slot t over at list position i; a position outside the list changes nothing.
    void takeOver (int t, int i);

    // Opens the chooser of table slot t over the main panel, not modally
    // (buttonClicked adds the modal loop). Returns the chooser, null without a main panel.
    WaveformSelector* openChooser (int t);
    // Deletes the open chooser, delivering a choice still pending first.
    void closeChooser();

    int numTables() const noexcept;
    // Why the synthesizer's list is empty (its notice); empty without one.
    juce::String wavetablesNotice() const;
    const WavetableEntry* entry (int i) const noexcept;
    juce::BigInteger* marksFor (int t) const noexcept;

    ZEKEditorInterface* owner = nullptr;  // not owned
    int oscillator = 0;
    juce::Colour colour;
    const juce::Array<WavetableEntry*>* bank = nullptr;  // the synthesizer's list; null without one
    WaveformSelector* selector = nullptr;                // the open chooser, owned
    int tableIndex[2] { -1, -1 };
    const WavetableEntry* table[2] {};
    int tableParameter[2] {};
    int faderParameter = 0;
    float faderValue = 0.0f;
    std::unique_ptr<ZEK3DArrowButton> nameButtons[2];
    std::unique_ptr<OrvaneSlider> fader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComponent)
};
