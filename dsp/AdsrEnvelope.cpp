#include "dsp/AdsrEnvelope.h"

#include "dsp/DspHelpers.h"
#include "dsp/GateCodes.h"
#include "dsp/InputSums.h"
#include "dsp/VoiceLanes.h"
#include "framework/ModuleConnections.h"

namespace
{
// A modulated segment time: time x (1 + modulation), never below the
// parameter minimum (NaN counts as the minimum too).
inline float modulatedTime (float time, float modulation) noexcept
{
    const float t = time * (1.0f + modulation);
    return t >= AdsrEnvelope::minimumTime ? t : AdsrEnvelope::minimumTime;
}

// The attack curve: the line x blended with 1 - (1 - x)^3 by the snap weight.
inline float attackCurve (float x, float shape) noexcept
{
    const float u = 1.0f - x;
    return (1.0f - shape) * x + shape * (1.0f - u * u * u);
}
} // namespace

AdsrEnvelope::AdsrEnvelope()
{
    reset();
}

void AdsrEnvelope::reset()
{
    stage = idle;
    x = 0.0f;
    lastOutput = 0.0f;
    attackStart = 0.0f;
    releaseStart = 0.0f;
    envelopeOut = 0.0f;
    stageOut = 0.0f;
}

void AdsrEnvelope::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
}

float* AdsrEnvelope::getOutput (int32_t port)
{
    switch (port)
    {
        case 0: return &envelopeOut;
        case 1: return &stageOut;
        default: return nullptr;
    }
}

void AdsrEnvelope::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < numInputs)
        inputs[port] = entry;
}

void AdsrEnvelope::setActive (int32_t state)
{
    envelopeOut = 0.0f;
    stageOut = 0.0f;
    if (state == 1)
        stage = sustain;
    active = state;
}

void AdsrEnvelope::startAttack (float t, float attack, float shape) noexcept
{
    // A retrigger during the attack continues the running ramp; otherwise the
    // attack starts from the current level. That level is above 1 only in the
    // block after a short attack overshot; starting there would make the ramp
    // run downwards and never reach the end of the attack, so it starts at 1.
    float start = stage == Stage::attack ? x : lastOutput;
    start = start < 1.0f ? start : 1.0f;

    stage = Stage::attack;
    x = start;
    attackStart = start;
    x += (1.0f - start) * t / attack;
    envelopeOut = attackCurve (x, shape);
    lastOutput = envelopeOut;
}

void AdsrEnvelope::stepRelease (float t, float releaseTime, float shape) noexcept
{
    x -= t / releaseTime;
    const float r = releaseStart;
    const float output = shape * x * x * x * r + (1.0f - shape) * x * r;
    if (x > 0.000001f)
    {
        envelopeOut = output;
        lastOutput = output;
    }
    else
    {
        stage = idle;
        x = 0.0f;
        envelopeOut = 0.0f;
        lastOutput = 0.0f;
    }
}

