#pragma once

#include <atomic>
#include <cstdint>

// A voice's input lists as its render reads them: for every module input the
// connections whose source module is switched on (flag 1), in the order they
// were made, with their amounts copied. The voice resolves them again when a
// switch, a list or an amount changed (ConnectionStore::resolveLive,
// refreshLiveAmounts), so a block's input sums skip the switched-off sources
// and read no connection object.

struct LiveConnection
{
    const float* source = nullptr;
    const std::atomic<float>* amountSource = nullptr;   // where `amount` is copied from
    float amount = 0.0f;
    int16_t sourceAudioRate = 0;
    int16_t sourceModuleType = -1;
};

// The live connections of one input: connections[first, first + count).
struct LiveInput
{
    int32_t first = 0;
    int16_t count = 0;
    int16_t audioRate = 0;   // the destination's: 1 for a block, 0 for one value
};

// A store's live lists, by entry id; read only while `ready` is set, which the
// voice does around the blocks it renders after resolving them.
struct LiveLists
{
    const LiveInput* inputs = nullptr;
    int32_t numInputs = 0;
    const LiveConnection* connections = nullptr;
    bool ready = false;
};
