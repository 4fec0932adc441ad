#include "app/standalone/ZEKAudioDeviceSelectorComponent.h"

ZEKAudioDeviceSelectorComponent::ZEKAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                                  int numInputChannels, int numOutputChannels)
    : juce::AudioDeviceSelectorComponent (manager,
                                          numInputChannels, numInputChannels,
                                          numOutputChannels, numOutputChannels,
                                          true,     // MIDI inputs
                                          false,    // no MIDI output
                                          false,    // channels one by one
                                          false),   // nothing behind an "advanced" button
      numInputs (numInputChannels),
      numOutputs (numOutputChannels)
{
    setOpaque (true);
    setSize (defaultWidth, defaultHeight);
}

void ZEKAudioDeviceSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ZEKAudioDeviceSelectorComponent::resized()
{
    // The base lays out the rows and then sets its height to theirs, which
    // comes back here; the fixed height is put back afterwards.
    if (layingOut)
        return;

    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    juce::AudioDeviceSelectorComponent::resized();
    setSize (getWidth(), defaultHeight);
}
