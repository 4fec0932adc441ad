#pragma once

#include "framework/ModuleIdTable.h"

// Names for the module ids. Each name looks its id up in the ModuleIdTable by
// (program type, module type, instance), so a name can only stand for the row
// it says; a function given an instance the voice does not hold answers -1.

namespace ModuleId
{
constexpr int of (int programType, int moduleType, int instance = 1) noexcept
{
    return getModuleInstanceId (programType, moduleType, instance);
}

// Note voice: the modules of every one of the 32 note voices.
inline constexpr int noteInputBus = of (ProgramType::Voice, ModuleType::InputBus);
inline constexpr int noteKeyboardFollow = of (ProgramType::Voice, ModuleType::KeyboardFollow);
inline constexpr int mixer = of (ProgramType::Voice, ModuleType::Mixer);
inline constexpr int singleFilter = of (ProgramType::Voice, ModuleType::SingleFilter);
inline constexpr int dualFilter = of (ProgramType::Voice, ModuleType::DualFilter);
inline constexpr int vca = of (ProgramType::Voice, ModuleType::Vca);
inline constexpr int feedback = of (ProgramType::Voice, ModuleType::Feedback);
inline constexpr int noteOutputBus = of (ProgramType::Voice, ModuleType::OutputBus);

// Modulation channel 1..5.
constexpr int envelope (int channel) noexcept { return of (ProgramType::Voice, ModuleType::AdsrEnvelope, channel); }

// Oscillator slot 1..4 holds one oscillator of each kind.
constexpr int wavetableOscillator (int oscillator) noexcept
{
    return of (ProgramType::Voice, ModuleType::WavetableOscillator, oscillator);
}
constexpr int analogOscillator (int oscillator) noexcept
{
    return of (ProgramType::Voice, ModuleType::AnalogOscillator, oscillator);
}
constexpr int vpsOscillator (int oscillator) noexcept
{
    return of (ProgramType::Voice, ModuleType::VPSOscillator, oscillator);
}

// Insert set 1..2: one module of each insert-effect type, in the order MouthFilter,
// FuzzDistortion, OverDrive, ParamEq, ShelvingEq, PhaserFilter, Crusher, RingMod.
constexpr int insertEffect (int set, int moduleType) noexcept { return of (ProgramType::Voice, moduleType, set); }
constexpr int firstInsertEffect (int set) noexcept { return insertEffect (set, ModuleType::MouthFilter); }

// The three mono bypasses stand behind insert set 1, the filters and insert set 2.
inline constexpr int insertBypass1 = of (ProgramType::Voice, ModuleType::MonoBypass, 1);
inline constexpr int filterBypass = of (ProgramType::Voice, ModuleType::MonoBypass, 2);
inline constexpr int insertBypass2 = of (ProgramType::Voice, ModuleType::MonoBypass, 3);

// Program voice: the one voice of the modulators every note voice shares.
inline constexpr int programInputBus = of (ProgramType::ProgramVoice, ModuleType::InputBus);
inline constexpr int programKeyboardFollow = of (ProgramType::ProgramVoice, ModuleType::KeyboardFollow);
inline constexpr int noise = of (ProgramType::ProgramVoice, ModuleType::Noise);
inline constexpr int programOutputBus = of (ProgramType::ProgramVoice, ModuleType::OutputBus);

// Modulation channel 1..5.
constexpr int lfo (int channel) noexcept { return of (ProgramType::ProgramVoice, ModuleType::WavetableLfo, channel); }
constexpr int sequencer (int channel) noexcept { return of (ProgramType::ProgramVoice, ModuleType::Sequencer, channel); }

// Master-effects voice. Effect set 1..3: one module of each master-effect type
// in the order Phaser, Reverb, Echo, DoubleEcho, PingPongEcho, Chorus, Panner,
// BucketDelay, TubeDistortion, then the set's stereo bypass and (sets 1 and 2)
// the stereo mixer into the next set.
inline constexpr int effectInputBus = of (ProgramType::ProgramEffect, ModuleType::InputBus);
inline constexpr int effectOutputBus = of (ProgramType::ProgramEffect, ModuleType::OutputBus);
constexpr int masterEffect (int set, int moduleType) noexcept { return of (ProgramType::ProgramEffect, moduleType, set); }
constexpr int firstMasterEffect (int set) noexcept { return masterEffect (set, ModuleType::Phaser); }
constexpr int stereoBypass (int set) noexcept { return of (ProgramType::ProgramEffect, ModuleType::StereoBypass, set); }
constexpr int stereoMixer (int set) noexcept { return of (ProgramType::ProgramEffect, ModuleType::StereoMixer, set); }

// Global modules, outside every voice.
inline constexpr int synthesizer = of (ProgramType::Synthesizer, ModuleType::SynthesizerModule);
inline constexpr int arpeggiator = of (ProgramType::Synthesizer, ModuleType::Arpeggiator);
inline constexpr int savedConfiguration = of (ProgramType::Synthesizer, ModuleType::GlobalConfigurationSaved);
inline constexpr int unsavedConfiguration = of (ProgramType::Synthesizer, ModuleType::GlobalConfigurationUnSaved);

// Each voice kind holds a run of consecutive ids, its input bus first.
inline constexpr int firstOfNoteVoice = noteInputBus;
inline constexpr int firstOfProgramVoice = programInputBus;
inline constexpr int firstOfEffectVoice = effectInputBus;
inline constexpr int firstGlobal = synthesizer;

static_assert (firstOfNoteVoice == 0 && firstOfProgramVoice == noteOutputBus + 1
                   && firstOfEffectVoice == programOutputBus + 1 && firstGlobal == effectOutputBus + 1,
               "each voice's ids run from its input bus to its output bus");
} // namespace ModuleId

