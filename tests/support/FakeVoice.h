#pragma once

#include "framework/ConnectionManager.h"
#include "framework/ConnectionVoiceInterface.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdentifier.h"

#include <map>
#include <memory>
#include <vector>

namespace testsupport
{
// A voice for connection tests: arrays of DSP modules (stand-ins until the
// real classes land) and their identifiers, indexed by indexInProgram, with a
// connection manager and its store. Answers null for a module index or port it
// does not hold, and counts the bindings the manager asks for. Needs orvane_dsp.
class FakeVoice : public ConnectionVoiceInterface
{
public:
    // Creates the modules of the given types in order; module i gets
    // indexInProgram i. Modules are not yet added to the manager.
    explicit FakeVoice (std::vector<int32_t> moduleTypes, const EngineLock* lock = nullptr)
        : manager (this, lock)
    {
        manager.createConnectionStore();
        for (auto type : moduleTypes)
        {
            std::unique_ptr<ModuleIdentifierBase> identifier (createModuleIdentifier (type));
            std::unique_ptr<ModuleBase> module (createModule (&counter, type));
            if (identifier == nullptr || module == nullptr)
                continue;
            identifier->indexInProgram = static_cast<int32_t> (modules.size());
            identifier->moduleId = identifier->indexInProgram;
            module->moduleIdentifier = identifier.get();
            module->active = 1;
            identifiers.push_back (std::move (identifier));
            modules.push_back (std::move (module));
        }
    }

    ~FakeVoice() override
    {
        // The store's connections point into the modules: drop them first.
        manager.connectionStore.reset();
    }

    // Hands module i's identifier to the manager, as a voice does after filing it.
    void addModule (int i) { manager.addModule (identifier (i)); }

    void addAllModules()
    {
        for (int i = 0; i < numModules(); ++i)
            addModule (i);
    }

    float* getSourceOutput (const ConnectionEndpoint* source) override
    {
        if (source == nullptr)
            return nullptr;
        auto* m = module (source->instanceKey);
        if (m == nullptr || source->portIndex < 0 || source->portIndex >= identifier (source->instanceKey)->numOutputs)
            return nullptr;
        return m->getOutput (static_cast<int32_t> (source->portIndex));
    }

    const int32_t* getActiveFlag (int64_t instanceKey) override
    {
        auto* m = module (instanceKey);
        return m != nullptr ? m->active.address() : nullptr;
    }

    void bindModuleInput (const ConnectionEndpoint* destination, ConnectionEntry* entry) override
    {
        ++numBinds;
        ++bindsByEntry[entry];
        if (auto* m = module (destination->instanceKey))
            m->setInput (static_cast<int32_t> (destination->portIndex), entry);
    }

    int numModules() const noexcept { return static_cast<int> (modules.size()); }

    ModuleBase* module (int64_t index) const noexcept
    {
        return index >= 0 && index < numModules() ? modules[static_cast<size_t> (index)].get() : nullptr;
    }

    ModuleIdentifierBase* identifier (int64_t index) const noexcept
    {
        return index >= 0 && index < numModules() ? identifiers[static_cast<size_t> (index)].get() : nullptr;
    }

    ConnectionStore& store() const noexcept { return *manager.connectionStore; }

    // The dirty marks of all entries, in store order.
    std::vector<bool> dirtyFlags() const
    {
        std::vector<bool> flags;
        for (int32_t i = 0; i < store().getNumEntries(); ++i)
            flags.push_back (store().getEntry (i)->dirty);
        return flags;
    }

    // The number of connections in all entries.
    int numConnections() const
    {
        int n = 0;
        for (int32_t i = 0; i < store().getNumEntries(); ++i)
            n += store().getEntry (i)->connections.size();
        return n;
    }

    ModuleCreationCounter counter;
    std::vector<std::unique_ptr<ModuleIdentifierBase>> identifiers;
    std::vector<std::unique_ptr<ModuleBase>> modules;
    ConnectionManagerBase manager;
    int numBinds = 0;
    std::map<const ConnectionEntry*, int> bindsByEntry;
};
} // namespace testsupport
