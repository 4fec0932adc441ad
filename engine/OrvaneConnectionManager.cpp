/*
 * Fills and searches the voices' fixed connection table: addEntry moves each handed-in entry into
 * the next free slot and numbers it by that slot, while findEntry and getEntry read only the
 * filled part.
 */
#include "engine/OrvaneConnectionManager.h"

#include <memory>

OrvaneConnectionStore::~OrvaneConnectionStore() = default;

void OrvaneConnectionStore::addEntry (ConnectionEntry* entry)
{
    if (entry == nullptr)
        return;

    if (numEntries >= capacity)
    {
        jassertfalse;
        delete entry;
        return;
    }

    auto& place = table[numEntries];
    place = std::move (*entry);   // the flat list's storage moves along: `flat` stays valid
    delete entry;
    place.entryId = numEntries++;
}

ConnectionEntry* OrvaneConnectionStore::findEntry (const ConnectionEndpoint* key) const
{
    if (key == nullptr)
        return nullptr;

    // A linear scan where the first entry matching both instance key and port wins, so a later
    // duplicate endpoint is never found.
    for (int64_t i = 0; i < numEntries; ++i)
    {
        auto* entry = &table[i];
        if (entry->destination.instanceKey == key->instanceKey && entry->destination.portIndex == key->portIndex)
            return entry;
    }
    return nullptr;
}

ConnectionEntry* OrvaneConnectionStore::getEntry (int32_t i) const
{
    return (i >= 0 && i < numEntries) ? &table[i] : nullptr;
}

int32_t OrvaneConnectionStore::getNumEntries() const
{
    return static_cast<int32_t> (numEntries);
}

ConnectionStore* OrvaneConnectionManager::createConnectionStore()
{
    // A second call replaces the earlier store, which the unique_ptr then deletes.
    connectionStore = std::make_unique<OrvaneConnectionStore> (this);
    return connectionStore.get();
}
