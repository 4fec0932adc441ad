// The engine's output for a table of sounds, compared bit for bit with renders
// recorded earlier (RenderReferences.tsv beside this file): a reorganised
// render must not change a single sample. Each sound is played the same way:
// chords that run out of voices (the oldest are stolen), releases, pitch bends
// up and down, calls of 1 to 255 samples from a fixed sequence.
//
// A reference holds the hash of the whole render, the hashes of its eight
// equal parts (which part first differs tells when), its peak and RMS and a
// few samples from its middle, so a failure says how far off the render is.
//
// Re-recording is for a change that is meant to change the sound, and then
// only for the sounds it changes: scripts/record-render-references.sh, whose
// header says how. The normal and the sanitizer trees render the same bits.

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace render_reference_test
{
using enginetest::Engine;

namespace
{
//==============================================================================
// Module ids of the slots' alternatives.
constexpr int analogOscillator (int slot) { return 11 + slot; }     // slots 0..3
constexpr int wavetableOscillator (int slot) { return 7 + slot; }
constexpr int vpsOscillator (int slot) { return 15 + slot; }
constexpr int envelope (int slot) { return 2 + slot; }              // modulation slots 0..4
constexpr int lfo (int slot) { return 46 + slot; }
constexpr int sequencer (int slot) { return 51 + slot; }
constexpr int keyboardFollow = 1;
constexpr int noise = 56;
constexpr int feedback = 42;
constexpr int mixer = 19;
constexpr int insertFirst[2] = { 20, 32 };    // eight kinds each
constexpr int insertBypass[2] = { 28, 40 };
constexpr int singleFilter = 29;
constexpr int dualFilter = 30;
constexpr int filterBypass = 31;
constexpr int vca = 41;
constexpr int masterFirst[3] = { 59, 70, 81 };   // nine kinds each
constexpr int masterBypass[3] = { 68, 79, 90 };

namespace MasterKind
{
enum { phaser = 0, reverb, echo, doubleEcho, pingPongEcho, chorus, panner, bucketDelay, tubeDistortion, count };
}

namespace InsertKind
{
enum { mouthFilter = 0, fuzz, overdrive, paramEq, shelvingEq, phaserFilter, crusher, ringMod, count };
}

//==============================================================================
// Sound building blocks, in the order a slot switches its modules.

void insertSlot (const Engine& e, int set, int kind)   // kind -1: bypassed
{
    for (int k = 0; k < InsertKind::count; ++k)
        e.setActive (insertFirst[set] + k, k == kind);
    e.setActive (insertBypass[set], kind < 0);
}

void masterSlot (const Engine& e, int set, int kind)   // kind -1: bypassed
{
    for (int k = 0; k < MasterKind::count; ++k)
        e.setActive (masterFirst[set] + k, k == kind);
    e.setActive (masterBypass[set], kind < 0);
}

void filterSlot (const Engine& e, int filter)   // -1: bypassed
{
    e.setActive (singleFilter, filter == singleFilter);
    e.setActive (dualFilter, filter == dualFilter);
    e.setActive (filterBypass, filter < 0);
}

void connect (const Engine& e, int source, int output, int destination, int input, float amount)
{
    const auto* record = e->addConnection (e.id (source), output, e.id (destination), input, 0, amount);
    ASSERT_NE (record, nullptr) << source << ":" << output << " -> " << destination << ":" << input;
}

// Every slot off (bypasses on), every parameter at its default; envelope 1 on
// the VCA. What each sound switches on comes on top.
void blankSound (const Engine& e, int polyphony)
{
    e.applyDefaults();
    e.setting (ZEKSynthesizer::voicePolyphony, static_cast<float> (polyphony));
    e.setting (ZEKSynthesizer::numUnisonVoices, 1.0f);
    e.setting (ZEKSynthesizer::masterVolume, 0.8f);
    e.setting (ZEKSynthesizer::presetBpm, 120.0f);

    for (int slot = 0; slot < 4; ++slot)
        for (int id : { analogOscillator (slot), wavetableOscillator (slot), vpsOscillator (slot) })
            e.setActive (id, false);
    for (int slot = 0; slot < 5; ++slot)
        for (int id : { envelope (slot), lfo (slot), sequencer (slot) })
            e.setActive (id, false);
    e.setActive (noise, false);
    e.setActive (feedback, false);
    insertSlot (e, 0, -1);
    insertSlot (e, 1, -1);
    filterSlot (e, -1);
    for (int set = 0; set < 3; ++set)
        masterSlot (e, set, -1);

    e.setActive (envelope (0), true);
    connect (e, envelope (0), 0, vca, 1, 1.0f);
}

// One analog sawtooth through the single filter: the voice the effect sounds
// play through.
void sawVoice (const Engine& e)
{
    e.setActive (analogOscillator (0), true);
    e.parameter (analogOscillator (0), "WaveType", 0.25f);
    e.parameter (mixer, "Ch1Level", 0.7f);
    filterSlot (e, singleFilter);
    e.parameter (singleFilter, "Freq", 0.6f);
    e.parameter (singleFilter, "Res", 0.3f);
}

//==============================================================================
// The benchmark's two patches.

// OSC1 wavetable (synced by OSC2), OSC2 analog saw, OSC3 VPS, OSC4 wavetable,
// noise and feedback; mouth filter, dual filter in parallel, phaser filter;
// five envelopes, LFOs and sequencers; reverb, chorus and ping-pong echo; an
// LFO on the cutoff and an envelope on the VCA.
void heavyPatch (const Engine& e)
{
    for (int id : { 7, 12, 17, 10, 56, 42, 20, 30, 37, 2, 3, 4, 5, 6, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 60, 75, 85 })
        e.setActive (id, true);
    for (int id : { 28, 31, 40, 68, 79, 90 })
        e.setActive (id, false);
    e.plain (7, "WaveTableIndex1", 1.0f);
    e.plain (10, "WaveTableIndex1", 12.0f);
    e.parameter (12, "WaveType", 0.25f);
    e.parameter (7, "SyncOn", 1.0f);
    e.parameter (30, "SerialParallel", 1.0f);
    for (const char* level : { "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level", "Ch5Level", "Ch6Level" })
        e.parameter (19, level, 0.5f);
    connect (e, 46, 0, 30, 1, 0.5f);
}

// OSC1 analog saw through the single filter; inserts and master slots bypassed.
void lightPatch (const Engine& e)
{
    e.setActive (11, true);
    filterSlot (e, singleFilter);
    e.parameter (11, "WaveType", 0.25f);
}

//==============================================================================
// Oscillators of every kind.

// Wave types 1 to 4 in the four slots, slot 2 synced to slot 1's partner.
void analogWaves (const Engine& e)
{
    for (int slot = 0; slot < 4; ++slot)
    {
        e.setActive (analogOscillator (slot), true);
        e.parameter (analogOscillator (slot), "WaveType", 0.25f * static_cast<float> (slot));
        e.parameter (analogOscillator (slot), "CoarseTune", 0.45f + 0.05f * static_cast<float> (slot));
    }
    e.parameter (analogOscillator (0), "SyncOn", 1.0f);
    e.parameter (analogOscillator (2), "PulseWidth", 0.3f);
    for (const char* level : { "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level" })
        e.parameter (mixer, level, 0.5f);
}

// The triangle (wave type 5) and the pulse with a sub-oscillator, the pulse
// width swept by an LFO.
void analogTriangleAndPulse (const Engine& e)
{
    e.setActive (analogOscillator (0), true);
    e.parameter (analogOscillator (0), "WaveType", 1.0f);
    e.setActive (analogOscillator (1), true);
    e.parameter (analogOscillator (1), "WaveType", 0.5f);
    e.parameter (analogOscillator (1), "SubOn", 1.0f);
    e.setActive (lfo (0), true);
    connect (e, lfo (0), 0, analogOscillator (1), 1, 0.6f);
    e.parameter (mixer, "Ch1Level", 0.6f);
    e.parameter (mixer, "Ch2Level", 0.6f);
}

void wavetables (const Engine& e)
{
    for (int slot = 0; slot < 4; ++slot)
    {
        const int id = wavetableOscillator (slot);
        e.setActive (id, true);
        e.plain (id, "WaveTableIndex1", static_cast<float> (3 * slot + 1));
        e.plain (id, "WaveTableIndex2", static_cast<float> (5 * slot + 2));
        e.parameter (id, "TableFader", 0.2f + 0.2f * static_cast<float> (slot));
    }
    e.parameter (wavetableOscillator (0), "SyncOn", 1.0f);
    e.parameter (wavetableOscillator (2), "SubOn", 1.0f);
    e.setActive (envelope (1), true);
    connect (e, envelope (1), 0, wavetableOscillator (1), 1, 0.7f);   // the table fader
    for (const char* level : { "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level" })
        e.parameter (mixer, level, 0.45f);
}

void vpsOscillators (const Engine& e)
{
    for (int slot = 0; slot < 4; ++slot)
    {
        const int id = vpsOscillator (slot);
        e.setActive (id, true);
        e.parameter (id, "Vertical", 0.15f + 0.2f * static_cast<float> (slot));
        e.parameter (id, "Horizontal", 0.8f - 0.2f * static_cast<float> (slot));
    }
    e.setActive (lfo (1), true);
    connect (e, lfo (1), 0, vpsOscillator (0), 1, 0.5f);
    for (const char* level : { "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level" })
        e.parameter (mixer, level, 0.45f);
}

// Noise through its filter and the feedback source around the VCA, over a
// sawtooth.
void noiseAndFeedback (const Engine& e)
{
    sawVoice (e);
    e.setActive (noise, true);
    e.parameter (noise, "NoiseType", 0.5f);
    e.parameter (noise, "FilterType", 1.0f);
    e.parameter (noise, "FilterFreq", 0.6f);
    e.setActive (feedback, true);
    e.parameter (feedback, "FeedbackLevel", 0.7f);
    e.parameter (feedback, "FeedbackTune", 0.4f);
    e.parameter (mixer, "Ch5Level", 0.4f);
    e.parameter (mixer, "Ch6Level", 0.5f);
}

//==============================================================================
// Filters: the single filter's six types, the dual filter both ways.

template <int type>
void singleFilterType (const Engine& e)
{
    sawVoice (e);
    e.parameter (singleFilter, "FilterType", static_cast<float> (type) / 5.0f);
    e.parameter (singleFilter, "Res", 0.7f);
    e.setActive (lfo (0), true);
    connect (e, lfo (0), 0, singleFilter, 1, 0.4f);
}

template <bool parallel>
void dualFilterWay (const Engine& e)
{
    sawVoice (e);
    filterSlot (e, dualFilter);
    e.parameter (dualFilter, "SerialParallel", parallel ? 1.0f : 0.0f);
    e.parameter (dualFilter, "Filter1Type", parallel ? 0.8f : 0.2f);
    e.parameter (dualFilter, "Filter2Type", parallel ? 0.4f : 0.6f);
    e.parameter (dualFilter, "Filter1Res", 0.6f);
    e.setActive (envelope (2), true);
    connect (e, envelope (2), 0, dualFilter, 2, 0.5f);
}

//==============================================================================
// Insert effects: kind k in the first set, kind k + 3 in the second.

template <int kind>
void insertEffects (const Engine& e)
{
    sawVoice (e);
    const int second = (kind + 3) % InsertKind::count;
    insertSlot (e, 0, kind);
    insertSlot (e, 1, second);
    e.parameter (insertFirst[0] + kind, "InputMix", 0.8f);
    e.parameter (insertFirst[1] + second, "InputMix", 0.7f);
}

//==============================================================================
// Master effects: kind k in set k % 3, kind k + 4 in the next set.

template <int kind>
void masterEffects (const Engine& e)
{
    sawVoice (e);
    const int set = kind % 3;
    const int other = (kind + 4) % MasterKind::count;
    masterSlot (e, set, kind);
    masterSlot (e, (set + 1) % 3, other);
    e.parameter (masterFirst[set] + kind, "InputMix", 0.6f);
    e.parameter (masterFirst[(set + 1) % 3] + other, "InputMix", 0.5f);
}

// The bucket delay short and fed back hard, so its input stage saturates.
void bucketDelaySaturating (const Engine& e)
{
    sawVoice (e);
    const int id = masterFirst[2] + MasterKind::bucketDelay;
    masterSlot (e, 2, MasterKind::bucketDelay);
    e.parameter (id, "InputMix", 0.7f);
    e.parameter (id, "DelayTime", 0.25f);
    e.parameter (id, "Feedback", 0.9f);
    e.parameter (id, "OutputVol", 0.9f);
}

//==============================================================================
// Modulation and playing modes.

// Envelopes, LFOs and sequencers in the five slots, connected within the
// note voice, from the program voice into it, and from both into the master
// effects.
void modulationConnections (const Engine& e)
{
    sawVoice (e);
    e.setActive (analogOscillator (1), true);
    e.parameter (mixer, "Ch2Level", 0.4f);
    e.setActive (envelope (1), true);
    e.setActive (lfo (2), true);
    e.setActive (sequencer (3), true);
    e.setActive (sequencer (4), true);
    for (int step = 1; step <= 16; ++step)
        e.parameter (sequencer (3), ("StepLevel" + std::to_string (step)).c_str(), static_cast<float> ((step * 7) % 16) / 15.0f);
    masterSlot (e, 0, MasterKind::chorus);
    masterSlot (e, 1, MasterKind::panner);

    connect (e, envelope (1), 0, analogOscillator (1), 0, 0.2f);   // note -> note
    connect (e, lfo (2), 0, singleFilter, 1, 0.5f);                 // program -> note
    connect (e, sequencer (3), 0, analogOscillator (0), 0, 0.1f);
    connect (e, keyboardFollow, 0, singleFilter, 2, 0.3f);
    connect (e, envelope (1), 0, masterFirst[0] + MasterKind::chorus, 2, 0.6f);    // note -> effects
    connect (e, sequencer (4), 0, masterFirst[1] + MasterKind::panner, 3, 0.8f);   // program -> effects
    connect (e, keyboardFollow, 1, masterFirst[1] + MasterKind::panner, 2, 0.4f);
}

void modulationMidway (const Engine& e)
{
    for (auto* record : e->getConnectionRecords())
        e->setConnectionAmount (*record, -0.5f * record->amount);
}

void unisonDetune (const Engine& e)
{
    sawVoice (e);
    e.setting (ZEKSynthesizer::unisonOn, 1.0f);
    e.setting (ZEKSynthesizer::numUnisonVoices, 4.0f);
    e.setting (ZEKSynthesizer::globalDetuneSetting, 0.4f);
}

void monoLegatoGlide (const Engine& e)
{
    sawVoice (e);
    e.setting (ZEKSynthesizer::voicePolyphony, 1.0f);
    e.setting (ZEKSynthesizer::monoModeLegato, 1.0f);
    e.parameter (keyboardFollow, "Glide1_Time", 0.6f);
}

void arpeggiator (const Engine& e)
{
    sawVoice (e);
    const int arp = 93;
    e.parameter (arp, "Enabled", 1.0f);
    e.parameter (arp, "Mode", 0.4f);
    e.parameter (arp, "Rate", 0.6f);
}

//==============================================================================
struct Sound
{
    const char* name;
    double deviceRate;
    int polyphony;
    int chordSize;      // notes per chord: more than the polyphony steals
    double seconds;
    void (*make) (const Engine&);
    void (*midway) (const Engine&) = nullptr;
};

const Sound sounds[] = {
    { "HeavyPatch48k", 48000.0, 32, 20, 0.75, heavyPatch },
    { "HeavyPatch96k", 96000.0, 32, 20, 0.5, heavyPatch },
    { "LightPatch48k", 48000.0, 32, 20, 1.0, lightPatch },
    { "LightPatch44k1", 44100.0, 8, 6, 1.0, lightPatch },
    { "AnalogWaves", 48000.0, 6, 8, 1.0, analogWaves },
    { "AnalogTriangleAndPulse", 48000.0, 6, 4, 1.0, analogTriangleAndPulse },
    { "Wavetables", 48000.0, 6, 8, 1.0, wavetables },
    { "VpsOscillators", 48000.0, 6, 8, 1.0, vpsOscillators },
    { "NoiseAndFeedback", 48000.0, 6, 8, 1.0, noiseAndFeedback },
    { "SingleFilterType0", 48000.0, 6, 8, 1.0, singleFilterType<0> },
    { "SingleFilterType1", 48000.0, 6, 8, 1.0, singleFilterType<1> },
    { "SingleFilterType2", 48000.0, 6, 8, 1.0, singleFilterType<2> },
    { "SingleFilterType3", 48000.0, 6, 8, 1.0, singleFilterType<3> },
    { "SingleFilterType4", 48000.0, 6, 8, 1.0, singleFilterType<4> },
    { "SingleFilterType5", 48000.0, 6, 8, 1.0, singleFilterType<5> },
    { "DualFilterSerial", 48000.0, 6, 8, 1.0, dualFilterWay<false> },
    { "DualFilterParallel", 48000.0, 6, 8, 1.0, dualFilterWay<true> },
    { "InsertMouthFilterAndParamEq", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::mouthFilter> },
    { "InsertFuzzAndShelvingEq", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::fuzz> },
    { "InsertOverdriveAndPhaserFilter", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::overdrive> },
    { "InsertParamEqAndCrusher", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::paramEq> },
    { "InsertShelvingEqAndRingMod", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::shelvingEq> },
    { "InsertPhaserFilterAndMouthFilter", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::phaserFilter> },
    { "InsertCrusherAndFuzz", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::crusher> },
    { "InsertRingModAndOverdrive", 48000.0, 6, 8, 1.0, insertEffects<InsertKind::ringMod> },
    { "MasterPhaserAndPingPongEcho", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::phaser> },
    { "MasterReverbAndChorus", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::reverb> },
    { "MasterEchoAndPanner", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::echo> },
    { "MasterDoubleEchoAndBucketDelay", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::doubleEcho> },
    { "MasterPingPongEchoAndTubeDistortion", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::pingPongEcho> },
    { "MasterChorusAndPhaser", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::chorus> },
    { "MasterPannerAndReverb", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::panner> },
    { "MasterBucketDelayAndEcho", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::bucketDelay> },
    { "MasterTubeDistortionAndDoubleEcho", 48000.0, 6, 8, 1.0, masterEffects<MasterKind::tubeDistortion> },
    { "BucketDelaySaturating96k", 96000.0, 6, 8, 1.0, bucketDelaySaturating },
    { "ModulationConnections", 48000.0, 6, 8, 1.0, modulationConnections, modulationMidway },
    { "UnisonDetune", 48000.0, 12, 4, 1.0, unisonDetune },
    { "MonoLegatoGlide", 48000.0, 1, 4, 1.0, monoLegatoGlide },
    { "Arpeggiator", 48000.0, 6, 3, 1.0, arpeggiator },
};

// Test names and failures name the sound.
void PrintTo (const Sound& sound, std::ostream* os)
{
    *os << sound.name;
}

//==============================================================================
// Calls of 1 to 255 samples, the same sequence every run.
class CallLengths
{
public:
    int next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return 1 + static_cast<int> ((state >> 16) % 255u);
    }

private:
    uint32_t state = 0x5eed1234u;
};

// Plays the sound: a chord, a bend up, a second chord that steals voices,
// releases, a bend down (and the sound's midway change), a small chord,
// then everything released. Returns the samples interleaved, left first.
std::vector<float> perform (const Engine& e, const Sound& sound)
{
    const int length = static_cast<int> (sound.deviceRate * sound.seconds);
    auto at = [length] (double fraction) { return static_cast<int> (fraction * length); };

    auto chordNote = [] (int chord, int k) { return chord == 0 ? 36 + (7 * k) % 36 : 38 + (5 * k) % 40; };
    auto velocity = [&sound] (int k) { return 0.45f + 0.5f * static_cast<float> (k) / static_cast<float> (sound.chordSize); };

    struct Step
    {
        int sample;
        int what;
    };
    const Step steps[] = { { 0, 0 }, { at (0.1), 1 }, { at (0.25), 2 }, { at (0.4), 3 },
                           { at (0.5), 4 }, { at (0.6), 5 }, { at (0.7), 6 }, { at (0.85), 7 } };

    auto fire = [&] (int what)
    {
        switch (what)
        {
            case 0:
                for (int k = 0; k < sound.chordSize; ++k)
                    e->noteOn (1, chordNote (0, k), velocity (k));
                break;
            case 1: e->pitchWheel (1, 12000); break;
            case 2:
                for (int k = 0; k < sound.chordSize; ++k)
                    e->noteOn (1, chordNote (1, k), velocity (sound.chordSize - 1 - k));
                break;
            case 3:
                for (int k = 0; k < sound.chordSize; ++k)
                    e->noteOff (1, chordNote (0, k), true);
                break;
            case 4:
                e->pitchWheel (1, 3000);
                if (sound.midway != nullptr)
                    sound.midway (e);
                break;
            case 5:
                for (int k = 0; k < sound.chordSize; k += 2)
                    e->noteOff (1, chordNote (1, k), true);
                break;
            case 6:
                for (int note : { 60, 64, 67 })
                    e->noteOn (1, note, 0.9f);
                break;
            case 7:
                for (int k = 1; k < sound.chordSize; k += 2)
                    e->noteOff (1, chordNote (1, k), true);
                for (int note : { 60, 64, 67 })
                    e->noteOff (1, note, true);
                e->pitchWheel (1, 8192);
                break;
            default: break;
        }
    };

    std::vector<float> left (static_cast<size_t> (length)), right (static_cast<size_t> (length));
    CallLengths calls;
    size_t nextStep = 0;
    for (int done = 0; done < length;)
    {
        while (nextStep < std::size (steps) && steps[nextStep].sample <= done)
            fire (steps[nextStep++].what);

        const int n = std::min (calls.next(), length - done);
        float* channels[2] = { left.data() + done, right.data() + done };
        e->render (channels, n);
        done += n;
    }

    std::vector<float> interleaved;
    interleaved.reserve (2 * left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved.push_back (left[i]);
        interleaved.push_back (right[i]);
    }
    return interleaved;
}

//==============================================================================
// What is kept of a render.
constexpr int numParts = 8;
constexpr int excerptLength = 6;

struct Fingerprint
{
    std::string name;
    uint64_t hash = 0;
    uint32_t parts[numParts] {};
    double peak = 0.0, rms = 0.0;
    float excerpt[excerptLength] {};   // left samples from the middle
};

uint64_t fnv1a (const float* values, size_t count, uint64_t hash = 0xcbf29ce484222325ull)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, &values[i], sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

Fingerprint fingerprint (const std::string& name, const std::vector<float>& interleaved)
{
    Fingerprint f;
    f.name = name;
    f.hash = fnv1a (interleaved.data(), interleaved.size());

    const size_t frames = interleaved.size() / 2;
    for (int p = 0; p < numParts; ++p)
    {
        const size_t from = 2 * (frames * static_cast<size_t> (p) / numParts);
        const size_t to = 2 * (frames * static_cast<size_t> (p + 1) / numParts);
        f.parts[p] = static_cast<uint32_t> (fnv1a (interleaved.data() + from, to - from));
    }

    double sum = 0.0;
    for (float x : interleaved)
    {
        f.peak = std::max (f.peak, static_cast<double> (std::abs (x)));
        sum += static_cast<double> (x) * x;
    }
    f.rms = interleaved.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (interleaved.size()));

    for (int k = 0; k < excerptLength; ++k)
        f.excerpt[k] = interleaved[2 * (frames / 2 + static_cast<size_t> (k))];
    return f;
}

