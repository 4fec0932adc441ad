/*
 * Keeps each voice's modulation routing. Adding a module creates one entry per input. Each
 * connection hangs on its destination's entry, and after an edit the entry's flat list is rebuilt,
 * every flat list is packed into one shared table, and marked entries are bound to their module
 * inputs through the voice. From that table, prepareLive sizes the live lists and records the
 * wiring signature off the audio thread, and resolveLive and refreshLiveAmounts fill them on the
 * audio thread. Amounts travel apart from this: setConnectionAmount stores a table-scaled value in
 * each matching connection's atomic and bumps amountVersion so voices copy them again.
 */
#include "framework/ConnectionManager.h"

#include "framework/ConnectionAmountTables.h"
#include "framework/ConnectionVoiceInterface.h"
#include "framework/DebugCheck.h"
#include "framework/EngineLock.h"
#include "framework/ModuleIdentifier.h"

#include <algorithm>

//==============================================================================
void ConnectionStore::addEntry (ConnectionEntry* entry)
{
    // A null entry gets no id. Numbering from nextEntryId just before appending makes each id
    // equal to the entry's index (the third entry added gets id 2), which getEntry relies on.
    if (entry == nullptr)
        return;

    entry->entryId = nextEntryId++;
    entries.add (entry);
}

ConnectionEntry* ConnectionStore::findEntry (const ConnectionEndpoint* key) const
{
    if (key == nullptr)
        return nullptr;

    // Scans in entry order, so if two entries share instanceKey and portIndex the earlier one is
    // returned.
    for (auto* entry : entries)
        if (entry->destination.instanceKey == key->instanceKey && entry->destination.portIndex == key->portIndex)
            return entry;

    return nullptr;
}

ConnectionEntry* ConnectionStore::getEntry (int32_t id) const
{
    // Entries are never removed, so an entry's id is its position.
    return juce::isPositiveAndBelow (id, entries.size()) ? entries.getUnchecked (id) : nullptr;
}

int32_t ConnectionStore::getNumEntries() const
{
    return entries.size();
}

void ConnectionStore::setConnectionAmount (int64_t connectionId, float x)
{
    // Every entry and every connection in it is scanned, so each connection carrying that id gets
    // the new amount; nothing is allocated on the way.
    const int32_t numEntries = getNumEntries();

    for (int32_t i = 0; i < numEntries; ++i)
    {
        auto* entry = getEntry (i);
        if (entry == nullptr)
            continue;

        for (auto* connection : entry->connections)
        {
            if (connection->connectionId != connectionId)
                continue;

            // The scale and curve come from the pair of source output type and destination input
            // type; types outside the tables give 0.
            const auto amount = ConnectionAmountTables::computeAmount (connection->source->portType,
                                                                       connection->destination.portType, x);
            // Relaxed is enough for the value itself, because the release increment below
            // publishes it to a voice that reads amountVersion with acquire.
            connection->amount.store (amount, std::memory_order_relaxed);
        }
    }

    // The voices copy the amounts again before their next block.
    amountVersion.fetch_add (1, std::memory_order_release);
}

void ConnectionStore::packInputs()
{
    const int32_t numEntries = getNumEntries();

    // The first pass sums the flat-list sizes so the table is resized once; within reserved
    // capacity the vector does not reallocate.
    size_t total = 0;
    for (int32_t i = 0; i < numEntries; ++i)
        if (auto* entry = getEntry (i))
            total += entry->flatInputs.size();

    packedInputs.resize (total);

    // The second pass lays the lists end to end in entry order: entries holding 2, 0 and 3 inputs
    // get flat pointers at offsets 0, 2 and 2, with counts 2, 0 and 3.
    size_t next = 0;
    for (int32_t i = 0; i < numEntries; ++i)
    {
        auto* entry = getEntry (i);
        if (entry == nullptr)
            continue;

        const size_t count = entry->flatInputs.size();
        std::copy (entry->flatInputs.begin(), entry->flatInputs.end(), packedInputs.begin() + static_cast<std::ptrdiff_t> (next));
        entry->flat = packedInputs.data() + next;
        entry->numFlat = static_cast<int32_t> (count);
        next += count;
    }

    // Any repack changes the layout, so the live lists are resized and the signature remade before
    // the next resolve.
    prepareLive();
}

