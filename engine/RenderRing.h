#pragma once

#include "engine/RenderSizes.h"

#include <atomic>

// What the render hands out: a stereo ring of samples written a slice at a
// time at the master gain, read out one slice behind in calls of any length
// (it starts from silence, one slice ahead), and faded on request. The gain
// glides towards the master volume one step per written sample and per
// render call, so a volume change never clicks; a fade restarts it from 0 and
// ramps the samples written but not yet read down to silence.
//
// Audio thread only, except requestFade, which any thread may call.
class RenderRing
{
public:
    static constexpr int size = RenderSizes::ringSize;
    static constexpr int sliceLength = RenderSizes::sliceLength;

    // One step of the gain towards `volume`.
    void stepGain (float volume) noexcept;

    // Writes a slice of samples at the gain (plus the fade's ramp), stepping
    // the gain towards `volume` per sample; writeSilentSlice writes zeros with
    // the same steps.
    void writeSlice (const float* left, const float* right, float volume) noexcept;
    void writeSilentSlice (float volume) noexcept;

    // Hands out the next `count` samples (at most size - sliceLength between
    // two slices, so that no slice overwrites samples not yet read).
    void read (float* left, float* right, int count) noexcept;

    // Asks for a fade: the next applyRequestedFade carries it out. No lock.
    void requestFade() noexcept { fadeRequested.store (true, std::memory_order_release); }

    // Before a slice: the gain starts again from 0 and the samples written but
    // not yet read fall linearly towards silence, when a fade was asked for.
    void applyRequestedFade() noexcept;

    // The master-gain smoothing: the difference in single precision, product
    // and sum in double, the result in single.
    static float glide (float gain, float target) noexcept
    {
        return static_cast<float> (static_cast<double> (gain) - 0.002 * static_cast<double> (gain - target));
    }

private:
    void fade() noexcept;
    float nextFadeTail() noexcept;
    void advanceWrite() noexcept
    {
        if (++writeIndex == size)
            writeIndex = 0;
    }

    float ringLeft[size] {};
    float ringRight[size] {};
    int writeIndex = sliceLength;
    int readIndex = 0;
    float gain = 0.0f;
    int fadeTailLength = 0;      // the fade's ramp length, at least one slice
    int fadeTailRemaining = 0;   // new samples still on the fade's ramp
    std::atomic<bool> fadeRequested { false };
};
