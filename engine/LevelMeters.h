#pragma once

// The output level meters: per side, the mean magnitude of the first effect
// sample of the last eight render calls at the master volume, in decibels
// from -80 scaled to about 0..1. Cheap, and enough for a meter the interface
// polls ten times a second. Audio thread only.
class LevelMeters
{
public:
    static constexpr int historyLength = 8;

    // After a render call: the first effect samples of its last slice and the
    // master volume they play at.
    void push (float left, float right, float volume) noexcept;

    // Side 0 (left) or 1 (right), from the samples pushed so far.
    float level (int side) const noexcept;

private:
    float history[2][historyLength] {};
    int next = 0;
};
