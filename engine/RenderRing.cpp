#include "engine/RenderRing.h"

#include <algorithm>

void RenderRing::stepGain (float volume) noexcept
{
    gain = glide (gain, volume);
}

void RenderRing::writeSlice (const float* left, const float* right, float volume) noexcept
{
    for (int s = 0; s < sliceLength; ++s)
    {
        gain = glide (gain, volume);
        const float factor = gain + nextFadeTail();
        ringLeft[writeIndex] = factor * left[s];
        ringRight[writeIndex] = factor * right[s];
        advanceWrite();
    }
}

void RenderRing::writeSilentSlice (float volume) noexcept
{
    for (int s = 0; s < sliceLength; ++s)
    {
        gain = glide (gain, volume);
        nextFadeTail();
        ringLeft[writeIndex] = 0.0f;
        ringRight[writeIndex] = 0.0f;
        advanceWrite();
    }
}

void RenderRing::read (float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        left[i] = ringLeft[readIndex];
        right[i] = ringRight[readIndex];
        if (++readIndex == size)
            readIndex = 0;
    }
}

void RenderRing::applyRequestedFade() noexcept
{
    if (fadeRequested.exchange (false, std::memory_order_acq_rel))
        fade();
}

void RenderRing::fade() noexcept
{
    gain = 0.0f;

    // The samples rendered but not yet played fall linearly towards silence;
    // the played ones and the rest of the ring are left alone. When fewer than
    // a slice are pending (calls that end between slice boundaries), the ramp
    // goes on over the first samples of the new slice, so that it always spans
    // at least one slice and never steps.
    const int pending = (writeIndex - readIndex + size) % size;
    const int length = std::max (pending, sliceLength);
    for (int k = 0; k < pending; ++k)
    {
        const int position = (readIndex + k) % size;
        const float factor = 1.0f - static_cast<float> (k) / static_cast<float> (length);
        ringLeft[position] *= factor;
        ringRight[position] *= factor;
    }

    fadeTailLength = length;
    fadeTailRemaining = length - pending;
}

float RenderRing::nextFadeTail() noexcept
{
    if (fadeTailRemaining <= 0)
        return 0.0f;
    return static_cast<float> (fadeTailRemaining--) / static_cast<float> (fadeTailLength);
}
