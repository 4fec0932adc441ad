#pragma once

#include <atomic>

class ZEKMessage;

// Receiver of bus messages. A listener that is not listening stays registered
// but every delivery skips it.
class ZEKMessageListener
{
public:
    ZEKMessageListener() noexcept = default;
    virtual ~ZEKMessageListener() = default;

    // The status is for the listener's own callers; the bus ignores it.
    virtual long handleZEKMessage (ZEKMessage* message) = 0;

    virtual bool isListening() const { return listening.load (std::memory_order_relaxed); }
    virtual void startListening() { listening.store (true, std::memory_order_relaxed); }
    virtual void stopListening() { listening.store (false, std::memory_order_relaxed); }

    ZEKMessageListener (const ZEKMessageListener&) = delete;
    ZEKMessageListener& operator= (const ZEKMessageListener&) = delete;

private:
    // Read on the audio thread during direct deliveries, written on the message thread.
    std::atomic<bool> listening { true };
};
