#include "dsp/KeyboardFollow.h"

#include "dsp/DspHelpers.h"
#include "dsp/VoiceLanes.h"
#include "framework/ModuleConnections.h"

#include <algorithm>

namespace
{
constexpr int32_t lastNote = keyFollowTableSize - 1;
constexpr int32_t valuesPerCurve = 10;   // X1, Y1 ... X5, Y5
constexpr int32_t segmentsPerCurve = 4;

void fillWithDefault (double (&map)[keyFollowTableSize]) noexcept
{
    std::copy (KeyFollowDefaultTable.begin(), KeyFollowDefaultTable.end(), map);
}
} // namespace

KeyboardFollow::KeyboardFollow()
{
    reset();
}

void KeyboardFollow::reset()
{
    std::fill (std::begin (outputs), std::end (outputs), 0.0f);
    glide[0] = glide[1] = 0.0f;
    noteNumber = 0;
    velocity = 0.0f;
    gate = GateCode::none;
    pitchWheelPosition = 0.0f;
    fillWithDefault (maps[0]);
    fillWithDefault (maps[1]);
    mapsDrawn = false;
}

void KeyboardFollow::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    snapToTargets();
}

float* KeyboardFollow::getOutput (int32_t port)
{
    return port >= 0 && port < numOutputs ? &outputs[port] : nullptr;
}

void KeyboardFollow::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port == 0)
        input = entry;
}

void KeyboardFollow::setActive (int32_t state)
{
    // The wheel position (output 4) is kept.
    for (int32_t o = 0; o < 4; ++o)
        outputs[o] = 0.0f;
    snapToTargets();
    active = state;
}

void KeyboardFollow::snapToTargets() noexcept
{
    glide[0] = static_cast<float> (maps[0][60]);
    glide[1] = static_cast<float> (maps[1][60]);
}

double KeyboardFollow::getMapValue (int32_t map, int32_t note) const noexcept
{
    if (map < 0 || map > 1 || note < 0 || note > lastNote)
        return 0.0;
    return maps[map][note];
}

void KeyboardFollow::redrawMaps (const float (&breakpoints)[numBreakpoints]) noexcept
{
    // Every redraw starts from the identity, so the maps depend only on the
    // breakpoints: a flat curve gives the identity rather than keeping what an
    // earlier configuration drew.
    fillWithDefault (maps[0]);
    fillWithDefault (maps[1]);

    // Segment by segment, alternating maps, so a later segment overwrites the
    // end point it shares with the one before.
    for (int32_t s = 0; s < segmentsPerCurve; ++s)
    {
        for (int32_t m = 0; m < 2; ++m)
        {
            const float* p = breakpoints + m * valuesPerCurve + 2 * s;
            const float x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3];
            const float dx = x1 - x0;
            const float dy = y1 - y0;

            // Flat, empty and reversed segments are not drawn. The breakpoints
            // are limited to 0..127, so dx is too and converts safely.
            if (! (std::fabs (dy) > 1e-8f && std::fabs (dx) > 1e-8f))
                continue;
            const auto length = static_cast<int32_t> (dx);
            if (length < 0)
                continue;

            const double slope = static_cast<double> (dy) / static_cast<double> (dx);
            const auto first = static_cast<int32_t> (x0);
            const auto base = static_cast<int32_t> (y0);
            double* map = maps[m];
            for (int32_t k = 0; k <= length; ++k)
            {
                // A step beyond +-256 is past either end of the table anyway.
                const int32_t row = std::clamp (toIndex (static_cast<double> (k) * slope, -256, 256) + base, 0, lastNote);
                map[std::min (first + k, lastNote)] = KeyFollowDefaultTable[static_cast<size_t> (row)];
            }
        }
    }
}

void KeyboardFollow::readBreakpoints (const ModuleConfig* config, float (&breakpoints)[numBreakpoints]) noexcept
{
    // Breakpoints are note numbers: limited to 0..127 before anything is
    // truncated, which bounds every segment to 128 entries.
    for (int32_t i = 0; i < numBreakpoints; ++i)
        breakpoints[i] = clampOrZero (readValue (config, firstBreakpoint + i), 0.0f, static_cast<float> (lastNote));
}

