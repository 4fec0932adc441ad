/*
 * Builds a constant table of port layouts, one row per module type, from a short list of port runs
 * per kind, and looks rows up by type number. Each kind's inputs and outputs are given as up to
 * five runs. expandRuns unrolls a run into one type entry and one rate entry per port, and
 * buildTable writes each kind's ports into the row at its type number. The whole table is made at
 * compile time, where the static asserts check two layouts; rows of types absent from the list
 * keep moduleType -1, and getModulePorts answers null for them.
 */
#include "framework/ModulePorts.h"

#include "framework/ModuleNames.h"

#include <array>

namespace
{
// A run of `count` consecutive ports sharing one PortType and rate flag.
struct PortRun
{
    // Number of ports in the run; the trailing default runs of a row have 0 and add no ports.
    int32_t count = 0;
    PortType portType = 0;
    // 1 for ports carrying a block of samples, 0 for one value per block.
    int32_t audioRate = 0;
};

// The longest run list in any row (Echo's inputs use all five); a row with more runs fails to
// compile as too many initializers.
constexpr int32_t maxRuns = 5;

struct KindRuns
{
    // The row's slot in the built table; a value outside 0..ModuleType::count-1 stops the constant
    // table from compiling.
    int32_t moduleType;
    PortRun inputs[maxRuns];
    PortRun outputs[maxRuns];
};

constexpr PortRun audio (int32_t count) { return { count, PortTypes::plain, 1 }; }
constexpr PortRun control (int32_t count, PortType type = PortTypes::plain) { return { count, type, 0 }; }
// One audio-rate port of a given type, such as an oscillator's pitch input or a filter's cutoff
// input.
constexpr PortRun audioOf (PortType type) { return { 1, type, 1 }; }

// One row per kind with an identifier class, ports listed in index order.
constexpr KindRuns kindRuns[] = {
    { ModuleType::KeyboardFollow, { control (1) },
         { control (2, PortTypes::keyboardPitch), control (2), control (1, PortTypes::cutoff) } },
    { ModuleType::InputBus, { audio (2) }, { audio (2), control (31) } },
    { ModuleType::OutputBus, { audio (2), control (29) }, { audio (2), control (29) } },
    { ModuleType::Mixer, { audio (6), control (6) }, { audio (1) } },
    { ModuleType::Arpeggiator, {}, {} },
    { ModuleType::StereoMixer, { audio (2) }, { audio (2) } },
    { ModuleType::AdsrEnvelope, { control (5) }, { control (1, PortTypes::envelope), control (1) } },
    { ModuleType::WavetableOscillator, { audioOf (PortTypes::pitch), control (1), audio (1), control (2) }, { audio (2) } },
    { ModuleType::AnalogOscillator, { audioOf (PortTypes::pitch), control (2), audio (1) }, { audio (2) } },
    { ModuleType::Noise, { control (1, PortTypes::cutoff), control (1) }, { audio (1) } },
    { ModuleType::Feedback, { control (1, PortTypes::pitch), control (1), audio (1) }, { audio (1) } },
    { ModuleType::MouthFilter, { audio (1), control (2) }, { audio (1) } },
    { ModuleType::FuzzDistortion, { audio (1), control (2) }, { audio (1) } },
    { ModuleType::OverDrive, { audio (1), control (2) }, { audio (1) } },
    { ModuleType::ParamEq, { audio (1), control (6) }, { audio (1) } },
    { ModuleType::PhaserFilter, { audio (1), control (1, PortTypes::cutoff), control (1) }, { audio (1) } },
    { ModuleType::Crusher, { audio (1), control (2) }, { audio (1) } },
    { ModuleType::RingMod, { audio (1), control (1, PortTypes::pitch), control (1) }, { audio (1) } },
    { ModuleType::ShelvingEq, { audio (1), control (4) }, { audio (1) } },
    { ModuleType::SingleFilter, { audio (1), audioOf (PortTypes::cutoff), control (1) }, { audio (1) } },
    { ModuleType::DualFilter, { audio (1), audioOf (PortTypes::cutoff), audioOf (PortTypes::cutoff), control (2) },
          { audio (1) } },
    { ModuleType::Vca, { audio (1), control (1) }, { audio (1) } },
    { ModuleType::Sequencer, { control (1), control (1, PortTypes::rate), control (1) },
          { control (1, PortTypes::pitch), control (1) } },
    { ModuleType::WavetableLfo, { control (1), control (2, PortTypes::rate), control (6) },
          { control (1, PortTypes::pitch), control (1) } },
    { ModuleType::Phaser, { audio (2), control (4), control (1, PortTypes::rate) }, { audio (2) } },
    { ModuleType::Reverb, { audio (2), control (5) }, { audio (2) } },
    { ModuleType::Echo, { audio (2), control (1, PortTypes::delayTime), control (2), control (2, PortTypes::cutoff), control (1) },
          { audio (2) } },
    { ModuleType::DoubleEcho, { audio (2), control (2, PortTypes::delayTime), control (5) }, { audio (2) } },
    { ModuleType::PingPongEcho, { audio (2), control (2, PortTypes::delayTime), control (5) }, { audio (2) } },
    { ModuleType::Chorus, { audio (2), control (4) }, { audio (2) } },
    { ModuleType::SynthesizerModule, {}, {} },
    { ModuleType::StereoBypass, { audio (2) }, { audio (2) } },
    { ModuleType::MonoBypass, { audio (1) }, { audio (1) } },
    { ModuleType::GlobalConfigurationSaved, {}, {} },
    { ModuleType::GlobalConfigurationUnSaved, {}, {} },
    { ModuleType::Panner, { audio (2), control (3) }, { audio (2) } },
    { ModuleType::VPSOscillator, { audioOf (PortTypes::pitch), control (1), audio (1), control (2) }, { audio (2) } },
    { ModuleType::BucketDelay, { audio (2), control (1, PortTypes::delayTime), control (3) }, { audio (2) } },
    { ModuleType::TubeDistortion, { audio (2), control (2), control (2, PortTypes::cutoff), control (2) }, { audio (2) } },
};

constexpr int32_t numModuleTypes = ModuleType::count;

// Writes the runs' ports in order and returns their total; for Echo's inputs that is 2 + 1 + 2 + 2
// + 1 = 8, with ports 5 and 6 the cutoff pair. The total must stay within ModulePorts::maxPorts,
// since writing past it would not compile in the constant evaluation.
constexpr int32_t expandRuns (const PortRun (&runs)[maxRuns], PortType* types, int32_t* rates)
{
    int32_t n = 0;
    for (const auto& run : runs)
    {
        for (int32_t i = 0; i < run.count; ++i)
        {
            types[n] = run.portType;
            rates[n] = run.audioRate;
            ++n;
        }
    }
    return n;
}

constexpr std::array<ModulePorts, numModuleTypes> buildTable()
{
    // Value-initialised rows have moduleType -1 and no ports; a second row for the same type would
    // overwrite the first.
    std::array<ModulePorts, numModuleTypes> table {};
    for (const auto& kind : kindRuns)
    {
        auto& row = table[static_cast<size_t> (kind.moduleType)];
        row.moduleType = kind.moduleType;
        row.numInputs = expandRuns (kind.inputs, row.inputTypes, row.inputAudioRate);
        row.numOutputs = expandRuns (kind.outputs, row.outputTypes, row.outputAudioRate);
    }
    return table;
}

constexpr auto portTable = buildTable();

// InputBus outputs are 2 + 31 = 33, the full ModulePorts::maxPorts; OutputBus inputs are 2 + 29 =
// 31.
static_assert (portTable[ModuleType::InputBus].numOutputs == 33 && portTable[ModuleType::OutputBus].numInputs == 31, "bus layouts");
static_assert (portTable[ModuleType::Echo].numInputs == 8 && portTable[ModuleType::Echo].inputTypes[5] == PortTypes::cutoff, "Echo layout");
}

const ModulePorts* getModulePorts (int32_t moduleType) noexcept
{
    // The range check comes first so the table is never indexed out of bounds; then a row counts
    // only if a listed kind filled it, so listed kinds with no ports, such as Arpeggiator, still
    // get a non-null row with zero counts.
    if (moduleType < 0 || moduleType >= numModuleTypes)
        return nullptr;
    const auto& row = portTable[static_cast<size_t> (moduleType)];
    return row.moduleType == moduleType ? &row : nullptr;
}