// The counts the engine, the slots and the default connections size their
// tables by, read off the table so that a module added there changes them.
inline constexpr int numNoteVoiceModules = ModuleId::firstOfProgramVoice - ModuleId::firstOfNoteVoice;
inline constexpr int numProgramVoiceModules = ModuleId::firstOfEffectVoice - ModuleId::firstOfProgramVoice;
inline constexpr int numEffectVoiceModules = ModuleId::firstGlobal - ModuleId::firstOfEffectVoice;
inline constexpr int numGlobalModules = numModuleIds - ModuleId::firstGlobal;

// An insert set holds one module of each insert-effect type, its bypass after them.
inline constexpr int numInsertSets = 2;
inline constexpr int numInsertEffects = ModuleId::insertBypass1 - ModuleId::firstInsertEffect (1);

// A master-effect set holds one module of each master-effect type, its bypass after them.
inline constexpr int numMasterEffectSets = 3;
inline constexpr int numMasterEffects = ModuleId::stereoBypass (1) - ModuleId::firstMasterEffect (1);

namespace detail
{
constexpr bool holdsOnly (int first, int count, int programType) noexcept
{
    for (int id = first; id < first + count; ++id)
        if (getProgramTypeOfModuleId (id) != programType)
            return false;
    return true;
}

// Every set is a run of `count` modules of the same types in the same order as
// set 1, each type there once, followed by the set's bypass; no set beyond the last.
template <typename FirstOf, typename BypassOf>
constexpr bool setsAreAlike (int programType, int numSets, int count, FirstOf firstOf, BypassOf bypassOf) noexcept
{
    for (int set = 1; set <= numSets; ++set)
    {
        if (firstOf (set) < 0 || bypassOf (set) != firstOf (set) + count)
            return false;

        for (int i = 0; i < count; ++i)
        {
            const int type = getModuleTypeOfModuleId (firstOf (1) + i);

            if (getModuleTypeOfModuleId (firstOf (set) + i) != type
                || getModuleInstanceId (programType, type, set) != firstOf (set) + i
                || getModuleInstanceId (programType, type, numSets + 1) != -1)
                return false;
        }
    }
    return true;
}
} // namespace detail

static_assert (detail::holdsOnly (ModuleId::firstOfNoteVoice, numNoteVoiceModules, ProgramType::Voice)
                   && detail::holdsOnly (ModuleId::firstOfProgramVoice, numProgramVoiceModules, ProgramType::ProgramVoice)
                   && detail::holdsOnly (ModuleId::firstOfEffectVoice, numEffectVoiceModules, ProgramType::ProgramEffect)
                   && detail::holdsOnly (ModuleId::firstGlobal, numGlobalModules, ProgramType::Synthesizer),
               "each voice's run of ids holds that voice's modules only");

static_assert (detail::setsAreAlike (
                   ProgramType::Voice, numInsertSets, numInsertEffects, ModuleId::firstInsertEffect,
                   [] (int set) constexpr { return set == 1 ? ModuleId::insertBypass1 : ModuleId::insertBypass2; }),
               "the insert sets hold the same effects in the same order, then their bypass");

static_assert (detail::setsAreAlike (ProgramType::ProgramEffect, numMasterEffectSets, numMasterEffects,
                                     ModuleId::firstMasterEffect, ModuleId::stereoBypass),
               "the master-effect sets hold the same effects in the same order, then their bypass");
