#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// Writes the factory wavetable set into the folder. The build writes the set
// once into its test data and this copies those files: synthesising the 64
// tables again is a third of a GUI test's start under the sanitizer. Without
// the build's copy (a target built alone) the set is synthesised here.
bool writeFactoryWavetables (const juce::File& folder, juce::String& error);
} // namespace testsupport
