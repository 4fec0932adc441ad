#pragma once

#include "framework/ModuleConnections.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

class ConnectionManagerBase;
class ConnectionVoiceInterface;
class EngineLock;
class ModuleIdentifierBase;

// The entries of a voice's modulation routing, one per module input. The
// entry operations are virtual so that a derived store can keep its entries in
// storage of its own; everything else goes through them.
class ConnectionStore
{
public:
    explicit ConnectionStore (ConnectionManagerBase* owner) noexcept : manager (owner) {}

    // Deletes every entry with every connection in it.
    virtual ~ConnectionStore() = default;

    // Appends the entry, takes ownership and numbers it. A null entry is ignored.
    virtual void addEntry (ConnectionEntry* entry);

    // The first entry whose destination has the key's instanceKey and
    // portIndex, or null.
    virtual ConnectionEntry* findEntry (const ConnectionEndpoint* key) const;

    // The entry with that entryId, or null.
    virtual ConnectionEntry* getEntry (int32_t id) const;

    virtual int32_t getNumEntries() const;

    // Scales the knob value x through the amount tables into every connection
    // with that id; an unknown id changes nothing. Takes no lock and allocates
    // nothing: the amount is an atomic the render reads.
    void setConnectionAmount (int64_t connectionId, float x);

    // Copies the flat lists of every entry, in entry order, into one table and
    // points the entries there, so that a voice's input sums read one run of
    // memory instead of a list per input. The manager calls it after every
    // edit of a list, under the engine lock (it allocates only beyond the
    // room reserved with reservePackedInputs).
    void packInputs();
    void reservePackedInputs (int count);

    // True when the entries sit side by side in one array in id order, so
    // that a module can find its inputs' live stretches from its entries'
    // addresses without reading them (ModuleBase::bindLiveInput).
    virtual bool entriesAreContiguous() const noexcept { return false; }

    // Sizes the live lists (LiveInputs.h) to the entries and every connection
    // of the flat lists. Off the audio thread, after every edit (it may
    // allocate); the lists must be resolved again before they are used.
    void prepareLive();

    // Audio thread: fills the live lists from the flat lists, keeping the
    // connections whose source's switch reads 1, in order, with their
    // amounts. Allocates nothing.
    void resolveLive() noexcept;

    // Audio thread: copies every live connection's amount again.
    void refreshLiveAmounts() noexcept;

    // Changes with every edit of the entries or of a list, and with every
    // amount set through setConnectionAmount.
    uint64_t getLayoutVersion() const noexcept { return layoutVersion; }
    uint64_t getAmountVersion() const noexcept { return amountVersion.load (std::memory_order_acquire); }

    // The view of the live lists the modules read; `ready` is set by the
    // voice around the blocks it renders after resolving them.
    LiveLists live;

    // What the connections are, apart from the voice they belong to: per
    // entry its number of connections, then each connection's source module
    // index, output, rate flag and module type. Two voices whose signatures
    // are equal have the same wiring. Made with the live lists.
    const std::vector<int32_t>& getLayoutSignature() const noexcept { return layoutSignature; }

    ConnectionManagerBase* manager = nullptr;
    juce::OwnedArray<ConnectionEntry> entries;
    int64_t nextEntryId = 0;
    std::vector<FlatInput> packedInputs;

    std::vector<LiveInput> liveInputs;
    std::vector<LiveConnection> liveConnections;
    std::vector<int32_t> layoutSignature;
    uint64_t layoutVersion = 0;
    std::atomic<uint64_t> amountVersion { 0 };

    ConnectionStore (const ConnectionStore&) = delete;
    ConnectionStore& operator= (const ConnectionStore&) = delete;
};

// A voice's modulation routing. The voice makes the same calls in the same
// order in every voice of a kind, so their connection ids stay in step.
//
// The manager takes no lock itself. Structural edits (addModule,
// addConnection, removeConnection) must be made under the engine lock, which
// keeps them apart from the render; in debug builds they check that the lock
// given here is held by the calling thread. A manager without a lock skips
// the check.
class ConnectionManagerBase
{
public:
    explicit ConnectionManagerBase (ConnectionVoiceInterface* owningVoice, const EngineLock* lock = nullptr) noexcept
        : voice (owningVoice), engineLock (lock)
    {
    }

    // Deletes the store (and with it every entry and connection).
    virtual ~ConnectionManagerBase();

    // Makes a new empty store owned by this manager and returns it; a derived
    // manager returns a derived store. Replaces any earlier store.
    virtual ConnectionStore* createConnectionStore();

    // Creates and binds the entries of every input of the module.
    virtual void addModule (ModuleIdentifierBase* identifier);

    // Connects output o of the source module to input n of the destination
    // with amount 0 and returns the new connection id. A request that does not
    // name existing ports of modules the voice holds returns -1 and changes
    // nothing (no id used, no entry marked).
    int64_t addConnection (const ModuleIdentifierBase* source, int32_t o,
                           const ModuleIdentifierBase* destination, int32_t n);

    // Deletes every connection with that id and marks every entry for binding.
    void removeConnection (int64_t connectionId);

    // Forwards to the store.
    void setConnectionAmount (int64_t connectionId, float x);

    ConnectionStore* getConnectionStore() const noexcept { return connectionStore.get(); }
    const EngineLock* getEngineLock() const noexcept { return engineLock; }

    std::unique_ptr<ConnectionStore> connectionStore;
    ConnectionVoiceInterface* voice = nullptr;   // not owned
    int64_t nextConnectionId = 0;

    ConnectionManagerBase (const ConnectionManagerBase&) = delete;
    ConnectionManagerBase& operator= (const ConnectionManagerBase&) = delete;

protected:
    // Binds every dirty entry to its module input again and clears its mark.
    void rebind();

    // Debug builds: structural edits must hold the engine lock.
    void checkEditLock() const;

private:
    const EngineLock* engineLock = nullptr;
};
