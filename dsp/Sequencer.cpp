#include "dsp/Sequencer.h"

#include "dsp/DspHelpers.h"
#include "dsp/DspTables.h"
#include "dsp/GateCodes.h"
#include "framework/ModuleConnections.h"
#include "framework/ParameterCurve.h"

namespace
{
constexpr int32_t lastStep = Sequencer::numSteps - 1;

// The step kept in the loop is always 0..15; the read is bounded all the same.
inline int32_t levelIndex (int32_t step) noexcept { return step < 0 ? 0 : (step > lastStep ? lastStep : step); }

// The step-length input counts only while its last connection comes from a
// module that is switched on.
inline bool lastConnectionIsActive (const ConnectionEntry* entry) noexcept
{
    if (entry == nullptr || entry->connections.size() == 0)
        return false;
    const auto* last = entry->connections.getLast();
    return last != nullptr && last->sourceActive != nullptr && *last->sourceActive == 1;
}
} // namespace

Sequencer::Sequencer()
{
    reset();
}

void Sequencer::reset()
{
    valueOut = 0.0f;
    stepOut = 0.0f;
    step = 0;
    direction = 1;
    time = 0.0;
    smoothed = 0.0f;
    previousTime = 0.0;
    forceAdvance = 0.0f;
}

void Sequencer::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* Sequencer::getOutput (int32_t port)
{
    switch (port)
    {
        case 0: return &valueOut;
        case 1: return &stepOut;
        default: return nullptr;
    }
}

void Sequencer::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < numInputs)
        inputs[port] = entry;
}

void Sequencer::setActive (int32_t state)
{
    valueOut = 0.0f;
    stepOut = 0.0f;
    active = state;
}

void Sequencer::advance (int32_t first, int32_t last, float mode) noexcept
{
    if (step >= last && direction == 1)
    {
        if (mode == 1.0f)          // loop forward
        {
            step = first;
            time = 0.0;
        }
        else if (mode == 4.0f)     // bounce: the end step plays once more
        {
            direction = -1;
            time = 0.0;
        }
        // any other mode stops on the last step
    }
    else if (step == first && direction == -1)
    {
        direction = 1;             // the start step plays once more
        time = 0.0;
    }
    else
    {
        step += direction;
        time = 0.0;
        if (step >= numSteps)
            step = first;
    }
}

void Sequencer::keepInLoop (int32_t first, int32_t last) noexcept
{
    // Loop points moved past the running step, or a restart shorter than a
    // block while running backwards, would otherwise walk below step 0.
    if (step < 0 || step > lastStep || (direction == -1 && (step < first || step > last)))
    {
        step = first;
        direction = 1;
    }
}

void Sequencer::process()
{
    float in[numInputs] = {};
    for (int32_t i = 0; i < numInputs; ++i)
    {
        sumInputs (inputs[i], &in[i]);
        in[i] = scrubNonFinite (in[i]);
    }

    if (! (std::isfinite (time) && std::isfinite (previousTime)))
        time = previousTime = 0.0;
    if (! std::isfinite (smoothed))
        smoothed = 0.0f;

    const double t = static_cast<double> (renderLength (blockLength)) * samplePeriod;
    const int32_t first = toIndex (readValue (config, loopStart), 0, lastStep);
    const int32_t last = toIndex (readValue (config, loopEnd), 0, lastStep);

    float levels[numSteps];
    for (int32_t i = 0; i < numSteps; ++i)
        levels[i] = clampOrZero (readNormalisedValue (config, firstStepLevel + i), 0.0f, 1.0f);

    // Step duration: a tempo division or the free rate, both picked by the
    // normalised "Rate"; a connected rate input at 0 makes steps four times
    // as long.
    const float rateValue = readNormalisedValue (config, rate);
    float duration = 0.0f;
    if (readValue (config, hostSync) != 0.0f)
        duration = tempoSyncTime (SyncDivisions27, rateValue, tempo);
    else
        duration = 1.0f / (0.01f + 29.99f * lookupCurveTable (TaperCurveTable, rateValue));
    if (lastConnectionIsActive (inputs[1]))
        duration *= semitonesToRatio (24.0f - in[1]);

    const float gate = in[0];
    if (gate == GateCode::noteStart && readValue (config, newNoteRestart) == 1.0f)
    {
        // Restart: the first step sounds at once; the smoother and the step
        // output are left alone.
        step = 0;
        time = t;
        if (t >= static_cast<double> (duration))
            step = direction;
        keepInLoop (first, last);
        valueOut = 2.0f * levels[levelIndex (step)] - 1.0f;
    }
    else if (gate != GateCode::noteReleased)   // a release block holds both outputs
    {
        if (timelineSync && transportPlaying)
        {
            // Locked to the host: passing a step boundary forces the advance.
            time = std::fmod (static_cast<double> (transportPosition) * samplePeriod, static_cast<double> (duration));
            if (previousTime > time)
                forceAdvance = 1.0f;
        }
        else
        {
            time += t;
        }

        if (time >= static_cast<double> (duration) || forceAdvance != 0.0f)
        {
            advance (first, last, readValue (config, loopDirection));
            keepInLoop (first, last);
            forceAdvance = 0.0f;
        }

        // The output shows the smoother before this block's move.
        valueOut = 2.0f * smoothed - 1.0f;
        const float coefficient = clampOrZero (readValue (config, outputSmooth) * (1.0f + in[2]), 0.0f, 1.0f);
        smoothed -= coefficient * (smoothed - levels[levelIndex (step)]);
        stepOut = static_cast<float> (step);
    }

    previousTime = time;
}
