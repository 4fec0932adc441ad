/*
 * Fills one parameter record on request. The index is mapped to a module id and a row within that
 * module, and the module's type picks its row format. The row's definition gives the numbers and
 * the unit and display texts. The short name and identifier are joined on the stack from the
 * format's texts, the instance number and the row's label or name-list text.
 */
#include "catalogue/OrvaneParameterInfo.h"

#include "catalogue/ParameterDefinitions.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "framework/ZEKResult.h"

#include <cstdint>
#include <cstdio>

namespace
{
// Builds "<a><n><b><c>" on the stack so that each text field costs one
// allocation, made by the assignment to the record.
juce::String joinText (const char* a, int number, const char* b, const char* c)
{
    char buffer[160];
    // For the reverb format, instance 2 and label Mix this gives FxReverb2Mix. For the mixer (head
    // Mixer with a trailing blank, separator a blank, label Ch1 Level) it gives Mixer 2 Ch1 Level.
    const int length = std::snprintf (buffer, sizeof (buffer), "%s%d%s%s", a, number, b, c);
    // Only debug builds check the length. snprintf never writes past the 160 bytes and cuts a
    // longer text to 159 characters.
    jassert (length > 0 && length < int (sizeof (buffer)));
    juce::ignoreUnused (length);
    return juce::String (buffer);
}
} // namespace

long OrvaneParameterInfo::getParameterInfo (int index, ParameterInfo* out) const
{
    // Tested as unsigned so that every negative index fails too.
    if (static_cast<uint32_t> (index) >= static_cast<uint32_t> (numParameters) || out == nullptr)
        return ZEKResult::parameterIndexOutOfRange;

    // The index alone fixes the module and the row within it; the module type then picks which
    // table holds that row.
    const ModuleParameter location = getModuleParameterOfIndex (index);
    const int moduleType = getModuleTypeOfModuleId (location.moduleId);
    const int instance = getInstanceOfModuleId (location.moduleId);
    const ModuleRowFormat& format = getModuleRowFormat (moduleType);

    jassert (location.indexInModule < format.numParameters);
    const ParameterDefinition& definition = format.parameters[location.indexInModule];

    out->shortName = joinText (format.shortNameHead, instance, format.separator, definition.label);
    out->unitLabel = definition.unitLabel;
    out->displayName = definition.displayName;
    out->identifier = joinText (format.identifierPrefix, instance, "/",
                                getModuleParameterNameText (moduleType, location.indexInModule));
    out->extraName = "None";
    out->curve = definition.curve;
    out->minimum = definition.minimum;
    out->maximum = definition.maximum;
    out->defaultValue = definition.defaultValue;
    // Visibility depends on the index alone: every index below numHostVisibleParameters is
    // visible.
    out->hostVisible = index < numHostVisibleParameters ? 1 : 0;
    out->numSteps = static_cast<float> (definition.numSteps);
    out->moduleId = location.moduleId;
    out->indexInModule = location.indexInModule;
    out->programType = getProgramTypeOfModuleId (location.moduleId);
    return ZEKResult::ok;
}
