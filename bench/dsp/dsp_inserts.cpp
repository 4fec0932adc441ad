// Note-voice insert effects: ParamEq, ShelvingEq, FuzzDistortion, OverDrive,
// Crusher, RingMod; 88.2 and 96 kHz, 64-sample blocks, econMode 0; and the
// cost of silence after loud noise with and without flush-to-zero.

#include "bench/dsp/VoiceModuleBench.h"
#include "framework/ModuleNames.h"

using namespace voicebench;

namespace
{
std::vector<Case> insertCases()
{
    return {
        { "ParamEq", ModuleType::ParamEq, { { 0, 0.5f }, { 1, 300.0f }, { 2, 0.5f }, { 3, 9.0f }, { 4, 3000.0f }, { 5, 0.7f }, { 6, -6.0f }, { 7, 1.0f } }, {} },
        { "ShelvingEq", ModuleType::ShelvingEq, { { 0, 0.5f }, { 1, 200.0f }, { 2, 6.0f }, { 3, 5000.0f }, { 4, -6.0f }, { 5, 1.0f } }, {} },
        { "FuzzDistortion", ModuleType::FuzzDistortion, { { 0, 0.7f }, { 1, 0.8f }, { 2, 0.5f }, { 3, 1.0f } }, {} },
        { "OverDrive", ModuleType::OverDrive, { { 0, 0.7f }, { 1, 0.8f }, { 2, 0.5f }, { 3, 1.0f } }, {} },
        { "Crusher", ModuleType::Crusher, { { 0, 0.7f }, { 1, 0.6f }, { 2, 0.3f }, { 3, 1.0f } }, {} },
        { "RingMod", ModuleType::RingMod, { { 0, 0.7f }, { 1, 440.0f }, { 2, 0.8f }, { 3, 1.0f } }, {} },
    };
}

// Registered before main runs.
const bool registered = []
{
    registerCases ("dsp_inserts", insertCases());
    registerDenormalCases ("dsp_inserts", insertCases());
    return true;
}();
} // namespace

BENCHMARK_MAIN();
