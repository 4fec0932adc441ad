#pragma once

#include "framework/ConnectionManager.h"

#include <cstdint>
#include <memory>

// The connection store of the note and program voices: its entries live in
// one fixed table made with the store, so no growable array is touched once
// the voices are built, and side by side in entry order, so the render's
// input sums read them as one run. One entry per module input: 203 in a note
// voice, 96 in the program voice.
class OrvaneConnectionStore final : public ConnectionStore
{
public:
    static constexpr int32_t capacity = 345;

    explicit OrvaneConnectionStore (ConnectionManagerBase* owner) noexcept : ConnectionStore (owner) {}

    // Deletes every entry of the table with its connections.
    ~OrvaneConnectionStore() override;

    // Moves the entry into the table, deletes the given object and numbers the
    // table's copy. A null entry is ignored; an entry beyond the capacity is
    // deleted (nothing can reach it).
    void addEntry (ConnectionEntry* entry) override;

    ConnectionEntry* findEntry (const ConnectionEndpoint* key) const override;

    // Table entry i, or null outside the filled part.
    ConnectionEntry* getEntry (int32_t i) const override;

    int32_t getNumEntries() const override;

    bool entriesAreContiguous() const noexcept override { return true; }

private:
    std::unique_ptr<ConnectionEntry[]> table { new ConnectionEntry[capacity] };
    int64_t numEntries = 0;
};

// The connection manager of the note and program voices: a base manager that
// makes an OrvaneConnectionStore.
class OrvaneConnectionManager final : public ConnectionManagerBase
{
public:
    using ConnectionManagerBase::ConnectionManagerBase;

    ConnectionStore* createConnectionStore() override;
};
