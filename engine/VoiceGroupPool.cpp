#include "engine/VoiceGroupPool.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <thread>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif

namespace
{
void futexWait (std::atomic<uint32_t>& word, uint32_t expected) noexcept
{
    // Returns at once when the word no longer holds `expected`; a spurious
    // return is harmless, the caller looks again.
    syscall (SYS_futex, reinterpret_cast<uint32_t*> (&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWakeAll (std::atomic<uint32_t>& word) noexcept
{
    syscall (SYS_futex, reinterpret_cast<uint32_t*> (&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

inline void pauseBriefly() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
} // namespace

//==============================================================================
class VoiceGroupPool::Worker final : public juce::Thread
{
public:
    Worker (VoiceGroupPool& owner, int index) : juce::Thread ("Orvane voice worker " + juce::String (index + 1)), pool (owner) {}

    ~Worker() override
    {
        stopThread (-1);
        // JUCE's join polls a flag of its own; this atomic makes the end of
        // run() visible to ThreadSanitizer before the object goes.
        if (started)
            while (! finished.load (std::memory_order_acquire))
                std::this_thread::yield();
    }

    void run() override
    {
        // The audio thread renders with denormals flushed; so must every
        // thread that renders its groups, or their bits would differ.
        {
            const juce::ScopedNoDenormals noDenormals;
            pool.workerLoop();
        }
        finished.store (true, std::memory_order_release);
    }

    bool started = false;   // set by the starting thread once the thread runs

private:
    std::atomic<bool> finished { false };
    VoiceGroupPool& pool;
};

//==============================================================================
int VoiceGroupPool::numWorkersFor (int allowedCpus) noexcept
{
    return std::clamp (allowedCpus - 1, 0, maxWorkers);
}

int VoiceGroupPool::allowedCpus() noexcept
{
    cpu_set_t set;
    CPU_ZERO (&set);
    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        return std::max (1, CPU_COUNT (&set));
    // More processors than a cpu_set_t holds, or no answer.
    return std::max (1, static_cast<int> (std::thread::hardware_concurrency()));
}

int VoiceGroupPool::defaultNumWorkers() noexcept
{
    return numWorkersFor (allowedCpus());
}

int VoiceGroupPool::groupSizeFor (int numVoices, int threads, int smallest, int largest) noexcept
{
    smallest = std::clamp (smallest, 1, largest);
    if (threads <= 1)
        return largest;
    const int share = (numVoices + threads - 1) / threads;
    return std::clamp (share, smallest, largest);
}

VoiceGroupPool::VoiceGroupPool() = default;

VoiceGroupPool::~VoiceGroupPool()
{
    stop();
}

int VoiceGroupPool::start (int count, double deviceRate, int blockSize)
{
    stop();

    count = std::clamp (count, 0, maxWorkers);
    if (count == 0)
        return 0;

    quit.store (false, std::memory_order_relaxed);

    juce::Thread::RealtimeOptions options;
    options.priority = 8;
    if (deviceRate > 0.0 && blockSize > 0)
        options.workDurationMs = static_cast<uint32_t> (std::max (1.0, 1000.0 * blockSize / deviceRate));

    bool refused = false;
    for (int i = 0; i < count; ++i)
    {
        auto worker = std::make_unique<Worker> (*this, i);
        bool started = worker->startRealtimeThread (options);
        if (! started)
        {
            refused = true;
            started = worker->startThread();
        }
        if (! started)
            break;

        worker->started = true;
        workers[numWorkers++] = std::move (worker);
    }

    realtime = numWorkers > 0 && ! refused;
    if (refused && numWorkers > 0)
        std::fprintf (stderr, "Orvane: real-time priority refused; %d voice worker thread(s) run at normal priority\n", numWorkers);

    return numWorkers;
}

void VoiceGroupPool::stop()
{
    if (numWorkers == 0)
        return;

    quit.store (true, std::memory_order_release);
    wakeWord.fetch_add (1, std::memory_order_release);
    futexWakeAll (wakeWord);

    for (auto& worker : workers)
        worker.reset();   // joins

    numWorkers = 0;
    realtime = false;
}

int VoiceGroupPool::claim() noexcept
{
    auto word = claimWord.load (std::memory_order_acquire);
    for (;;)
    {
        const auto groups = static_cast<uint32_t> ((word >> 16) & 0xffffu);
        const auto next = static_cast<uint32_t> (word & 0xffffu);
        if (static_cast<uint32_t> (word >> 32) != generation || next >= groups)
            return -1;
        if (claimWord.compare_exchange_weak (word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return static_cast<int> (next);
    }
}

void VoiceGroupPool::run (GroupRender render, void* context, int numGroups) noexcept
{
    if (numGroups <= 0)
        return;

    if (numWorkers == 0)
    {
        for (int g = 0; g < numGroups; ++g)
            render (context, g);
        return;
    }

    // The job first, then the claim word that publishes it, then one wake-up.
    jobRender = render;
    jobContext = context;
    doneByWorkers.store (0, std::memory_order_relaxed);
    ++generation;
    claimWord.store (pack (generation, static_cast<uint32_t> (numGroups), 0), std::memory_order_release);
    wakeWord.fetch_add (1, std::memory_order_release);
    futexWakeAll (wakeWord);

    int mine = 0;
    for (int g; (g = claim()) >= 0;)
    {
        render (context, g);
        ++mine;
    }

    // Whatever is left was claimed by a worker that is rendering it now.
    const int theirs = numGroups - mine;
    while (doneByWorkers.load (std::memory_order_acquire) < theirs)
        pauseBriefly();
}

void VoiceGroupPool::workerLoop() noexcept
{
    // A worker that starts late may first read the word after stop() moved
    // it; quit is set before the move, so it is seen here and not missed.
    uint32_t seen = wakeWord.load (std::memory_order_acquire);

    for (;;)
    {
        uint32_t now = seen;
        while (! quit.load (std::memory_order_acquire) && (now = wakeWord.load (std::memory_order_acquire)) == seen)
            futexWait (wakeWord, seen);

        if (quit.load (std::memory_order_acquire))
            return;
        seen = now;

        // The claim word names its own generation: a worker that woke late
        // for an earlier slice finds nothing to claim in it.
        auto word = claimWord.load (std::memory_order_acquire);
        for (;;)
        {
            const auto groups = static_cast<uint32_t> ((word >> 16) & 0xffffu);
            const auto next = static_cast<uint32_t> (word & 0xffffu);
            if (next >= groups)
                break;
            if (! claimWord.compare_exchange_weak (word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                continue;

            jobRender (jobContext, static_cast<int> (next));
            groupsByWorkers.fetch_add (1, std::memory_order_relaxed);
            doneByWorkers.fetch_add (1, std::memory_order_release);
            word = claimWord.load (std::memory_order_acquire);
        }
    }
}
