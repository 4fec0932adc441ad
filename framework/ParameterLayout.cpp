/*
 * Answers run-time queries against the compile-time parameter layout: hidden-range membership, the
 * module instance of a parameter index, and the index of a named parameter.
 */
#include "framework/ParameterLayout.h"

#include <cstring>

bool isHiddenModuleParameter (int moduleType, int indexInModule) noexcept
{
    return detail::isHiddenParameter (moduleType, indexInModule);
}

ModuleParameter getModuleParameterOfIndex (int parameterIndex) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= numParameters)
        return { -1, -1 };

    return { detail::parameterLayout.moduleIdOf[parameterIndex], detail::parameterLayout.indexInModuleOf[parameterIndex] };
}

int getGlobalParameterIndex (int programType, int moduleType, int instance,
                             const juce::String& parameterName) noexcept
{
    const int moduleId = getModuleInstanceId (programType, moduleType, instance);

    // A negative instance id ends the search before the name table is indexed.
    if (moduleId < 0)
        return -1;

    const NameTable& names = ModuleParameterNames[moduleType];

    // Byte equality of the UTF-8 texts is code-point equality, and no name is empty.
    const char* const text = parameterName.toRawUTF8();

    // The first matching name in list order decides; an unmatched name falls through to -1.
    for (int k = 0; k < names.size(); ++k)
        if (std::strcmp (text, names.texts[k]) == 0)
            return detail::parameterLayout.indexOf[moduleId][k];

    return -1;
}
