/*
 * Keeps a ring of eight volume-scaled magnitudes per side. push writes both sides at one shared
 * index, and level averages a whole ring.
 */
#include "engine/LevelMeters.h"

#include <cmath>

static_assert ((LevelMeters::historyLength & (LevelMeters::historyLength - 1)) == 0, "the history wraps by a mask");

void LevelMeters::push (float left, float right, float volume) noexcept
{
    history[0][next] = std::abs (left) * volume;
    history[1][next] = std::abs (right) * volume;
    next = (next + 1) & (historyLength - 1);
}

float LevelMeters::level (int side) const noexcept
{
    float sum = 0.0f;
    for (float value : history[side])
        sum += value;
    // The small offset keeps log10 finite when the ring holds only zeros.
    return (20.0f * std::log10 (sum * (1.0f / historyLength) + 0.00001f) + 80.0f) * 0.0123454649f;
}