// name, hash, parts, peak, RMS, excerpt: tab separated, the parts and the
// excerpt (hexadecimal floats, exact) comma separated.
std::string format (const Fingerprint& f)
{
    char buffer[64];
    std::string line = f.name + "\t";
    std::snprintf (buffer, sizeof buffer, "%016" PRIx64 "\t", f.hash);
    line += buffer;
    for (int p = 0; p < numParts; ++p)
    {
        std::snprintf (buffer, sizeof buffer, p + 1 < numParts ? "%08" PRIx32 "," : "%08" PRIx32 "\t", f.parts[p]);
        line += buffer;
    }
    std::snprintf (buffer, sizeof buffer, "%.9g\t%.9g\t", f.peak, f.rms);
    line += buffer;
    for (int k = 0; k < excerptLength; ++k)
    {
        std::snprintf (buffer, sizeof buffer, k + 1 < excerptLength ? "%a," : "%a", static_cast<double> (f.excerpt[k]));
        line += buffer;
    }
    return line;
}

bool parse (const juce::String& line, Fingerprint& f)
{
    const auto fields = juce::StringArray::fromTokens (line, "\t", {});
    if (fields.size() != 6)
        return false;
    const auto parts = juce::StringArray::fromTokens (fields[2], ",", {});
    const auto excerpt = juce::StringArray::fromTokens (fields[5], ",", {});
    if (parts.size() != numParts || excerpt.size() != excerptLength)
        return false;

    f.name = fields[0].toStdString();
    f.hash = std::strtoull (fields[1].toRawUTF8(), nullptr, 16);
    for (int p = 0; p < numParts; ++p)
        f.parts[p] = static_cast<uint32_t> (std::strtoul (parts[p].toRawUTF8(), nullptr, 16));
    f.peak = std::strtod (fields[3].toRawUTF8(), nullptr);
    f.rms = std::strtod (fields[4].toRawUTF8(), nullptr);
    for (int k = 0; k < excerptLength; ++k)
        f.excerpt[k] = static_cast<float> (std::strtod (excerpt[k].toRawUTF8(), nullptr));
    return true;
}

