/*
 * Tests createModuleIdentifier, which maps a module type number to a newly allocated identifier or
 * to null. For each identifier it checks the type, the name prefix, the zeroed placement fields,
 * the port counts and, for each port, a type code and an audio-rate flag. Port facts are checked
 * row by row and also as a complete table in which every non-zero code must appear in a known
 * list. A last check sums port counts over the module-id table, tying identifiers to
 * getModuleTypeOfModuleId and getProgramTypeOfModuleId.
 */
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleNames.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace module_identifier_test
{
namespace
{
using IdentifierPtr = std::unique_ptr<ModuleIdentifierBase>;

// Takes ownership of the factory's raw pointer; null passes through, so callers compare against
// nullptr.
IdentifierPtr make (int type) { return IdentifierPtr (createModuleIdentifier (type)); }

// Twelve of the types 0 through 50 have no identifier class, leaving the 39 counted below.
const std::set<int> typesWithoutIdentifier { 0, 1, 2, 3, 4, 6, 11, 13, 14, 16, 36, 42 };
} // namespace

TEST (ModuleIdentifier, FactoryGivesNullExactlyForTypesWithoutAClass)
{
    // Values outside 0..50 in both directions, near and far, must also give null.
    for (int type : { -1, 51, 1000, -1000 })
        EXPECT_EQ (make (type), nullptr) << type;

    int made = 0;
    for (int type = 0; type <= 50; ++type)
    {
        auto id = make (type);
        if (typesWithoutIdentifier.count (type) != 0)
        {
            EXPECT_EQ (id, nullptr) << type;
            continue;
        }
        ASSERT_NE (id, nullptr) << type;
        EXPECT_EQ (id->moduleType, type);
        ++made;
    }
    EXPECT_EQ (made, 39);
}

TEST (ModuleIdentifier, NamePrefixAndFreshPlacement)
{
    for (int type = 0; type <= 50; ++type)
    {
        auto id = make (type);
        if (id == nullptr)
            continue;
        // The prefix is the type's table name plus an underscore; type 15 gives "AdsrEnvelope_",
        // as checked below.
        EXPECT_EQ (id->namePrefix, ModuleTypeNames[type] + "_") << type;
        // Placement fields are 0 on a new identifier until something assigns them.
        EXPECT_EQ (id->moduleId, 0);
        EXPECT_EQ (id->instanceInType, 0);
        EXPECT_EQ (id->programType, 0);
        EXPECT_EQ (id->indexInProgram, 0);
    }
    EXPECT_EQ (make (15)->namePrefix, "AdsrEnvelope_");
}

TEST (ModuleIdentifier, KindClassesAreTheNamedClasses)
{
    EXPECT_NE (dynamic_cast<AdsrEnvelopeIdentifier*> (make (15).get()), nullptr);
    EXPECT_NE (dynamic_cast<ReverbIdentifier*> (make (35).get()), nullptr);
    EXPECT_NE (dynamic_cast<SynthesizerModuleIdentifier*> (make (41).get()), nullptr);
    // Type 38 is not an EchoIdentifier; the port facts below show where its ports differ from Echo
    // (37).
    EXPECT_EQ (dynamic_cast<EchoIdentifier*> (make (38).get()), nullptr);

    // The engine builds bus identifiers itself: allocate, then initialise.
    InputBusIdentifier bus;
    // The default constructor leaves ports and type unset. initialise() fills in type 7's type,
    // port count and prefix, so it must be called before the object is used.
    EXPECT_EQ (bus.numOutputs, 0);
    bus.initialise();
    EXPECT_EQ (bus.moduleType, 7);
    EXPECT_EQ (bus.numOutputs, 33);
    EXPECT_EQ (bus.namePrefix, "InputBus_");
}

TEST (ModuleIdentifier, KindsWithoutPortsAnswerZeroForAnyIndex)
{
    // These four types have no ports, yet negative and out-of-range indexes must still answer 0
    // from all four getters.
    for (int type : { 10, 41, 45, 46 })
    {
        auto id = make (type);
        ASSERT_NE (id, nullptr);
        EXPECT_EQ (id->numInputs, 0);
        EXPECT_EQ (id->numOutputs, 0);
        for (int i : { 0, 1, 7, -3, 1000 })
        {
            EXPECT_EQ (id->getInputType (i), 0);
            EXPECT_EQ (id->isInputAudioRate (i), 0);
            EXPECT_EQ (id->getOutputType (i), 0);
            EXPECT_EQ (id->isOutputAudioRate (i), 0);
        }
    }
    EXPECT_EQ (make (41)->namePrefix, "SynthesizerModule_");
}

TEST (ModuleIdentifier, MixerAndBusLayouts)
{
    auto mixer = make (9);
    ASSERT_EQ (mixer->numInputs, 12);
    ASSERT_EQ (mixer->numOutputs, 1);
    for (int i = 0; i < 12; ++i)
    {
        // Mixer inputs 0 to 5 are audio-rate and 6 to 11 control-rate, and every input has code 0.
        EXPECT_EQ (mixer->isInputAudioRate (i), i < 6 ? 1 : 0) << i;
        EXPECT_EQ (mixer->getInputType (i), 0) << i;
    }

    auto in = make (7);
    ASSERT_EQ (in->numInputs, 2);
    ASSERT_EQ (in->numOutputs, 33);
    EXPECT_EQ (in->isInputAudioRate (0), 1);
    EXPECT_EQ (in->isInputAudioRate (1), 1);
    // On both buses only the first two ports are audio-rate.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ (in->isOutputAudioRate (i), i < 2 ? 1 : 0) << i;

    auto out = make (8);
    ASSERT_EQ (out->numInputs, 31);
    ASSERT_EQ (out->numOutputs, 31);
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_EQ (out->isInputAudioRate (i), i < 2 ? 1 : 0) << i;
        EXPECT_EQ (out->isOutputAudioRate (i), i < 2 ? 1 : 0) << i;
    }
}

