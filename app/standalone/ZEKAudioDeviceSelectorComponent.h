#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The audio settings dialog's content: JUCE's device selector with the
// processor's channel counts as both minimum and maximum, MIDI inputs shown,
// no MIDI output choice, channels listed one by one and every option in view.
// Light text on a black background, at a fixed 500 x 330: JUCE's own layout
// fits the selector's height to its rows instead, which would make the dialog
// jump whenever the device type changes; here the MIDI input list takes the
// room that is left.
//
// When the chosen device type offers no output device (JACK without a
// server, ALSA without a sound card), a line under the output row says why
// and what to do.
class ZEKAudioDeviceSelectorComponent : public juce::AudioDeviceSelectorComponent
{
public:
    static constexpr int defaultWidth = 500;
    static constexpr int defaultHeight = 330;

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

private:
    struct DeviceWatch : juce::ChangeListener
    {
        explicit DeviceWatch (ZEKAudioDeviceSelectorComponent& o) : owner (o) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { owner.updateMissingOutputNotice(); }
        ZEKAudioDeviceSelectorComponent& owner;
    };

    void placeMissingOutputNotice();

    const int numInputs;
    const int numOutputs;
    bool layingOut = false;
    Notice missingOutput;
    DeviceWatch deviceWatch { *this };

    JUCE_DECLARE_NON_COPYABLE (ZEKAudioDeviceSelectorComponent)
};
