#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void* countedAlloc (std::size_t size)
{
    if (armed)
        ++allocations;
    if (size == 0)
        size = 1;
    if (void* p = std::malloc (size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAlloc (std::size_t size, std::align_val_t al)
{
    if (armed)
        ++allocations;
    auto alignment = static_cast<std::size_t> (al);
    if (alignment < sizeof (void*))
        alignment = sizeof (void*);
    size = (size + alignment - 1) / alignment * alignment;
    if (size == 0)
        size = alignment;
    if (void* p = std::aligned_alloc (alignment, size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace testsupport
{
void AllocationCounter::arm() noexcept { armed = true; }
void AllocationCounter::disarm() noexcept { armed = false; }
bool AllocationCounter::isArmed() noexcept { return armed; }
std::size_t AllocationCounter::count() noexcept { return allocations; }
void AllocationCounter::reset() noexcept { allocations = 0; }
} // namespace testsupport

void* operator new (std::size_t size) { return countedAlloc (size); }
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAlloc (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAlloc (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t al) { return countedAlignedAlloc (size, al); }
void* operator new[] (std::size_t size, std::align_val_t al) { return countedAlignedAlloc (size, al); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
