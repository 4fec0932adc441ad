#pragma once

#include "engine/RecursivePriorityMutex.h"
#include "framework/EngineLock.h"

// Taken by the audio thread once per 32-sample slice: it try-locks, in the lock
// order (MIDI processor, arpeggiator, engine), every lock given and holds them
// for the whole slice, so every locked operation the slice's code calls again
// is a recursive re-entry and never a wait. When any try-lock fails it releases
// what it took at once and the slice is rendered silent. A null lock is
// skipped (the synthesizer's own render has no MIDI processor lock to add).
class SliceGuard
{
public:
    SliceGuard (const RecursivePriorityMutex* midiProcessorLock,
                const RecursivePriorityMutex* arpeggiatorLock,
                const EngineLock* engineLock) noexcept
    {
        if (midiProcessorLock != nullptr)
        {
            if (! midiProcessorLock->tryLock())
                return;
            midi = midiProcessorLock;
        }

        if (arpeggiatorLock != nullptr)
        {
            if (! arpeggiatorLock->tryLock())
            {
                release();
                return;
            }
            arpeggiator = arpeggiatorLock;
        }

        if (engineLock != nullptr)
        {
            if (! engineLock->tryEnter())
            {
                release();
                return;
            }
            engine = engineLock;
        }

        locked = true;
    }

    ~SliceGuard() { release(); }

    // True when every lock given is held for this slice.
    bool isLocked() const noexcept { return locked; }

    SliceGuard (const SliceGuard&) = delete;
    SliceGuard& operator= (const SliceGuard&) = delete;

private:
    void release() noexcept
    {
        // Reverse order of taking.
        if (engine != nullptr)
            engine->exit();
        if (arpeggiator != nullptr)
            arpeggiator->unlock();
        if (midi != nullptr)
            midi->unlock();

        engine = nullptr;
        arpeggiator = nullptr;
        midi = nullptr;
        locked = false;
    }

    const RecursivePriorityMutex* midi = nullptr;
    const RecursivePriorityMutex* arpeggiator = nullptr;
    const EngineLock* engine = nullptr;
    bool locked = false;
};
