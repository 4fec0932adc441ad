/*
 * Counts heap allocations per thread by replacing the global operator new and delete and, in glibc
 * builds without a sanitizer, malloc, calloc, realloc and the aligned allocators. Each replacement
 * calls one note function, which raises a thread-local count only while that thread's armed flag
 * is set; the AllocationCounter statics just read and write those two variables. The macro decides
 * who counts: when the C functions are replaced, operator new reaches malloc and is counted there,
 * so it must not count itself as well. Every operator delete releases memory with free, which
 * handles blocks from both malloc and aligned_alloc.
 */
#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// Besides operator new in all its forms, the C allocation functions are
// counted (JUCE's HeapBlock and Array allocate with malloc and realloc). They
// are replaced here and forward to glibc's own entry points. The sanitizers
// intercept the C functions themselves, so their builds count operator new
// only.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define ORVANE_COUNT_C_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  // Clang reports sanitizers through __has_feature, while GCC uses the macros tested above.
  #define ORVANE_COUNT_C_ALLOCATIONS 0
 #endif
#endif
#if ! defined (ORVANE_COUNT_C_ALLOCATIONS) && defined (__GLIBC__)
 // Only glibc's functions are replaced, since the replacements forward to its __libc_ entry
 // points.
 #define ORVANE_COUNT_C_ALLOCATIONS 1
#endif
#if ! defined (ORVANE_COUNT_C_ALLOCATIONS)
 // With any other C library only operator new is counted.
 #define ORVANE_COUNT_C_ALLOCATIONS 0
#endif

namespace
{
// Initial-exec TLS: reading the flags never allocates, even inside malloc.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool armed = false;
// The count survives arm and disarm and only reset clears it, so it can still be read after
// disarming.
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t allocations = 0;

inline void noteAllocation() noexcept
{
    if (armed)
        ++allocations;
}

// operator new goes through malloc; it counts itself only when malloc does not.
inline void noteNew() noexcept
{
    if (! ORVANE_COUNT_C_ALLOCATIONS)
        noteAllocation();
}

// Size 0 becomes 1 so that every new returns a distinct pointer. A failed malloc throws, and the
// nothrow forms turn that into null.
void* countedAlloc (std::size_t size)
{
    noteNew();
    if (size == 0)
        size = 1;
    if (void* p = std::malloc (size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAlloc (std::size_t size, std::align_val_t al)
{
    noteNew();
    auto alignment = static_cast<std::size_t> (al);
    // aligned_alloc takes no alignment below a pointer's size, e.g. 4 becomes 8 on a 64-bit
    // target.
    if (alignment < sizeof (void*))
        alignment = sizeof (void*);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires: 20 bytes
    // at alignment 16 become (20 + 15) / 16 * 16 = 32, and 0 becomes one alignment.
    size = (size + alignment - 1) / alignment * alignment;
    if (size == 0)
        size = alignment;
    if (void* p = std::aligned_alloc (alignment, size))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if ORVANE_COUNT_C_ALLOCATIONS
extern "C"
{
// These are glibc's own allocators, called directly so that the replacements below do not call
// themselves.
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* pointer, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size) noexcept
{
    // Every realloc counts as one, even one that shrinks a block.
    noteAllocation();
    return __libc_realloc (pointer, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
{
    // A bad alignment, e.g. 4 (below a pointer's size) or 24 (not a power of two), returns EINVAL
    // before anything is counted and leaves *out unchanged.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    noteAllocation();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    // An alignment of 0, or one that is not a power of two, fails with errno set and nothing
    // counted.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
    {
        errno = EINVAL;
        return nullptr;
    }

    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
} // extern "C"
#endif

namespace testsupport
{
// Each of these touches only the calling thread's flag and count.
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

// Every delete frees without counting, whatever size or alignment it is given.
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
