// Every module kind's port counts, as its identifier declares them and as the
// module answers them. Each DSP family adds its rows.

#include "framework/ModuleBase.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace port_count_test
{
namespace
{
// One expected row per module kind: the type number that is passed to both factories, the input
// and output counts the identifier must declare, and which rule applies to an output index just
// past the last one.
struct PortCounts
{
    int32_t moduleType;
    int32_t inputs;
    int32_t outputs;
    // When true, getOutput at an index past the last must return the same pointer as index 0. When
    // false, that index and -1 must both return null.
    bool anyIndexGivesTheOutput;   // single-output modules that answer every index with their block
};

// Each row is checked twice: against the identifier's numInputs and numOutputs, and against the
// pointers the built module hands out for every output index.
const PortCounts portCounts[] = {
    { ModuleType::InputBus, 2, 33, false },
    { ModuleType::OutputBus, 31, 31, false },
    { ModuleType::Mixer, 12, 1, true },
    { ModuleType::MonoBypass, 1, 1, true },
    { ModuleType::Vca, 2, 1, true },
    { ModuleType::AdsrEnvelope, 5, 2, false },
    { ModuleType::KeyboardFollow, 1, 5, false },
    { ModuleType::WavetableLfo, 9, 2, false },
    { ModuleType::Sequencer, 3, 2, false },
    { ModuleType::Panner, 5, 2, false },
    { ModuleType::StereoMixer, 2, 2, false },
    { ModuleType::StereoBypass, 2, 2, false },
    { ModuleType::AnalogOscillator, 4, 2, false },
    { ModuleType::WavetableOscillator, 5, 2, false },
    { ModuleType::VPSOscillator, 5, 2, false },
    { ModuleType::Noise, 2, 1, true },
    { ModuleType::Feedback, 3, 1, true },
    { ModuleType::SingleFilter, 3, 1, true },
    { ModuleType::DualFilter, 5, 1, true },
    { ModuleType::MouthFilter, 3, 1, true },
    { ModuleType::PhaserFilter, 3, 1, true },
    { ModuleType::ParamEq, 7, 1, false },
    { ModuleType::ShelvingEq, 5, 1, true },
    { ModuleType::FuzzDistortion, 3, 1, true },
    { ModuleType::OverDrive, 3, 1, true },
    { ModuleType::Crusher, 3, 1, true },
    { ModuleType::RingMod, 3, 1, true },
    { ModuleType::TubeDistortion, 8, 2, false },
    { ModuleType::Echo, 8, 2, false },
    { ModuleType::DoubleEcho, 9, 2, false },
    { ModuleType::PingPongEcho, 9, 2, false },
    { ModuleType::BucketDelay, 6, 2, false },
    { ModuleType::Reverb, 7, 2, false },
    { ModuleType::Chorus, 6, 2, false },
    { ModuleType::Phaser, 7, 2, false },
};
} // namespace

TEST (PortCounts, IdentifiersAndModulesAgreeWithTheTable)
{
    ModuleCreationCounter counter;
    for (const auto& row : portCounts)
    {
        // The identifier and the module come from the same type number. The ASSERTs stop the test
        // at the first null, so no later line dereferences it.
        const std::unique_ptr<ModuleIdentifierBase> id (createModuleIdentifier (row.moduleType));
        const std::unique_ptr<ModuleBase> module (createModule (&counter, row.moduleType));
        ASSERT_NE (id, nullptr) << row.moduleType;
        ASSERT_NE (module, nullptr) << row.moduleType;
        EXPECT_EQ (id->numInputs, row.inputs) << row.moduleType;
        EXPECT_EQ (id->numOutputs, row.outputs) << row.moduleType;

        // Every index from 0 to outputs - 1 must give a real buffer. InputBus, for example, must
        // answer 0 through 32.
        for (int32_t o = 0; o < row.outputs; ++o)
            EXPECT_NE (module->getOutput (o), nullptr) << row.moduleType << " output " << o;
        if (! row.anyIndexGivesTheOutput)
        {
            EXPECT_EQ (module->getOutput (row.outputs), nullptr) << row.moduleType;
            EXPECT_EQ (module->getOutput (-1), nullptr) << row.moduleType;
        }
        else
        {
            // For Mixer, with one output, getOutput (1) must equal getOutput (0).
            EXPECT_EQ (module->getOutput (row.outputs), module->getOutput (0)) << row.moduleType;
        }

        // Binding an index the module does not have is ignored.
        module->setInput (row.inputs, nullptr);
        // Nothing is checked after these calls, so the test only needs both out-of-range bindings,
        // past the end and negative, to return without crashing.
        module->setInput (-1, nullptr);
    }
}
} // namespace port_count_test
