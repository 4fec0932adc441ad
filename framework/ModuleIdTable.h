/*
 * Maps each module id to its (program type, module type, instance) triple and back, all at compile
 * time. The forward direction reads the id's row directly. The reverse direction goes through an
 * index that a constexpr function builds: it fills a three-dimensional array with -1, writes each
 * row's id into its triple's slot, and records whether any row was out of range or repeated. A
 * static_assert on that record stops the build, so every slot holds either -1 or the single id of
 * its triple. The row accessors and getModuleInstanceId answer -1 for out-of-range input instead
 * of indexing the arrays.
 */
#pragma once

#include "framework/ModuleNames.h"

// Every module instance of the engine has a ModuleId, its row in the table
// below (0..numModuleIds-1). The row gives its program type, module type and
// 1-based instance (the number of the module among those of the same type in
// the same program type). Stored documents name module instances by these
// three values; the engine uses the id.

struct ModuleIdRow
{
    // The reverse index uses programType and moduleType as array indexes and instance - 1 as the
    // third, so each row must stay within ProgramType::count, ModuleType::count and
    // 1..maxInstances.
    int programType;
    int moduleType;
    // Counted per program type: id 71 is (ProgramEffect, Reverb, 2), the second Reverb of the
    // master-effects voice.
    int instance;
};

