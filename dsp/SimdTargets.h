#pragma once

#include <cstdint>
#include <vector>

// The instruction sets the lane kernels are compiled for, and a switch for
// the tests to run them on each in turn. The kernels keep vectors in arrays,
// which the scalable-vector targets do not allow; those are left out.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#endif

namespace simd
{
// Every compiled target this processor can run, best last.
std::vector<int64_t> runnableTargets();
const char* targetName (int64_t target);
// Makes the kernels use `target` from now on; 0 returns to the best one.
// For tests and benchmarks only: never while a render runs.
void forceTarget (int64_t target);
// The target the kernels use now.
int64_t currentTarget();
// The doubles in one of its vectors: the voices a lane kernel renders at once.
int doubleLanes();
} // namespace simd
