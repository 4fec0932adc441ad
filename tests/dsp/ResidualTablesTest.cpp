// The generated edge residual tables: their grid, their step and their ends.

#include "dsp/ResidualTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace residual_tables_test
{
TEST (ResidualTables, StepResidualHasItsStepFourSamplesIn)
{
    ASSERT_EQ (blepResidualSize, 72 * 64);
    EXPECT_NEAR (BlepResidualTable[0].value, 0.0f, 1e-6f);
    EXPECT_NEAR (BlepResidualTable[blepResidualSize - 1].value, 0.0f, 1e-6f);
    EXPECT_NEAR (BlepResidualTable[blepResidualSize - 1].slope, 0.0f, 1e-6f);

    // Entry 255's slope is the band-limited step's: across the step the
    // residual falls by exactly the ideal unit step.
    const auto& before = BlepResidualTable[255];
    const auto& after = BlepResidualTable[256];
    EXPECT_NEAR (before.value + before.slope - after.value, 1.0f, 1e-6f);
    EXPECT_GE (before.value, 0.25f);
    EXPECT_LE (before.value, 0.45f);
    EXPECT_GE (after.value, -0.75f);
    EXPECT_LE (after.value, -0.55f);

    // Elsewhere value + slope leads to the next entry.
    for (int i = 0; i < blepResidualSize - 1; ++i)
    {
        if (i != 255)
        {
            ASSERT_NEAR (BlepResidualTable[i].value + BlepResidualTable[i].slope, BlepResidualTable[i + 1].value, 1e-6f) << i;
        }
    }
}

TEST (ResidualTables, BandLimitedStepRisesFromZeroToOne)
{
    // The band-limited step is value + (i >= 256): it starts at 0, ends at 1
    // and overshoots by about a fifth (a sharp minimum-phase low-pass).
    double lowest = 0.0, highest = 0.0;
    for (int i = 0; i < blepResidualSize; ++i)
    {
        const double step = BlepResidualTable[i].value + (i >= residualStepEntry ? 1.0 : 0.0);
        lowest = std::min (lowest, step);
        highest = std::max (highest, step);
        ASSERT_TRUE (std::isfinite (step)) << i;
    }
    EXPECT_GT (lowest, -0.1);
    EXPECT_LT (highest, 1.25);
    EXPECT_GT (highest, 1.0);   // a sharp low-pass overshoots
    // Almost nothing happens more than two samples before the step.
    for (int i = 0; i < residualStepEntry - 2 * residualOversampling; ++i)
        ASSERT_LT (std::fabs (BlepResidualTable[i].value), 0.01f) << i;
}

TEST (ResidualTables, RampResidualPeaksAtTheStepAndReturnsToZero)
{
    ASSERT_EQ (blampResidualSize, 4548);
    int peakAt = 0;
    for (int i = 0; i < blampResidualSize; ++i)
    {
        ASSERT_TRUE (std::isfinite (BlampResidualTable[i])) << i;
        if (BlampResidualTable[i] > BlampResidualTable[peakAt])
            peakAt = i;
    }
    EXPECT_NEAR (peakAt, residualStepEntry, 8);
    EXPECT_GT (BlampResidualTable[peakAt], 0.1f);
    EXPECT_LT (BlampResidualTable[peakAt], 0.25f);
    EXPECT_NEAR (BlampResidualTable[0], 0.0f, 1e-6f);
    for (int i = 4543; i < blampResidualSize; ++i)
        EXPECT_NEAR (BlampResidualTable[i], 0.0f, 1e-6f) << i;

    // It is the running sum of the step residual, in samples.
    double sum = 0.0;
    for (int i = 0; i < blampResidualSize; ++i)
    {
        ASSERT_NEAR (BlampResidualTable[i], sum / residualOversampling, 1e-5) << i;
        sum += BlepResidualTable[i].value;
    }
}
} // namespace residual_tables_test