// Indexed by ModuleId. Each (program type, module type, instance) triple occurs once.
inline constexpr ModuleIdRow ModuleIdTable[] = {
    // note voice
    { ProgramType::Voice, ModuleType::InputBus, 1 },                    //  0
    { ProgramType::Voice, ModuleType::KeyboardFollow, 1 },              //  1
    { ProgramType::Voice, ModuleType::AdsrEnvelope, 1 },                //  2
    { ProgramType::Voice, ModuleType::AdsrEnvelope, 2 },                //  3
    { ProgramType::Voice, ModuleType::AdsrEnvelope, 3 },                //  4
    { ProgramType::Voice, ModuleType::AdsrEnvelope, 4 },                //  5
    { ProgramType::Voice, ModuleType::AdsrEnvelope, 5 },                //  6
    { ProgramType::Voice, ModuleType::WavetableOscillator, 1 },         //  7
    { ProgramType::Voice, ModuleType::WavetableOscillator, 2 },         //  8
    { ProgramType::Voice, ModuleType::WavetableOscillator, 3 },         //  9
    { ProgramType::Voice, ModuleType::WavetableOscillator, 4 },         // 10
    { ProgramType::Voice, ModuleType::AnalogOscillator, 1 },            // 11
    { ProgramType::Voice, ModuleType::AnalogOscillator, 2 },            // 12
    { ProgramType::Voice, ModuleType::AnalogOscillator, 3 },            // 13
    { ProgramType::Voice, ModuleType::AnalogOscillator, 4 },            // 14
    { ProgramType::Voice, ModuleType::VPSOscillator, 1 },               // 15
    { ProgramType::Voice, ModuleType::VPSOscillator, 2 },               // 16
    { ProgramType::Voice, ModuleType::VPSOscillator, 3 },               // 17
    { ProgramType::Voice, ModuleType::VPSOscillator, 4 },               // 18
    { ProgramType::Voice, ModuleType::Mixer, 1 },                       // 19
    { ProgramType::Voice, ModuleType::MouthFilter, 1 },                 // 20 insert set 1
    { ProgramType::Voice, ModuleType::FuzzDistortion, 1 },              // 21
    { ProgramType::Voice, ModuleType::OverDrive, 1 },                   // 22
    { ProgramType::Voice, ModuleType::ParamEq, 1 },                     // 23
    { ProgramType::Voice, ModuleType::ShelvingEq, 1 },                  // 24
    { ProgramType::Voice, ModuleType::PhaserFilter, 1 },                // 25
    { ProgramType::Voice, ModuleType::Crusher, 1 },                     // 26
    { ProgramType::Voice, ModuleType::RingMod, 1 },                     // 27
    { ProgramType::Voice, ModuleType::MonoBypass, 1 },                  // 28
    { ProgramType::Voice, ModuleType::SingleFilter, 1 },                // 29
    { ProgramType::Voice, ModuleType::DualFilter, 1 },                  // 30
    { ProgramType::Voice, ModuleType::MonoBypass, 2 },                  // 31
    { ProgramType::Voice, ModuleType::MouthFilter, 2 },                 // 32 insert set 2
    { ProgramType::Voice, ModuleType::FuzzDistortion, 2 },              // 33
    { ProgramType::Voice, ModuleType::OverDrive, 2 },                   // 34
    { ProgramType::Voice, ModuleType::ParamEq, 2 },                     // 35
    { ProgramType::Voice, ModuleType::ShelvingEq, 2 },                  // 36
    { ProgramType::Voice, ModuleType::PhaserFilter, 2 },                // 37
    { ProgramType::Voice, ModuleType::Crusher, 2 },                     // 38
    { ProgramType::Voice, ModuleType::RingMod, 2 },                     // 39
    { ProgramType::Voice, ModuleType::MonoBypass, 3 },                  // 40
    { ProgramType::Voice, ModuleType::Vca, 1 },                         // 41
    { ProgramType::Voice, ModuleType::Feedback, 1 },                    // 42
    { ProgramType::Voice, ModuleType::OutputBus, 1 },                   // 43
    // program voice
    { ProgramType::ProgramVoice, ModuleType::InputBus, 1 },             // 44
    { ProgramType::ProgramVoice, ModuleType::KeyboardFollow, 1 },       // 45
    { ProgramType::ProgramVoice, ModuleType::WavetableLfo, 1 },         // 46
    { ProgramType::ProgramVoice, ModuleType::WavetableLfo, 2 },         // 47
    { ProgramType::ProgramVoice, ModuleType::WavetableLfo, 3 },         // 48
    { ProgramType::ProgramVoice, ModuleType::WavetableLfo, 4 },         // 49
    { ProgramType::ProgramVoice, ModuleType::WavetableLfo, 5 },         // 50
    { ProgramType::ProgramVoice, ModuleType::Sequencer, 1 },            // 51
    { ProgramType::ProgramVoice, ModuleType::Sequencer, 2 },            // 52
    { ProgramType::ProgramVoice, ModuleType::Sequencer, 3 },            // 53
    { ProgramType::ProgramVoice, ModuleType::Sequencer, 4 },            // 54
    { ProgramType::ProgramVoice, ModuleType::Sequencer, 5 },            // 55
    { ProgramType::ProgramVoice, ModuleType::Noise, 1 },                // 56
    { ProgramType::ProgramVoice, ModuleType::OutputBus, 1 },            // 57
    // master-effects voice
    { ProgramType::ProgramEffect, ModuleType::InputBus, 1 },            // 58
    { ProgramType::ProgramEffect, ModuleType::Phaser, 1 },              // 59 effect set 1
    { ProgramType::ProgramEffect, ModuleType::Reverb, 1 },              // 60
    { ProgramType::ProgramEffect, ModuleType::Echo, 1 },                // 61
    { ProgramType::ProgramEffect, ModuleType::DoubleEcho, 1 },          // 62
    { ProgramType::ProgramEffect, ModuleType::PingPongEcho, 1 },        // 63
    { ProgramType::ProgramEffect, ModuleType::Chorus, 1 },              // 64
    { ProgramType::ProgramEffect, ModuleType::Panner, 1 },              // 65
    { ProgramType::ProgramEffect, ModuleType::BucketDelay, 1 },         // 66
    { ProgramType::ProgramEffect, ModuleType::TubeDistortion, 1 },      // 67
    { ProgramType::ProgramEffect, ModuleType::StereoBypass, 1 },        // 68
    { ProgramType::ProgramEffect, ModuleType::StereoMixer, 1 },         // 69
    { ProgramType::ProgramEffect, ModuleType::Phaser, 2 },              // 70 effect set 2
    { ProgramType::ProgramEffect, ModuleType::Reverb, 2 },              // 71
    { ProgramType::ProgramEffect, ModuleType::Echo, 2 },                // 72
    { ProgramType::ProgramEffect, ModuleType::DoubleEcho, 2 },          // 73
    { ProgramType::ProgramEffect, ModuleType::PingPongEcho, 2 },        // 74
    { ProgramType::ProgramEffect, ModuleType::Chorus, 2 },              // 75
    { ProgramType::ProgramEffect, ModuleType::Panner, 2 },              // 76
    { ProgramType::ProgramEffect, ModuleType::BucketDelay, 2 },         // 77
    { ProgramType::ProgramEffect, ModuleType::TubeDistortion, 2 },      // 78
    { ProgramType::ProgramEffect, ModuleType::StereoBypass, 2 },        // 79
    { ProgramType::ProgramEffect, ModuleType::StereoMixer, 2 },         // 80
    { ProgramType::ProgramEffect, ModuleType::Phaser, 3 },              // 81 effect set 3
    { ProgramType::ProgramEffect, ModuleType::Reverb, 3 },              // 82
    { ProgramType::ProgramEffect, ModuleType::Echo, 3 },                // 83
    { ProgramType::ProgramEffect, ModuleType::DoubleEcho, 3 },          // 84
    { ProgramType::ProgramEffect, ModuleType::PingPongEcho, 3 },        // 85
    { ProgramType::ProgramEffect, ModuleType::Chorus, 3 },              // 86
    { ProgramType::ProgramEffect, ModuleType::Panner, 3 },              // 87
    { ProgramType::ProgramEffect, ModuleType::BucketDelay, 3 },         // 88
    { ProgramType::ProgramEffect, ModuleType::TubeDistortion, 3 },      // 89
    { ProgramType::ProgramEffect, ModuleType::StereoBypass, 3 },        // 90
    { ProgramType::ProgramEffect, ModuleType::OutputBus, 1 },           // 91
    // global modules
    { ProgramType::Synthesizer, ModuleType::SynthesizerModule, 1 },     // 92
    { ProgramType::Synthesizer, ModuleType::Arpeggiator, 1 },           // 93
    { ProgramType::Synthesizer, ModuleType::GlobalConfigurationSaved, 1 },   // 94
    { ProgramType::Synthesizer, ModuleType::GlobalConfigurationUnSaved, 1 }  // 95
};

