#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// A stored device setup that opens no output (no output chosen, a device that
// is gone, a type with no devices, such as JACK without a server) must not
// leave the program silent for good: the stored type's default output is
// opened instead, else the first type's that has one, and that setup is the
// one kept from then on.
namespace audiooutputfallback
{
// Opens the stored setup (`stored` may be null: the default setup). A type
// that listed no devices when first read (a JACK server late to answer) is
// read once more, and the stored setup tried again if its output is listed
// now: the output the user chose, with its rate and buffer size, rather than
// a fallback that would replace it.
void openStoredSetup (juce::AudioDeviceManager& devices, int inputChannels, int outputChannels,
                      const juce::XmlElement* stored);

// When the device manager has no device open, opens the default output of
// `storedType` (if it names a type), then of each type in the manager's
// order, as the chosen setup. Returns the line that says what was opened (or
// that nothing could be), or an empty string when a device was already open.
// With nothing to open, the current type is left at `storedType`, else at
// the first type, so the settings dialog shows where the output is missing.
juce::String openAWorkingOutput (juce::AudioDeviceManager& devices, const juce::String& storedType);

// Why a type offers no output device and what to do about it, in plain
// words; empty when it has one.
juce::String describeMissingOutput (juce::AudioIODeviceType& type);

// When no device is open, opens the current type's default output, its
// devices read again first (JUCE keeps the list it read when the type was
// last scanned, which is empty for JACK when no server ran then). Returns
// why its default output did not open, in plain words; empty when it opened,
// when a device was open already, or when the type has no output at all
// (describeMissingOutput says why then).
juce::String openDefaultOutput (juce::AudioDeviceManager& devices);
} // namespace audiooutputfallback