// Single port facts, including the look-alike kinds that differ.
struct PortFact
{
    // Row label, also used to name the generated test.
    const char* name;
    int type;
    // true selects the input list, false the output list.
    bool input;
    int index;
    // Expected code from getInputType or getOutputType.
    int portType;
    // Expected 0 or 1 from the matching audio-rate query.
    int audioRate;
};

class IdentifierPortFact : public ::testing::TestWithParam<PortFact> {};

TEST_P (IdentifierPortFact, Holds)
{
    const auto& f = GetParam();
    auto id = make (f.type);
    ASSERT_NE (id, nullptr);
    if (f.input)
    {
        // The index is checked against the port count first, so a row naming a port that does not
        // exist fails instead of being queried.
        ASSERT_LT (f.index, id->numInputs);
        EXPECT_EQ (id->getInputType (f.index), f.portType);
        EXPECT_EQ (id->isInputAudioRate (f.index), f.audioRate);
    }
    else
    {
        ASSERT_LT (f.index, id->numOutputs);
        EXPECT_EQ (id->getOutputType (f.index), f.portType);
        EXPECT_EQ (id->isOutputAudioRate (f.index), f.audioRate);
    }
}

// Rows pair kinds that look alike but differ. Echo (37) carries code 6 on its cut inputs 5 and 6,
// while DoubleEcho (38) and PingPongEcho (39) carry 0 there. SingleFilter's cutoff is audio-rate,
// while PhaserFilter's frequency is control-rate.
INSTANTIATE_TEST_SUITE_P (
    Facts, IdentifierPortFact,
    ::testing::Values (
        PortFact { "AdsrEnvelope envelope", 15, false, 0, 4, 0 },
        PortFact { "WavetableLfo value", 33, false, 0, 5, 0 },
        PortFact { "Sequencer step value", 32, false, 0, 5, 0 },
        PortFact { "Echo time", 37, true, 2, 7, 0 },
        PortFact { "SingleFilter cutoff is audio-rate", 29, true, 1, 6, 1 },
        PortFact { "PhaserFilter frequency is control-rate", 25, true, 1, 6, 0 },
        PortFact { "Echo low cut", 37, true, 5, 6, 0 },
        PortFact { "Echo high cut", 37, true, 6, 6, 0 },
        PortFact { "DoubleEcho low cut", 38, true, 5, 0, 0 },
        PortFact { "DoubleEcho high cut", 38, true, 6, 0, 0 },
        PortFact { "PingPongEcho low cut", 39, true, 5, 0, 0 },
        PortFact { "PingPongEcho high cut", 39, true, 6, 0, 0 },
        PortFact { "WavetableOscillator sync out", 17, false, 1, 0, 1 },
        PortFact { "VPSOscillator sync out", 48, false, 1, 0, 1 },
        PortFact { "WavetableOscillator sync in", 17, true, 2, 0, 1 },
        PortFact { "AnalogOscillator sync in", 18, true, 3, 0, 1 },
        PortFact { "Feedback audio", 20, true, 2, 0, 1 },
        PortFact { "KeyboardFollow pitch wheel", 5, false, 4, 6, 0 }),
    testsupport::RowName());

