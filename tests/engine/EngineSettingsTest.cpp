/*
 * Tests how engine settings and parameter writes reach the sound and the modules: sample rate
 * changes, econ mode, master tune, global detune, timeline sync, routing of values by module id
 * and program type, message codes, and read-outs outside their range. Settings go through
 * Engine::setting, which writes module 92 with program type 3. Per-module state is read back by
 * visiting every module of the voices of one kind. Each test builds its own Engine, except the
 * message-code test, which builds a bare ZEKSynthesizer holding a sound that records the program
 * types it is given.
 */
#include "tests/engine/EngineTestSupport.h"

#include "engine/SynthesizerSound.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ParameterInfo.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"

#include <gtest/gtest.h>

namespace engine_settings_test
{
using enginetest::Engine;

namespace
{
// Turns a module id into an index within its section by subtracting the section's first id, so id
// 47 in the program section starting at 44 becomes index 3.
ModuleConfig* config (Engine& engine, int moduleId)
{
    return engine->getCurrentSound()->getModuleConfig (moduleId - OrvaneSynthesizerSound::getSectionStart (getProgramTypeOfModuleId (moduleId)),
                                                        getProgramTypeOfModuleId (moduleId));
}

// Every module of every voice of one kind.
template <typename Check>
void forEachModule (Engine& engine, int programType, Check check)
{
    // Calls check on every module of one voice, by index.
    auto visit = [&] (VoiceBase* voice)
    {
        for (int i = 0; i < voice->getNumModules(); ++i)
            check (voice->getModule (i));
    };

    // Type 0 visits all 32 note voices, type 1 the program voice, and any other value the effect
    // voice.
    if (programType == 0)
        for (int v = 0; v < 32; ++v)
            visit (engine.voice (v));
    else if (programType == 1)
        visit (engine.programVoice());
    else
        visit (engine.effectVoice());
}
} // namespace

TEST (EngineSettings, SampleRateSameRateOnlyTellsTheArpeggiator)
{
    Engine engine (96000.0);
    engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    engine->noteOn (1, 60, 0.5f);

    // The arpeggiator's rate is first set to 1, so only a fresh write can bring it back to 96000.
    engine->getArpeggiator()->setSampleRate (1.0f);
    engine->setSampleRate (96000.0);
    EXPECT_EQ (engine->getArpeggiator()->getSampleRate(), 96000.0f);
    // A gate of 1.0 shows the held note was not stopped by setting the rate it already had.
    EXPECT_EQ (engine.voice (0)->getKeyboardFollowState().gate, 1.0f);   // not stopped
}

TEST (EngineSettings, NewSampleRateStopsNotesAndHalvesTheEffectRate)
{
    Engine engine (96000.0);
    engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    engine->noteOn (1, 60, 0.5f);
    engine->noteOn (1, 62, 0.5f);

    // A rate different from the current one must reach the arpeggiator and stop every note voice.
    engine->setSampleRate (88200.0);

    EXPECT_EQ (engine->getSampleRate(), 88200.0);
    EXPECT_EQ (engine->getArpeggiator()->getSampleRate(), 88200.0f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ (engine.voice (v)->getKeyboardFollowState().gate, 4.0f) << "voice " << v;

    // Note and program modules run at the new rate; master effect modules run at half of it, 88200
    // / 2 = 44100.
    const struct { int programType; double rate; } kinds[] = { { 0, 88200.0 }, { 1, 88200.0 }, { 2, 44100.0 } };
    for (const auto& kind : kinds)
        forEachModule (engine, kind.programType, [&] (ModuleBase* m)
        {
            EXPECT_EQ (m->sampleRate, kind.rate);
            EXPECT_EQ (m->effectiveSampleRate, kind.rate);
        });
}

TEST (EngineSettings, BadSampleRateChangesNothing)
{
    Engine engine (96000.0);
    // Zero, negative, NaN and infinite rates are all rejected.
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        engine->setSampleRate (rate);
        EXPECT_EQ (engine->getSampleRate(), 96000.0);
        // Module 11's rate is checked so a rejected rate is proven not to reach the modules
        // either.
        EXPECT_EQ (engine.module (11)->sampleRate, 96000.0);
    }
}

TEST (EngineSettings, EconModePerVoiceKind)
{
    Engine engine;
    // Econ mode is switched on at the default 96000 rate.
    engine.setting (ZEKSynthesizer::econMode, 1.0f);

    // Note voices: full rate and 64-sample blocks whatever the mode.
    forEachModule (engine, 0, [] (ModuleBase* m)
    {
        EXPECT_EQ (m->rateFactor, 1.0);
        EXPECT_EQ (m->effectiveSampleRate, m->sampleRate);
        EXPECT_EQ (m->blockLength, 64);
        EXPECT_EQ (m->econMode, 0);
    });
    EXPECT_EQ (engine.voice (0)->getBlockLength(), 64);

    // Program voice: half rate in 32-sample blocks.
    forEachModule (engine, 1, [] (ModuleBase* m)
    {
        EXPECT_EQ (m->rateFactor, 0.5);
        EXPECT_EQ (m->effectiveSampleRate, 48000.0);
        EXPECT_DOUBLE_EQ (m->samplePeriod, 1.0 / 48000.0);
        EXPECT_EQ (m->blockLength, 32);
        EXPECT_EQ (m->econMode, 1);
    });
    EXPECT_EQ (engine.programVoice()->getBlockLength(), 32);

    // Master effects: only the mode field.
    forEachModule (engine, 2, [] (ModuleBase* m)
    {
        EXPECT_EQ (m->econMode, 1);
        EXPECT_EQ (m->rateFactor, 1.0);
        EXPECT_EQ (m->blockLength, 32);
    });

    engine.setting (ZEKSynthesizer::econMode, 0.0f);
    // Turning econ mode off gives the program voice back the full 96000 rate and 64-sample blocks.
    forEachModule (engine, 1, [] (ModuleBase* m)
    {
        EXPECT_EQ (m->effectiveSampleRate, 96000.0);
        EXPECT_EQ (m->blockLength, 64);
    });
}

TEST (EngineSettings, MasterTuneReachesNoteVoicesOnly)
{
    Engine engine;
    // The tune setting must reach note modules only; program and effect modules keep 1.0.
    engine.setting (ZEKSynthesizer::masterTuneSetting, 1.0293f);
    EXPECT_FLOAT_EQ (engine->getMasterTune(), 1.0293f);

    forEachModule (engine, 0, [] (ModuleBase* m) { EXPECT_FLOAT_EQ (m->masterTune, 1.0293f); });
    forEachModule (engine, 1, [] (ModuleBase* m) { EXPECT_FLOAT_EQ (m->masterTune, 1.0f); });
    forEachModule (engine, 2, [] (ModuleBase* m) { EXPECT_FLOAT_EQ (m->masterTune, 1.0f); });
}

TEST (EngineSettings, GlobalDetuneTakesTheNormalisedValue)
{
    Engine engine;
    // The plain value 0.9 is ignored; both the engine and every note module take the normalised
    // 0.25.
    engine.setting (ZEKSynthesizer::globalDetuneSetting, 0.9f, 0.25f);
    EXPECT_FLOAT_EQ (engine->getGlobalDetune(), 0.25f);
    forEachModule (engine, 0, [] (ModuleBase* m) { EXPECT_FLOAT_EQ (m->globalDetune, 0.25f); });
}

TEST (EngineSettings, TimelineSyncReachesTheProgramLfosAndSequencers)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::timelineSyncSetting, 1.0f);
    // Only ids 46..55 take timeline sync; 44, 45, 56 and 57 stay off, and note module 7 too.
    for (int id = 44; id <= 57; ++id)
        EXPECT_EQ (engine.module (id)->timelineSync, id >= 46 && id <= 55) << id;
    EXPECT_FALSE (engine.module (7)->timelineSync);

    // A host position of 1000 reads as 2000 in synced module 46, while unsynced module 56 stays at
    // 0.
    engine.programVoice()->setHostPosition (1000, true);
    EXPECT_EQ (engine.module (46)->transportPosition, 2000);
    EXPECT_TRUE (engine.module (55)->transportPlaying);
    EXPECT_EQ (engine.module (56)->transportPosition, 0);
}

