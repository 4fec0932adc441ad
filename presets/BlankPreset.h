#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The built-in blank preset: the sound a new preset starts from, stored in
// the program as a preset document.
namespace blankpreset
{
// The document in its stored form, an XmlBlob envelope.
const juce::MemoryBlock& getBlob();

// The decoded document; null only if the stored text were broken.
std::unique_ptr<juce::XmlElement> createDocument();
} // namespace blankpreset