void ConnectionStore::prepareLive()
{
    // Bumping layoutVersion tells readers that the wiring changed; clearing ready keeps modules
    // off the live lists until the voice has resolved them again.
    ++layoutVersion;
    live.ready = false;

    const int32_t numEntries = getNumEntries();
    // One LiveInput per entry, at the entry's index.
    if (liveInputs.size() != static_cast<size_t> (numEntries))
        liveInputs.resize (static_cast<size_t> (numEntries));

    // Sized for the case where every flat input has an active source. The vector only grows, so
    // after an edit that leaves fewer connections it keeps its room.
    size_t total = 0;
    for (int32_t i = 0; i < numEntries; ++i)
        if (auto* entry = getEntry (i))
            total += static_cast<size_t> (entry->numFlat);
    if (liveConnections.size() < total)
        liveConnections.resize (total);   // within the reserved room once the voices are built

    // The pointers are taken after any resize, because resizing can move the storage.
    live.inputs = liveInputs.data();
    live.numInputs = static_cast<int32_t> (liveInputs.size());
    live.connections = liveConnections.data();

    // Per entry, the signature holds its connection count and then four numbers per connection,
    // and a null entry adds -1. One entry with one connection from module 3, output 1, audioRate 0
    // and module type 5 gives 1, 3, 1, 0, 5.
    layoutSignature.clear();
    for (int32_t i = 0; i < numEntries; ++i)
    {
        const auto* entry = getEntry (i);
        if (entry == nullptr)
        {
            layoutSignature.push_back (-1);
            continue;
        }
        layoutSignature.push_back (entry->connections.size());
        for (const auto* connection : entry->connections)
        {
            const auto* source = connection->source.get();
            layoutSignature.push_back (source != nullptr ? static_cast<int32_t> (source->instanceKey) : -1);
            layoutSignature.push_back (source != nullptr ? static_cast<int32_t> (source->portIndex) : -1);
            layoutSignature.push_back (source != nullptr ? source->audioRate : -1);
            layoutSignature.push_back (source != nullptr ? source->moduleType : -1);
        }
    }
}

void ConnectionStore::resolveLive() noexcept
{
    // Using the smaller count and stopping at room keeps every write inside the vectors that
    // prepareLive sized, so nothing allocates here.
    const auto numEntries = std::min (static_cast<size_t> (getNumEntries()), liveInputs.size());
    const size_t room = liveConnections.size();
    size_t next = 0;

    for (size_t i = 0; i < numEntries; ++i)
    {
        auto& input = liveInputs[i];
        // Each stretch starts where the previous one ended, even for a null entry or one with no
        // active source. The stretches stay contiguous, so the end of the last one is the total
        // that refreshLiveAmounts uses.
        input.first = static_cast<int32_t> (next);
        input.count = 0;
        input.audioRate = 0;

        const auto* entry = getEntry (static_cast<int32_t> (i));
        if (entry == nullptr)
            continue;

        input.audioRate = static_cast<int16_t> (entry->destination.audioRate != 0 ? 1 : 0);
        for (int32_t c = 0; c < entry->numFlat && next < room; ++c)
        {
            const auto& flat = entry->flat[c];
            // Only sources whose flag reads exactly 1 are kept, and the others are dropped rather
            // than zeroed: three flat inputs with the middle source off give count 2.
            if (flat.sourceActive == nullptr || *flat.sourceActive != 1)
                continue;

            auto& connection = liveConnections[next++];
            connection.source = flat.source;
            // The atomic's address is kept so that refreshLiveAmounts can reload the amount
            // without resolving again.
            connection.amountSource = flat.amount;
            connection.amount = flat.amount->load (std::memory_order_relaxed);
            connection.sourceAudioRate = static_cast<int16_t> (flat.sourceAudioRate);
            connection.sourceModuleType = static_cast<int16_t> (flat.sourceModuleType);
            ++input.count;
        }
    }
}

