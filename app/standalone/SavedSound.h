#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ZEKPresetManagerInterface;

// The sound the program had when it quit, as the processor state the window
// keeps in the preferences ("filterState"), brought back at the next start:
// the sound, its preset's name, whether it was changed since its preset was
// loaded or saved, and the connections.
//
// A state is read strictly before the processor sees it: JUCE's base-64 form
// with an exact length, an envelope that is whole, a "stateinfo" root with a
// preset of a known format version. Anything else is refused with a reason.
namespace savedsound
{
// The most the preferences may hold of it.
constexpr int maxStateSize = 8 * 1024 * 1024;

struct Reading
{
    juce::MemoryBlock block;                       // as the processor reads it
    std::unique_ptr<juce::XmlElement> state;       // its element tree
    juce::String refusal;                          // why it is not used; empty when it is

    bool isUsable() const noexcept { return refusal.isEmpty() && state != nullptr; }
};

// Reads the stored text (JUCE's "<size>.<base-64>" form).
Reading read (const juce::String& storedText);

struct Outcome
{
    bool applied = false;
    bool modified = false;      // differs from its preset file (or from a new preset)
    bool unsaved = false;       // a preset that is in no file of the library
    juce::String presetName;
};

// Applies a usable reading to a processor that has just started (its
// library has made its first choice of preset). The processor restores the
// state as a host's would: the library decides whether the sound is its
// preset's or a new, never saved one under the state's name.
// The mark of a changed preset comes back when the sound differs from what
// its file (or a new preset) gives, which needs no mark in the state.
Outcome restore (juce::AudioProcessor& processor, ZEKPresetManagerInterface& library, const Reading& reading);
} // namespace savedsound
