#pragma once

#include <pthread.h>

// A recursive mutex with priority inheritance: a thread holding it is raised
// to the priority of the highest thread waiting for it, so the audio thread is
// never held up behind a low-priority holder for longer than the holder's own
// edit. The engine's locks (arpeggiator, MIDI processor) are of this kind; the
// audio thread only ever try-locks them.
class RecursivePriorityMutex
{
public:
    RecursivePriorityMutex() noexcept
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init (&attributes);
        pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init (&mutex, &attributes);
        pthread_mutexattr_destroy (&attributes);
    }

    ~RecursivePriorityMutex() { pthread_mutex_destroy (&mutex); }

    void lock() const noexcept { pthread_mutex_lock (&mutex); }
    bool tryLock() const noexcept { return pthread_mutex_trylock (&mutex) == 0; }
    void unlock() const noexcept { pthread_mutex_unlock (&mutex); }

    // The names juce::GenericScopedLock expects.
    void enter() const noexcept { lock(); }
    bool tryEnter() const noexcept { return tryLock(); }
    void exit() const noexcept { unlock(); }

    RecursivePriorityMutex (const RecursivePriorityMutex&) = delete;
    RecursivePriorityMutex& operator= (const RecursivePriorityMutex&) = delete;

private:
    mutable pthread_mutex_t mutex;
};
