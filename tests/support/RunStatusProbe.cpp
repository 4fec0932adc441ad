// A test program whose tests end as their names say, for RunStatusTest.sh:
// the run's exit status tells ctest a failure, a skip and a pass apart.
#include <gtest/gtest.h>

namespace run_status_probe
{
TEST (RunStatusProbe, Passes) {}

TEST (RunStatusProbe, Skips)
{
    GTEST_SKIP() << "as its name says";
}

TEST (RunStatusProbe, Fails)
{
    FAIL() << "as its name says";
}
} // namespace run_status_probe
