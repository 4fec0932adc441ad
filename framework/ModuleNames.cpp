/*
 * Maps the names that stored documents use back to program type and module type numbers by a
 * linear search of the constant name tables. It also wraps a parameter's raw name text in a
 * juce::String.
 */
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"

namespace
{
// Whole-text, case-sensitive equality; the first equal name in table order wins.
int findName (const NameTable& table, const juce::String& name) noexcept
{
    for (int i = 0; i < table.size(); ++i)
        if (name == table.texts[i])
            return i;

    return -1;
}
} // namespace

int getModuleTypeFromName (const juce::String& name) noexcept
{
    return findName (ModuleTypeNames, name);
}

int getProgramTypeFromName (const juce::String& name) noexcept
{
    return findName (ProgramTypeNames, name);
}

juce::String getModuleParameterName (int moduleType, int indexInModule)
{
    return juce::String (getModuleParameterNameText (moduleType, indexInModule));
}
