/*
 * Gets the standalone program to an open audio output when the stored device setup opens none.
 * openStoredSetup runs the device manager's initialise with the stored setup and, when nothing
 * opened, rescans the stored type and initialises once more if the stored output is now listed.
 * openAWorkingOutput then tries the stored type's default output, then each other type's, until
 * one opens, and returns a line for the user either way. openDefaultOutput and
 * describeMissingOutput say in plain words why the current type's default output did not open or
 * why a type lists no outputs. All of these act on the caller's AudioDeviceManager, whose current
 * type and device are the state passed from one call to the next.
 */
#include "app/standalone/AudioOutputFallback.h"

namespace audiooutputfallback
{
namespace
{
juce::AudioIODeviceType* findType (juce::AudioDeviceManager& devices, const juce::String& name)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;
    return nullptr;
}

juce::String defaultOutputOf (juce::AudioIODeviceType& type)
{
    type.scanForDevices();
    const auto names = type.getDeviceNames (false);
    if (names.isEmpty())
        return {};
    // jlimit keeps a default index outside the list within it: -1 with three names gives names[0],
    // and 5 gives names[2].
    return names[juce::jlimit (0, names.size() - 1, type.getDefaultDeviceIndex (false))];
}

// Opens `output` of the current type as the chosen setup; JUCE's error, or
// empty when it opened.
juce::String openOutput (juce::AudioDeviceManager& devices, const juce::String& output)
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = output;
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    const auto error = devices.setAudioDeviceSetup (setup, true);
    // JUCE can return no error yet leave no device open; turning that case into an error text
    // keeps "empty means opened" true for callers.
    if (error.isEmpty() && devices.getCurrentAudioDevice() == nullptr)
        return "it did not open";
    return error;
}

bool tryDefaultOutput (juce::AudioDeviceManager& devices, juce::AudioIODeviceType& type)
{
    const auto output = defaultOutputOf (type);
    if (output.isEmpty())
        return false;

    // Switching the type alone opens nothing when the type is current already.
    if (devices.getCurrentAudioDeviceType() != type.getTypeName())
        devices.setCurrentAudioDeviceType (type.getTypeName(), true);
    // Changing the type may have opened a device already; only when none is open is the default
    // output opened explicitly.
    if (devices.getCurrentAudioDevice() != nullptr)
        return true;

    return openOutput (devices, output).isEmpty();
}

juce::String describeDevice (juce::AudioIODevice& device)
{
    return device.getTypeName() + " \"" + device.getName() + "\"";
}
} // namespace

void openStoredSetup (juce::AudioDeviceManager& devices, int inputChannels, int outputChannels,
                      const juce::XmlElement* stored)
{
    devices.initialise (inputChannels, outputChannels, stored, false, {}, nullptr);
    // Stops when something opened, or when there is no stored setup to retry.
    if (devices.getCurrentAudioDevice() != nullptr || stored == nullptr)
        return;

    auto* type = findType (devices, stored->getStringAttribute ("deviceType"));
    // An older setup names one device for both directions.
    auto output = stored->getStringAttribute ("audioOutputDeviceName");
    if (output.isEmpty())
        output = stored->getStringAttribute ("audioDeviceName");
    if (type == nullptr || output.isEmpty())
        return;
    // The rescan picks up devices the type did not list at the first initialise; the second
    // initialise runs only when the stored output is listed now, so a device that is really gone
    // is not retried.
    type->scanForDevices();
    if (type->getDeviceNames (false).contains (output))
        devices.initialise (inputChannels, outputChannels, stored, false, {}, nullptr);
}

juce::String openAWorkingOutput (juce::AudioDeviceManager& devices, const juce::String& storedType)
{
    if (devices.getCurrentAudioDevice() != nullptr)
        return {};

    juce::Array<juce::AudioIODeviceType*> candidates;
    // The stored type goes first; addIfNotAlreadyThere keeps the loop below from adding it a
    // second time.
    if (auto* stored = findType (devices, storedType))
        candidates.add (stored);
    for (auto* type : devices.getAvailableDeviceTypes())
        candidates.addIfNotAlreadyThere (type);

    const auto asked = storedType.isNotEmpty() ? "the stored audio output (" + storedType + ")"
                                               : juce::String ("the default audio output");
    for (auto* type : candidates)
        if (tryDefaultOutput (devices, *type))
            return "Orvane2: " + asked + " opens nothing; playing on " + describeDevice (*devices.getCurrentAudioDevice())
                   + " instead";

    // Nothing to open: the type the user meant stays selected, with no device.
    auto* shown = findType (devices, storedType);
    // With no type of the stored name, as for an empty storedType, the first available type is
    // shown.
    if (shown == nullptr)
        shown = devices.getAvailableDeviceTypes().getFirst();
    // Passed false here, unlike in tryDefaultOutput, where the switch passes true.
    if (shown != nullptr && devices.getCurrentAudioDeviceType() != shown->getTypeName())
        devices.setCurrentAudioDeviceType (shown->getTypeName(), false);

    juce::StringArray reasons;
    // Only the first sentence of each reason is kept; a type that does list devices gives an empty
    // string, removed before joining.
    for (auto* type : candidates)
        reasons.add (describeMissingOutput (*type).upToFirstOccurrenceOf (".", false, false));
    reasons.removeEmptyStrings();
    return "Orvane2: no audio output can be opened (" + reasons.joinIntoString ("; ")
           + "); choose one in Options > Audio & Midi Settings";
}

juce::String openDefaultOutput (juce::AudioDeviceManager& devices)
{
    auto* type = devices.getCurrentDeviceTypeObject();
    if (type == nullptr || devices.getCurrentAudioDevice() != nullptr)
        return {};

    const auto output = defaultOutputOf (*type);
    if (output.isEmpty())
        return {};

    const auto error = openOutput (devices, output);
    if (error.isEmpty())
        return {};
    // Only the first line of JUCE's error is used, with trailing dots and exclamation marks cut,
    // so the sentence ends with a single period.
    return "The default " + type->getTypeName() + " output \"" + output + "\" does not open: "
           + error.upToFirstOccurrenceOf ("\n", false, false).trim().trimCharactersAtEnd (".!")
           + ". Choose another output or device type.";
}

juce::String describeMissingOutput (juce::AudioIODeviceType& type)
{
    type.scanForDevices();
    if (! type.getDeviceNames (false).isEmpty())
        return {};

    const auto name = type.getTypeName();
    if (name == "JACK")
        return "No JACK server is running. Start one, for example with QjackCtl, then choose JACK here again, "
               "or choose ALSA.";
    if (name == "ALSA")
        return "No ALSA output device found. Connect a sound card or check that your user may use "
               "the audio devices, or choose JACK.";
    return "No " + name + " output device found. Choose another audio device type.";
}
} // namespace audiooutputfallback
