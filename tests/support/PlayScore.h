#pragma once

// A few notes played straight through a processor, for the tests that
// compare what two instances sound like. Header only: the plug-in host
// tests use it with their own JUCE.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace testsupport
{
// A note, its times in seconds.
struct ScoreNote
{
    int number;
    double on, off;
};

struct Score
{
    const char* name;
    std::vector<ScoreNote> notes;
    double length;   // seconds rendered
};

// Plays the score through the processor (prepared by the caller) in blocks
// of 256 samples: its output, stereo interleaved.
inline std::vector<float> play (juce::AudioProcessor& processor, const Score& score, double rate)
{
    constexpr int blockSize = 256;
    const auto total = (int64_t) std::llround (score.length * rate);
    std::vector<float> out;
    for (int64_t start = 0; start < total; start += blockSize)
    {
        juce::MidiBuffer midi;
        for (const auto& note : score.notes)
        {
            const auto on = (int64_t) std::llround (note.on * rate);
            const auto off = (int64_t) std::llround (note.off * rate);
            if (on >= start && on < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, note.number, (juce::uint8) 100), (int) (on - start));
            if (off >= start && off < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note.number), (int) (off - start));
        }
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}
} // namespace testsupport
