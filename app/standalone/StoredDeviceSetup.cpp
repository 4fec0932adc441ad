/*
 * Adjusts the device manager's stored setup, whose channel attributes are bit masks written as
 * binary strings: narrowOutputs caps the outputs asked for, and stateToKeep writes in the channels
 * the open device settled on.
 */
#include "app/standalone/StoredDeviceSetup.h"

namespace storeddevicesetup
{
namespace
{
const char* const outputChannelsKey = "audioDeviceOutChans";
const char* const inputChannelsKey = "audioDeviceInChans";

void takeChannels (juce::XmlElement& state, const char* key, const juce::BigInteger& settled)
{
    // A zero mask means no channel has settled yet, so the stored mask stays rather than being
    // replaced by one that opens nothing.
    if (state.hasAttribute (key) && ! settled.isZero())
        state.setAttribute (key, settled.toString (2));
}
} // namespace

void narrowOutputs (juce::XmlElement& state, int outputs)
{
    if (! state.hasAttribute (outputChannelsKey))
        return;

    juce::BigInteger asked;
    asked.parseString (state.getStringAttribute (outputChannelsKey), 2);
    // Only the count is compared: with outputs 2, "110" (two bits) stays as it is, while "1111"
    // becomes "11", the first two channels.
    if (asked.countNumberOfSetBits() <= outputs)
        return;

    juce::BigInteger first;
    first.setRange (0, outputs, true);
    state.setAttribute (outputChannelsKey, first.toString (2));
}

void takeSettledChannels (juce::XmlElement& state, const juce::AudioDeviceManager::AudioDeviceSetup& settled)
{
    takeChannels (state, outputChannelsKey, settled.outputChannels);
    takeChannels (state, inputChannelsKey, settled.inputChannels);
}

std::unique_ptr<juce::XmlElement> stateToKeep (const juce::AudioDeviceManager& devices)
{
    auto state = devices.createStateXml();
    if (state != nullptr && devices.getCurrentAudioDevice() != nullptr)
        takeSettledChannels (*state, devices.getAudioDeviceSetup());
    return state;
}
} // namespace storeddevicesetup
