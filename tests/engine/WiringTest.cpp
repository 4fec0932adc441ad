/*
 * Checks the engine's default wiring from outside: each test builds an Engine, mostly through
 * bypassPatch, switches modules on by number, plays a note, renders, and reads module output
 * blocks or the stereo result. Several tests compare two runs that differ in one setting only, so
 * any difference in what comes out can be traced to that setting. The cases cover the path after
 * connections are cleared, oscillator sync between kinds, note bus slot values, the effect input
 * channels, stereo through the bucket delay, and the note's gate reaching LFOs and sequencers.
 */
#include "tests/engine/EngineTestSupport.h"

#include "framework/ModuleBase.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wiring_test
{
using enginetest::Engine;

// The default wiring, checked by what comes out of the modules and the engine.
namespace
{
constexpr double baseFrequency = 261.62;   // an oscillator without pitch input

// A blank-sound engine with one analog saw in OSC slot 1, every stage
// bypassed and the master slots bypassed.
void bypassPatch (Engine& engine)
{
    engine.applyDefaults();
    engine.setting (ZEKSynthesizer::voicePolyphony, 4.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    // Tests switch some of these six off again (31, 68, 79, 90) to put an alternative module in
    // that place.
    for (int id : { 28, 31, 40, 68, 79, 90 })
        engine.setActive (id, true);
}

void analogSaw (Engine& engine, int moduleId)
{
    engine.setActive (moduleId, true);
    engine.parameter (moduleId, "WaveType", 0.25f);
}

// Renders slice by slice and hands every module block of note voice 0 that
// `capture` asks for to the caller.
std::vector<float> captureOutput (Engine& engine, int moduleId, int output, int slices, int length = 64)
{
    // Each slice renders 32 frames and then appends `length` samples of voice 0's output block, so
    // 300 slices at the default length give 19200 samples.
    std::vector<float> samples;
    for (int s = 0; s < slices; ++s)
    {
        engine.render (32);
        const float* block = engine.module (moduleId, 0)->getOutput (output);
        samples.insert (samples.end(), block, block + length);
    }
    return samples;
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Only the overlapping prefix is compared, so unequal lengths are no error, and two empty
    // vectors give 0.
    float d = 0.0f;
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}
} // namespace

TEST (Wiring, ANoteReachesEveryStageAfterTheConnectionsAreCleared)
{
    // The filter stage holds one of its three alternatives.
    for (int filterStage : { 29, 30, 31 })
    {
        SCOPED_TRACE (filterStage);
        Engine engine;
        bypassPatch (engine);
        // Filter 31 belongs to the bypass set, so it is switched off whenever another filter is
        // under test, leaving the chosen one alone in the stage.
        engine.setActive (31, filterStage == 31);
        engine.setActive (filterStage, true);
        analogSaw (engine, 11);

        // The three connections are added and then cleared, so the checks below hold only if
        // clearing leaves the default path intact.
        engine->addConnection (engine.id (46), 0, engine.id (29), 1, 0, 1.0f);
        engine->addConnection (engine.id (2), 0, engine.id (41), 1, 0, 1.0f);
        engine->addConnection (engine.id (1), 0, engine.id (11), 0, 0, 1.0f);
        engine->clearConnections();

        engine->noteOn (1, 60, 1.0f);
        const auto out = engine.render (12000);

        // Each listed stage must peak above 1e-3 in the first 64 samples of its output 0.
        for (int stage : { 11, 19, filterStage, 41, 43 })
            EXPECT_GT (enginetest::peak (std::vector<float> (engine.module (stage)->getOutput (0),
                                                              engine.module (stage)->getOutput (0) + 64)), 1e-3f)
                << "stage " << stage;

        // RMS is taken from frame 6000 of the 12000 rendered, past the note's start.
        EXPECT_GT (enginetest::rms (out.left, 6000), 0.01);
        EXPECT_GT (enginetest::rms (out.right, 6000), 0.01);
        // The oscillator's own pitch dominates what comes out.
        const double fundamental = enginetest::amplitudeAt (out.left, baseFrequency, enginetest::deviceRate, 6000);
        // 1.37 is no whole multiple of the fundamental, so the amplitude there measures other
        // content, and the fundamental must be at least five times larger.
        EXPECT_GT (fundamental, 5.0 * enginetest::amplitudeAt (out.left, 1.37 * baseFrequency, enginetest::deviceRate, 6000));
    }
}

TEST (Wiring, SyncOfSlot2ReachesSlot1OnlyBetweenAnalogAndWavetableOscillators)
{
    struct Oscillator { const char* name; int slot1; int slot2; };
    // The slot1 ids act as sync slaves and the slot2 ids as masters. The VPS pair, 15 and 16,
    // neither follows nor drives sync.
    const Oscillator kinds[] = { { "analog", 11, 12 }, { "wavetable", 7, 8 }, { "VPS", 15, 16 } };

    for (const auto& slave : kinds)
        for (const auto& master : kinds)
        {
            SCOPED_TRACE (std::string ("slave ") + slave.name + ", master " + master.name);

            auto run = [&] (bool masterOn)
            {
                auto engine = Engine::withFactoryWavetables();
                bypassPatch (engine);
                engine.setActive (slave.slot1, true);
                // The VPS slot gets no SyncOn setting.
                if (slave.slot1 != 15)
                    engine.plain (slave.slot1, "SyncOn", 1.0f);
                if (slave.slot1 == 11)
                    engine.parameter (11, "WaveType", 0.25f);
                // Switching the master on or off is the only difference between the two runs.
                // FineTune 0.9 keeps the master away from the slave's pitch, so a sync would
                // change the slave's waveform.
                engine.setActive (master.slot2, masterOn);
                engine.parameter (master.slot2, "FineTune", 0.9f);   // a master off the slave's pitch
                engine->noteOn (1, 60, 1.0f);
                return captureOutput (engine, slave.slot1, 0, 300);
            };

            const auto free = run (false);
            const auto synced = run (true);
            // A difference is expected unless either side is VPS: 4 of the 9 pairs must differ,
            // and the other 5 must match exactly.
            const bool expectSync = slave.slot1 != 15 && master.slot2 != 16;

            ASSERT_GT (enginetest::peak (free), 0.05f);
            if (expectSync)
                EXPECT_GT (maxDifference (free, synced), 0.05f);
            else
                EXPECT_EQ (maxDifference (free, synced), 0.0f);
        }
}

TEST (Wiring, SlotValuesOnTheOutputBusLeaveOutTheVPSOscillator)
{
    for (int slot = 1; slot <= 4; ++slot)
        for (bool vps : { false, true })
        {
            SCOPED_TRACE ("slot " + std::to_string (slot) + (vps ? " VPS" : " analog"));
            Engine engine;
            bypassPatch (engine);
            // Slots 1 to 4 are analog ids 11 to 14 or VPS ids 15 to 18.
            engine.setActive (vps ? 14 + slot : 10 + slot, true);
            engine->noteOn (1, 60, 1.0f);

            float largest = 0.0f;
            for (int s = 0; s < 200; ++s)
            {
                engine.render (32);
                // Slot n's value is read from note bus channel 11 + n, so channels 12 to 15, at
                // the first sample after each 32-frame slice.
                largest = std::max (largest, std::abs (*OrvaneSynthesizer::TestSeam::noteBusTable (*engine).channels[11 + slot]));
            }

            if (vps)
                EXPECT_EQ (largest, 0.0f);
            else
                EXPECT_GT (largest, 0.01f);
        }
}

TEST (Wiring, EffectInputBusChannelsCarryTheSameSamples)
{
    Engine engine;
    bypassPatch (engine);
    analogSaw (engine, 11);
    engine->noteOn (1, 60, 1.0f);

    float largest = 0.0f;
    for (int s = 0; s < 200; ++s)
    {
        engine.render (32);
        const float* left = engine.module (58)->getOutput (0);
        const float* right = engine.module (58)->getOutput (1);
        for (int i = 0; i < 32; ++i)
        {
            // Every sample of channels 0 and 1 must match exactly. The running peak checked after
            // the loop rules out two silent channels passing as equal.
            ASSERT_EQ (left[i], right[i]) << "slice " << s << " sample " << i;
            largest = std::max (largest, std::abs (left[i]));
        }
    }
    EXPECT_GT (largest, 0.01f);
}

TEST (Wiring, BucketDelayKeepsLeftAndRightApartInSlots2And3)
{
    // A panner in slot 1 sends the note to the left only; the bucket delay
    // further down must pass both sides on as they are.
    for (int bucketDelay : { 77, 88 })
    {
        SCOPED_TRACE (bucketDelay);
        Engine engine;
        bypassPatch (engine);
        analogSaw (engine, 11);
        // Module 68 is switched off and panner 65 on, with full input mix and Pan 1, so only one
        // side carries the note. Delay 77 takes the place of 79, and 88 that of 90.
        engine.setActive (68, false);
        engine.setActive (65, true);
        engine.plain (65, "InputMix", 1.0f);
        engine.plain (65, "Pan", 1.0f);
        engine.setActive (bucketDelay == 77 ? 79 : 90, false);
        engine.setActive (bucketDelay, true);

        engine->noteOn (1, 60, 1.0f);
        const auto out = engine.render (48000);

        std::vector<float> difference (out.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            difference[i] = out.left[i] - out.right[i];

        EXPECT_GT (enginetest::rms (out.left, 24000), 0.01);
        // The left-minus-right RMS must reach a quarter of the left RMS, which a delay that merged
        // the sides would fail.
        EXPECT_GT (enginetest::rms (difference, 24000), 0.25 * enginetest::rms (out.left, 24000));
    }
}

TEST (Wiring, EverySequencerAndLfoGetsTheProgramVoicesGate)
{
    // Two engines run the same modulators; one of them gets a note. Every LFO
    // (retriggered by a note) and every sequencer (restarted by a note) must
    // come out of the note's block differently from the one without it.
    auto makeEngine = []
    {
        Engine engine;
        engine.applyDefaults();
        for (int n = 0; n < 5; ++n)
        {
            const int lfo = 46 + n, sequencer = 51 + n;
            engine.setActive (lfo, true);
            engine.setActive (sequencer, true);
            engine.plain (lfo, "Retrigg", 1.0f);
            // The rates differ per LFO: 0.6, 0.65, 0.7, 0.75 and 0.8.
            engine.parameter (lfo, "Rate1", 0.6f + 0.05f * static_cast<float> (n));
            engine.plain (sequencer, "NewNoteRestart", 1.0f);
            engine.parameter (sequencer, "Rate", 0.8f);
            engine.plain (sequencer, "LoopStart", 0.0f);
            // The loop covers steps 0 to 15 with only step 1 at level 1, so an output of exactly
            // 1.0 means the sequencer is on step 1.
            engine.plain (sequencer, "LoopEnd", 15.0f);
            engine.parameter (sequencer, "StepLevel1", 1.0f);
            for (int step = 2; step <= 16; ++step)
                engine.parameter (sequencer, ("StepLevel" + std::to_string (step)).c_str(), 0.0f);
        }
        // 96 * 32 / 3 is 1024 in integer arithmetic, so 49024 frames are rendered.
        engine.render (48000 + 96 * 32 / 3);   // run them away from their start
        return engine;
    };

    auto withNote = makeEngine();
    auto withoutNote = makeEngine();
    withNote->noteOn (1, 60, 1.0f);
    withNote.render (32);
    // Both engines render the same 32 frames, so the note is the only difference, and each check
    // reads the first sample of that block.
    withoutNote.render (32);

    for (int n = 0; n < 5; ++n)
    {
        const int lfo = 46 + n, sequencer = 51 + n;
        EXPECT_NE (withNote.module (lfo)->getOutput (1)[0], withoutNote.module (lfo)->getOutput (1)[0]) << "LFO " << n + 1;
        EXPECT_LT (withNote.module (lfo)->getOutput (1)[0], 16.0f) << "LFO " << n + 1 << " restarted its phase";
        EXPECT_EQ (withNote.module (sequencer)->getOutput (0)[0], 1.0f) << "sequencer " << n + 1 << " restarted at step 1";
        EXPECT_NE (withoutNote.module (sequencer)->getOutput (0)[0], 1.0f) << "sequencer " << n + 1;
    }
}
} // namespace wiring_test
