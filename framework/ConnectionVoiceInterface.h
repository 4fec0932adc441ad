#pragma once

#include <cstdint>

struct ConnectionEndpoint;
struct ConnectionEntry;

// What a connection manager needs of the voice that owns it. The voice
// answers null for a module index or port it does not hold.
class ConnectionVoiceInterface
{
public:
    virtual ~ConnectionVoiceInterface() = default;

    // The storage of the source's output (getOutput of the module at the
    // endpoint's instanceKey, with its portIndex).
    virtual float* getSourceOutput (const ConnectionEndpoint* source) = 0;

    // The address of the `active` field of the module at that index.
    virtual const int32_t* getActiveFlag (int64_t instanceKey) = 0;

    // setInput (portIndex, entry) on the module at the endpoint's instanceKey.
    virtual void bindModuleInput (const ConnectionEndpoint* destination, ConnectionEntry* entry) = 0;
};
