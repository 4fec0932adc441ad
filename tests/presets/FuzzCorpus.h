#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Bad input for the preset library: documents and stored files that a
// careless or hostile writer could leave in the library folders or the
// processor state.
namespace presettest
{
struct Hostile
{
    const char* what;
    juce::String document;   // XML text
    bool applied;            // whether applying it goes ahead (root "Orvane_Preset")
};

// Documents that parse but hold unknown names, bad numbers, too many items.
std::vector<Hostile> hostileDocuments();

// One stored file's bytes.
struct CorpusItem
{
    juce::String what;
    juce::MemoryBlock bytes;
};

// The stored forms: every hostile document in the envelope, broken envelopes
// (short, wrong magic, length 0, DOCTYPE, deep nesting, not UTF-8, a
// snapshot instead of a preset), an empty file, and cut and mutated copies of
// `valid` (a full preset in the envelope), from a fixed seed.
std::vector<CorpusItem> fileCorpus (const juce::MemoryBlock& valid);

// The bytes of an envelope holding `text` with the length field given.
juce::MemoryBlock rawBlob (const juce::String& text, juce::int64 lengthField);
juce::MemoryBlock rawBlob (const juce::String& text);
} // namespace presettest
