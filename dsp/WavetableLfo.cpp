#include "dsp/WavetableLfo.h"

#include "dsp/DspHelpers.h"
#include "dsp/DspTables.h"
#include "dsp/GateCodes.h"
#include "framework/ModuleConnections.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr double tableLength = static_cast<double> (lfoShapeLength);
constexpr int32_t lastShape = lfoShapeCount - 1;

// A table position brought into [0, 256); positions that are not finite
// count as 0. Negative positions (a negative rate set out of range, a
// transport before its start) wrap backwards.
inline double wrapPosition (double p) noexcept
{
    if (! std::isfinite (p))
        return 0.0;
    p = std::fmod (p, tableLength);
    if (p < 0.0)
        p += tableLength;
    return p < tableLength ? p : 0.0;
}

// A shape at a position in [0, 256), interpolated linearly; point 255 is
// followed by point 0.
inline double readShape (int32_t shape, double position) noexcept
{
    const float* table = LfoShapeTable.values[shape];
    const int32_t i = toIndex (position, 0, lfoShapeLength - 1);
    const double f = position - static_cast<double> (i);
    const int32_t next = (i + 1) & (lfoShapeLength - 1);
    return (1.0 - f) * static_cast<double> (table[i]) + f * static_cast<double> (table[next]);
}

inline bool hasConnections (const ConnectionEntry* entry) noexcept
{
    return entry != nullptr && entry->connections.size() > 0;
}
} // namespace

WavetableLfo::WavetableLfo()
{
    reset();
}

void WavetableLfo::reset()
{
    valueOut = 0.0f;
    phaseOut = 0.0f;
    phase = 0.0;
    fade = 0.0f;
    elapsed = 0.0;
    fadeState = waiting;
    heldNotes = 0;
}

void WavetableLfo::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* WavetableLfo::getOutput (int32_t port)
{
    switch (port)
    {
        case 0: return &valueOut;
        case 1: return &phaseOut;
        default: return nullptr;
    }
}

void WavetableLfo::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < numInputs)
        inputs[port] = entry;
}

void WavetableLfo::setActive (int32_t state)
{
    reset();
    active = state;
}

void WavetableLfo::process()
{
    float in[numInputs] = {};
    for (int32_t i = 0; i < numInputs; ++i)
    {
        sumInputs (inputs[i], &in[i]);
        in[i] = scrubNonFinite (in[i]);
    }

    if (! (std::isfinite (phase) && std::isfinite (fade) && std::isfinite (elapsed)))
    {
        phase = 0.0;
        fade = 0.0f;
        elapsed = 0.0;
        fadeState = waiting;
    }

    const int32_t length = renderLength (blockLength);
    const double blockTime = static_cast<double> (length) * samplePeriod;
    const auto t = static_cast<float> (blockTime);

    // Rate in hertz: the tempo division's period (the normalised "Rate1"
    // picks it) or the plain rate, then the rate input in semitones.
    double rate = 0.0;
    if (readValue (config, hostSync) != 0.0f)
        rate = 1.0 / static_cast<double> (tempoSyncTime (SyncDivisions27, readNormalisedValue (config, rate1), tempo));
    else
        rate = static_cast<double> (readValue (config, rate1));
    rate = finiteOrZero (rate * static_cast<double> (semitonesToRatio (in[1])));

    const double outputLevel = static_cast<double> (readValue (config, level)) * (1.0 + static_cast<double> (in[5]));
    double mix = static_cast<double> (readValue (config, waveMix));
    if (hasConnections (inputs[6]))
        mix = (static_cast<double> (in[6]) + 1.0) * 0.5;

    // NaN counts as shape 0, anything above 15 plays 15.
    const int32_t shape1 = toIndex (readValue (config, waveType1), 0, lastShape);
    const int32_t shape2 = toIndex (readValue (config, waveType2), 0, lastShape);

    // Note starts restart delay and fade (and, with "Retrigg", the phase);
    // without "Retrigg" only the first of overlapping notes does.
    const float gate = in[0];
    if (gate == GateCode::noteStart)
    {
        if (readValue (config, retrigger) == 1.0f)
        {
            elapsed = 0.0;
            fadeState = waiting;
            phase = 0.0;
            fade = 0.0f;
        }
        else
        {
            if (heldNotes == 0)
            {
                fade = 0.0f;
                elapsed = 0.0;
                fadeState = waiting;
            }
            if (heldNotes < std::numeric_limits<int32_t>::max())   // a gate stuck at 1 must not overflow it
                ++heldNotes;
        }
    }
    else if (gate == GateCode::noteReleased)
    {
        heldNotes = heldNotes > 0 ? heldNotes - 1 : 0;
    }

    if (elapsed > static_cast<double> (readValue (config, delayStartTime)))
        fadeState = fading;
    float fadeStep = 0.0f;
    if (fadeState == fading)
    {
        const float fadeTime = readValue (config, fadeInTime);
        fadeStep = t / (fadeTime > 0.0f ? fadeTime : 0.0001f);
    }

    if (timelineSync && transportPlaying)
    {
        // Locked to the host: the phase follows the transport position.
        const int64_t position = transportPosition;
        const double blocks = position >= -63 && position <= 63 ? 1.0 : static_cast<double> (position / 64);
        phase = wrapPosition (rate * tableLength / (effectiveSampleRate / 64.0) * blocks);
    }
    else
    {
        phase = wrapPosition (phase + rate * blockTime * tableLength);
    }

    const double a = readShape (shape1, wrapPosition (static_cast<double> (readValue (config, phase1)) * tableLength + phase));
    const double b = readShape (shape2, wrapPosition (static_cast<double> (readValue (config, phase2)) * tableLength + phase));
    valueOut = toFiniteFloat ((a * mix + b * (1.0 - mix)) * static_cast<double> (fade) * outputLevel);
    // Just below 256 the phase would round up to 256 as a float.
    phaseOut = static_cast<float> (phase);
    if (! (phaseOut < static_cast<float> (tableLength)))
        phaseOut = 0.0f;

    // The delay counts real time, so it lasts as long in economy mode, and
    // the fade never passes full level.
    elapsed += blockTime;
    if (fade >= 1.0f)
    {
        fadeState = complete;
        fade = 1.0f;
    }
    else
    {
        fade = std::min (fade + fadeStep, 1.0f);
    }
}
