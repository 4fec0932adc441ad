#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The audio settings dialog's content: JUCE's device selector with the
// processor's channel counts as both minimum and maximum, MIDI inputs shown,
// no MIDI output choice, channels listed one by one and every option in view.
// Light text on a black background, at a fixed 500 x 330: JUCE's own layout
// fits the selector's height to its rows instead, which would make the dialog
// jump whenever the device type changes; here the MIDI input list takes the
// room that is left.
class ZEKAudioDeviceSelectorComponent : public juce::AudioDeviceSelectorComponent
{
public:
    static constexpr int defaultWidth = 500;
    static constexpr int defaultHeight = 330;

    ZEKAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int numInputChannels, int numOutputChannels);

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumInputChannels() const noexcept { return numInputs; }
    int getNumOutputChannels() const noexcept { return numOutputs; }

private:
    const int numInputs;
    const int numOutputs;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE (ZEKAudioDeviceSelectorComponent)
};