juce::File referenceFile()
{
    return juce::File (ORVANE_RENDER_REFERENCES);
}

bool recording()
{
    return juce::SystemStats::getEnvironmentVariable ("ORVANE_RECORD_RENDER_REFERENCES", {}) == "1";
}

// Replaces the sound's line (or adds it) and keeps every other line.
bool record (const Fingerprint& f)
{
    juce::StringArray lines;
    lines.addLines (referenceFile().loadFileAsString());
    lines.removeEmptyStrings();
    const auto line = juce::String (format (f));
    const auto prefix = juce::String (f.name) + "\t";
    bool replaced = false;
    for (auto& existing : lines)
        if (existing.startsWith (prefix))
        {
            existing = line;
            replaced = true;
        }
    if (! replaced)
        lines.add (line);
    return referenceFile().replaceWithText (lines.joinIntoString ("\n") + "\n");
}

bool findReference (const std::string& name, Fingerprint& f)
{
    juce::StringArray lines;
    lines.addLines (referenceFile().loadFileAsString());
    for (const auto& line : lines)
        if (! line.startsWith ("#") && line.startsWith (juce::String (name) + "\t"))
            return parse (line, f);
    return false;
}
} // namespace

//==============================================================================
class RenderReference : public ::testing::TestWithParam<Sound> {};

