#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

// Two renders of one score (stereo interleaved) by instances whose past
// differs: one has played on a device before, so free-running phases part
// them slightly. They sound, and their loudness, window by window (20 ms at
// 48 kHz), differs by less than `fraction` of the loudest window.
inline void expectSameLoudness (const std::vector<float>& saved, const std::vector<float>& restored, double fraction)
{
    ASSERT_EQ (saved.size(), restored.size());
    constexpr std::size_t window = 1920;
    const auto loudness = [] (const std::vector<float>& x, std::size_t start)
    {
        double energy = 0.0;
        const auto end = std::min (x.size(), start + window);
        for (auto i = start; i < end; ++i)
            energy += (double) x[i] * x[i];
        return std::sqrt (energy / (double) (end - start));
    };
    double loudest = 0.0, widest = 0.0;
    std::size_t where = 0;
    for (std::size_t start = 0; start < saved.size(); start += window)
    {
        const double a = loudness (saved, start), b = loudness (restored, start);
        loudest = std::max (loudest, a);
        if (std::abs (a - b) > widest)
        {
            widest = std::abs (a - b);
            where = start;
        }
    }
    EXPECT_GT (loudest, 1.0e-3) << "the score should sound";
    EXPECT_LT (widest, fraction * loudest) << "the loudness parts by " << widest / loudest << " of the loudest window at value "
                                           << where;
}
} // namespace testsupport
