#pragma once

#include "framework/ZEKMessage.h"
#include "framework/ZEKMessageListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport
{
// A process-wide counter that orders events seen by different listeners.
uint64_t nextEventSequence() noexcept;

struct ReceivedMessage
{
    MessageData data;
    const ZEKMessage* address = nullptr;
    juce::Thread::ThreadID thread = nullptr;
    bool onMessageThread = false;
    uint64_t sequence = 0;
};

// Records every message it handles, from any thread. Its storage is reserved
// up front, so recording allocates nothing (usable on a counted audio thread)
// until `capacity` messages; later ones are only counted.
class RecordingListener : public ZEKMessageListener
{
public:
    explicit RecordingListener (std::size_t capacity = 16384, long result = 0);

    long handleZEKMessage (ZEKMessage* message) override;

    std::vector<ReceivedMessage> received() const;
    std::size_t count() const noexcept { return total.load(); }
    void clear();

    // Runs inside handleZEKMessage after recording, on the delivering thread.
    std::function<void (ZEKMessage*)> onMessage;

private:
    mutable juce::SpinLock lock;
    std::vector<ReceivedMessage> records;
    std::atomic<std::size_t> total { 0 };
    const long result;
};
} // namespace testsupport
