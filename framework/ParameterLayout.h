#pragma once

#include <juce_core/juce_core.h>

// The parameter index (0..649) of every parameter of every module instance, and
// the way back. The layout is derived from the ModuleIdTable, the lengths of the
// parameter name lists and, per module type, the set of parameters kept out of
// the host-visible range: indexes 0..574 hold the host-visible parameters,
// 575..649 the others, each range ordered by ModuleId, then index in module.

constexpr int numParameters = 650;
constexpr int numHostVisibleParameters = 575;

struct ModuleParameter
{
    int moduleId;
    int indexInModule;
};

// Whether parameter `indexInModule` of every instance of a module type lies in the
// hidden range (575..649). False for indexes outside the type's list.
bool isHiddenModuleParameter (int moduleType, int indexInModule) noexcept;

// The parameter index of parameter `indexInModule` of module instance `moduleId`,
// or -1 when that instance has no such parameter.
int getParameterIndex (int moduleId, int indexInModule) noexcept;

// The module instance and index in module of a parameter index; { -1, -1 } for an
// index outside 0..649.
ModuleParameter getModuleParameterOfIndex (int parameterIndex) noexcept;

// Resolves a symbolic parameter address (program type, module type, 1-based
// instance, parameter name) to the parameter index, or -1 when the address names
// no parameter. The name is compared exactly: case counts, nothing is trimmed.
// Reads constant data only and allocates nothing.
int getGlobalParameterIndex (int programType, int moduleType, int instance,
                             const juce::String& parameterName) noexcept;
