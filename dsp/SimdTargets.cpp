#include "dsp/SimdTargets.h"

#include "hwy/highway.h"

namespace simd
{
std::vector<int64_t> runnableTargets()
{
    std::vector<int64_t> targets;
    const int64_t all = hwy::SupportedTargets() & HWY_TARGETS;
    for (int64_t bit = int64_t { 1 } << 62; bit != 0; bit >>= 1)
        if ((all & bit) != 0)
            targets.push_back (bit);
    return targets;
}

const char* targetName (int64_t target) { return hwy::TargetName (target); }

void forceTarget (int64_t target)
{
    hwy::SetSupportedTargetsForTest (target);
    hwy::GetChosenTarget().Update (hwy::SupportedTargets());
}

int64_t currentTarget()
{
    const int64_t all = hwy::SupportedTargets() & HWY_TARGETS;
    return all & -all;   // the lowest bit is the best target
}
} // namespace simd