void ConnectionStore::refreshLiveAmounts() noexcept
{
    // Because stretches are laid end to end, the end of the last one is the number of connections
    // resolveLive filled; it is clamped to the vector's size.
    size_t total = 0;
    if (! liveInputs.empty())
        total = static_cast<size_t> (liveInputs.back().first + liveInputs.back().count);
    total = std::min (total, liveConnections.size());
    for (size_t i = 0; i < total; ++i)
        liveConnections[i].amount = liveConnections[i].amountSource->load (std::memory_order_relaxed);
}

void ConnectionStore::reservePackedInputs (int count)
{
    // Only a request above the current capacity does any work; a count that is not positive, or
    // that already fits, changes nothing.
    if (count <= 0 || static_cast<size_t> (count) <= packedInputs.capacity())
        return;

    // Reserving the live connections and the signature here lets later packs and prepares stay
    // within capacity; the signature needs one number per entry plus four per connection.
    packedInputs.reserve (static_cast<size_t> (count));
    liveConnections.reserve (static_cast<size_t> (count));
    layoutSignature.reserve (static_cast<size_t> (getNumEntries()) + 4 * static_cast<size_t> (count));
    packInputs();   // the table moved: point the entries at it again
}

//==============================================================================
ConnectionManagerBase::~ConnectionManagerBase() = default;

ConnectionStore* ConnectionManagerBase::createConnectionStore()
{
    // Assigning the unique_ptr destroys any earlier store, with its entries and connections.
    connectionStore = std::make_unique<ConnectionStore> (this);
    return connectionStore.get();
}

void ConnectionManagerBase::checkEditLock() const
{
    // A manager built without a lock passes; otherwise the calling thread must own the lock, and
    // this is checked only when ZEK_DEBUG_CHECKS is on.
    ZEK_DEBUG_CHECK (engineLock == nullptr || engineLock->isHeldByCurrentThread());
}

void ConnectionManagerBase::rebind()
{
    // Without a store or a voice nothing is bound and the marks stay set, so a later rebind still
    // finds them.
    if (connectionStore == nullptr || voice == nullptr)
        return;

    const int32_t numEntries = connectionStore->getNumEntries();

    for (int32_t i = 0; i < numEntries; ++i)
    {
        auto* entry = connectionStore->getEntry (i);
        // The mark is cleared after binding, so a repeated rebind does not call the voice again
        // for the same entry.
        if (entry == nullptr || ! entry->dirty)
            continue;

        voice->bindModuleInput (&entry->destination, entry);
        entry->dirty = false;
    }
}

void ConnectionManagerBase::addModule (ModuleIdentifierBase* identifier)
{
    checkEditLock();

    if (identifier == nullptr || connectionStore == nullptr)
        return;

    // One entry per input, in input order, taking the input's type and rate from the identifier;
    // moduleType is set to -1 on destination endpoints.
    for (int32_t i = 0; i < identifier->numInputs; ++i)
    {
        auto entry = std::make_unique<ConnectionEntry>();
        entry->destination.instanceKey = identifier->indexInProgram;
        entry->destination.moduleType = -1;
        entry->destination.portIndex = i;
        entry->destination.portType = identifier->getInputType (i);
        entry->destination.audioRate = identifier->isInputAudioRate (i);
        entry->dirty = true;
        connectionStore->addEntry (entry.release());
    }

    // The new entries have no connections, so the packed table does not change; only the live
    // lists and the signature are resized before the new dirty entries are bound.
    connectionStore->prepareLive();
    rebind();
}

