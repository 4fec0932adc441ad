#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The engine lock: a recursive mutex with priority inheritance (JUCE's
// CriticalSection on Linux), owned by the synthesizer. The render takes it
// with tryEnter once per slice and renders silence when it cannot; message
// thread edits hold it only for the edit itself. It knows its owner thread so
// that structural edits can check that they are made under it.
class EngineLock
{
public:
    EngineLock() = default;

    void enter() const noexcept
    {
        section.enter();
        noteEntered();
    }

    bool tryEnter() const noexcept
    {
        if (! section.tryEnter())
            return false;
        noteEntered();
        return true;
    }

    void exit() const noexcept
    {
        if (--depth == 0)
            owner.store (nullptr, std::memory_order_release);
        section.exit();
    }

    bool isHeldByCurrentThread() const noexcept
    {
        return owner.load (std::memory_order_acquire) == juce::Thread::getCurrentThreadId();
    }

    using ScopedLockType = juce::GenericScopedLock<EngineLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<EngineLock>;

    EngineLock (const EngineLock&) = delete;
    EngineLock& operator= (const EngineLock&) = delete;

private:
    void noteEntered() const noexcept
    {
        if (depth++ == 0)
            owner.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
    }

    juce::CriticalSection section;
    mutable std::atomic<juce::Thread::ThreadID> owner { nullptr };
    mutable int depth = 0;   // touched only by the thread holding the section
};
