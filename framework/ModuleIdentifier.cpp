/*
 * Builds module identifiers and answers their port queries. createModuleIdentifier expands
 * ZEK_MODULE_KINDS into one switch case per kind, allocates the matching generated class and calls
 * initialise on it. initialise copies the kind's port counts and port arrays from getModulePorts,
 * and its name prefix from ModuleTypeNames. The four port queries then read entry i of those
 * arrays.
 */
#include "framework/ModuleIdentifier.h"

#include "framework/DebugCheck.h"
#include "framework/ModuleNames.h"
#include "framework/ModulePorts.h"

void ModuleIdentifierKind::initialise()
{
    const auto* ports = getModulePorts (kindType);
    ZEK_DEBUG_CHECK (ports != nullptr);
    // In release builds a kind that getModulePorts does not know keeps every field at its default:
    // moduleType 0, no ports and an empty prefix.
    if (ports == nullptr)
        return;

    moduleType = kindType;
    numOutputs = ports->numOutputs;
    numInputs = ports->numInputs;
    namePrefix = ModuleTypeNames[kindType] + "_";
    // A side with no ports keeps a null array, so the queries below return 0 for it without
    // reading the port table's pointer.
    inputTypes = ports->numInputs > 0 ? ports->inputTypes : nullptr;
    outputTypes = ports->numOutputs > 0 ? ports->outputTypes : nullptr;
    inputAudioRate = ports->numInputs > 0 ? ports->inputAudioRate : nullptr;
    outputAudioRate = ports->numOutputs > 0 ? ports->outputAudioRate : nullptr;
}

// A kind without ports (or not yet initialised) answers 0 for any index.
int32_t ModuleIdentifierKind::getInputType (int32_t i) const
{
    if (inputTypes == nullptr)
        return 0;
    ZEK_DEBUG_CHECK (i >= 0 && i < numInputs);
    return inputTypes[i];
}

int32_t ModuleIdentifierKind::isInputAudioRate (int32_t i) const
{
    if (inputAudioRate == nullptr)
        return 0;
    ZEK_DEBUG_CHECK (i >= 0 && i < numInputs);
    return inputAudioRate[i];
}

int32_t ModuleIdentifierKind::getOutputType (int32_t i) const
{
    if (outputTypes == nullptr)
        return 0;
    ZEK_DEBUG_CHECK (i >= 0 && i < numOutputs);
    return outputTypes[i];
}

int32_t ModuleIdentifierKind::isOutputAudioRate (int32_t i) const
{
    if (outputAudioRate == nullptr)
        return 0;
    ZEK_DEBUG_CHECK (i >= 0 && i < numOutputs);
    return outputAudioRate[i];
}

ModuleIdentifierBase* createModuleIdentifier (int32_t moduleType)
{
    ModuleIdentifierBase* identifier = nullptr;

    switch (moduleType)
    {
       // The switch has one case per listed kind. A type not in ZEK_MODULE_KINDS, such as 36,
       // falls to default.
       #define ZEK_CREATE_IDENTIFIER_KIND(Name, type, numValues) \
        case type: identifier = new Name##Identifier(); break;

        ZEK_MODULE_KINDS (ZEK_CREATE_IDENTIFIER_KIND)

       #undef ZEK_CREATE_IDENTIFIER_KIND

        default:
            return nullptr;
    }

    identifier->initialise();
    return identifier;
}
