// The main of test programs that start no JUCE of their own.
#include "tests/support/RunStatus.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return testsupport::exitStatusOf (RUN_ALL_TESTS());
}
