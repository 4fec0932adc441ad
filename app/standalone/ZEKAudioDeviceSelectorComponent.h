#pragma once

#include "app/standalone/JackMessages.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The audio settings dialog's content: JUCE's device selector with the
// processor's channel counts as both minimum and maximum, MIDI inputs shown,
// no MIDI output choice, channels listed one by one and every option in view.
// Light text on a black background, at a fixed 500 x 330: JUCE's own layout
// fits the selector's height to its rows instead, which would make the dialog
// jump whenever the device type changes; here the MIDI input list takes the
// room that is left.
//
// Choosing a device type opens that type's default output (JUCE alone would
// open nothing when the type offered no output the last time it was read,
// JACK before its server started). When the chosen type offers no output
// device (JACK without a server, ALSA without a sound card), or its default
// does not open, a line under the output row says why and what to do; an
// empty MIDI input list says so too. libjack's own lines are kept off the
// terminal while the dialog reads the JACK devices: it says in its own words
// what is missing (the quiet base comes first: JUCE's selector reads the
// chosen type's devices as it is built).
class ZEKAudioDeviceSelectorComponent : private jackmessages::QuietWhileProbing,
                                        public juce::AudioDeviceSelectorComponent
{
public:
    static constexpr int defaultWidth = 500;
    static constexpr int defaultHeight = 330;

    // Shown over the MIDI input list while it is empty.
    static constexpr const char* noMidiInputsText = "No MIDI inputs found";

    ZEKAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int numInputChannels, int numOutputChannels);
    ~ZEKAudioDeviceSelectorComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumInputChannels() const noexcept { return numInputs; }
    int getNumOutputChannels() const noexcept { return numOutputs; }

    // The lines about a missing output device (hidden while there is one):
    // light accent text on the dialog's black, wrapped to the dialog's width.
    struct Notice : juce::Component
    {
        juce::String text;
        juce::Font font { 14.0f };
        juce::Colour colour { 0xFFF2C230 };

        // The height the text needs at a width.
        int heightFor (int width) const;
        void paint (juce::Graphics& g) override;
    };
    const Notice& getMissingOutputNotice() const noexcept { return missingOutput; }

    // Reads the chosen type's devices again and shows or hides the line;
    // device changes call it.
    void updateMissingOutputNotice();

    // The words over an empty MIDI input list (hidden while it lists inputs).
    const juce::Label& getNoMidiInputsLabel() const noexcept { return noMidiInputs; }

private:
    struct DeviceWatch : juce::ChangeListener
    {
        explicit DeviceWatch (ZEKAudioDeviceSelectorComponent& o) : owner (o) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { owner.deviceManagerChanged(); }
        ZEKAudioDeviceSelectorComponent& owner;
    };

    // A type chosen with nothing open: its default output is opened.
    void deviceManagerChanged();
    void placeMissingOutputNotice();
    void placeNoMidiInputsLabel();

    const int numInputs;
    const int numOutputs;
    bool layingOut = false;
    Notice missingOutput;
    juce::Label noMidiInputs;
    juce::String typeShown;
    juce::String defaultOutputFailure;
    DeviceWatch deviceWatch { *this };

    JUCE_DECLARE_NON_COPYABLE (ZEKAudioDeviceSelectorComponent)
};
