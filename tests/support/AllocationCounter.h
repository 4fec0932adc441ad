#pragma once

#include <cstddef>

namespace testsupport
{
// Counts heap allocations made by the current thread while armed: operator new
// in all its forms and, outside the sanitizer builds, malloc, calloc, realloc,
// posix_memalign, aligned_alloc and memalign. They are replaced in
// AllocationCounter.cpp; any executable linking this file counts allocations
// on every thread that arms it, and only there.
struct AllocationCounter
{
    static void arm() noexcept;
    static void disarm() noexcept;
    static bool isArmed() noexcept;
    static std::size_t count() noexcept;   // allocations on this thread since arm()
    static void reset() noexcept;
};

// Arms the counter for the current thread for the life of the object.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept { AllocationCounter::reset(); AllocationCounter::arm(); }
    ~ScopedAllocationCount() noexcept { AllocationCounter::disarm(); }
    std::size_t count() const noexcept { return AllocationCounter::count(); }

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
} // namespace testsupport
