#include "dsp/Filters.h"

namespace
{
enum Parameter
{
    inputMix = 0,
    phaserFreq = 1,
    resParameter = 2,
    numNotches = 3,   // not read: the chain always has four stages
    outVol = 4
};

constexpr double levelGlide = 0.005;       // per block
constexpr double frequencyGlide = 0.05;
constexpr double feedbackScale = 0.858;
} // namespace

void PhaserFilter::reset()
{
    clearBlock (out);
    first.reset();
    for (auto& s : stages)
        s.reset();
    feedbackMemory = 0.0;
    // The smoothed mix, volume and frequency carry on; only the gains are
    // computed afresh.
    mix.kept = -1.0f;
    mix.gain = 0.0f;
    mix.complementGain = 0.0f;
}

void PhaserFilter::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    snapToTargets();
}

float* PhaserFilter::getOutput (int32_t)
{
    return out;
}

void PhaserFilter::setInput (int32_t port, ConnectionEntry* entry)
{
    if (port >= 0 && port < 3)
        inputs[port] = entry;
}

void PhaserFilter::setActive (int32_t state)
{
    reset();
    active = state;
}

void PhaserFilter::snapToTargets()
{
    mix.smoothed = readValue (config, inputMix);
    volume = readValue (config, outVol);
    frequency = readValue (config, phaserFreq);
}

void PhaserFilter::process()
{
    const int32_t n = renderLength (blockLength);

    float in[maxBlockLength];
    float frequencyModulation = 0.0f;
    float unused = 0.0f;
    clearBlock (in);
    sumInputs (inputs[0], in);
    sumInputs (inputs[1], &frequencyModulation);
    sumInputs (inputs[2], &unused);
    scrubNonFinite (in, n);
    frequencyModulation = scrubNonFinite (frequencyModulation);

    const float mixValue = readValue (config, inputMix);
    const float freqValue = readValue (config, phaserFreq);
    const float res = readValue (config, resParameter);
    const float volumeValue = readValue (config, outVol);

    if (! std::isfinite (volume))
        volume = 0.0;
    if (! std::isfinite (frequency))
        frequency = 0.0;
    if (! (first.isFinite() && stages[0].isFinite() && stages[1].isFinite() && stages[2].isFinite()
           && std::isfinite (feedbackMemory)))
    {
        first.reset();
        for (auto& s : stages)
            s.reset();
        feedbackMemory = 0.0;
    }

    mix.update (mixValue);
    volume += levelGlide * (static_cast<double> (volumeValue) - volume);

    // The glided frequency stays inside the limits too, so a value snapped
    // from far outside them never reaches the stage coefficients.
    const double target = limitAllpassFrequency (static_cast<double> (freqValue) * semitonesToRatio (frequencyModulation),
                                                 effectiveSampleRate);
    frequency = limitAllpassFrequency (frequency + frequencyGlide * (target - frequency), effectiveSampleRate);

    if (n < 1)
        return;

    const auto c = allpassStageCoefficients (-2.0 * 3.14159265358979323846 * frequency * samplePeriod);
    const double scaledK = AllpassStage::scaled (c.k);
    const double feedbackGain = feedbackScale * static_cast<double> (res);
    const double wetGain = static_cast<double> (mix.gain) * volume;
    const double dryGain = mix.complementGain;

    double m = feedbackMemory;
    for (int32_t i = 0; i < n; ++i)
    {
        const double s = in[i];
        const double fb = std::tanh (feedbackGain * m);
        const double w1 = first.process (s, c.k1) - fb;
        const double w2 = stages[0].process (w1, scaledK);
        const double w3 = stages[1].process (w2, scaledK);
        const double w4 = stages[2].process (w3, scaledK);
        m = std::tanh (w4);
        out[i] = toFiniteFloat (wetGain * static_cast<double> (toFiniteFloat (w4)) + dryGain * s);
    }
    feedbackMemory = m;
}
