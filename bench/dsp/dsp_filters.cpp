// Note-voice filters: SingleFilter of every type at the lowest and highest
// resonance, DualFilter in series and in parallel, MouthFilter, PhaserFilter;
// 88.2 and 96 kHz, 64-sample blocks, econMode 0; and the cost of silence
// after loud noise with and without flush-to-zero.

#include "bench/dsp/VoiceModuleBench.h"
#include "framework/ModuleNames.h"

using namespace voicebench;

namespace
{
std::vector<Case> filterCases()
{
    std::vector<Case> cases;
    for (int32_t t = 0; t < 6; ++t)
        for (float res : { 0.0001f, 4.1f })
            cases.push_back ({ "SingleFilter type " + std::to_string (t) + " res " + (res > 1.0f ? "4.1" : "0.0001"),
                               ModuleType::SingleFilter, { { 0, 1000.0f }, { 1, res }, { 2, static_cast<float> (t) } }, {} });
    for (float mode : { 0.0f, 1.0f })
        cases.push_back ({ std::string ("DualFilter ") + (mode == 1.0f ? "parallel" : "series") + " res 4.1", ModuleType::DualFilter,
                           { { 0, 800.0f }, { 1, 4.1f }, { 2, 3.0f }, { 3, 1500.0f }, { 4, 4.1f }, { 5, 3.0f }, { 6, mode } }, {} });
    cases.push_back ({ "MouthFilter", ModuleType::MouthFilter, { { 0, 0.7f }, { 1, 2.0f }, { 2, 5.0f }, { 3, 7.0f }, { 4, 0.3f }, { 5, 1.0f } }, {} });
    cases.push_back ({ "PhaserFilter res 1", ModuleType::PhaserFilter, { { 0, 0.5f }, { 1, 700.0f }, { 2, 1.0f }, { 4, 1.0f } }, {} });
    return cases;
}

std::vector<Case> denormalCases()
{
    return {
        { "SingleFilter type 3 res 0.0001", ModuleType::SingleFilter, { { 0, 1000.0f }, { 1, 0.0001f }, { 2, 3.0f } }, {} },
        { "DualFilter series res 0.0001", ModuleType::DualFilter,
          { { 0, 800.0f }, { 1, 0.0001f }, { 2, 3.0f }, { 3, 1500.0f }, { 4, 0.0001f }, { 5, 3.0f }, { 6, 0.0f } }, {} },
        { "MouthFilter", ModuleType::MouthFilter, { { 0, 1.0f }, { 1, 2.0f }, { 2, 5.0f }, { 3, 7.0f }, { 4, 0.3f }, { 5, 1.0f } }, {} },
        { "PhaserFilter res 1", ModuleType::PhaserFilter, { { 0, 0.5f }, { 1, 700.0f }, { 2, 1.0f }, { 4, 1.0f } }, {} },
    };
}

// Registered before main runs.
const bool registered = []
{
    registerCases ("dsp_filters", filterCases());
    registerDenormalCases ("dsp_filters", denormalCases());
    return true;
}();
} // namespace

BENCHMARK_MAIN();
