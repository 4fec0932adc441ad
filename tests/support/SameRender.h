#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace testsupport
{
// Two renders of one score, stereo interleaved at `rate`: the first one
// sounds, and the second is the same to the last bit; a difference is
// reported where it starts.
inline void expectSameSoundingRender (const std::vector<float>& fresh, const std::vector<float>& restored, double rate)
{
    ASSERT_EQ (fresh.size(), restored.size());
    double energy = 0.0;
    for (auto x : fresh)
        energy += (double) x * x;
    EXPECT_GT (std::sqrt (energy / (double) fresh.size()), 1.0e-3) << "the score should sound";

    std::size_t first = fresh.size();
    for (std::size_t i = 0; i < fresh.size() && first == fresh.size(); ++i)
        if (fresh[i] != restored[i])
            first = i;
    EXPECT_EQ (first, fresh.size()) << "the outputs part at " << (double) (first / 2) / rate << " s (channel "
                                    << first % 2 << "): " << fresh[first] << " fresh, " << restored[first]
                                    << " restored";
}
} // namespace testsupport