void AdsrEnvelope::process()
{
    float in[numInputs] = {};
    for (int32_t i = 0; i < numInputs; ++i)
    {
        in[i] = scrubNonFinite (inputsums::control (*this, inputs[i]));
    }

    // Backstop: the state stays finite by construction; should it ever not,
    // the envelope starts again from silence.
    if (! (std::isfinite (x) && std::isfinite (lastOutput) && std::isfinite (attackStart)
           && std::isfinite (releaseStart) && std::isfinite (envelopeOut)))
        reset();

    const float t = static_cast<float> (static_cast<double> (renderLength (blockLength)) * samplePeriod);
    const float shape = clampOrZero (readValue (config, snap), 0.0f, 1.0f);
    const float gate = in[0];

    if (gate == GateCode::noteStart)
    {
        startAttack (t, modulatedTime (readValue (config, attackTime), in[1]), shape);
    }
    else if (gate == GateCode::noteHeld)
    {
        const float level = clampOrZero (readValue (config, sustainLevel) * (1.0f + in[3]), 0.0f, 1.0f);
        switch (stage)
        {
            case Stage::sustain:
                x = level;
                envelopeOut = level;
                lastOutput = level;
                break;

            case Stage::decay:
            {
                x -= t / modulatedTime (readValue (config, decayTime), in[2]);
                if (x <= 0.0f)
                {
                    stage = Stage::sustain;
                    x = 0.0f;
                }
                const float span = 1.0f - level;
                envelopeOut = shape * (span * x * x * x + level) + (1.0f - shape) * (span * x + level);
                lastOutput = envelopeOut;
                break;
            }

            case Stage::attack:
            {
                // The output is taken before the end test, so an attack shorter
                // than two blocks passes 1 for one block.
                x += (1.0f - attackStart) * t / modulatedTime (readValue (config, attackTime), in[1]);
                envelopeOut = attackCurve (x, shape);
                lastOutput = envelopeOut;
                if (x >= 1.0f)
                {
                    x = 1.0f;
                    stage = Stage::decay;
                }
                break;
            }

            default:   // idle and release: a held gate changes nothing
                break;
        }
    }
    else if (gate == GateCode::noteReleased)
    {
        stage = Stage::release;
        releaseStart = lastOutput;
        x = 1.0f;
        stepRelease (t, modulatedTime (readValue (config, releaseTime), in[4]), shape);
    }
    else if (gate == GateCode::none)
    {
        switch (stage)
        {
            case Stage::idle:
                x = 0.0f;
                envelopeOut = 0.0f;
                lastOutput = 0.0f;
                break;

            case Stage::release:
                stepRelease (t, modulatedTime (readValue (config, releaseTime), in[4]), shape);
                break;

            default:   // attack, decay, sustain: held where they are
                lastOutput = envelopeOut;
                break;
        }
    }
    else if (gate == GateCode::kill)
    {
        envelopeOut = 0.0f;
        lastOutput = 0.0f;
        stage = Stage::idle;
    }
    // Any other gate value leaves the envelope untouched.

    stageOut = static_cast<float> (stage);
}

void AdsrEnvelope::processGroup (ModuleBase* const* modules, int32_t count)
{
    count = count < voicelanes::maxLanes ? count : voicelanes::maxLanes;
    if (count <= 0)
        return;

    // The settings of a group that shares one configuration are read once.
    const ModuleConfig* shared = modules[0]->config;
    for (int32_t k = 1; k < count; ++k)
        if (modules[k]->config != shared)
            shared = nullptr;
    const auto readSettings = [] (const ModuleConfig* config, float (&values)[5])
    {
        values[0] = readValue (config, attackTime);
        values[1] = readValue (config, decayTime);
        values[2] = readValue (config, sustainLevel);
        values[3] = readValue (config, releaseTime);
        values[4] = clampOrZero (readValue (config, snap), 0.0f, 1.0f);
    };
    float settings[5] = {};
    if (shared != nullptr)
        readSettings (shared, settings);

    voicelanes::EnvelopeLanes lanes;
    for (int32_t k = 0; k < count; ++k)
    {
        auto& e = *static_cast<AdsrEnvelope*> (modules[k]);
        float in[numInputs];
        for (int32_t i = 0; i < numInputs; ++i)
            in[i] = scrubNonFinite (inputsums::control (e, e.inputs[i]));
        if (shared == nullptr)
            readSettings (e.config, settings);

        lanes.gate[k] = in[0];
        lanes.attackModulation[k] = in[1];
        lanes.decayModulation[k] = in[2];
        lanes.sustainModulation[k] = in[3];
        lanes.releaseModulation[k] = in[4];
        lanes.attackTime[k] = settings[0];
        lanes.decayTime[k] = settings[1];
        lanes.sustainLevel[k] = settings[2];
        lanes.releaseTime[k] = settings[3];
        lanes.shape[k] = settings[4];
        lanes.t[k] = static_cast<float> (static_cast<double> (renderLength (e.blockLength)) * e.samplePeriod);
        lanes.stage[k] = static_cast<float> (e.stage);
        lanes.x[k] = e.x;
        lanes.lastOutput[k] = e.lastOutput;
        lanes.attackStart[k] = e.attackStart;
        lanes.releaseStart[k] = e.releaseStart;
        lanes.envelopeOut[k] = e.envelopeOut;
    }

    voicelanes::runEnvelopes (lanes, count);

    for (int32_t k = 0; k < count; ++k)
    {
        auto& e = *static_cast<AdsrEnvelope*> (modules[k]);
        e.stage = static_cast<int32_t> (lanes.stage[k]);
        e.x = lanes.x[k];
        e.lastOutput = lanes.lastOutput[k];
        e.attackStart = lanes.attackStart[k];
        e.releaseStart = lanes.releaseStart[k];
        e.envelopeOut = lanes.envelopeOut[k];
        e.stageOut = lanes.stageOut[k];
    }
}
