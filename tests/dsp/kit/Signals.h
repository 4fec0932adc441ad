#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Test signals. Every generator is deterministic: the noise has a fixed seed
// and its own conversion, so it is the same on every machine.
namespace dspkit
{
std::vector<float> sine (double frequency, double sampleRate, int64_t length, double amplitude = 1.0, double phase = 0.0);
// A naive rising sawtooth from -amplitude to +amplitude (aliases on purpose).
std::vector<float> sawtooth (double frequency, double sampleRate, int64_t length, double amplitude = 1.0);
std::vector<float> impulse (int64_t length, int64_t at = 0, float amplitude = 1.0f);
std::vector<float> step (int64_t length, int64_t at = 0, float level = 1.0f);
// Single-sample clicks every `period` samples, the first at sample 0.
std::vector<float> clickTrain (int64_t length, int64_t period, float amplitude = 1.0f);
// Uniform white noise in [-amplitude, amplitude).
std::vector<float> whiteNoise (int64_t length, uint32_t seed = 1, float amplitude = 1.0f);
std::vector<float> constant (int64_t length, float value);
std::vector<float> silence (int64_t length);

// Sample functions for Source::play, evaluated at the module's rate.
std::function<float (int64_t)> sineFunction (double frequency, double sampleRate, double amplitude = 1.0, double phase = 0.0);

// Blocks no real signal carries: huge constants, huge alternating values,
// NaN and both infinities.
enum class Hostile
{
    plusHuge,          // +1e5
    minusHuge,         // -1e5
    alternatingHuge,   // +1e5, -1e5, ... sample by sample (block by block for a control value)
    notANumber,
    plusInfinity,
    minusInfinity
};

const std::vector<Hostile>& allHostileKinds();
const char* nameOf (Hostile kind);
// Sample `index` of the kind (the index of the sample, or of the block for a control value).
float hostileValue (Hostile kind, int64_t index);
} // namespace dspkit
