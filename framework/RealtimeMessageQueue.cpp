#include "framework/RealtimeMessageQueue.h"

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
