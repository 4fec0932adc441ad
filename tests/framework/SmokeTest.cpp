/*
 * Checks the test support itself: a callback queued with callAsync runs when messages are pumped
 * on the test thread, and the allocation counter sees exactly one allocation for one new.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

namespace smoke_test
{
TEST (Smoke, MessageManagerRunsOnTestThread)
{
    EXPECT_TRUE (testsupport::isMessageThread());
    bool called = false;
    juce::MessageManager::callAsync ([&] { called = true; });
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return called; }));
}

TEST (Smoke, AllocationCounterCounts)
{
    testsupport::ScopedAllocationCount counter;
    static int* volatile keep = nullptr;   // stops the pair being optimised away
    keep = new int (3);
    delete keep;
    EXPECT_EQ (counter.count(), 1u);
}
} // namespace smoke_test
