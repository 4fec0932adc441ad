#pragma once

// CPU time of the threads that render a block: the calling (audio) thread and
// the engine's voice workers. Unlike process CPU time it leaves out the other
// threads of the process (the plug-in's own message thread polls every
// millisecond); unlike wall time it does not grow while a thread is
// preempted, so other programs on a busy machine leave it nearly alone.
// Both block benches report it: the wrapper's own work is all on the
// calling thread.

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <time.h>

namespace benchclock
{
inline int64_t threadCpuNanoseconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The threads of this process, by task id.
inline std::set<std::string> taskIds()
{
    std::set<std::string> ids;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ids.insert (entry->d_name);
        closedir (dir);
    }
    return ids;
}

// The threads that prepareToPlay starts: the voice workers (their names are
// too long for Linux to take, so they are told apart this way).
struct VoiceWorkers
{
    void beforePrepare() { before = taskIds(); }
    void afterPrepare()
    {
        workers.clear();
        for (const auto& id : taskIds())
            if (before.count (id) == 0)
                workers.insert (id);
    }

    // The calling thread's CPU time plus the workers' (their scheduler run
    // time), in nanoseconds.
    int64_t renderCpuNanoseconds() const
    {
        int64_t total = threadCpuNanoseconds();
        for (const auto& id : workers)
        {
            int64_t runNanoseconds = 0;
            std::ifstream ("/proc/self/task/" + id + "/schedstat") >> runNanoseconds;
            total += runNanoseconds;
        }
        return total;
    }

    std::set<std::string> before, workers;
};
} // namespace benchclock
