#pragma once

#include "framework/LiveInputs.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One port of one module of a voice.
struct ConnectionEndpoint
{
    int64_t instanceKey = 0;   // the module's indexInProgram: its index in the voice's module table
    int32_t moduleType = -1;   // set for a connection's source, -1 in an entry's destination
    int64_t portIndex = 0;     // output index (source) or input index (destination)
    int64_t portType = 0;      // the port's PortType
    int32_t audioRate = 0;     // 1 when the port carries a block, 0 for one value per block
};

// One modulation connection from a module output into a module input.
struct ModuleConnection
{
    std::unique_ptr<ConnectionEndpoint> source;
    ConnectionEndpoint destination;            // a copy of the entry's destination
    const float* sourceValue = nullptr;        // the source port's storage
    const int32_t* sourceActive = nullptr;     // the source module's `active`

    // Written by setConnectionAmount while the render may read it, so that a
    // re-weighting never needs the engine lock.
    std::atomic<float> amount { 0.0f };
    int64_t connectionId = 0;
};

// One connection as the render reads it: everything sumInputs needs, side by
// side, instead of a walk through the connection objects.
struct FlatInput
{
    const float* source = nullptr;                    // the source port's storage
    const int32_t* sourceActive = nullptr;            // the source module's `active` (or the voice's copy of it)
    const std::atomic<float>* amount = nullptr;       // the connection's amount, still re-weighted lock-free
    int32_t sourceAudioRate = 0;
    int32_t sourceModuleType = -1;
};

// One module input with the connections into it, in order of addition.
struct ConnectionEntry
{
    // What the render reads, first: the connections flattened in order. They
    // are the entry's own flatInputs, or its stretch of the store's packed
    // table (ConnectionStore::packInputs) once the store has packed it.
    const FlatInput* flat = nullptr;
    int32_t numFlat = 0;

    juce::OwnedArray<ModuleConnection> connections;
    ConnectionEndpoint destination;
    bool dirty = true;        // the input must be bound again to its module
    int64_t entryId = 0;      // the entry's number in its store, equal to its position

    // The connections in the same order, flattened for the render. Whoever
    // changes `connections` calls rebuildFlatInputs() afterwards, under the
    // engine lock and never on the audio thread (it may allocate).
    std::vector<FlatInput> flatInputs;

    void rebuildFlatInputs()
    {
        flatInputs.clear();
        for (const auto* c : connections)
            flatInputs.push_back ({ c->sourceValue, c->sourceActive, &c->amount,
                                    c->source != nullptr ? c->source->audioRate : 0,
                                    c->source != nullptr ? c->source->moduleType : -1 });
        flat = flatInputs.data();
        numFlat = static_cast<int32_t> (flatInputs.size());
    }

    // Room for `count` connections in both lists, so later edits do not allocate.
    void reserve (int count)
    {
        const bool ownList = flat == flatInputs.data();
        connections.ensureStorageAllocated (count);
        flatInputs.reserve (static_cast<size_t> (count));
        if (ownList)
            flat = flatInputs.data();
    }
};
