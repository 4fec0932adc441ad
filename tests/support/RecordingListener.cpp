/*
 * Records each handled message into a vector reserved at construction, under a spin lock: its
 * data, its pointer, the delivering thread, whether that was the message thread, and a
 * process-wide sequence number. total counts every message, including those past capacity, and
 * clear resets both.
 */
#include "tests/support/RecordingListener.h"

#include <juce_events/juce_events.h>

namespace testsupport
{
uint64_t nextEventSequence() noexcept
{
    static std::atomic<uint64_t> sequence { 0 };
    // Pre-increment, so the first number handed out is 1 and a sequence of 0 means never set.
    return ++sequence;
}

RecordingListener::RecordingListener (std::size_t capacity, long resultToReturn)
    : result (resultToReturn)
{
    records.reserve (capacity);
}

long RecordingListener::handleZEKMessage (ZEKMessage* message)
{
    ReceivedMessage r;
    r.data = message->getData();
    r.address = message;
    r.thread = juce::Thread::getCurrentThreadId();
    r.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    r.sequence = nextEventSequence();

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        // Once the reserved capacity is full, push_back would reallocate, so later messages are
        // skipped to keep handling free of allocation.
        if (records.size() < records.capacity())
            records.push_back (r);
    }
    // Atomic and outside the lock; it counts every message, recorded or not.
    ++total;

    if (onMessage)
        onMessage (message);
    return result;
}

std::vector<ReceivedMessage> RecordingListener::received() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Returns a copy made under the lock, so the caller can read it while recording goes on.
    return records;
}

void RecordingListener::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    records.clear();
    total = 0;
}
} // namespace testsupport