TEST_P (RenderReference, IsBitIdenticalToTheRecordedRender)
{
    const auto& sound = GetParam();
    Engine engine = Engine::withFactoryWavetables (2.0 * sound.deviceRate);
    blankSound (engine, sound.polyphony);
    sound.make (engine);
    ASSERT_FALSE (HasFatalFailure());

    const auto now = fingerprint (sound.name, perform (engine, sound));
    ASSERT_GT (now.peak, 1.0e-3) << "the sound renders silence";

    if (recording())
    {
        ASSERT_TRUE (record (now)) << "cannot write " << referenceFile().getFullPathName();
        return;
    }

    Fingerprint reference;
    ASSERT_TRUE (findReference (sound.name, reference))
        << "no reference for " << sound.name << " in " << referenceFile().getFullPathName()
        << "; record it with scripts/record-render-references.sh";

    if (now.hash == reference.hash)
        return;

    std::string parts;
    for (int p = 0; p < numParts; ++p)
        if (now.parts[p] != reference.parts[p])
            parts += (parts.empty() ? "" : ", ") + std::to_string (p + 1);
    ADD_FAILURE() << sound.name << " renders other bits than its reference.\n"
                  << "  parts that differ (of " << numParts << " equal parts in time): " << parts << "\n"
                  << "  peak " << now.peak << " (reference " << reference.peak << "), RMS " << now.rms
                  << " (reference " << reference.rms << ")\n"
                  << "  now:       " << format (now) << "\n"
                  << "  reference: " << format (reference);
}

INSTANTIATE_TEST_SUITE_P (Sounds, RenderReference, ::testing::ValuesIn (sounds),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace render_reference_test
