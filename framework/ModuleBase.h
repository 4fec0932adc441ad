#pragma once

#include <cstdint>

#include "framework/LiveInputs.h"

class ConnectionStore;
class ModuleConfig;
class ModuleIdentifierBase;
struct ConnectionEntry;

// A module's switch (0 off, 1 on; only 1 counts as on), read and written as
// an int32_t. A module filed in a voice also writes it into its place in the
// voice's switch table (mirrorInto), so the table never needs copying from
// the modules before a block: however the switch is set, the next block sees
// it.
class ModuleSwitch
{
public:
    ModuleSwitch() = default;
    ModuleSwitch (int32_t state) noexcept : value (state) {}

    ModuleSwitch& operator= (int32_t state) noexcept
    {
        value = state;
        if (mirror != nullptr)
            *mirror = state;
        return *this;
    }

    operator int32_t() const noexcept { return value; }

    // The switch itself, for a reader that keeps its address.
    const int32_t* address() const noexcept { return &value; }

    // From now on every write also goes to `flag` (null: no longer), which
    // takes the current state at once.
    void mirrorInto (int32_t* flag) noexcept
    {
        mirror = flag;
        if (flag != nullptr)
            *flag = value;
    }

    // Another switch's state; the mirror stays this switch's own.
    ModuleSwitch& operator= (const ModuleSwitch& other) noexcept { return *this = other.value; }
    ModuleSwitch (const ModuleSwitch&) = delete;

private:
    int32_t value = 0;
    int32_t* mirror = nullptr;   // the voice's, not owned
};

// The base of every DSP module. A voice drives its modules one block at a
// time; the fields below are the timing and tuning context the voices write
// into each module (inside the render or under the engine lock) and the
// modules read while processing.
class ModuleBase
{
public:
    static constexpr int32_t maxBlockLength = 128;

    ModuleBase() = default;
    virtual ~ModuleBase() = default;

    // Returns the module's state (phases, delay lines, outputs) to its start.
    virtual void reset() = 0;

    // Keeps the configuration in `config`.
    virtual void setConfig (ModuleConfig* newConfig) = 0;

    // The storage of an output port: one float for a control-rate output, the
    // first of 128 floats for an audio-rate output.
    virtual float* getOutput (int32_t port) = 0;

    // Keeps the connection list bound to an input.
    virtual void setInput (int32_t port, ConnectionEntry* entry) = 0;

    // Only the input bus uses external sources; others ignore them.
    virtual void setExternalInput (const float* source, int32_t channel);

    // Adds the connections of one input's list into the target that the module
    // prepared (a cleared block or 0.0). Runs on the audio thread for every
    // input of every active module: it allocates nothing, locks nothing and
    // makes one pass over the entry's flat list (ConnectionEntry::flat),
    // adding in the order the connections were made.
    virtual void sumInputs (ConnectionEntry* list, float* target);

    // Binds input `port`'s entry of a store whose entries sit side by side
    // (ConnectionStore::entriesAreContiguous), port 0 first: while the store's
    // live lists are ready, sumInputs reads an input's live connections
    // instead of walking its flat list. Entries that do not follow each other
    // in port order, or a null store, leave the module on the flat lists.
    void bindLiveInput (const ConnectionStore* store, int32_t port, const ConnectionEntry* entry) noexcept;

    // The live stretch of one of this module's entries while its store's
    // live lists are ready; null otherwise. It reads only the module and the
    // lists: the entry's place among the module's follows from its address.
    const LiveInput* findLiveInput (const ConnectionEntry* list) const noexcept
    {
        if (liveLists == nullptr || ! liveLists->ready || list == nullptr)
            return nullptr;
        const auto offset = reinterpret_cast<uintptr_t> (list) - reinterpret_cast<uintptr_t> (firstLiveEntry);
        const auto port = offset / liveEntrySize;
        if (offset != port * liveEntrySize || port >= static_cast<uintptr_t> (numLiveInputs))
            return nullptr;
        const auto id = static_cast<int64_t> (firstLiveEntryId) + static_cast<int64_t> (port);
        return id < liveLists->numInputs ? liveLists->inputs + id : nullptr;
    }

    // The live connections of a stretch that findLiveInput gave.
    const LiveConnection* liveConnectionsOf (const LiveInput& input) const noexcept
    {
        return liveLists->connections + input.first;
    }

    // Clears the first blockLength floats of a block (at most 128, at least 1).
    virtual void clearBlock (float* block);

    // Prepares the module for the new state and keeps it in `active`.
    virtual void setActive (int32_t state) = 0;

    virtual void getActive (int32_t* out);

    // Keeps the rate and derives the rate fields from it and rateFactor.
    virtual void setSampleRate (double rate);

    // Renders blockLength samples into the outputs.
    virtual void process() = 0;

    double effectiveSampleRate = 88200.0;            // sampleRate * rateFactor
    double samplePeriod = 1.0 / 88200.0;             // 1 / effectiveSampleRate
    double blockDuration = 32.0 / 88200.0;           // blockLength / sampleRate (the nominal rate)
    double rateFactor = 1.0;                         // 0.5 for the program voice in economy mode
    double sampleRate = 88200.0;                     // the rate last given to setSampleRate
    double tempo = 120.0;                            // beats per minute
    float detuneSpread = 0.0f;                       // fixed detune offset given by the factory
    float globalDetune = 0.0f;
    float masterTune = 1.0f;                         // frequency multiplier
    int32_t blockLength = 64;                        // samples per process call, at most 128
    int32_t econMode = 0;
    int64_t transportPosition = 0;                   // host position in samples at the module's rate
    bool timelineSync = false;
    bool transportPlaying = false;
    ModuleIdentifierBase* moduleIdentifier = nullptr;   // not owned
    ModuleSwitch active;                             // 0 off, 1 on
    ModuleConfig* config = nullptr;                  // not owned

    ModuleBase (const ModuleBase&) = delete;
    ModuleBase& operator= (const ModuleBase&) = delete;

private:
    static const uintptr_t liveEntrySize;               // sizeof (ConnectionEntry)
    const LiveLists* liveLists = nullptr;              // the store's, not owned
    const ConnectionEntry* firstLiveEntry = nullptr;   // the entry of input 0
    int32_t firstLiveEntryId = 0;
    int32_t numLiveInputs = 0;                         // -1: a binding did not fit
};
