#pragma once

#include "framework/ConnectionManager.h"

#include <cstdint>

// The connection store of the note and program voices: its entries live in
// one fixed table made with the store, so no growable array is touched once
// the voices are built. One entry per module input: 203 in a note voice, 96
// in the program voice.
class OrvaneConnectionStore final : public ConnectionStore
{
public:
    static constexpr int32_t capacity = 345;

    explicit OrvaneConnectionStore (ConnectionManagerBase* owner) noexcept : ConnectionStore (owner) {}

    // Deletes every entry of the table with its connections.
    ~OrvaneConnectionStore() override;

    // Appends the entry to the table and numbers it. A null entry is ignored;
    // an entry beyond the capacity is deleted (nothing can reach it).
    void addEntry (ConnectionEntry* entry) override;

    ConnectionEntry* findEntry (const ConnectionEndpoint* key) const override;

    // Table entry i, or null outside the filled part.
    ConnectionEntry* getEntry (int32_t i) const override;

    int32_t getNumEntries() const override;

private:
    ConnectionEntry* table[capacity] {};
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
