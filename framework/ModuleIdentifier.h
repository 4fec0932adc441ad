#pragma once

#include "framework/ModuleKinds.h"
#include "framework/PortType.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// Describes one module instance: its type, its placement in the engine or in a
// module graph, and its ports. Identifiers are deleted through this base.
class ModuleIdentifierBase
{
public:
    ModuleIdentifierBase() = default;
    virtual ~ModuleIdentifierBase() = default;

    // Fills moduleType, the port counts, namePrefix and the port arrays with
    // the kind's constants.
    virtual void initialise() = 0;

    // Port queries: entry i of the kind's arrays. i must lie within the port
    // count (checked in debug builds only); kinds without ports answer 0.
    virtual int32_t getInputType (int32_t i) const = 0;
    virtual int32_t isInputAudioRate (int32_t i) const = 0;
    virtual int32_t getOutputType (int32_t i) const = 0;
    virtual int32_t isOutputAudioRate (int32_t i) const = 0;

    int32_t moduleId = 0;         // ModuleId in the engine; position in a module graph
    int32_t moduleType = 0;
    int32_t numOutputs = 0;
    int32_t numInputs = 0;
    int32_t instanceInType = 0;   // set by ModuleGraph::addModule only
    int32_t programType = 0;
    int32_t indexInProgram = 0;   // index in the voice's module table; the connection key
    juce::String namePrefix;      // the type's name followed by "_"

    ModuleIdentifierBase (const ModuleIdentifierBase&) = delete;
    ModuleIdentifierBase& operator= (const ModuleIdentifierBase&) = delete;
};

// The family of identifier kinds. They differ only in their data, which come
// from the constant port table (ModulePorts.cpp) and the module type names.
class ModuleIdentifierKind : public ModuleIdentifierBase
{
public:
    void initialise() override;
    int32_t getInputType (int32_t i) const override;
    int32_t isInputAudioRate (int32_t i) const override;
    int32_t getOutputType (int32_t i) const override;
    int32_t isOutputAudioRate (int32_t i) const override;

    // The kind's four port arrays; null until initialise has run and for the
    // kinds without ports.
    const int32_t* inputTypes = nullptr;
    const int32_t* outputTypes = nullptr;
    const int32_t* inputAudioRate = nullptr;
    const int32_t* outputAudioRate = nullptr;

protected:
    explicit ModuleIdentifierKind (int32_t kindType) noexcept : kindType (kindType) {}

private:
    const int32_t kindType;
};

#define ZEK_DECLARE_IDENTIFIER_KIND(Name, type, numValues) \
    class Name##Identifier final : public ModuleIdentifierKind \
    { \
    public: \
        Name##Identifier() noexcept : ModuleIdentifierKind (type) {} \
    };

ZEK_MODULE_KINDS (ZEK_DECLARE_IDENTIFIER_KIND)

#undef ZEK_DECLARE_IDENTIFIER_KIND

// A new, initialised identifier of the class for moduleType with its placement
// fields at 0, owned by the caller; null (nothing allocated) for a type
// without an identifier class.
ModuleIdentifierBase* createModuleIdentifier (int32_t moduleType);
