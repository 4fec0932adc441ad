#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class ModuleBase;

// The caller's count of the modules created through it, which is also the
// index of the next DetuneSpreadTable entry.
struct ModuleCreationCounter
{
    int32_t numCreated = 0;
};

namespace detail
{
inline constexpr float detuneSpreadValues[32] = {
    -0.6813f, -0.3795f, 0.8318f, -0.1934f, 0.7095f, -0.4289f, -0.3046f, 0.1897f,
    0.1934f, -0.6822f, -0.3028f, 0.5417f, -0.1509f, 0.3412f, 0.6979f, -0.3784f,
    0.8600f, 0.8537f, 0.5936f, 0.4966f, -0.8998f, 0.8216f, 0.6449f, -0.8180f,
    -0.6602f, -0.3420f, 0.5028f, 0.2897f, 0.3412f, -0.5341f, 0.7271f, -0.3093f
};

constexpr std::array<float, 2048> makeDetuneSpreadTable()
{
    std::array<float, 2048> table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = detuneSpreadValues[i % 32];
    return table;
}
} // namespace detail

// The detune offsets handed to modules in order of creation: 32 values
// repeated 64 times, so entry n holds value n mod 32.
inline constexpr std::array<float, 2048> DetuneSpreadTable = detail::makeDetuneSpreadTable();

// Creates the DSP module of moduleType and gives it the counter's next detune
// offset (entry numCreated mod 2048), then counts it. The module comes back
// without configuration, identifier, bindings or activity; the caller owns it.
// A type without a module class, or a null counter, gives null: nothing is
// allocated and the counter is unchanged.
//
// Declared here, defined in dsp/: the one place that names every DSP class.
ModuleBase* createModule (ModuleCreationCounter* counter, int32_t moduleType);
