#pragma once

// One bus table through which voices of different kinds exchange signals:
// channels 0 and 1 point at blocks of 128 floats, channels 2..32 at single
// floats. The synthesizer owns the storage; the tables only point into it.
struct BusTable
{
    static constexpr int numChannels = 33;
    static constexpr int blockSize = 128;

    float* channels[numChannels] {};
};

// What the channels of the bus tables carry. A voice's output bus writes its
// entry k into channel k of its kind's table; an input bus reads channel k of
// the table it is pointed at (the master-effects voice's input bus maps them,
// see effectFromProgram).
namespace BusChannel
{
constexpr int firstValue = 2;   // channels below are blocks

// Note-voice table: the voice's audio on both blocks, then the values of the
// last note voice rendered.
constexpr int noteEnvelopeStage (int envelope) noexcept { return 1 + envelope; }   // envelope 1..5
constexpr int noteEnvelopeLevel (int envelope) noexcept { return 6 + envelope; }
constexpr int noteOscillator (int slot) noexcept { return 11 + slot; }            // oscillator slot 1..4
constexpr int lastNoteValue = 18;

// Program-voice table: the noise on block 0, then the modulators' values.
constexpr int noise = 0;
constexpr int programSequencerValue (int channel) noexcept { return 1 + channel; }   // modulation channel 1..5
constexpr int programLfoValue (int channel) noexcept { return 6 + channel; }
constexpr int programLfoPhase (int channel) noexcept { return 11 + channel; }
constexpr int programSequencerStep (int channel) noexcept { return 16 + channel; }
constexpr int programKeyboardFollow = 22;   // its outputs 0, 1 and 3 on 22, 23, 24
constexpr int lastProgramValue = 24;

// Master-effects input bus: the decimated note mix on both blocks, the note
// table's values on their own channels, then the program table's sequencer
// and LFO values, a noise sample and the keyboard follow.
constexpr int effectFromProgram = 17;   // program channel k (2..11) on channel k + 17
constexpr int firstEffectProgramValue = programSequencerValue (1) + effectFromProgram;
constexpr int lastEffectProgramValue = programLfoValue (5) + effectFromProgram;
constexpr int effectNoise = 29;
constexpr int effectKeyboardFollow = 30;   // 30, 31, 32
} // namespace BusChannel
