#pragma once

#include "dsp/OscillatorCommon.h"

#include <cmath>
#include <cstdint>

// One sample of the analog oscillator's band-limited waveforms (sawtooth,
// pulse, triangle) up to their naive value: the phase moves on, every edge or
// corner passed in the sample and every sync event go to `edges` as a step
// (blep) or a change of slope (blamp) at its time, and the sync output is
// set. The oscillator applies the edges to its correction ring at once; its
// lane kernel records them and applies them later in the same order, so both
// give the same bits.
//
// Edges: a type with blep (t, increment, amplitude) and blamp (t, increment,
// amplitude), t in cycles since the edge.
namespace analogedges
{
// The sync event of a sample as the slave's travel since the master's cycle
// start (in samples, s - 1e-20), or a negative value for none; `received` is
// the sync value passed on.
inline double syncTravel (bool syncEnabled, float syncIn, float& received) noexcept
{
    if (! syncEnabled || ! (syncIn >= syncEventThreshold))
        return -1.0;
    // A cycle cannot have started more than one sample ago.
    const float s = syncIn < 1.0f ? syncIn : 1.0f;
    received = s;
    return std::max (0.0, static_cast<double> (s) - syncOffset);
}

// Sawtooth: the naive value is 0.5 - phase.
template <typename Edges>
inline float sawtooth (double& phase, double inc, double slaveTravel, float received, Edges& edges) noexcept
{
    double q = phase + inc;
    float sync = 0.0f;

    if (slaveTravel >= 0.0)
    {
        const double d = slaveTravel * inc;
        q -= d;
        if (q >= 1.0)
        {
            q -= 1.0;
            edges.blep (q + d, inc, 1.0f);
            q = fractionalPart (q);
        }
        // The jump from 0.5 - q back to 0.5.
        edges.blep (d, inc, static_cast<float> (q));
        sync = received;
        q = fractionalPart (d);
    }
    else if (q >= 1.0)
    {
        q -= 1.0;
        sync = static_cast<float> (q / inc + syncOffset);
        edges.blep (q, inc, 1.0f);
        if (q >= 1.0)
            q = fractionalPart (q);
    }

    phase = q;
    return sync;
}

// Pulse of width pw: the naive value is -0.5 in the low part (pastWidth),
// else 0.5.
template <typename Edges>
inline float pulse (double& phase, bool& pastWidth, double inc, double pw, double slaveTravel, float received,
                    Edges& edges) noexcept
{
    double q = phase + inc;
    float sync = 0.0f;

    if (slaveTravel >= 0.0)
    {
        const double d = slaveTravel * inc;
        q -= d;
        // Edges passed before the master's cycle start, then the reset to
        // the start of the high part.
        if (pastWidth)
        {
            if (q >= 1.0)
            {
                q -= 1.0;
                edges.blep (q + d, inc, 1.0f);
                if (q >= 1.0)
                    q = fractionalPart (q);
                if (q >= pw)
                {
                    edges.blep (q - pw + d, inc, -1.0f);
                    edges.blep (d, inc, 1.0f);
                }
            }
            else
            {
                edges.blep (d, inc, 1.0f);
            }
        }
        else
        {
            bool low = false;
            if (q >= pw)
            {
                edges.blep (q - pw + d, inc, -1.0f);
                low = true;
            }
            if (q >= 1.0)
            {
                q -= 1.0;
                edges.blep (q + d, inc, 1.0f);
                if (q >= 1.0)
                    q = fractionalPart (q);
            }
            else if (low)
            {
                edges.blep (d, inc, 1.0f);
            }
        }

        q = fractionalPart (d);
        pastWidth = false;
        if (q >= pw)
        {
            edges.blep (q - pw, inc, -1.0f);
            pastWidth = true;
        }
        sync = received;
    }
    else if (pastWidth)
    {
        if (q >= 1.0)
        {
            q -= 1.0;
            sync = static_cast<float> (q / inc + syncOffset);
            edges.blep (q, inc, 1.0f);
            if (q >= 1.0)
                q = fractionalPart (q);
            if (q >= pw)
                edges.blep (q - pw, inc, -1.0f);
            else
                pastWidth = false;
        }
    }
    else
    {
        if (q >= pw)
        {
            edges.blep (q - pw, inc, -1.0f);
            pastWidth = true;
        }
        if (q >= 1.0)
        {
            q -= 1.0;
            sync = static_cast<float> (q / inc + syncOffset);
            edges.blep (q, inc, 1.0f);
            if (q >= 1.0)
                q = fractionalPart (q);
            pastWidth = false;
        }
    }

    phase = q;
    return sync;
}

// The triangle's two slopes at width pw.
inline double triangleRising (double p, double pw) noexcept { return p / pw - 0.5; }
inline double triangleFalling (double p, double pw) noexcept { return 0.5 - (p - pw) / (1.0 - pw); }

// Triangle rising over pw and falling over the rest: `value` is the naive
// value at the new phase.
template <typename Edges>
inline float triangle (double& phase, bool& pastWidth, double inc, double pw, double slaveTravel, float received,
                       float& value, Edges& edges) noexcept
{
    const double fall = 1.0 - pw;
    const auto corner = static_cast<float> (1.0 / pw + 1.0 / fall);   // the change of slope per cycle

    double q = phase + inc;
    float sync = 0.0f;

    // Corners passed in this sample (the times shifted by the slave's travel
    // since a master's cycle start, d = 0 without sync).
    const double d = slaveTravel >= 0.0 ? slaveTravel * inc : 0.0;
    q -= d;
    double wrapTime = -1.0;   // cycles since the cycle end, when it was passed
    if (pastWidth)
    {
        if (q >= 1.0)
        {
            q -= 1.0;
            wrapTime = q;
            edges.blamp (q + d, inc, corner);
            if (q >= 1.0)
                q = fractionalPart (q);
            if (q >= pw)
                edges.blamp (q - pw + d, inc, -corner);
            else
                pastWidth = false;
        }
    }
    else
    {
        if (q >= pw)
        {
            edges.blamp (q - pw + d, inc, -corner);
            pastWidth = true;
        }
        if (q >= 1.0)
        {
            q -= 1.0;
            wrapTime = q;
            edges.blamp (q + d, inc, corner);
            if (q >= 1.0)
                q = fractionalPart (q);
            pastWidth = false;
        }
    }

    if (slaveTravel >= 0.0)
    {
        // Reset to the bottom of the rising part.
        const double before = pastWidth ? triangleFalling (q, pw) : triangleRising (q, pw);
        edges.blep (d, inc, static_cast<float> (-0.5 - before));
        if (pastWidth)
            edges.blamp (d, inc, corner);

        q = fractionalPart (d);
        pastWidth = false;
        if (q >= pw)
        {
            edges.blamp (q - pw, inc, -corner);
            pastWidth = true;
        }
        sync = received;
    }
    else if (wrapTime >= 0.0)
    {
        sync = static_cast<float> (wrapTime / inc + syncOffset);
    }

    phase = q;
    value = static_cast<float> (pastWidth ? triangleFalling (q, pw) : triangleRising (q, pw));
    return sync;
}
} // namespace analogedges
