/*
 * Checks EngineLock as a recursive lock that knows which thread holds it. Its owner may enter
 * again through tryEnter and must exit once per entry. Another thread's try-lock fails at once
 * while the lock is held and, once it is free, succeeds and makes that thread the owner.
 */
#include "framework/EngineLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace engine_lock_test
{
TEST (EngineLock, RecursiveAndKnowsItsOwner)
{
    EngineLock lock;
    EXPECT_FALSE (lock.isHeldByCurrentThread());
    lock.enter();
    EXPECT_TRUE (lock.isHeldByCurrentThread());
    EXPECT_TRUE (lock.tryEnter());   // the engine's own locked entry points nest
    lock.exit();
    EXPECT_TRUE (lock.isHeldByCurrentThread());
    lock.exit();
    EXPECT_FALSE (lock.isHeldByCurrentThread());
}

TEST (EngineLock, RenderThreadMissesTheSliceInsteadOfWaiting)
{
    EngineLock lock;
    std::atomic<int> result { -1 };
    std::atomic<bool> sawHeld { true };

    {
        const EngineLock::ScopedLockType edit (lock);
        std::thread render ([&]
        {
            sawHeld = lock.isHeldByCurrentThread();
            const EngineLock::ScopedTryLockType slice (lock);
            result = slice.isLocked() ? 1 : 0;
        });
        // Joined inside the scope, so edit still holds the lock for the whole of render's attempt.
        render.join();
    }
    EXPECT_EQ (result.load(), 0);
    EXPECT_FALSE (sawHeld.load());

    std::thread render ([&]
    {
        const EngineLock::ScopedTryLockType slice (lock);
        result = slice.isLocked() && lock.isHeldByCurrentThread() ? 1 : 0;
    });
    render.join();
    EXPECT_EQ (result.load(), 1);
    EXPECT_FALSE (lock.isHeldByCurrentThread());
}
} // namespace engine_lock_test
