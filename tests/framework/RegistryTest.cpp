/*
 * Checks the module registry. It covers exact name lookups for module and program types, the
 * parameter-name list of each module type, and the table that maps each module id to a program
 * type, module type and instance. It also checks the layout that gives every module parameter one
 * global index. Indexes below numHostVisibleParameters (575) form one range and the hidden ones up
 * to 650 another, and each range is ordered by module id, then position in module. The tests
 * compare lookups by name, by id and position, and by index against written-out tables and against
 * each other. They check that inputs outside the tables give -1 or empty text, and that resolving
 * every name allocates nothing.
 */
#include "framework/ModuleIdTable.h"
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace registry_test
{
namespace
{
// ---------------------------------------------------------------- type names

struct NameCase
{
    const char* name;
    int expected;
};

// Matching is exact and case-sensitive. Leading or trailing spaces, upper case, prefixes and
// program type names all give -1.
TEST (ModuleTypeNames, LookUpByExactName)
{
    const NameCase cases[] = {
        { "SimpleOscillator", 0 },
        { "TubeDistortion", 50 },
        { "Lfo", 11 },                  // a name without any module still resolves
        { "Phaser", 34 },
        { "PhaserFilter", 25 },
        { "SynthesizerModule", 41 },
        { "Synthesizer", -1 },          // the program type, not a module type
        { "Voice", -1 },
        { "adsrEnvelope", -1 },
        { "AdsrEnvelope ", -1 },
        { " AdsrEnvelope", -1 },
        { "ADSRENVELOPE", -1 },
        { "Adsr", -1 },                 // no prefix match
        { "AdsrEnv", -1 },              // identifier prefix, not a type name
        { "LFO", -1 },
        { "WavetableOscil", -1 },
        { "", -1 },
        { "error", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getModuleTypeFromName (c.name), c.expected) << "\"" << c.name << "\"";
}

// Program types come from a table of four that is separate from the module types, so
// "SynthesizerModule" fails here. Matching is exact, as it is for module types.
TEST (ProgramTypeNames, LookUpByExactName)
{
    const NameCase cases[] = {
        { "Voice", 0 },
        { "ProgramVoice", 1 },
        { "ProgramEffect", 2 },
        { "Synthesizer", 3 },
        { "SynthesizerModule", -1 },
        { "voice", -1 },
        { "Voice ", -1 },
        { "error", -1 },
        { "", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getProgramTypeFromName (c.name), c.expected) << "\"" << c.name << "\"";
}

TEST (ModuleTypeNames, EveryNameResolvesToItsValueAndNamesAreDistinct)
{
    // The sizes are pinned so the loops below cover every entry and a name added or removed fails
    // here first.
    ASSERT_EQ (ModuleTypeNames.size(), 51);
    ASSERT_EQ (ProgramTypeNames.size(), 4);

    std::set<std::string> seen;

    // Each module type's name must map back to its own index, must not also be a program type
    // name, and must appear once only.
    for (int type = 0; type < ModuleTypeNames.size(); ++type)
    {
        EXPECT_EQ (getModuleTypeFromName (ModuleTypeNames[type]), type);
        EXPECT_EQ (getProgramTypeFromName (ModuleTypeNames[type]), -1) << ModuleTypeNames[type];
        EXPECT_TRUE (seen.insert (ModuleTypeNames[type].toStdString()).second);
    }

    for (int type = 0; type < ProgramTypeNames.size(); ++type)
    {
        EXPECT_EQ (getProgramTypeFromName (ProgramTypeNames[type]), type);
        EXPECT_EQ (getModuleTypeFromName (ProgramTypeNames[type]), -1) << ProgramTypeNames[type];
    }

    EXPECT_EQ (ModuleTypeNames[ModuleType::SynthesizerModule], "SynthesizerModule");
    EXPECT_EQ (ProgramTypeNames[ProgramType::Synthesizer], "Synthesizer");
}

// Any index outside 0..size-1, including INT_MIN and INT_MAX, reads as an empty juce::String.
TEST (ModuleTypeNames, IndexOutsideTheTableGivesEmptyText)
{
    for (int index : { -1, 51, 1000, INT_MIN, INT_MAX })
        EXPECT_EQ (ModuleTypeNames[index], juce::String()) << index;

    for (int index : { -1, 4, INT_MIN, INT_MAX })
        EXPECT_EQ (ProgramTypeNames[index], juce::String()) << index;
}

// ---------------------------------------------------------- parameter names

struct ParameterNameCase
{
    int moduleType;
    int index;
    const char* expected;
};

// A name is found by module type and zero-based position in that type's list. Type 5 has 23
// entries, so index 22 ("PitchWheelAmount") is its last and 23 is empty. Types with no list (0, 7,
// 11), types outside 0..50 and negative positions also give empty text. Names may repeat across
// types: "MasterTune" is in both 41 and 45.
TEST (ModuleParameterNames, NamesByTypeAndIndex)
{
    const ParameterNameCase cases[] = {
        { 5, 0, "Glide1_Time" },
        { 5, 22, "PitchWheelAmount" },
        { 31, 0, "Level" },
        { 46, 0, "TestTone440On" },
        { 32, 19, "StepLevel16" },
        { 32, 24, "LoopDirection" },
        { 39, 1, "PongTime" },
        { 39, 2, "Ping_Time" },
        { 17, 0, "WaveTableIndex1" },
        { 33, 10, "Retrigg" },
        { 25, 3, "NumNotches" },
        { 41, 8, "MasterTune" },
        { 45, 1, "MasterTune" },
        { 35, 6, "OutputVol" },
        { 35, 8, "InputHighCut" },
        // types without a list, types out of range, indexes outside the list
        { 7, 0, "" },
        { 0, 0, "" },
        { 11, 0, "" },
        { 51, 0, "" },
        { -1, 0, "" },
        { INT_MIN, 0, "" },
        { 5, 23, "" },
        { 5, -1, "" },
        { 31, 1, "" },
        { 46, INT_MAX, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getModuleParameterName (c.moduleType, c.index), juce::String (c.expected))
            << "type " << c.moduleType << " index " << c.index;
}

// Each type's list length must match the map, with every name non-empty and unique within its
// list. Of the 239 names in the 34 lists, 171 are distinct, so some names are shared between
// types.
TEST (ModuleParameterNames, ListsCountsAndDistinctNames)
{
    // Length of each type's list; every other type has none.
    const std::map<int, int> expectedCounts = {
        { 5, 23 }, { 9, 6 }, { 10, 11 }, { 15, 5 }, { 17, 7 }, { 18, 6 }, { 19, 4 }, { 20, 2 },
        { 21, 6 }, { 22, 4 }, { 23, 4 }, { 24, 8 }, { 25, 5 }, { 26, 4 }, { 27, 4 }, { 28, 6 },
        { 29, 3 }, { 30, 7 }, { 31, 1 }, { 32, 25 }, { 33, 12 }, { 34, 9 }, { 35, 9 }, { 37, 7 },
        { 38, 8 }, { 39, 8 }, { 40, 9 }, { 41, 12 }, { 45, 5 }, { 46, 1 }, { 47, 3 }, { 48, 4 },
        { 49, 5 }, { 50, 6 },
    };

    int lists = 0;
    int names = 0;
    std::set<std::string> distinct;

    for (int type = 0; type < ModuleType::count; ++type)
    {
        const auto found = expectedCounts.find (type);
        const int expected = found != expectedCounts.end() ? found->second : 0;
        EXPECT_EQ (getModuleParameterCount (type), expected) << ModuleTypeNames[type];

        std::set<std::string> inList;

        for (int k = 0; k < getModuleParameterCount (type); ++k)
        {
            const std::string name = getModuleParameterName (type, k).toStdString();
            EXPECT_FALSE (name.empty());
            EXPECT_TRUE (inList.insert (name).second) << "duplicate " << name << " in " << ModuleTypeNames[type];
            distinct.insert (name);
            ++names;
        }

        lists += getModuleParameterCount (type) > 0 ? 1 : 0;
    }

    EXPECT_EQ (lists, 34);
    EXPECT_EQ (names, 239);
    EXPECT_EQ (distinct.size(), 171u);
    EXPECT_EQ (getModuleParameterCount (-1), 0);
    EXPECT_EQ (getModuleParameterCount (51), 0);
}

// Both effect groups begin with "InputMix". Insert effects end with "OutVol" except ParamEq and
// ShelvingEq, which end with "OutputVol". Master effects end with "OutputVol" except Reverb, whose
// last entry is "InputHighCut".
TEST (ModuleParameterNames, EffectsBeginWithInputMixAndEndWithTheirOutputLevel)
{
    const int insertEffects[] = { 21, 22, 23, 24, 25, 26, 27, 28 };
    const int masterEffects[] = { 34, 35, 37, 38, 39, 40, 47, 49, 50 };

    for (int type : insertEffects)
    {
        const int last = getModuleParameterCount (type) - 1;
        EXPECT_EQ (getModuleParameterName (type, 0), "InputMix");
        const bool outputVol = type == ModuleType::ParamEq || type == ModuleType::ShelvingEq;
        EXPECT_EQ (getModuleParameterName (type, last), outputVol ? "OutputVol" : "OutVol") << ModuleTypeNames[type];
    }

    for (int type : masterEffects)
    {
        EXPECT_EQ (getModuleParameterName (type, 0), "InputMix");
        const int last = getModuleParameterCount (type) - 1;

        const char* expectedLast = type == ModuleType::Reverb ? "InputHighCut" : "OutputVol";
        EXPECT_EQ (getModuleParameterName (type, last), expectedLast) << ModuleTypeNames[type];
    }
}

// ------------------------------------------------------------ module-id table

TEST (ModuleIdTable, AccessorsInAndOutOfRange)
{
    // Id 95 is the last valid module id: program type 3, module type 46, instance 1. All three
    // accessors give -1 for any id outside 0..95.
    EXPECT_EQ (getProgramTypeOfModuleId (95), 3);
    EXPECT_EQ (getModuleTypeOfModuleId (95), 46);
    EXPECT_EQ (getInstanceOfModuleId (95), 1);
    EXPECT_EQ (getProgramTypeOfModuleId (0), 0);
    EXPECT_EQ (getModuleTypeOfModuleId (0), ModuleType::InputBus);

    for (int id : { 96, -1, 1000, INT_MIN, INT_MAX })
    {
        EXPECT_EQ (getProgramTypeOfModuleId (id), -1) << id;
        EXPECT_EQ (getModuleTypeOfModuleId (id), -1) << id;
        EXPECT_EQ (getInstanceOfModuleId (id), -1) << id;
    }
}

struct InstanceCase
{
    int programType;
    int moduleType;
    int instance;
    int expected;
};

// getModuleInstanceId inverts the accessors, returning the id of instance n (counted from 1) of a
// module type in a program type, or -1. For example, the voice's AdsrEnvelope has instances 1..5,
// with instance 5 at id 6, so instances 0, 6 and negatives give -1. StereoMixer in program type 2
// ends at instance 2, id 80. A module type at a program type where it has no row gives -1.
TEST (ModuleIdTable, ModuleInstanceIds)
{
    const InstanceCase cases[] = {
        { 0, ModuleType::InputBus, 1, 0 },
        { 1, ModuleType::InputBus, 1, 44 },
        { 2, ModuleType::InputBus, 1, 58 },
        { 0, ModuleType::OutputBus, 1, 43 },
        { 1, ModuleType::OutputBus, 1, 57 },
        { 2, ModuleType::OutputBus, 1, 91 },
        { 0, ModuleType::KeyboardFollow, 1, 1 },
        { 1, ModuleType::KeyboardFollow, 1, 45 },
        { 0, ModuleType::MonoBypass, 2, 31 },
        { 2, ModuleType::StereoBypass, 3, 90 },
        { 2, ModuleType::StereoMixer, 2, 80 },
        { 2, ModuleType::StereoMixer, 3, -1 },
        { 0, ModuleType::AdsrEnvelope, 5, 6 },
        { 0, ModuleType::AdsrEnvelope, 0, -1 },
        { 0, ModuleType::AdsrEnvelope, 6, -1 },
        { 0, ModuleType::AdsrEnvelope, -1, -1 },
        { 0, ModuleType::AdsrEnvelope, INT_MIN, -1 },
        { 0, ModuleType::SimpleOscillator, 1, -1 },
        { 0, ModuleType::WavetableLfo, 1, -1 },      // exists only in the program voice
        { 1, ModuleType::AdsrEnvelope, 1, -1 },
        { 3, ModuleType::SynthesizerModule, 1, 92 },
        { 0, ModuleType::SynthesizerModule, 1, -1 },
        { 3, ModuleType::GlobalConfigurationUnSaved, 1, 95 },
        { 4, ModuleType::InputBus, 1, -1 },
        { -1, ModuleType::InputBus, 1, -1 },
        { INT_MAX, ModuleType::InputBus, 1, -1 },
        { 0, -1, 1, -1 },
        { 0, 51, 1, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getModuleInstanceId (c.programType, c.moduleType, c.instance), c.expected)
            << "(" << c.programType << ", " << c.moduleType << ", " << c.instance << ")";
}

TEST (ModuleIdTable, EveryRowIsTheOnlyRowOfItsTriple)
{
    // For every id, the triple read back must be unique and must map back to the same id, and
    // instances start at 1. Program types own consecutive id blocks 0..43, 44..57, 58..91 and
    // 92..95. Instance n - 1 must have a lower id than instance n. Of the 96 ids, 82 belong to
    // module types that have parameters.
    std::set<std::tuple<int, int, int>> triples;
    int withParameters = 0;

    for (int id = 0; id < numModuleIds; ++id)
    {
        const int p = getProgramTypeOfModuleId (id);
        const int t = getModuleTypeOfModuleId (id);
        const int n = getInstanceOfModuleId (id);
        EXPECT_TRUE (triples.insert ({ p, t, n }).second) << id;
        EXPECT_EQ (getModuleInstanceId (p, t, n), id);
        EXPECT_GE (n, 1);

        // the voices own consecutive id ranges
        const int expectedProgramType = id <= 43 ? 0 : id <= 57 ? 1 : id <= 91 ? 2 : 3;
        EXPECT_EQ (p, expectedProgramType) << id;

        // an instance n > 1 follows instance n - 1 of the same type and program type
        if (n > 1)
        {
            EXPECT_LT (getModuleInstanceId (p, t, n - 1), id);
        }

        withParameters += getModuleParameterCount (t) > 0 ? 1 : 0;
    }

    EXPECT_EQ (withParameters, 82);
}

// ----------------------------------------------------- global parameter index

struct AddressCase
{
    int programType;
    int moduleType;
    int instance;
    const char* name;
    int expected;
};

// An address is a program type, module type, instance and exact parameter name. The first
// KeyboardFollow parameter is 0 in program type 0 and 196 in program type 1. A name from another
// module type, an unknown instance or program type, or a name differing by case or a trailing
// space gives -1. "MasterTune" resolves to 565 under SynthesizerModule but 645 under
// GlobalConfigurationSaved, so the module type decides between shared names.
TEST (GlobalParameterIndex, SymbolicAddresses)
{
    const AddressCase cases[] = {
        { 0, ModuleType::KeyboardFollow, 1, "Glide1_Time", 0 },
        { 1, ModuleType::KeyboardFollow, 1, "Glide1_Time", 196 },
        { 0, ModuleType::KeyboardFollow, 1, "glide1_time", -1 },
        { 0, ModuleType::KeyboardFollow, 1, "Glide1_Time ", -1 },
        { 0, ModuleType::KeyboardFollow, 1, "", -1 },
        { 0, ModuleType::MouthFilter, 2, "OutVol", 157 },
        { 0, ModuleType::MouthFilter, 3, "OutVol", -1 },
        { 1, ModuleType::Sequencer, 3, "Randomize", 622 },
        { 3, ModuleType::SynthesizerModule, 1, "GlobalDetune", 564 },
        { 3, ModuleType::SynthesizerModule, 1, "MasterTune", 565 },
        { 3, ModuleType::GlobalConfigurationSaved, 1, "MasterTune", 645 },
        { 0, ModuleType::Vca, 1, "Level", 193 },
        { 1, ModuleType::WavetableLfo, 1, "Level", 201 },
        { 0, ModuleType::InputBus, 1, "Level", -1 },
        { 0, ModuleType::InputBus, 1, "", -1 },
        { 2, ModuleType::StereoMixer, 1, "InputMix", -1 },
        { 2, ModuleType::PingPongEcho, 2, "Ping_Time", 471 },
        { 2, ModuleType::PingPongEcho, 2, "PingTime", -1 },
        { 2, ModuleType::Phaser, 2, "InputMix", 436 },
        { 3, ModuleType::GlobalConfigurationUnSaved, 1, "TestTone440On", 649 },
        { 0, ModuleType::DualFilter, 1, "SerialParallel", 595 },
        { 1, ModuleType::Noise, 1, "NoiseType", 631 },
        // a name of another module type, program types and instances that name nothing
        { 0, ModuleType::Vca, 1, "InputMix", -1 },
        { 4, ModuleType::Vca, 1, "Level", -1 },
        { -1, ModuleType::Vca, 1, "Level", -1 },
        { 0, ModuleType::Vca, 0, "Level", -1 },
        { 0, ModuleType::Vca, -1, "Level", -1 },
        { 0, ModuleType::Vca, 2, "Level", -1 },
        { 0, 51, 1, "Level", -1 },
        { 0, -1, 1, "Level", -1 },
        { 0, ModuleType::Lfo, 1, "Rate1", -1 },
        { 3, ModuleType::SynthesizerModule, 1, "Synthesizer", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getGlobalParameterIndex (c.programType, c.moduleType, c.instance, c.name), c.expected)
            << "(" << c.programType << ", " << c.moduleType << ", " << c.instance << ", \"" << c.name << "\")";
}

// The layout written out per module type, as the index of parameter k of
// instance n; written independently of the ordering rule the code derives it by.
struct LayoutCase
{
    int programType;
    int moduleType;
    int instances;
    int parameters;
    // Gives the expected global index for instance n (from 1) and list position k (from 0).
    int (*index) (int n, int k);
};

const LayoutCase layoutCases[] = {
    { 0, ModuleType::KeyboardFollow, 1, 23, [] (int, int k) { return k <= 1 ? k : k <= 21 ? 573 + k : 2; } },
    { 0, ModuleType::AdsrEnvelope, 5, 5, [] (int n, int k) { return 3 + 5 * (n - 1) + k; } },
    { 0, ModuleType::WavetableOscillator, 4, 7, [] (int n, int k) { return 28 + 7 * (n - 1) + k; } },
    { 0, ModuleType::AnalogOscillator, 4, 6, [] (int n, int k) { return 56 + 6 * (n - 1) + k; } },
    { 0, ModuleType::VPSOscillator, 4, 4, [] (int n, int k) { return 80 + 4 * (n - 1) + k; } },
    { 0, ModuleType::Mixer, 1, 6, [] (int, int k) { return 96 + k; } },
    { 0, ModuleType::MouthFilter, 2, 6, [] (int n, int k) { return 102 + 50 * (n - 1) + k; } },
    { 0, ModuleType::FuzzDistortion, 2, 4, [] (int n, int k) { return 108 + 50 * (n - 1) + k; } },
    { 0, ModuleType::OverDrive, 2, 4, [] (int n, int k) { return 112 + 50 * (n - 1) + k; } },
    { 0, ModuleType::ParamEq, 2, 8, [] (int n, int k) { return 116 + 50 * (n - 1) + k; } },
    { 0, ModuleType::ShelvingEq, 2, 6, [] (int n, int k) { return 124 + 50 * (n - 1) + k; } },
    { 0, ModuleType::PhaserFilter, 2, 5, [] (int n, int k) { return 130 + 50 * (n - 1) + k; } },
    { 0, ModuleType::Crusher, 2, 4, [] (int n, int k) { return 135 + 50 * (n - 1) + k; } },
    { 0, ModuleType::RingMod, 2, 4, [] (int n, int k) { return 139 + 50 * (n - 1) + k; } },
    { 0, ModuleType::SingleFilter, 1, 3, [] (int, int k) { return 143 + k; } },
    { 0, ModuleType::DualFilter, 1, 7, [] (int, int k) { return k <= 5 ? 146 + k : 595; } },
    { 0, ModuleType::Vca, 1, 1, [] (int, int) { return 193; } },
    { 0, ModuleType::Feedback, 1, 2, [] (int, int k) { return 194 + k; } },
    { 1, ModuleType::KeyboardFollow, 1, 23, [] (int, int k) { return k <= 1 ? 196 + k : k <= 21 ? 594 + k : 198; } },
    { 1, ModuleType::WavetableLfo, 5, 12, [] (int n, int k) { return 199 + 12 * (n - 1) + k; } },
    { 1, ModuleType::Sequencer, 5, 25, [] (int n, int k) {
          // Sequencer positions 0, 1 and 3..22 are visible, 22 per instance from 259. Positions 2,
          // 23 and 24 are hidden, three per instance from 616. For instance 2: k 0 gives 281, k 3
          // gives 283, k 2 gives 619, k 23 gives 620 and k 24 gives 621. Instance 3, k 2 gives
          // 622, matching "Randomize" in the address cases.
          return k <= 1 ? 259 + 22 * (n - 1) + k
               : k == 2 ? 616 + 3 * (n - 1)
               : k <= 22 ? 258 + 22 * (n - 1) + k
                         : 594 + 3 * (n - 1) + k; } },
    { 1, ModuleType::Noise, 1, 4, [] (int, int k) { return k == 0 ? 631 : 368 + k; } },
    { 2, ModuleType::Phaser, 3, 9, [] (int n, int k) { return 372 + 64 * (n - 1) + k; } },
    { 2, ModuleType::Reverb, 3, 9, [] (int n, int k) { return 381 + 64 * (n - 1) + k; } },
    { 2, ModuleType::Echo, 3, 7, [] (int n, int k) { return 390 + 64 * (n - 1) + k; } },
    { 2, ModuleType::DoubleEcho, 3, 8, [] (int n, int k) { return 397 + 64 * (n - 1) + k; } },
    { 2, ModuleType::PingPongEcho, 3, 8, [] (int n, int k) { return 405 + 64 * (n - 1) + k; } },
    { 2, ModuleType::Chorus, 3, 9, [] (int n, int k) { return 413 + 64 * (n - 1) + k; } },
    { 2, ModuleType::Panner, 3, 3, [] (int n, int k) { return 422 + 64 * (n - 1) + k; } },
    { 2, ModuleType::BucketDelay, 3, 5, [] (int n, int k) { return 425 + 64 * (n - 1) + k; } },
    { 2, ModuleType::TubeDistortion, 3, 6, [] (int n, int k) { return 430 + 64 * (n - 1) + k; } },
    { 3, ModuleType::SynthesizerModule, 1, 12, [] (int, int k) {
          // Only positions 3 (564) and 8..9 (565, 566) are visible. Positions 0..2, 4..7 and
          // 10..11 fill hidden indexes 632..640 in order.
          return k <= 2 ? 632 + k : k == 3 ? 564 : k <= 7 ? 631 + k : k <= 9 ? 557 + k : 629 + k; } },
    { 3, ModuleType::Arpeggiator, 1, 11, [] (int, int k) { return k <= 6 ? 567 + k : k <= 9 ? 634 + k : 574; } },
    { 3, ModuleType::GlobalConfigurationSaved, 1, 5, [] (int, int k) { return 644 + k; } },
    { 3, ModuleType::GlobalConfigurationUnSaved, 1, 1, [] (int, int) { return 649; } },
};

// The counts are read off the module table and the name lists; hosts'
// automation and learned controllers know the product by them, so a module
// added changes them only on purpose.
static_assert (numModuleIds == 96, "the module instances");
// 650 - 575 leaves 75 hidden parameters at indexes 575..649.
static_assert (numParameters == 650 && numHostVisibleParameters == 575, "the parameters hosts see and the others");

// Every expected index is reached three ways: by name, by module id and position, and back through
// getModuleParameterOfIndex. Its hidden status must match the index being at or above
// numHostVisibleParameters. The hits count then proves each of the 650 indexes is produced exactly
// once, so the table covers the layout with no gaps or overlaps.
TEST (ParameterLayout, MatchesTheWrittenOutLayoutForEveryParameter)
{
    std::vector<int> hits (numParameters, 0);

    for (const auto& c : layoutCases)
    {
        const juce::String type = ModuleTypeNames[c.moduleType];
        ASSERT_EQ (getModuleParameterCount (c.moduleType), c.parameters) << type;

        for (int n = 1; n <= c.instances; ++n)
        {
            const int moduleId = getModuleInstanceId (c.programType, c.moduleType, n);
            ASSERT_GE (moduleId, 0) << type << " " << n;

            for (int k = 0; k < c.parameters; ++k)
            {
                const int expected = c.index (n, k);
                ASSERT_TRUE (expected >= 0 && expected < numParameters);
                ++hits[size_t (expected)];

                const juce::String name = getModuleParameterName (c.moduleType, k);
                EXPECT_EQ (getGlobalParameterIndex (c.programType, c.moduleType, n, name), expected)
                    << type << " " << n << " " << name;
                EXPECT_EQ (getParameterIndex (moduleId, k), expected) << type << " " << n << " k " << k;

                const ModuleParameter back = getModuleParameterOfIndex (expected);
                EXPECT_EQ (back.moduleId, moduleId) << expected;
                EXPECT_EQ (back.indexInModule, k) << expected;
                EXPECT_EQ (isHiddenModuleParameter (c.moduleType, k), expected >= numHostVisibleParameters);
            }

            // One position past a module's list has no index.
            EXPECT_EQ (getParameterIndex (moduleId, c.parameters), -1);
        }

        // one instance past the last names nothing
        EXPECT_EQ (getGlobalParameterIndex (c.programType, c.moduleType, c.instances + 1,
                                            getModuleParameterName (c.moduleType, 0)), -1) << type;
    }

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (hits[size_t (i)], 1) << "parameter index " << i;
}

// Index 575 is skipped because the hidden range restarts at a low module id: 574 belongs to id 93
// and 575 to id 1. Inside each range, order rises by module id, then position.
TEST (ParameterLayout, EachRangeIsOrderedByModuleIdThenIndexInModule)
{
    for (int i = 1; i < numParameters; ++i)
    {
        if (i == numHostVisibleParameters)
            continue;

        const ModuleParameter previous = getModuleParameterOfIndex (i - 1);
        const ModuleParameter current = getModuleParameterOfIndex (i);
        const bool ordered = previous.moduleId < current.moduleId
                             || (previous.moduleId == current.moduleId && previous.indexInModule < current.indexInModule);
        EXPECT_TRUE (ordered) << "index " << i;
    }
}

TEST (ParameterLayout, IndexesOutsideTheLayout)
{
    for (int index : { -1, 650, INT_MIN, INT_MAX })
    {
        EXPECT_EQ (getModuleParameterOfIndex (index).moduleId, -1) << index;
        EXPECT_EQ (getModuleParameterOfIndex (index).indexInModule, -1) << index;
    }

    EXPECT_EQ (getParameterIndex (0, 0), -1);       // InputBus has no parameters
    EXPECT_EQ (getParameterIndex (96, 0), -1);
    EXPECT_EQ (getParameterIndex (-1, 0), -1);
    EXPECT_EQ (getParameterIndex (41, -1), -1);
    EXPECT_EQ (getParameterIndex (41, INT_MAX), -1);
    // Positions past the list and invalid types count as not hidden.
    EXPECT_FALSE (isHiddenModuleParameter (ModuleType::KeyboardFollow, 23));
    EXPECT_FALSE (isHiddenModuleParameter (-1, 0));
}

// The index ranges of each module family, as the rest of the system knows them.
struct FamilyCase
{
    const char* family;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> moduleIds;
};

// Each family lists the module ids it owns and the index ranges those modules use. For every
// index, being owned by one of the family's ids must match lying in its ranges. Across all
// families each index must be covered once. A second range holds the hidden part, for example the
// dual filter's 146..151 plus 595.
TEST (ParameterLayout, IndexRangesPerModuleFamily)
{
    // Builds the inclusive run first..last; ids (2, 6) gives 2, 3, 4, 5, 6.
    auto ids = [] (int first, int last)
    {
        std::vector<int> v;
        for (int id = first; id <= last; ++id)
            v.push_back (id);
        return v;
    };

    const std::vector<FamilyCase> families = {
        { "keyboard follow, note voice", { { 0, 2 }, { 575, 594 } }, { 1 } },
        { "envelopes", { { 3, 27 } }, ids (2, 6) },
        { "wavetable oscillators", { { 28, 55 } }, ids (7, 10) },
        { "analog oscillators", { { 56, 79 } }, ids (11, 14) },
        { "vector-phase-shaping oscillators", { { 80, 95 } }, ids (15, 18) },
        { "mixer", { { 96, 101 } }, { 19 } },
        { "insert set 1", { { 102, 142 } }, ids (20, 27) },
        { "single filter", { { 143, 145 } }, { 29 } },
        { "dual filter", { { 146, 151 }, { 595, 595 } }, { 30 } },
        { "insert set 2", { { 152, 192 } }, ids (32, 39) },
        { "VCA", { { 193, 193 } }, { 41 } },
        { "feedback", { { 194, 195 } }, { 42 } },
        { "keyboard follow, program voice", { { 196, 198 }, { 596, 615 } }, { 45 } },
        { "LFOs", { { 199, 258 } }, ids (46, 50) },
        { "sequencers", { { 259, 368 }, { 616, 630 } }, ids (51, 55) },
        { "noise", { { 369, 371 }, { 631, 631 } }, { 56 } },
        { "master-effect set 1", { { 372, 435 } }, ids (59, 67) },
        { "master-effect set 2", { { 436, 499 } }, ids (70, 78) },
        { "master-effect set 3", { { 500, 563 } }, ids (81, 89) },
        { "synthesizer", { { 564, 566 }, { 632, 640 } }, { 92 } },
        { "arpeggiator", { { 567, 574 }, { 641, 643 } }, { 93 } },
        { "saved global configuration", { { 644, 648 } }, { 94 } },
        { "unsaved global configuration", { { 649, 649 } }, { 95 } },
    };

    std::vector<int> covered (numParameters, 0);

    for (const auto& family : families)
    {
        const std::set<int> idSet (family.moduleIds.begin(), family.moduleIds.end());
        std::set<int> inRanges;

        for (const auto& range : family.ranges)
            for (int i = range.first; i <= range.second; ++i)
            {
                inRanges.insert (i);
                ++covered[size_t (i)];
            }

        for (int i = 0; i < numParameters; ++i)
        {
            const bool owned = idSet.count (getModuleParameterOfIndex (i).moduleId) > 0;
            EXPECT_EQ (owned, inRanges.count (i) > 0) << family.family << ", index " << i;
        }
    }

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (covered[size_t (i)], 1) << i;
}

// Every address is built from the reverse lookups before counting starts, because making
// juce::String names and growing the vector allocate. Only the getGlobalParameterIndex calls run
// while ScopedAllocationCount counts. Each result must then equal the index its address came from,
// which round-trips the whole layout.
TEST (GlobalParameterIndex, ResolvingAllAddressesAllocatesNothing)
{
    struct Address
    {
        int programType, moduleType, instance;
        juce::String name;
    };

    std::vector<Address> addresses;

    for (int i = 0; i < numParameters; ++i)
    {
        const ModuleParameter p = getModuleParameterOfIndex (i);
        const int type = getModuleTypeOfModuleId (p.moduleId);
        addresses.push_back ({ getProgramTypeOfModuleId (p.moduleId), type, getInstanceOfModuleId (p.moduleId),
                               getModuleParameterName (type, p.indexInModule) });
    }

    // Sized before the counting scope so that storing results inside it needs no allocation.
    std::vector<int> results (addresses.size(), -1);
    {
        testsupport::ScopedAllocationCount allocations;

        for (size_t i = 0; i < addresses.size(); ++i)
            results[i] = getGlobalParameterIndex (addresses[i].programType, addresses[i].moduleType,
                                                  addresses[i].instance, addresses[i].name);

        EXPECT_EQ (allocations.count(), 0u);
    }

    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i], int (i));
}
} // namespace
} // namespace registry_test
