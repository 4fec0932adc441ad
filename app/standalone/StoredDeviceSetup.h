#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The audio device setup the preferences keep, as JUCE's device manager
// writes it ("audioDeviceState"). JACK reports an output as active only once
// the server's graph holds its connection, which on a loaded machine comes
// some time after the device opened: JUCE keeps the setup of the moment it
// was chosen, so a choice made then would be kept with fewer channels (even
// none) than the device plays on.
namespace storeddevicesetup
{
// A stored setup asking for more outputs than the player renders opens the
// first `outputs` instead, so the device opens them and no others.
void narrowOutputs (juce::XmlElement& state, int outputs);

// Writes the channels the open device settled on into a stored setup that
// names its channels; a setup with no channel open keeps what it says.
void takeSettledChannels (juce::XmlElement& state, const juce::AudioDeviceManager::AudioDeviceSetup& settled);

// The setup to keep: the one last chosen, with the channels it settled on.
std::unique_ptr<juce::XmlElement> stateToKeep (const juce::AudioDeviceManager& devices);
} // namespace storeddevicesetup
