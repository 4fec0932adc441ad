#pragma once

#include "framework/ModuleFactory.h"
#include "framework/ModuleNames.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ConnectionVoiceInterface;
class ModuleBase;
class ModuleIdentifierBase;

// A container in which a voice can create its modules one at a time by type.
// Each module is made by the module factory with its identifier, filed by type
// and numbered in order of addition. The graph owns the modules and
// identifiers it creates; it only grows.
class ModuleGraph
{
public:
    static constexpr int32_t numModuleTypes = ModuleType::count;

    using ModuleFactory = ModuleBase* (*) (ModuleCreationCounter*, int32_t);
    using IdentifierFactory = ModuleIdentifierBase* (*) (int32_t);

    // Without a counter the graph uses one of its own. The factories default
    // to the product's (the module factory is resolved where the graph is
    // made, so the framework never links against the DSP classes).
    explicit ModuleGraph (ModuleCreationCounter* counter = nullptr,
                          ModuleFactory moduleFactory = &createModule,
                          IdentifierFactory identifierFactory = nullptr);
    ~ModuleGraph();

    // Creates a module of the type with its identifier and returns the
    // identifier (owned by the graph), with moduleId = the graph's running
    // count and instanceInType = the count of that type so far. A type without
    // a module class or without an identifier gives null and changes nothing.
    ModuleIdentifierBase* addModule (int32_t moduleType);

    int32_t getNumModules() const noexcept { return moduleCount; }

    // The module and identifier of the graph's moduleId, or null.
    ModuleBase* getModule (int32_t moduleId) const noexcept;
    ModuleIdentifierBase* getIdentifier (int32_t moduleId) const noexcept;

    ModuleCreationCounter* creationCounter = nullptr;
    std::array<juce::Array<ModuleBase*>, numModuleTypes> modulesByType;
    int32_t instanceCounts[numModuleTypes] {};
    int32_t moduleCount = 0;
    ConnectionVoiceInterface* voice = nullptr;   // the voice that owns the graph

    ModuleGraph (const ModuleGraph&) = delete;
    ModuleGraph& operator= (const ModuleGraph&) = delete;

private:
    ModuleFactory makeModule;
    IdentifierFactory makeIdentifier;
    std::unique_ptr<ModuleCreationCounter> ownCounter;
    std::vector<std::unique_ptr<ModuleBase>> modules;               // in order of addition
    std::vector<std::unique_ptr<ModuleIdentifierBase>> identifiers; // alongside
};