void KeyboardFollow::followBreakpoints (const float (&breakpoints)[numBreakpoints]) noexcept
{
    bool changed = ! mapsDrawn;
    for (int32_t i = 0; i < numBreakpoints; ++i)
        changed = changed || breakpoints[i] != drawnBreakpoints[i];
    if (changed)
    {
        redrawMaps (breakpoints);
        std::copy (std::begin (breakpoints), std::end (breakpoints), drawnBreakpoints);
        mapsDrawn = true;
    }
}

void KeyboardFollow::publish (float wheel) noexcept
{
    const float gateCode = finiteOrZero (gate);
    outputs[0] = glide[0];
    outputs[1] = glide[1];
    outputs[2] = gateCode;
    outputs[3] = finiteOrZero (velocity);
    outputs[4] = wheel;

    // A note start is passed on once, then held; a release once, then none.
    if (gateCode == GateCode::noteStart)
        gate = GateCode::noteHeld;
    else if (gateCode == GateCode::noteReleased)
        gate = GateCode::none;
}

void KeyboardFollow::process()
{
    // The input is accepted and carries nothing on.
    float breakpoints[numBreakpoints];
    readBreakpoints (config, breakpoints);
    followBreakpoints (breakpoints);

    const float wheel = finiteOrZero (pitchWheelPosition);
    const double wheelTerm = static_cast<double> (readValue (config, pitchWheelAmount)) * static_cast<double> (wheel);
    const int32_t note = std::clamp (noteNumber, 0, lastNote);

    for (int32_t m = 0; m < 2; ++m)
    {
        // 0.99999 follows a new note within a block, 0 freezes the glide.
        const double coefficient = clampOrZero (readValue (config, m == 0 ? glide1Time : glide2Time), 0.0f, 1.0f);
        const double target = static_cast<double> (toFiniteFloat (maps[m][note] + wheelTerm));
        double g = static_cast<double> (finiteOrZero (glide[m]));
        g -= coefficient * (g - target);
        glide[m] = toFiniteFloat (g);
    }

    publish (wheel);
}

void KeyboardFollow::processGroup (ModuleBase* const* modules, int32_t count)
{
    count = count < voicelanes::maxLanes ? count : voicelanes::maxLanes;
    if (count <= 0)
        return;

    // The settings of a group that shares one configuration are read once.
    const ModuleConfig* shared = modules[0]->config;
    for (int32_t k = 1; k < count; ++k)
        if (modules[k]->config != shared)
            shared = nullptr;
    float breakpoints[numBreakpoints];
    float wheelAmount = 0.0f;
    double coefficients[2] = {};
    const auto readSettings = [&] (const ModuleConfig* config)
    {
        readBreakpoints (config, breakpoints);
        wheelAmount = readValue (config, pitchWheelAmount);
        for (int32_t m = 0; m < 2; ++m)
            coefficients[m] = clampOrZero (readValue (config, m == 0 ? glide1Time : glide2Time), 0.0f, 1.0f);
    };
    if (shared != nullptr)
        readSettings (shared);

    voicelanes::GlideLanes lanes;
    float wheels[voicelanes::maxLanes];
    for (int32_t k = 0; k < count; ++k)
    {
        auto& f = *static_cast<KeyboardFollow*> (modules[k]);
        if (shared == nullptr)
            readSettings (f.config);
        f.followBreakpoints (breakpoints);

        const float wheel = finiteOrZero (f.pitchWheelPosition);
        const double wheelTerm = static_cast<double> (wheelAmount) * static_cast<double> (wheel);
        const int32_t note = std::clamp (f.noteNumber, 0, lastNote);
        wheels[k] = wheel;
        for (int32_t m = 0; m < 2; ++m)
        {
            lanes.coefficient[m][k] = coefficients[m];
            lanes.target[m][k] = static_cast<double> (toFiniteFloat (f.maps[m][note] + wheelTerm));
            lanes.glide[m][k] = f.glide[m];
        }
    }

    voicelanes::runGlides (lanes, count);

    for (int32_t k = 0; k < count; ++k)
    {
        auto& f = *static_cast<KeyboardFollow*> (modules[k]);
        f.glide[0] = lanes.glide[0][k];
        f.glide[1] = lanes.glide[1][k];
        f.publish (wheels[k]);
    }
}