// Which ports carry each non-plain code; every other port carries 0.
TEST (ModuleIdentifier, PortTypeCarriers)
{
    // One non-zero port: type, direction, index and the code it must report.
    struct Carrier { int type; bool input; int index; int code; };
    const std::vector<Carrier> carriers {
        { 5, false, 0, 2 }, { 5, false, 1, 2 },
        { 15, false, 0, 4 },
        { 32, false, 0, 5 }, { 33, false, 0, 5 },
        { 17, true, 0, 5 }, { 18, true, 0, 5 }, { 48, true, 0, 5 }, { 20, true, 0, 5 }, { 27, true, 1, 5 },
        { 5, false, 4, 6 },
        { 29, true, 1, 6 }, { 30, true, 1, 6 }, { 30, true, 2, 6 }, { 25, true, 1, 6 }, { 19, true, 0, 6 },
        { 37, true, 5, 6 }, { 37, true, 6, 6 }, { 50, true, 4, 6 }, { 50, true, 5, 6 },
        { 37, true, 2, 7 }, { 38, true, 2, 7 }, { 38, true, 3, 7 }, { 39, true, 2, 7 }, { 39, true, 3, 7 }, { 49, true, 2, 7 },
        { 32, true, 1, 8 }, { 33, true, 1, 8 }, { 33, true, 2, 8 }, { 34, true, 6, 8 },
    };

    // Linear search of the list; any port not listed must report 0.
    auto expectedCode = [&] (int type, bool input, int index)
    {
        for (const auto& c : carriers)
            if (c.type == type && c.input == input && c.index == index)
                return c.code;
        return 0;
    };

    std::set<int> outputCodes, inputCodes;
    int carriersSeen = 0;
    for (int type = 0; type <= 50; ++type)
    {
        auto id = make (type);
        if (id == nullptr)
            continue;
        for (int i = 0; i < id->numInputs; ++i)
        {
            const int code = id->getInputType (i);
            inputCodes.insert (code);
            EXPECT_EQ (code, expectedCode (type, true, i)) << "type " << type << " input " << i;
            carriersSeen += code != 0 ? 1 : 0;
        }
        for (int i = 0; i < id->numOutputs; ++i)
        {
            const int code = id->getOutputType (i);
            outputCodes.insert (code);
            EXPECT_EQ (code, expectedCode (type, false, i)) << "type " << type << " output " << i;
            carriersSeen += code != 0 ? 1 : 0;
        }
    }
    // Each non-zero code found has already matched its listed code. Equal totals therefore mean
    // every listed entry names a real port, since a listed index past a type's port count would
    // never be visited and would leave this total short.
    EXPECT_EQ (carriersSeen, static_cast<int> (carriers.size()));
    // Codes 2 and 4 appear only on outputs, and 7 and 8 only on inputs.
    EXPECT_EQ (outputCodes, (std::set<int> { 0, 2, 4, 5, 6 }));
    EXPECT_EQ (inputCodes, (std::set<int> { 0, 5, 6, 7, 8 }));
}

// An independent check of the whole port table: the inputs of each voice
// kind, summed over the module-id table, are the entry counts of its store.
TEST (ModuleIdentifier, InputCountsPerVoiceKind)
{
    // Indexed by program type, which must be 0..3 for every module id.
    int inputs[4] = {};
    int outputs[4] = {};
    for (int moduleId = 0; moduleId < numModuleIds; ++moduleId)
    {
        // Every module id must map to a type that has an identifier.
        auto id = make (getModuleTypeOfModuleId (moduleId));
        ASSERT_NE (id, nullptr) << moduleId;
        const int programType = getProgramTypeOfModuleId (moduleId);
        ASSERT_TRUE (programType >= 0 && programType < 4) << moduleId;
        inputs[programType] += id->numInputs;
        outputs[programType] += id->numOutputs;
    }
    EXPECT_EQ (inputs[ProgramType::Voice], 203);
    EXPECT_EQ (inputs[ProgramType::ProgramVoice], 96);
    EXPECT_EQ (inputs[ProgramType::ProgramEffect], 238);
    // The synthesizer program type has no ports, so both its sums are 0.
    EXPECT_EQ (inputs[ProgramType::Synthesizer], 0);
    EXPECT_EQ (outputs[ProgramType::Synthesizer], 0);
}

TEST (ModuleIdentifier, TwoIdentifiersOfAKindAreIndependent)
{
    auto a = make (37);
    auto b = make (37);
    // Changing placement fields on one instance leaves the other at 0, while both report the same
    // port layout.
    a->moduleId = 61;
    a->indexInProgram = 3;
    EXPECT_EQ (b->moduleId, 0);
    EXPECT_EQ (b->indexInProgram, 0);
    ASSERT_EQ (a->numInputs, b->numInputs);
    for (int i = 0; i < a->numInputs; ++i)
        EXPECT_EQ (a->getInputType (i), b->getInputType (i));
}
} // namespace module_identifier_test
