/*
 * Checks the structure of a freshly built engine against fixed expectations: the identifier of
 * each module id, the modules each voice holds, which modules start switched on, the detune spread
 * each oscillator gets, the size of each voice's connection store and the default wiring into
 * chosen inputs. Each test builds its own Engine, so no state passes from one test to the next.
 * Module ids fall by program type into note (0..43), program (44..57) and effect (58..91) ranges.
 * Store lookups use an id minus the first id of its kind as the instance key. Connection counts
 * come from walking the stores directly, not the engine's connection list.
 */
#include "tests/engine/EngineTestSupport.h"

#include "engine/SynthesizerSound.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <set>

namespace engine_build_test
{
using enginetest::Engine;

namespace
{
// Connections and entries of a voice's store.
struct StoreCount
{
    // Number of entries the store reports.
    int entries = 0;
    // Connections summed over every entry.
    int connections = 0;
    // Stays true only while every connection's amount reads exactly 1.0; an empty store leaves it
    // true.
    bool allAmountsOne = true;
};

// Walks every store entry by index and every connection in it, counting connections and folding
// each amount, read through load(), into allAmountsOne.
StoreCount countStore (VoiceBase* voice)
{
    StoreCount count;
    auto* store = voice->getConnectionManager()->getConnectionStore();
    count.entries = store->getNumEntries();
    for (int i = 0; i < count.entries; ++i)
        for (auto* c : store->getEntry (i)->connections)
        {
            ++count.connections;
            count.allAmountsOne = count.allAmountsOne && c->amount.load() == 1.0f;
        }
    return count;
}
} // namespace

TEST (EngineBuild, IdentifierTableCoversEveryModuleId)
{
    Engine engine;
    std::set<ModuleIdentifierBase*> distinct;
    for (int id = 0; id < numModuleIds; ++id)
    {
        auto* identifier = engine.id (id);
        ASSERT_NE (identifier, nullptr) << id;
        distinct.insert (identifier);
        // First module id of each program type 0..3, so the expected index within a program is the
        // id minus the first id of its kind; id 60 has type 2, giving 60 - 58 = 2.
        const int firstOfKind[] = { 0, 44, 58, 92 };
        EXPECT_EQ (identifier->moduleId, id);
        EXPECT_EQ (identifier->programType, ModuleIdTable[id].programType) << id;
        EXPECT_EQ (identifier->moduleType, ModuleIdTable[id].moduleType) << id;
        EXPECT_EQ (identifier->indexInProgram, id - firstOfKind[identifier->programType]) << id;
    }
    // 96 distinct pointers for 96 ids means no two ids share an identifier object.
    EXPECT_EQ (distinct.size(), 96u);
}

TEST (EngineBuild, VoicesHoldTheirModulesByIndexWithinKind)
{
    Engine engine;
    ASSERT_EQ (engine->getNumNoteVoices(), 32);

    // Only ids below 92 have modules; id % 32 spreads the note checks over all 32 note voices,
    // while program and effect ids ignore the voice index inside module().
    for (int id = 0; id < 92; ++id)
    {
        auto* module = engine.module (id, id % 32);
        ASSERT_NE (module, nullptr) << id;
        EXPECT_EQ (module->moduleIdentifier, engine.id (id)) << id;
        // The module's config must point back at the same identifier as the module itself.
        EXPECT_EQ (module->config->getIdentifier(), engine.id (id)) << "config of " << id;
    }

    for (int v = 0; v < 32; ++v)
    {
        EXPECT_EQ (engine.voice (v)->voiceKind, VoiceKind::note) << v;
        EXPECT_EQ (engine.voice (v)->noteIndex, v);
    }
    EXPECT_EQ (engine.programVoice()->voiceKind, VoiceKind::program);
    // Program and effect voices carry no note index and report -1.
    EXPECT_EQ (engine.programVoice()->noteIndex, -1);
    EXPECT_EQ (engine.effectVoice()->voiceKind, VoiceKind::masterEffects);
    EXPECT_EQ (engine.effectVoice()->noteIndex, -1);
}

TEST (EngineBuild, OnlyTheTwelveFixedModulesAreOn)
{
    Engine engine;
    // The twelve ids expected on after a build; every other id must report 0 both in the engine
    // state and in each module's active flag.
    const std::set<int> fixed = { 0, 1, 19, 41, 43, 44, 45, 57, 58, 69, 80, 91 };

    for (int id = 0; id < 92; ++id)
    {
        const int expected = fixed.count (id) ? 1 : 0;
        EXPECT_EQ (engine->getModuleState (engine.id (id)), expected) << id;
        // Note ids exist once per note voice, program and effect ids once in their single voice.
        const int voices = id < 44 ? 32 : 1;
        for (int v = 0; v < voices; ++v)
            EXPECT_EQ (engine.module (id, v)->active, expected) << id << " voice " << v;
    }
    // Id 92 has an identifier but is never switched on.
    EXPECT_EQ (engine->getModuleState (engine.id (92)), 0);
}

TEST (EngineBuild, OscillatorSpreadFollowsTheOrderOfCreation)
{
    Engine engine;
    // Maps a position to the entry of DetuneSpreadTable it selects.
    auto pattern = [] (int n) { return DetuneSpreadTable[static_cast<std::size_t> (n)]; };

    EXPECT_EQ (engine.module (7, 0)->detuneSpread, pattern (23));    // WavetableOscillator 1
    EXPECT_EQ (engine.module (18, 0)->detuneSpread, pattern (2));    // VPSOscillator 4
    EXPECT_EQ (engine.module (7, 1)->detuneSpread, pattern (3));
    EXPECT_EQ (engine.module (18, 1)->detuneSpread, pattern (14));

    for (int id = 7; id <= 18; ++id)
    {
        // Note voice 0 gives oscillator id the entry (16 + id) % 32, so id 7 takes 23 and id 18
        // takes 34 % 32 = 2. Voice 1 is 12 positions further (23 + 12 = 35 -> 3, 2 + 12 = 14), so
        // after 8 voices the offset is 96, a multiple of 32, and voices 8, 16 and 24 repeat voice
        // 0.
        EXPECT_EQ (engine.module (id, 0)->detuneSpread, pattern ((16 + id) % 32)) << id;
        for (int v : { 8, 16, 24 })
            EXPECT_EQ (engine.module (id, v)->detuneSpread, engine.module (id, 0)->detuneSpread) << id << " voice " << v;
    }

    // The effect voice is created first, then the program voice; inserts pairwise.
    EXPECT_EQ (engine.module (58)->detuneSpread, pattern (0));
    // Module 44 takes entry 34 % 32 = 2, two positions after module 58's entry 0.
    EXPECT_EQ (engine.module (44)->detuneSpread, pattern (34 % 32));
    // Module 32 in note voice 0 takes (48 + 21) % 32 = 5.
    EXPECT_EQ (engine.module (32, 0)->detuneSpread, pattern ((48 + 21) % 32));
    // Module 43 in note voice 0 takes (48 + 43) % 32 = 27.
    EXPECT_EQ (engine.module (43, 0)->detuneSpread, pattern ((48 + 43) % 32));
}

TEST (EngineBuild, ConnectionStoresAndDefaultWiring)
{
    Engine engine;

    for (int v = 0; v < 32; ++v)
    {
        const auto count = countStore (engine.voice (v));
        // Every note voice must have the same store size and connection count.
        EXPECT_EQ (count.entries, 203) << v;
        EXPECT_EQ (count.connections, 125) << v;
        // Each default connection has an amount of exactly 1.0.
        EXPECT_TRUE (count.allAmountsOne) << v;
    }

    const auto program = countStore (engine.programVoice());
    EXPECT_EQ (program.entries, 96);
    EXPECT_EQ (program.connections, 35);
    EXPECT_TRUE (program.allAmountsOne);

    const auto effect = countStore (engine.effectVoice());
    EXPECT_EQ (effect.entries, 238);
    EXPECT_EQ (effect.connections, 120);
    EXPECT_TRUE (effect.allAmountsOne);

    // The default wiring is not in the connection list.
    EXPECT_TRUE (engine->getConnectionRecords().isEmpty());
}

TEST (EngineBuild, BucketDelaysStayStereoIntoTheNextStage)
{
    Engine engine;
    auto* store = engine.effectVoice()->getConnectionManager()->getConnectionStore();

    // Every input of the next stage after slots 2 and 3, and which bucket
    // delay output reaches it.
    const struct { int bucketDelay; int destination; } cases[] = { { 77, 80 }, { 88, 91 } };
    for (const auto& c : cases)
        for (int input = 0; input < 2; ++input)
        {
            ConnectionEndpoint key;
            // Effect voice instance keys are the module id minus 58, so destination 80 becomes key
            // 22.
            key.instanceKey = c.destination - 58;
            key.portIndex = input;
            auto* entry = store->findEntry (&key);
            ASSERT_NE (entry, nullptr);

            // Exactly one connection per input must come from the bucket delay, and its source
            // port must equal the input, keeping left into left and right into right.
            int fromBucket = 0;
            for (auto* connection : entry->connections)
                if (connection->source->instanceKey == c.bucketDelay - 58)
                {
                    ++fromBucket;
                    EXPECT_EQ (connection->source->portIndex, input);
                }
            EXPECT_EQ (fromBucket, 1) << c.bucketDelay << " into input " << input;
        }
}

TEST (EngineBuild, OutputAndInputBusesPointAtTheBusTables)
{
    Engine engine;
    // The TestSeam accessors expose the engine's note and program bus tables for the pointer
    // comparison below.
    const auto& noteBus = OrvaneSynthesizer::TestSeam::noteBusTable (*engine);
    const auto& programBus = OrvaneSynthesizer::TestSeam::programBusTable (*engine);

    // Note voices: output entry 1 carries OutputBus output 0 like entry 0.
    auto* noteOutputBus = engine.module (43, 5);
    // Entries 0 and 1 of note voice 5 both resolve to output 0 of its OutputBus module.
    EXPECT_EQ (engine.voice (5)->getOutputPointer (0), noteOutputBus->getOutput (0));
    EXPECT_EQ (engine.voice (5)->getOutputPointer (1), noteOutputBus->getOutput (0));
    // From entry 2 to 18 each output pointer matches the module output of the same index.
    for (int k = 2; k <= 18; ++k)
        EXPECT_EQ (engine.voice (5)->getOutputPointer (k), noteOutputBus->getOutput (k)) << k;
    // Entry 19 lies past the note bus and resolves to null.
    EXPECT_EQ (engine.voice (5)->getOutputPointer (19), nullptr);

    for (int k = 0; k <= 24; ++k)
        EXPECT_EQ (engine.programVoice()->getOutputPointer (k), engine.module (57)->getOutput (k)) << k;
    EXPECT_EQ (engine.effectVoice()->getOutputPointer (1), engine.module (91)->getOutput (1));

    // The tables point into distinct storage.
    EXPECT_NE (noteBus.channels[0], programBus.channels[0]);
    EXPECT_NE (noteBus.channels[2], programBus.channels[2]);
}

TEST (EngineBuild, WithoutAWavetableFolderTheConfigsHoldNoTables)
{
    Engine engine;
    EXPECT_TRUE (engine->getWavetables().isEmpty());
    // Ids 7..10 must hold WavetableOscillatorConfig objects; a failed dynamic_cast stops the test
    // at the null check.
    for (int id = 7; id <= 10; ++id)
    {
        auto* config = dynamic_cast<WavetableOscillatorConfig*> (engine->getCurrentSound()->getModuleConfig (id, 0));
        ASSERT_NE (config, nullptr);
        EXPECT_TRUE (config->wavetables.isEmpty());
    }
}

TEST (EngineBuild, InitialiseTwiceBuildsOnce)
{
    Engine engine;
    auto* firstVoice = engine.voice (0);
    // A second initialise returns 0 and keeps the existing voice objects and voice count.
    EXPECT_EQ (engine->initialise(), 0);
    EXPECT_EQ (engine.voice (0), firstVoice);
    EXPECT_EQ (engine->getNumNoteVoices(), 32);
}

TEST (EngineBuild, ANoteBeforeAnyPresetIsSilent)
{
    Engine engine;
    // Polyphony and volume are set so that silence cannot come from zero voices or zero gain.
    engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    engine.setting (ZEKSynthesizer::masterVolume, 1.0f);
    engine->noteOn (1, 60, 1.0f);

    // One second at the device rate; the peak must be exactly zero on both sides.
    const auto out = engine.render (48000);
    EXPECT_EQ (enginetest::peak (out.left), 0.0f);
    EXPECT_EQ (enginetest::peak (out.right), 0.0f);
}

TEST (EngineBuild, DefaultWiringIntoChosenInputs)
{
    // Every source wired into one input, by module id and output, including
    // the rows that look odd but are kept: no analog 2 -> VPS 1 sync, the
    // chorus of slot 1 reading input bus output 1 on its right input.
    struct Row
    {
        // Label shown through SCOPED_TRACE when a row fails.
        const char* what;
        // Module id and input port of the destination.
        int destination, input;
        // Expected sources as (module id, output port) pairs.
        std::set<std::pair<int, int>> sources;
    };

    // Stereo mixer 2 takes output 0 of ids 70..79 on its left input and output 1 on its right.
    std::set<std::pair<int, int>> stereoMixer2Left, stereoMixer2Right;
    for (int id = 70; id <= 79; ++id)
    {
        stereoMixer2Left.insert ({ id, 0 });
        stereoMixer2Right.insert ({ id, 1 });
    }

    const Row rows[] = {
        { "envelope 3 gate", 4, 0, { { 1, 2 } } },
        { "analog 1 sync", 11, 3, { { 12, 1 }, { 8, 1 }, { 16, 1 } } },
        { "VPS 1 sync", 15, 2, { { 8, 1 }, { 16, 1 } } },
        { "wavetable 3 sync", 9, 2, { { 14, 1 }, { 10, 1 } } },
        { "VPS 3 sync", 17, 2, { { 14, 1 }, { 10, 1 } } },
        { "mixer slot 2", 19, 1, { { 12, 0 }, { 8, 0 }, { 16, 0 } } },
        { "mixer noise", 19, 4, { { 0, 0 } } },
        { "mixer feedback", 19, 5, { { 42, 0 } } },
        { "feedback input", 42, 2, { { 41, 0 } } },
        { "single filter", 29, 0, { { 20, 0 }, { 21, 0 }, { 22, 0 }, { 23, 0 }, { 24, 0 }, { 25, 0 }, { 26, 0 }, { 27, 0 }, { 28, 0 } } },
        { "VCA", 41, 0, { { 32, 0 }, { 33, 0 }, { 34, 0 }, { 35, 0 }, { 36, 0 }, { 37, 0 }, { 38, 0 }, { 39, 0 }, { 40, 0 } } },
        { "note output audio", 43, 0, { { 41, 0 } } },
        { "note output 1 unwired", 43, 1, {} },
        { "note output envelope 2 stage", 43, 3, { { 3, 1 } } },
        { "note output envelope 2 level", 43, 8, { { 3, 0 } } },
        { "note output slot 1 leaves out VPS", 43, 12, { { 7, 0 }, { 11, 0 } } },
        { "note output 16 unwired", 43, 16, {} },
        { "phaser 1 right", 59, 1, { { 58, 0 } } },
        { "chorus 1 left", 64, 0, { { 58, 0 } } },
        { "chorus 1 right", 64, 1, { { 58, 1 } } },
        { "stereo mixer 2 left", 80, 0, stereoMixer2Left },
        { "stereo mixer 2 right", 80, 1, stereoMixer2Right },
        { "bucket delay 3 fed in stereo", 88, 1, { { 80, 1 } } },
        { "effect output right", 91, 1, { { 81, 1 }, { 82, 1 }, { 83, 1 }, { 84, 1 }, { 85, 1 }, { 86, 1 }, { 87, 1 }, { 88, 1 }, { 89, 1 }, { 90, 1 } } },
        { "LFO 4 gate", 49, 0, { { 45, 2 } } },
        { "sequencer 2 gate", 52, 0, { { 45, 2 } } },
        { "program output noise right", 57, 1, { { 56, 0 } } },
        { "program output LFO 3 phase", 57, 14, { { 48, 1 } } },
        { "program output sequencer 5 step", 57, 21, { { 55, 1 } } },
        { "program output velocity", 57, 24, { { 45, 3 } } },
        { "program output 25 unwired", 57, 25, {} },
    };

    Engine engine;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // First id of the destination's kind: below 44 note, below 58 program, otherwise effect;
        // destination 64 gives 58 and key 6.
        const int first = row.destination < 44 ? 0 : (row.destination < 58 ? 44 : 58);
        // Note rows are checked in note voice 17.
        VoiceBase* voice = first == 0 ? static_cast<VoiceBase*> (engine.voice (17))
                                      : (first == 44 ? static_cast<VoiceBase*> (engine.programVoice()) : engine.effectVoice());

        ConnectionEndpoint key;
        key.instanceKey = row.destination - first;
        key.portIndex = row.input;
        auto* entry = voice->getConnectionManager()->getConnectionStore()->findEntry (&key);
        ASSERT_NE (entry, nullptr);

        std::set<std::pair<int, int>> wired;
        for (auto* c : entry->connections)
            wired.insert ({ static_cast<int> (c->source->instanceKey) + first, static_cast<int> (c->source->portIndex) });
        EXPECT_EQ (wired, row.sources);
        // The size check catches duplicate connections that the set comparison above would
        // collapse.
        EXPECT_EQ (entry->connections.size(), static_cast<int> (row.sources.size()));
    }

    // The sync output of the VPS oscillator of slot 4 reaches nothing.
    auto* store = engine.voice (0)->getConnectionManager()->getConnectionStore();
    for (int i = 0; i < store->getNumEntries(); ++i)
        for (auto* c : store->getEntry (i)->connections)
            EXPECT_FALSE (c->source->instanceKey == 18 && c->source->portIndex == 1);
}
} // namespace engine_build_test