TEST (EngineSettings, ValuesLandInTheConfigOfTheirModuleId)
{
    const struct Case
    {
        // Label shown through SCOPED_TRACE.
        const char* name;
        int moduleId;
        int index;
        int programType;
        // Result expected from the sound's own setParameter.
        long soundResult;
        // Whether the write must be found in the config afterwards.
        bool lands;
    } cases[] = {
        { "note mixer", 19, 2, 0, 0, true },
        { "effect module with a mismatched type", 70, 3, 0, 0, true },
        { "program LFO", 47, 5, 1, 0, true },
        { "program type 7", 19, 2, 7, ZEKResult::programTypeOutOfRange, false },
        { "negative program type", 19, 2, -1, ZEKResult::programTypeOutOfRange, false },
        { "index at the value count", 19, 6, 0, ZEKResult::parameterIndexOutOfRange, false },
        { "negative index", 19, -1, 0, ZEKResult::parameterIndexOutOfRange, false },
        { "config without values", 0, 0, 0, ZEKResult::parameterIndexOutOfRange, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine;
        auto* sound = engine->getCurrentSound();
        // The sound reports the rejection code, while the engine's setParameter returns 0 for
        // every case.
        EXPECT_EQ (sound->setParameter (c.moduleId, c.index, c.programType, 0.75f, 3.5f), c.soundResult);
        EXPECT_EQ (engine->setParameter (c.moduleId, c.index, c.programType, 0.75f, 3.5f), 0);

        if (c.lands)
        {
            // Plain 3.5 and normalised 0.75 are stored separately and read back unchanged.
            EXPECT_EQ (config (engine, c.moduleId)->getValue (c.index), 3.5f);
            EXPECT_EQ (config (engine, c.moduleId)->getNormalisedValue (c.index), 0.75f);

            ParameterInfo info;
            info.moduleId = c.moduleId;
            info.indexInModule = c.index;
            // The read-out takes its program type from the module id, not from the case.
            info.programType = getProgramTypeOfModuleId (c.moduleId);
            EXPECT_EQ (engine->getParameterValue (info), 3.5f);
            EXPECT_EQ (engine->getParameterNormalised (info), 0.75f);
        }
        else if (c.index >= 0 && c.index < 6)
        {
            EXPECT_EQ (config (engine, c.moduleId)->getValue (c.index), 0.0f);
        }
    }
}

TEST (EngineSettings, UnknownModuleIdsWriteNothing)
{
    Engine engine;
    auto* sound = engine->getCurrentSound();
    for (int moduleId : { -1, 96, 1000 })
        EXPECT_EQ (sound->setParameter (moduleId, 0, 0, 0.5f, 0.5f), ZEKResult::parameterIndexOutOfRange);

    ParameterInfo info;
    info.moduleId = 96;
    // An unknown id, or a known id with program type 4, reads as -1.
    EXPECT_EQ (sound->getParameterValue (info), -1.0f);
    info.moduleId = 19;
    info.programType = 4;
    EXPECT_EQ (sound->getParameterValue (info), -1.0f);
}

TEST (EngineSettings, SoundSectionsAndCounts)
{
    Engine engine;
    auto* sound = engine->getCurrentSound();
    const struct { int programType; int count; int firstId; } cases[] = {
        { 0, 44, 0 }, { 1, 14, 44 }, { 2, 34, 58 }, { 3, 4, 92 }, { 5, 44, 0 }, { -3, 44, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sound->getNumModuleConfigs (c.programType), c.count) << c.programType;
        ASSERT_NE (sound->getModuleConfig (0, c.programType), nullptr);
        EXPECT_EQ (sound->getModuleConfig (0, c.programType)->getIdentifier()->moduleId, c.firstId);
        // Asking for the index equal to the count gives null.
        EXPECT_EQ (sound->getModuleConfig (c.count, c.programType), nullptr);
    }
    // The raw table of type 2 holds the same pointers getModuleConfig returns, and type 4 has no
    // table.
    EXPECT_EQ (sound->getConfigTable (2)[12], sound->getModuleConfig (12, 2));
    EXPECT_EQ (sound->getConfigTable (4), nullptr);
}

TEST (EngineSettings, MessageEntryRoutesValueCodesByProgramType)
{
    const struct { int code; int moduleId; long result; } cases[] = {
        { ZEKMessageType::msgVoiceParameterValue, 19, 0 },
        { ZEKMessageType::msgProgramEffectParameterValue, 70, 0 },
        { ZEKMessageType::msgProgramVoiceParameterValue, 47, 0 },
        { ZEKMessageType::msgSynthesizerParameterValue, 92, 0 },
        { ZEKMessageType::msgMappedControllerValue, 19, ZEKResult::messageNotHandled },
        { ZEKMessageType::msgConnectionAdded, 19, ZEKResult::messageNotHandled },
    };

    for (const auto& c : cases)
    {
        Engine engine;
        ZEKMessage message;
        message.type = c.code;
        // Module id goes in intParam1, value index in intParam2, normalised value in floatParam1
        // and plain value in floatParam2.
        message.intParam1 = c.moduleId;
        message.intParam2 = 1;
        message.floatParam1 = 0.25f;
        message.floatParam2 = 2.5f;
        EXPECT_EQ (engine->handleZEKMessage (&message), c.result) << c.code;
        // Handled codes store 2.5 at index 1 of the module's config; unhandled ones leave it at 0.
        EXPECT_EQ (config (engine, c.moduleId)->getValue (1), c.result == 0 ? 2.5f : 0.0f) << c.code;
    }
}

TEST (EngineSettings, ValueCodesCarryTheirProgramTypeToTheSound)
{
    // -20103 is the effect voice's code and -20104 the program voice's: the
    // sound sees program types 2 and 1.
    struct TypeRecordingSound final : public SynthesizerSoundBase
    {
        // Records only the program type each write arrives with and reports success.
        long setParameter (int, int, int programType, float, float) override
        {
            types.push_back (programType);
            return 0;
        }
        std::vector<int> types;
    };

    struct Synth final : public ZEKSynthesizer
    {
        // The recording sound is added before any message so it becomes the current sound.
        Synth() { sounds.add (new TypeRecordingSound()); }
        // The engine is destroyed in the derived destructor.
        ~Synth() override { destroyEngine(); }
    } synth;

    // Codes -20102 to -20105 must reach the sound as program types 0, 2, 1 and 3 in that order.
    for (int code : { -20102, -20103, -20104, -20105 })
    {
        ZEKMessage message;
        message.type = code;
        message.intParam1 = 5;
        synth.handleZEKMessage (&message);
    }

    const std::vector<int> expected = { 0, 2, 1, 3 };
    EXPECT_EQ (static_cast<TypeRecordingSound*> (synth.getCurrentSound())->types, expected);
}

TEST (EngineSettings, ReadOutsOutsideTheirRangeAnswerZero)
{
    Engine engine;
    const struct { int index; int kind; } cases[] = {
        { 32, 0 }, { 353, 0 }, { -1, 1 }, { 33, 1 }, { 33, 2 }, { 0, 3 }, { 40, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (engine->getPublishedValue (c.index, c.kind), 0.0f) << c.index << " " << c.kind;

    // Voice index 32 is past the 32 note voices.
    EXPECT_EQ (engine->getVoiceStartOrder (32), 0.0f);
    // Identifiers exist only for ids 0..95.
    EXPECT_EQ (engine->getModuleIdentifier (96), nullptr);
    EXPECT_EQ (engine->getModuleIdentifier (-1), nullptr);
}

TEST (EngineSettings, PolyphonyReadOut)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, 12.7f);
    // The polyphony setting is truncated, so 12.7 gives 12.
    EXPECT_EQ (engine->getPolyphony(), 12);
}
} // namespace engine_settings_test
