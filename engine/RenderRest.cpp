/*
 * Tracks whether the master effects can stop rendering. After each slice, afterSlice marks them
 * sounding or counts quiet samples. Once they have been quiet long enough, or never heard a note,
 * the state moves to clearing, and clearEffects resets one active effect module per call. After
 * clearing, the effects settle for settleSamples. If no sound edit arrived while settling, they
 * rest, and continuesResting keeps them resting until voices play or the edit count changes.
 */
#include "engine/RenderRest.h"

#include "dsp/EchoMachinery.h"
#include "dsp/Reverb.h"
#include "engine/RenderSizes.h"
#include "engine/VoiceBase.h"
#include "framework/ModuleBase.h"

#include <algorithm>
#include <cmath>

int64_t RenderRest::spanSamples (double deviceRate) noexcept
{
    // For example, at 48000 Hz the two-second term is 96000 samples, which is used unless
    // EchoLines::length is longer; the sum with the reverb lengths is then tripled.
    const auto longestEcho = std::max (static_cast<int64_t> (EchoLines::length), static_cast<int64_t> (std::ceil (2.0 * deviceRate)));
    return 3 * (longestEcho + ZEKReverb::Reverb::earlyLength + ZEKReverb::Reverb::lineLength);
}

int64_t RenderRest::settleSamples (double deviceRate) noexcept
{
    // The product is truncated toward zero.
    return static_cast<int64_t> (settleSeconds * deviceRate);
}

void RenderRest::startSettling (uint32_t soundEdits, double deviceRate) noexcept
{
    state = State::settling;
    settleRemaining = settleSamples (deviceRate);
    restEdits = soundEdits;
}

bool RenderRest::continuesResting (bool voicesPlay, uint32_t soundEdits, double deviceRate) noexcept
{
    if (state != State::resting)
        return false;
    // Resting continues only while no voice plays and the edit count still matches the one
    // recorded at rest.
    if (! voicesPlay && soundEdits == restEdits)
        return true;

    // An edit may have moved what the effects smooth: they catch up on
    // silence before the next rest.
    startSettling (soundEdits, deviceRate);
    // Playing voices make the state sounding at once, but the settle counter and recorded edit
    // count are still reset first.
    if (voicesPlay)
        state = State::sounding;
    return false;
}

void RenderRest::clearEffects (VoiceBase* effectVoice, uint32_t soundEdits, double deviceRate) noexcept
{
    if (state != State::clearing)
        return;

    // One module a slice: an echo's lines are megabytes.
    const int numModules = effectVoice != nullptr ? effectVoice->getNumModules() : 0;
    // When nextModuleToClear is already past the end, including a null voice with zero modules,
    // the loop is skipped and settling starts.
    for (; nextModuleToClear < numModules; ++nextModuleToClear)
        if (auto* module = effectVoice->getModule (nextModuleToClear); module != nullptr && module->active != 0)
        {
            module->reset();
            // The early return skips the loop's own increment, so the index is advanced here to
            // avoid resetting the same module again on the next call.
            ++nextModuleToClear;
            return;
        }

    startSettling (soundEdits, deviceRate);
    // Clearing the flag means a later quiet spell with no notes goes straight to clearing instead
    // of waiting out spanSamples.
    effectsHeardNotes = false;
}

void RenderRest::afterSlice (bool voicesPlayed, const float* effectLeft, const float* effectRight,
                             uint32_t soundEdits, double deviceRate) noexcept
{
    // A slice counts as quiet only if no voice played and every sample in both channels is below
    // restLevel.
    bool quiet = ! voicesPlayed;
    for (const float* samples : { effectLeft, effectRight })
        for (int s = 0; s < RenderSizes::sliceLength && quiet; ++s)
            quiet = std::abs (samples[s]) < restLevel;   // not-a-number is not quiet

    if (voicesPlayed)
        effectsHeardNotes = true;

    if (! quiet)
    {
        quietSamples = 0;
        state = State::sounding;
        return;
    }

    quietSamples += RenderSizes::sliceLength;
    // Clearing starts after one quiet slice when the effects never heard a note, and otherwise
    // only once the quiet run reaches spanSamples.
    if (state == State::sounding && (! effectsHeardNotes || quietSamples >= spanSamples (deviceRate)))
    {
        state = State::clearing;
        nextModuleToClear = 0;
    }
    else if (state == State::settling && (settleRemaining -= RenderSizes::sliceLength) <= 0)
    {
        // An edit made while settling restarts the full settle time; the edit count is recorded in
        // both cases.
        if (soundEdits == restEdits)
            state = State::resting;
        else
            settleRemaining = settleSamples (deviceRate);
        restEdits = soundEdits;
    }
}
