// Compiled once per instruction set by Highway for the lane count; the rest
// once.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/SimdTargets.cpp"
#include "dsp/SimdTargets.h"   // IWYU pragma: keep (the disabled targets)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace simd
{
namespace HWY_NAMESPACE
{
int DoubleLanes()
{
    return static_cast<int> (hwy::HWY_NAMESPACE::Lanes (hwy::HWY_NAMESPACE::ScalableTag<double>()));
}
} // namespace HWY_NAMESPACE
} // namespace simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace simd
{
HWY_EXPORT (DoubleLanes);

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

int doubleLanes() { return HWY_DYNAMIC_DISPATCH (DoubleLanes)(); }
} // namespace simd
#endif
