// What the synthesizer keeps for the interface beside the sound: the
// wavetable chooser's marks and the note voices' rate readable without the
// engine lock.

#include "engine/OrvaneSynthesizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wavetable_marks_test
{
// The loop checks that each of the four-by-two mark sets starts empty, then writes a distinct bit,
// osc * 2 + slot, into each. Later reads can then tell the sets apart: oscillator 2, slot 1 holds
// bit 5, while its slot 0 holds only bit 4.
TEST (WavetableMarks, EightSetsOneForEachOscillatorAndTableSlotNullOutside)
{
    OrvaneSynthesizer synth;
    for (int osc = 0; osc < 4; ++osc)
        for (int slot = 0; slot < 2; ++slot)
        {
            auto* marks = synth.getWavetableMarks (osc, slot);
            ASSERT_NE (marks, nullptr);
            EXPECT_TRUE (marks->isZero());
            marks->setBit (osc * 2 + slot);
        }
    EXPECT_TRUE ((*synth.getWavetableMarks (2, 1))[5]);
    EXPECT_FALSE ((*synth.getWavetableMarks (2, 0))[5]);
    // Indices past either end, below zero or at the count (4 oscillators, 2 slots), give nullptr
    // rather than a set.
    EXPECT_EQ (synth.getWavetableMarks (4, 0), nullptr);
    EXPECT_EQ (synth.getWavetableMarks (-1, 0), nullptr);
    EXPECT_EQ (synth.getWavetableMarks (0, 2), nullptr);
    EXPECT_EQ (synth.getWavetableMarks (0, -1), nullptr);
}

TEST (SynthesizerRate, TheReadableRateFollowsEveryAcceptedChangeOnly)
{
    OrvaneSynthesizer synth;
    synth.setSampleRate (96000.0);
    EXPECT_DOUBLE_EQ (synth.getSampleRate(), 96000.0);
    // Zero, NaN and a negative rate are each refused, so the readable rate stays at the last
    // accepted 96000 until 176400 is taken.
    synth.setSampleRate (0.0);
    synth.setSampleRate (std::nan (""));
    synth.setSampleRate (-44100.0);
    EXPECT_DOUBLE_EQ (synth.getSampleRate(), 96000.0);
    synth.setSampleRate (176400.0);
    EXPECT_DOUBLE_EQ (synth.getSampleRate(), 176400.0);
}
} // namespace wavetable_marks_test
