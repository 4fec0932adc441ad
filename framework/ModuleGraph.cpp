/*
 * Builds a voice's modules one at a time: addModule asks the identifier factory first, then the
 * module factory, and only when both succeed does it file the module by its identifier's type,
 * number it and take ownership of both. Modules and identifiers are pushed together, so one
 * moduleId indexes both vectors. getModule and getIdentifier answer null for any id outside them.
 */
#include "framework/ModuleGraph.h"

#include "framework/ModuleBase.h"
#include "framework/ModuleIdentifier.h"

ModuleGraph::ModuleGraph (ModuleCreationCounter* counter, ModuleFactory moduleFactory, IdentifierFactory identifierFactory)
    : creationCounter (counter),
      makeModule (moduleFactory),
      makeIdentifier (identifierFactory != nullptr ? identifierFactory : &createModuleIdentifier)
{
    // A null counter means the graph counts its own creations. The owned counter lives as long as
    // the graph, so creationCounter stays valid.
    if (creationCounter == nullptr)
    {
        ownCounter = std::make_unique<ModuleCreationCounter>();
        creationCounter = ownCounter.get();
    }
}

// Modules go before the identifiers they point to.
ModuleGraph::~ModuleGraph()
{
    for (auto& list : modulesByType)
        list.clear();
    modules.clear();
    identifiers.clear();
}

ModuleIdentifierBase* ModuleGraph::addModule (int32_t moduleType)
{
    if (makeModule == nullptr)
        return nullptr;

    // The identifier is made first: it takes no detune entry, so a type that
    // has no identifier leaves the counter untouched.
    std::unique_ptr<ModuleIdentifierBase> identifier (makeIdentifier (moduleType));
    if (identifier == nullptr)
        return nullptr;

    const auto t = identifier->moduleType;
    // The type read from the identifier indexes modulesByType and instanceCounts, so one outside
    // 0..numModuleTypes-1 is refused before the module factory runs.
    if (t < 0 || t >= numModuleTypes)
        return nullptr;

    std::unique_ptr<ModuleBase> module (makeModule (creationCounter, moduleType));
    if (module == nullptr)
        return nullptr;

    module->moduleIdentifier = identifier.get();
    modulesByType[static_cast<size_t> (t)].add (module.get());
    identifier->instanceInType = instanceCounts[t]++;
    identifier->moduleId = moduleCount++;

    modules.push_back (std::move (module));
    identifiers.push_back (std::move (identifier));
    return identifiers.back().get();
}

ModuleBase* ModuleGraph::getModule (int32_t moduleId) const noexcept
{
    return juce::isPositiveAndBelow (moduleId, static_cast<int32_t> (modules.size()))
               ? modules[static_cast<size_t> (moduleId)].get() : nullptr;
}

ModuleIdentifierBase* ModuleGraph::getIdentifier (int32_t moduleId) const noexcept
{
    return juce::isPositiveAndBelow (moduleId, static_cast<int32_t> (identifiers.size()))
               ? identifiers[static_cast<size_t> (moduleId)].get() : nullptr;
}
