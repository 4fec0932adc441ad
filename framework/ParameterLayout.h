#pragma once

#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// The parameter index (0..numParameters-1) of every parameter of every module
// instance, and the way back. The layout is derived from the ModuleIdTable, the
// lengths of the parameter name lists and, per module type, the set of
// parameters kept out of the host-visible range: the host-visible parameters
// come first (0..numHostVisibleParameters-1), then the others, each range
// ordered by ModuleId, then index in module. Both counts are read off the same
// tables.

struct ModuleParameter
{
    int moduleId;
    int indexInModule;
};

// The layout is built at compile time, so that parameter indexes can be named
// by constants (see ModuleParameters.h).
namespace detail
{
constexpr uint32_t indexBit (int k) noexcept { return uint32_t (1) << k; }

constexpr uint32_t indexRange (int first, int last) noexcept
{
    uint32_t bits = 0;
    for (int k = first; k <= last; ++k)
        bits |= indexBit (k);
    return bits;
}

struct HiddenParameters
{
    int moduleType;
    uint32_t indexes;   // bit k set: parameter k lies in the hidden range
};

// The parameters that hosts do not see. Every instance of a type shares its set.
inline constexpr HiddenParameters hiddenParameters[] = {
    { ModuleType::KeyboardFollow, indexRange (2, 21) },                            // the two curves' points
    { ModuleType::DualFilter, indexBit (6) },                                       // SerialParallel
    { ModuleType::Sequencer, indexBit (2) | indexBit (23) | indexBit (24) },        // Randomize, Note, LoopDirection
    { ModuleType::Noise, indexBit (0) },                                            // NoiseType
    { ModuleType::SynthesizerModule, indexRange (0, 11) & ~(indexBit (3) | indexBit (8) | indexBit (9)) },
    { ModuleType::Arpeggiator, indexRange (7, 9) },                                 // PushDrag, Enabled, Mode
    { ModuleType::GlobalConfigurationSaved, indexRange (0, 4) },
    { ModuleType::GlobalConfigurationUnSaved, indexBit (0) }
};

constexpr bool isHiddenParameter (int moduleType, int indexInModule) noexcept
{
    if (indexInModule < 0 || indexInModule >= getModuleParameterCount (moduleType))
        return false;

    for (const auto& entry : hiddenParameters)
        if (entry.moduleType == moduleType)
            return (entry.indexes & indexBit (indexInModule)) != 0;

    return false;
}

// The parameters of every module instance, those in the hidden range or the others.
constexpr int countParameters (bool hidden) noexcept
{
    int count = 0;
    for (int id = 0; id < numModuleIds; ++id)
    {
        const int type = ModuleIdTable[id].moduleType;
        for (int k = 0; k < getModuleParameterCount (type); ++k)
            count += isHiddenParameter (type, k) == hidden ? 1 : 0;
    }
    return count;
}
} // namespace detail

constexpr int numHostVisibleParameters = detail::countParameters (false);
constexpr int numParameters = numHostVisibleParameters + detail::countParameters (true);

namespace detail
{
constexpr int maxParametersPerModule()
{
    int most = 0;
    for (int type = 0; type < ModuleType::count; ++type)
        most = getModuleParameterCount (type) > most ? getModuleParameterCount (type) : most;
    return most;
}

constexpr int maxModuleParameters = maxParametersPerModule();
static_assert (maxModuleParameters <= 32, "hidden sets are 32-bit masks");

struct ParameterLayoutTable
{
    int16_t indexOf[numModuleIds][maxModuleParameters] {};
    int8_t moduleIdOf[numParameters] {};
    int8_t indexInModuleOf[numParameters] {};
    int parametersInRange[2] {};
};

// Walks the module ids in order twice, once per range, numbering each parameter
// that belongs to the range. Runs at compile time; writing past the last index would not compile.
constexpr ParameterLayoutTable buildParameterLayout()
{
    ParameterLayoutTable layout;

    for (int id = 0; id < numModuleIds; ++id)
        for (int k = 0; k < maxModuleParameters; ++k)
            layout.indexOf[id][k] = -1;

    const int rangeStart[2] = { 0, numHostVisibleParameters };

    for (int range = 0; range < 2; ++range)
    {
        int next = rangeStart[range];

        for (int id = 0; id < numModuleIds; ++id)
        {
            const int type = ModuleIdTable[id].moduleType;

            for (int k = 0; k < getModuleParameterCount (type); ++k)
            {
                if (isHiddenParameter (type, k) != (range == 1))
                    continue;

                layout.indexOf[id][k] = int16_t (next);
                layout.moduleIdOf[next] = int8_t (id);
                layout.indexInModuleOf[next] = int8_t (k);
                ++next;
            }
        }

        layout.parametersInRange[range] = next - rangeStart[range];
    }

    return layout;
}

inline constexpr ParameterLayoutTable parameterLayout = buildParameterLayout();

static_assert (parameterLayout.parametersInRange[0] == numHostVisibleParameters, "host-visible range must be full");
static_assert (parameterLayout.parametersInRange[1] == numParameters - numHostVisibleParameters, "hidden range must be full");
} // namespace detail

// The parameter index of parameter `indexInModule` of module instance `moduleId`,
// or -1 when that instance has no such parameter. Usable in constant expressions.
constexpr int getParameterIndex (int moduleId, int indexInModule) noexcept
{
    if (! isValidModuleId (moduleId) || indexInModule < 0 || indexInModule >= detail::maxModuleParameters)
        return -1;

    return detail::parameterLayout.indexOf[moduleId][indexInModule];
}

// Whether parameter `indexInModule` of every instance of a module type lies in the
// hidden range (numHostVisibleParameters onwards). False for indexes outside the type's list.
bool isHiddenModuleParameter (int moduleType, int indexInModule) noexcept;

// The module instance and index in module of a parameter index; { -1, -1 } for an
// index outside 0..numParameters-1.
ModuleParameter getModuleParameterOfIndex (int parameterIndex) noexcept;

// Resolves a symbolic parameter address (program type, module type, 1-based
// instance, parameter name) to the parameter index, or -1 when the address names
// no parameter. The name is compared exactly: case counts, nothing is trimmed.
// Reads constant data only and allocates nothing.
int getGlobalParameterIndex (int programType, int moduleType, int instance,
                             const juce::String& parameterName) noexcept;
