#pragma once

// One bus table through which voices of different kinds exchange signals:
// channels 0 and 1 point at blocks of 128 floats, channels 2..32 at single
// floats. The synthesizer owns the storage; the tables only point into it.
struct BusTable
{
    static constexpr int numChannels = 33;
    static constexpr int blockSize = 128;

    float* channels[numChannels] {};
};
