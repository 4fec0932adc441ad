/* Preloaded by scripts/plugin-overhead.sh: the program sees one processor,
   so the engine starts no voice workers and renders every voice on the
   calling thread. That thread's CPU time is then the block's whole cost,
   which neither preemption nor a worker's spin-wait under load can inflate. */
int get_nprocs (void)
{
    return 1;
}
