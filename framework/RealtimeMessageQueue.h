#pragma once

#include "framework/ZEKMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The bounded lock-free queue behind the real-time route: marked (audio)
// threads push copies of queued messages with the sending broadcaster's id,
// the message thread pops them. Pushing never blocks and never allocates; a
// full queue drops the new entry and counts it. Several producers are safe,
// there is exactly one consumer (the message thread).
class RealtimeMessageQueue
{
public:
    static constexpr std::size_t capacity = 4096;

    struct Entry
    {
        MessageData data;
        uint64_t broadcasterId = 0;
    };

    // The process-wide queue; its storage is part of the object, so the first
    // call allocates nothing.
    static RealtimeMessageQueue& getInstance() noexcept;

    bool push (const MessageData& data, uint64_t broadcasterId) noexcept;
    bool pop (Entry& out) noexcept;   // consumer side only

    // Entries dropped because the queue was full, since the process started.
    uint64_t getNumDropped() const noexcept { return dropped.load (std::memory_order_relaxed); }

    // Entries waiting; exact only while no producer is pushing.
    std::size_t getNumPending() const noexcept;

    // The consumer's wake-up: a file descriptor (an eventfd, -1 where there is
    // none) that becomes readable when a push finds the queue's consumer not
    // yet woken. A push writes to it at most once per wake, without blocking;
    // the consumer calls takeWake() and then pops everything waiting.
    int getWakeFd() const noexcept { return wakeFd; }
    void takeWake() noexcept;
    // Makes the consumer look again (e.g. after a bounded drain left entries).
    void wake() noexcept;

    RealtimeMessageQueue() noexcept;
    RealtimeMessageQueue (const RealtimeMessageQueue&) = delete;
    RealtimeMessageQueue& operator= (const RealtimeMessageQueue&) = delete;

private:
    static_assert ((capacity & (capacity - 1)) == 0, "capacity must be a power of two");
    static constexpr std::size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        Entry entry;
    };

    Cell cells[capacity];
    alignas (64) std::atomic<std::size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<std::size_t> dequeuePosition { 0 };
    alignas (64) std::atomic<uint64_t> dropped { 0 };
    alignas (64) std::atomic<bool> wakePending { false };
    int wakeFd = -1;
};
