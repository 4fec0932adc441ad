#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The envelope every stored XML document travels in:
//   bytes 0-3   magic 0x21324356 little-endian ("VC2!")
//   bytes 4-7   n, the byte length of the text, little-endian
//   bytes 8..   the document as single-line UTF-8 without declaration
//   then a zero byte and one padding byte (written as 0): n + 10 bytes.

// Replaces the content of block with the envelope of root.
void writeXmlBlob (const juce::XmlElement& root, juce::MemoryBlock& block);

// The element tree of an envelope, or null when the bytes are not one (null
// data, 8 bytes or fewer, another magic, length 0 or >= 2^31), when the text is
// not valid UTF-8, holds a DOCTYPE, nests deeper than maxXmlBlobDepth elements,
// or does not parse. Reads at most the bytes present; the text ends at the
// first zero byte. Safe for any input; may run on any thread.
std::unique_ptr<juce::XmlElement> readXmlBlob (const void* data, int sizeInBytes);

constexpr int maxXmlBlobDepth = 64;
