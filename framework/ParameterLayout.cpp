#include "framework/ParameterLayout.h"

#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"

#include <cstdint>
#include <cstring>

namespace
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
constexpr HiddenParameters hiddenParameters[] = {
    { ModuleType::KeyboardFollow, indexRange (2, 21) },                            // the two curves' points
    { ModuleType::DualFilter, indexBit (6) },                                       // SerialParallel
    { ModuleType::Sequencer, indexBit (2) | indexBit (23) | indexBit (24) },        // Randomize, Note, LoopDirection
    { ModuleType::Noise, indexBit (0) },                                            // NoiseType
    { ModuleType::SynthesizerModule, indexRange (0, 11) & ~(indexBit (3) | indexBit (8) | indexBit (9)) },
    { ModuleType::Arpeggiator, indexRange (7, 9) },                                 // PushDrag, Enabled, Mode
    { ModuleType::GlobalConfigurationSaved, indexRange (0, 4) },
    { ModuleType::GlobalConfigurationUnSaved, indexBit (0) }
};

constexpr bool isHidden (int moduleType, int indexInModule) noexcept
{
    if (indexInModule < 0 || indexInModule >= getModuleParameterCount (moduleType))
        return false;

    for (const auto& entry : hiddenParameters)
        if (entry.moduleType == moduleType)
            return (entry.indexes & indexBit (indexInModule)) != 0;

    return false;
}

constexpr int maxParametersPerModule()
{
    int most = 0;
    for (int type = 0; type < ModuleType::count; ++type)
        most = getModuleParameterCount (type) > most ? getModuleParameterCount (type) : most;
    return most;
}

constexpr int maxModuleParameters = maxParametersPerModule();
static_assert (maxModuleParameters <= 32, "hidden sets are 32-bit masks");

struct Layout
{
    int16_t indexOf[numModuleIds][maxModuleParameters] {};
    int8_t moduleIdOf[numParameters] {};
    int8_t indexInModuleOf[numParameters] {};
    int parametersInRange[2] {};
};

// Walks the module ids in order twice, once per range, numbering each parameter
// that belongs to the range. Runs at compile time; writing past 649 would not compile.
constexpr Layout buildLayout()
{
    Layout layout;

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
                if (isHidden (type, k) != (range == 1))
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

constexpr Layout layout = buildLayout();

static_assert (layout.parametersInRange[0] == numHostVisibleParameters, "host-visible range must be full");
static_assert (layout.parametersInRange[1] == numParameters - numHostVisibleParameters, "hidden range must be full");
} // namespace

bool isHiddenModuleParameter (int moduleType, int indexInModule) noexcept
{
    return isHidden (moduleType, indexInModule);
}

int getParameterIndex (int moduleId, int indexInModule) noexcept
{
    if (! isValidModuleId (moduleId) || indexInModule < 0 || indexInModule >= maxModuleParameters)
        return -1;

    return layout.indexOf[moduleId][indexInModule];
}

ModuleParameter getModuleParameterOfIndex (int parameterIndex) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= numParameters)
        return { -1, -1 };

    return { layout.moduleIdOf[parameterIndex], layout.indexInModuleOf[parameterIndex] };
}

int getGlobalParameterIndex (int programType, int moduleType, int instance,
                             const juce::String& parameterName) noexcept
{
    const int moduleId = getModuleInstanceId (programType, moduleType, instance);

    if (moduleId < 0)
        return -1;

    const NameTable& names = ModuleParameterNames[moduleType];

    // Byte equality of the UTF-8 texts is code-point equality, and no name is empty.
    const char* const text = parameterName.toRawUTF8();

    for (int k = 0; k < names.size(); ++k)
        if (std::strcmp (text, names.texts[k]) == 0)
            return layout.indexOf[moduleId][k];

    return -1;
}
