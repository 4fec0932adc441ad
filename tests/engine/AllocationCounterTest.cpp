#include "tests/support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace allocation_counter_test
{
namespace
{
// Keeps the compiler from pairing and removing an allocation and its release.
void* volatile sink = nullptr;

void release (void* p)
{
    sink = p;
    std::free (sink);
}

bool countsCFunctions()
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}
} // namespace

// Every allocation route JUCE and the standard library use on the audio path.
TEST (AllocationCounter, CountsEveryAllocationFunction)
{
    struct Case
    {
        const char* name;
        bool cFunction;
        void (*allocate)();
    };

    const Case cases[] = {
        { "operator new", false, [] { auto* p = new int (1); sink = p; delete static_cast<int*> (sink); } },
        { "operator new[]", false, [] { auto* p = new int[4]; sink = p; delete[] static_cast<int*> (sink); } },
        { "aligned new", false, [] { struct alignas (64) A { float x[16]; }; auto* p = new A(); sink = p; delete static_cast<A*> (sink); } },
        { "malloc", true, [] { release (std::malloc (24)); } },
        { "calloc", true, [] { release (std::calloc (3, 8)); } },
        { "realloc", true, [] { release (std::realloc (nullptr, 40)); } },
        { "posix_memalign", true, [] { void* p = nullptr; if (posix_memalign (&p, 64, 100) == 0) release (p); } },
        { "aligned_alloc", true, [] { release (std::aligned_alloc (64, 128)); } },
        { "juce::HeapBlock", true, [] { juce::HeapBlock<float> block (256); sink = block.get(); } },
        { "juce::Array growth", true, [] { juce::Array<int> a; a.add (1); sink = a.getRawDataPointer(); } },
    };

    for (const auto& c : cases)
    {
        if (c.cFunction && ! countsCFunctions())
            continue;

        testsupport::ScopedAllocationCount count;
        c.allocate();
        EXPECT_GE (count.count(), 1u) << c.name;
    }
}

TEST (AllocationCounter, CountsOnlyOnArmedThreads)
{
    testsupport::ScopedAllocationCount count;

    std::thread other ([] { for (int i = 0; i < 10; ++i) release (std::malloc (32)); });
    other.join();
    const auto afterOther = count.count();

    // Starting the thread may allocate here; the other thread's ten mallocs
    // must not show up. Only a handful of allocations belong to this thread.
    EXPECT_LT (afterOther, 10u);

    testsupport::AllocationCounter::disarm();
    release (std::malloc (32));
    EXPECT_EQ (count.count(), afterOther);
}
} // namespace allocation_counter_test
