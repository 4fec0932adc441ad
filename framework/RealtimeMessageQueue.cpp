#include "framework/RealtimeMessageQueue.h"

#if defined(__linux__)
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

// A bounded multi-producer queue with a sequence number per cell: a producer
// claims a slot by advancing enqueuePosition, fills it and then publishes it by
// storing the cell's sequence; the consumer reads a cell only once published.

RealtimeMessageQueue& RealtimeMessageQueue::getInstance() noexcept
{
    static RealtimeMessageQueue queue;
    return queue;
}

RealtimeMessageQueue::RealtimeMessageQueue() noexcept
{
    for (std::size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
#if defined(__linux__)
    wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
#endif
}

void RealtimeMessageQueue::wake() noexcept
{
    // One write per wake: the flag stays set until the consumer takes the
    // wake, so a burst of pushes costs one non-blocking write, and a write
    // that finds the counter full (it never is) is simply dropped.
    if (wakeFd >= 0 && ! wakePending.exchange (true, std::memory_order_acq_rel))
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }
}

void RealtimeMessageQueue::takeWake() noexcept
{
    if (wakeFd < 0)
        return;
    uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read (wakeFd, &count, sizeof (count));
    // Acquire: what a push published before it found the flag set is seen
    // by the pops that follow.
    wakePending.exchange (false, std::memory_order_acq_rel);
}

bool RealtimeMessageQueue::push (const MessageData& data, uint64_t broadcasterId) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);
    Cell* cell = nullptr;

    for (;;)
    {
        cell = &cells[position & mask];
        const auto sequence = cell->sequence.load (std::memory_order_acquire);
        const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }

    cell->entry.data = data;
    cell->entry.broadcasterId = broadcasterId;
    cell->sequence.store (position + 1, std::memory_order_release);
    wake();
    return true;
}

bool RealtimeMessageQueue::pop (Entry& out) noexcept
{
    const auto position = dequeuePosition.load (std::memory_order_relaxed);
    auto& cell = cells[position & mask];
    const auto sequence = cell.sequence.load (std::memory_order_acquire);

    if ((std::intptr_t) sequence - (std::intptr_t) (position + 1) < 0)
        return false;   // empty, or the next entry is not published yet

    out = cell.entry;
    cell.sequence.store (position + capacity, std::memory_order_release);
    dequeuePosition.store (position + 1, std::memory_order_relaxed);
    return true;
}

std::size_t RealtimeMessageQueue::getNumPending() const noexcept
{
    const auto in = enqueuePosition.load (std::memory_order_relaxed);
    const auto out = dequeuePosition.load (std::memory_order_relaxed);
    return in >= out ? in - out : 0;
}