// The row count is derived from the array, so adding a row needs no other change; the table as
// written has 96 rows, ids 0..95.
constexpr int numModuleIds = static_cast<int> (sizeof (ModuleIdTable) / sizeof (ModuleIdTable[0]));

// Every lookup by id goes through this test, so a negative id or one at or past numModuleIds reads
// no row.
constexpr bool isValidModuleId (int moduleId) noexcept
{
    return moduleId >= 0 && moduleId < numModuleIds;
}

// The three values of a ModuleId's row; -1 for an id outside the table.
constexpr int getProgramTypeOfModuleId (int moduleId) noexcept
{
    return isValidModuleId (moduleId) ? ModuleIdTable[moduleId].programType : -1;
}

constexpr int getModuleTypeOfModuleId (int moduleId) noexcept
{
    return isValidModuleId (moduleId) ? ModuleIdTable[moduleId].moduleType : -1;
}

constexpr int getInstanceOfModuleId (int moduleId) noexcept
{
    return isValidModuleId (moduleId) ? ModuleIdTable[moduleId].instance : -1;
}

namespace detail
{
// The largest instance number a row may hold. The table's highest is 5 (the fifth AdsrEnvelope,
// WavetableLfo and Sequencer), so a row with instance 6 would clear valid and stop the build.
constexpr int maxInstances = 5;

// ModuleIdTable inverted: the id of each (program type, module type, instance).
struct ModuleInstanceIndex
{
    // A signed char holds every id of the table (at most 95) as well as -1 for an empty slot. The
    // array has room for every program and module type pair, though most pairs have no row.
    signed char ids[ProgramType::count][ModuleType::count][maxInstances] {};
    bool valid = true;   // every row fits and no triple occurs twice
};

// Evaluated by the compiler for moduleInstanceIndex. A bad row is skipped and marked rather than
// ending the loop, so the static_assert reports it.
constexpr ModuleInstanceIndex buildModuleInstanceIndex()
{
    ModuleInstanceIndex index;

    // The {} initialiser zeroes ids, and 0 is a real id (the note voice's InputBus), so every slot
    // is set to -1 first to tell empty slots from id 0.
    for (auto& byType : index.ids)
        for (auto& byInstance : byType)
            for (auto& id : byInstance)
                id = -1;

    for (int id = 0; id < numModuleIds; ++id)
    {
        const ModuleIdRow& row = ModuleIdTable[id];

        // The range tests come first, so the duplicate test never indexes outside ids. A slot that
        // already holds an id means a second row with the same triple.
        if (row.programType < 0 || row.programType >= ProgramType::count
            || row.moduleType < 0 || row.moduleType >= ModuleType::count
            || row.instance < 1 || row.instance > maxInstances
            || index.ids[row.programType][row.moduleType][row.instance - 1] != -1)
        {
            index.valid = false;
            continue;
        }

        // For example, row 32 (Voice, MouthFilter, 2) is written to ids[Voice][MouthFilter][1].
        index.ids[row.programType][row.moduleType][row.instance - 1] = static_cast<signed char> (id);
    }

    return index;
}

// inline constexpr gives every translation unit the same index, computed by the compiler.
inline constexpr ModuleInstanceIndex moduleInstanceIndex = buildModuleInstanceIndex();
// A table edit that repeats a triple or breaks a range fails the build here, instead of leaving a
// row that getModuleInstanceId can never find.
static_assert (moduleInstanceIndex.valid, "ModuleIdTable holds a triple twice or out of range");
} // namespace detail

// The ModuleId of the row holding exactly this triple, else -1 (also for a
// program type outside 0..3, instance 0 or negative, and module types that do
// not occur in that program type).
constexpr int getModuleInstanceId (int programType, int moduleType, int instance) noexcept
{
    // Checked before indexing because ids has fixed bounds; instance 0 or 6 is turned away here,
    // before instance - 1 is used as an index.
    if (programType < 0 || programType >= ProgramType::count
        || moduleType < 0 || moduleType >= ModuleType::count
        || instance < 1 || instance > detail::maxInstances)
        return -1;

    // Slots that no row filled still hold -1, so no further test is needed: (ProgramType::Voice,
    // ModuleType::Reverb, 1) gives -1, while (ProgramType::ProgramEffect, ModuleType::Reverb, 1)
    // gives 60.
    return detail::moduleInstanceIndex.ids[programType][moduleType][instance - 1];
}
