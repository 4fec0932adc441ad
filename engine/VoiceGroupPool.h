#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// A few worker threads that render the note voices' groups of one slice
// beside the audio thread. The audio thread posts the slice once, then draws
// groups from the same atomic counter as the workers, so it never waits for a
// worker that has not woken up; it spins only for groups a worker has already
// claimed. Workers sleep on a futex between slices, never lock and never
// allocate; they only run inside a slice whose engine lock the audio thread
// holds. Which thread renders a group does not change its bits: each group
// touches only its own voices, and the voices publish in voice order after.
class VoiceGroupPool
{
public:
    static constexpr int maxWorkers = 3;

    // The workers for a process allowed to run on `allowedCpus` processors:
    // one fewer (the calling thread renders too), at most maxWorkers; none on
    // one processor.
    static int numWorkersFor (int allowedCpus) noexcept;

    // The processors the calling thread may run on (its affinity, which a
    // process started under `taskset` or in a cgroup cpuset inherits); the
    // hardware threads when the affinity cannot be read.
    static int allowedCpus() noexcept;

    // numWorkersFor (allowedCpus()).
    static int defaultNumWorkers() noexcept;

    // Voices per group for a slice of `numVoices` playing voices shared by
    // `threads` threads: the largest groups when one thread renders them all
    // (the lane kernels fullest), else an even share per thread, never fewer
    // than `smallest` nor more than `largest`.
    static int groupSizeFor (int numVoices, int threads, int smallest, int largest) noexcept;

    VoiceGroupPool();
    ~VoiceGroupPool();   // stops the workers

    // Starts `count` workers (clamped to 0..maxWorkers) with real-time
    // priority for a device running `blockSize`-sample periods at
    // `deviceRate`; where the system refuses real-time priority they run at
    // normal priority and one line says so on stderr. Stops any earlier
    // workers first. Never on the audio thread, never while run() is in
    // progress. Returns the number of workers running.
    int start (int count, double deviceRate, int blockSize);

    // Wakes the workers, lets them finish and joins them. Never while run()
    // is in progress.
    void stop();

    int getNumWorkers() const noexcept { return numWorkers; }

    // Whether the workers got real-time priority (false with none running).
    bool isRealtime() const noexcept { return realtime; }

    using GroupRender = void (*) (void* context, int group);

    // Audio thread: renders groups 0..numGroups-1 through render(context, g)
    // and returns once every group is done. Allocates nothing, locks nothing;
    // its only system call is the one wake-up of the sleeping workers.
    void run (GroupRender render, void* context, int numGroups) noexcept;

    // Tests read private state through this seam (tests/support/EngineTestSeams.h).
    struct TestSeam;

    VoiceGroupPool (const VoiceGroupPool&) = delete;
    VoiceGroupPool& operator= (const VoiceGroupPool&) = delete;

private:
    class Worker;

    // The claim word: slice generation (32 bits), number of groups (16 bits),
    // next group (16 bits). A worker that wakes late sees another generation
    // or no group left and claims nothing.
    static uint64_t pack (uint32_t generation, uint32_t groups, uint32_t next) noexcept
    {
        return (static_cast<uint64_t> (generation) << 32) | (static_cast<uint64_t> (groups & 0xffffu) << 16) | (next & 0xffffu);
    }

    // Claims the next group of the current slice; -1 when none is left.
    int claim() noexcept;
    void workerLoop() noexcept;

    std::unique_ptr<Worker> workers[maxWorkers];
    int numWorkers = 0;
    bool realtime = false;

    // The slice's job, written before the claim word is published.
    GroupRender jobRender = nullptr;
    void* jobContext = nullptr;
    uint32_t generation = 0;

    alignas (64) std::atomic<uint64_t> claimWord { 0 };
    alignas (64) std::atomic<int> doneByWorkers { 0 };
    alignas (64) std::atomic<uint32_t> wakeWord { 0 };   // the futex the workers sleep on
    std::atomic<bool> quit { false };
    std::atomic<uint64_t> groupsByWorkers { 0 };
};
