/* Preloaded by scripts/plugin-overhead.sh: the program sees one processor,
   so the engine starts no voice workers and renders every voice on the
   calling thread. That thread's CPU time is then the block's whole cost,
   which neither preemption nor a worker's spin-wait under load can inflate.
   The engine sizes its workers by the processors a thread may run on; the
   threads still run where they may, only the answer names one processor. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

int get_nprocs (void)
{
    return 1;
}

int sched_getaffinity (pid_t pid, size_t size, cpu_set_t* mask)
{
    int (*real) (pid_t, size_t, cpu_set_t*) = (int (*) (pid_t, size_t, cpu_set_t*)) dlsym (RTLD_NEXT, "sched_getaffinity");
    if (real == 0)
        return -1;
    const int result = real (pid, size, mask);
    if (result != 0)
        return result;

    /* Only the first processor of the mask stays. */
    int first = -1;
    for (int cpu = 0; cpu < (int) (8 * size) && first < 0; ++cpu)
        if (CPU_ISSET_S (cpu, size, mask))
            first = cpu;
    CPU_ZERO_S (size, mask);
    if (first >= 0)
        CPU_SET_S (first, size, mask);
    return 0;
}