int64_t ConnectionManagerBase::addConnection (const ModuleIdentifierBase* source, int32_t o,
                                              const ModuleIdentifierBase* destination, int32_t n)
{
    checkEditLock();

    // Every check comes before a port query or a table index, and before
    // anything is created: a refusal leaves ids and marks as they were.
    if (source == nullptr || destination == nullptr || connectionStore == nullptr || voice == nullptr)
        return -1;

    if (o < 0 || o >= source->numOutputs || n < 0 || n >= destination->numInputs)
        return -1;

    // The source type must be a valid row of the amount tables, and the destination type checked
    // below a valid column, so that computeAmount indexes inside them.
    const auto sourceType = source->getOutputType (o);
    if (sourceType < 0 || sourceType >= PortTypes::numSourceTypes)
        return -1;

    ConnectionEndpoint key;
    key.instanceKey = destination->indexInProgram;
    key.portIndex = n;

    // The entry is found by module index and input, so a destination whose module was never added
    // returns -1.
    auto* entry = connectionStore->findEntry (&key);
    if (entry == nullptr)
        return -1;

    if (entry->destination.portType < 0 || entry->destination.portType >= PortTypes::numDestinationTypes)
        return -1;

    // The connection owns this endpoint, whose type and rate feed computeAmount and the signature.
    auto endpoint = std::make_unique<ConnectionEndpoint>();
    endpoint->instanceKey = source->indexInProgram;
    endpoint->moduleType = source->moduleType;
    endpoint->portIndex = o;
    endpoint->portType = sourceType;
    endpoint->audioRate = source->isOutputAudioRate (o);

    // The voice answers null for modules or ports it does not hold. Both lookups must succeed
    // before the id is taken, so a refusal uses no id.
    const float* sourceValue = voice->getSourceOutput (endpoint.get());
    const int32_t* sourceActive = voice->getActiveFlag (endpoint->instanceKey);
    if (sourceValue == nullptr || sourceActive == nullptr)
        return -1;

    auto connection = std::make_unique<ModuleConnection>();
    connection->source = std::move (endpoint);
    connection->destination = entry->destination;
    connection->sourceValue = sourceValue;
    connection->sourceActive = sourceActive;
    // Ids come from this manager's counter, so voices that make the same calls in the same order
    // hand out the same ids.
    connection->connectionId = nextConnectionId++;

    const auto id = connection->connectionId;
    entry->connections.add (connection.release());
    // The entry's flat list is rebuilt before the pack, because packInputs copies every flat list
    // into the shared table and repoints all entries; only then is the entry marked and bound.
    entry->rebuildFlatInputs();
    connectionStore->packInputs();
    entry->dirty = true;

    rebind();
    return id;
}

void ConnectionManagerBase::removeConnection (int64_t connectionId)
{
    checkEditLock();

    if (connectionStore == nullptr)
        return;

    const int32_t numEntries = connectionStore->getNumEntries();

    for (int32_t i = 0; i < numEntries; ++i)
    {
        auto* entry = connectionStore->getEntry (i);
        if (entry == nullptr)
            continue;

        bool removed = false;
        // Walking backwards lets remove (c, true) delete a connection without skipping the next
        // one; every match in the entry goes, not only the first.
        for (int c = entry->connections.size(); --c >= 0;)
            if (entry->connections.getUnchecked (c)->connectionId == connectionId)
            {
                entry->connections.remove (c, true);
                removed = true;
            }
        // Only an entry that lost a connection needs its flat list rebuilt before the repack.
        if (removed)
            entry->rebuildFlatInputs();

        // Every entry is marked, whether or not it held the connection; the
        // module keeps reading the same entry, so no binding is needed here.
        entry->dirty = true;
    }

    // One repack after the scan repoints every entry and resets the live lists, whichever entries
    // changed.
    connectionStore->packInputs();
}

void ConnectionManagerBase::setConnectionAmount (int64_t connectionId, float x)
{
    // Without a store the amount is dropped.
    if (connectionStore != nullptr)
        connectionStore->setConnectionAmount (connectionId, x);
}
