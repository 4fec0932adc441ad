#pragma once

#include <gtest/gtest.h>

namespace testsupport
{
// The exit status of a run whose tests passed but some skipped: ctest reports
// such a run as skipped instead of passed (orvane_discover_suites gives every
// test SKIP_RETURN_CODE ORVANE_SKIPPED_RUN_STATUS, the same number). A
// failure wins over a skip.
constexpr int skippedRunStatus = 77;

inline int exitStatusOf (int runAllTestsResult)
{
    if (runAllTestsResult == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return skippedRunStatus;
    return runAllTestsResult;
}
} // namespace testsupport
