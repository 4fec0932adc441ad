#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Measurements of captured output. Ranges are given as (from, count); a count
// past the end stops at the end.
namespace dspkit
{
constexpr size_t toEnd = std::numeric_limits<size_t>::max();

double toDb (double gain);   // 20 log10, -400 for 0

double rms (const std::vector<float>& x, size_t from = 0, size_t count = toEnd);
double rmsDb (const std::vector<float>& x, size_t from = 0, size_t count = toEnd);
double peak (const std::vector<float>& x, size_t from = 0, size_t count = toEnd);
double peakDb (const std::vector<float>& x, size_t from = 0, size_t count = toEnd);
double dc (const std::vector<float>& x, size_t from = 0, size_t count = toEnd);
bool allFinite (const std::vector<float>& x, size_t from = 0, size_t count = toEnd);
// The largest |a[i] - b[i]| over the common range.
double maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0, size_t count = toEnd);

// One DFT bin at any frequency over x[from, from + count), normalised so a
// sine of amplitude A gives magnitude A.
std::complex<double> dftBin (const std::vector<float>& x, double frequency, double sampleRate, size_t from, size_t count);

// Gain and phase of output against input at one frequency: single-bin DFTs
// over the largest whole number of cycles after `settle` samples.
struct Response
{
    double gain = 0.0;
    double gainDb = 0.0;
    double phase = 0.0;   // radians, output relative to input, in (-pi, pi]
};
Response responseAt (const std::vector<float>& input, const std::vector<float>& output, double frequency,
                     double sampleRate, size_t settle = 0);
// The same against a unit sine of known phase (for a module fed by a generator).
Response responseToSine (const std::vector<float>& output, double frequency, double sampleRate, double inputPhase = 0.0,
                         double inputAmplitude = 1.0, size_t settle = 0);

// Frequency from rising zero crossings, located with sub-sample (linear)
// interpolation, after `from`. 0 when there are fewer than two crossings.
double frequencyByZeroCrossings (const std::vector<float>& x, double sampleRate, size_t from = 0);

// Frequency of the strongest FFT peak (Blackman-Harris window, the
// largest power-of-two FFT that fits, at most 2^18), refined by parabolic
// interpolation of the log magnitude. DC and the first bins are skipped.
double frequencyByFftPeak (const std::vector<float>& x, double sampleRate, size_t from = 0);

// Alias energy against harmonic energy for a tone of fundamental f0: a
// 2^16-point FFT (4-term Blackman-Harris) of x from `from` (zero-padded if
// shorter); below 20 kHz and above f0 / 2, bins farther than 6 bins from every
// harmonic of f0 count as alias, bins within 6 bins of a harmonic as signal.
double aliasRatio (const std::vector<float>& x, double sampleRate, double f0, size_t from = 0);
double aliasRatioDb (const std::vector<float>& x, double sampleRate, double f0, size_t from = 0);

// The first index from `from` where |x| exceeds the threshold, or -1.
int64_t onsetIndex (const std::vector<float>& x, double threshold, size_t from = 0);

// Reverberation time from the energy decay curve (backward integration of
// x^2 from `from`): the line fitted between -5 dB and -35 dB (or -25 dB, then
// -15 dB, when the decay does not reach that far), extended to 60 dB. Seconds,
// or -1 when the decay is too short to fit.
double rt60 (const std::vector<float>& x, double sampleRate, size_t from = 0);

// The first index from `from` at which the values reach the level from the
// side they started on (>= level when they started below, <= when above),
// or -1. For a control output captured per block, the index is the block.
int64_t firstCrossing (const std::vector<float>& values, double level, size_t from = 0);

// In-place radix-2 FFT of a power-of-two length (forward, unnormalised).
void fft (std::vector<std::complex<double>>& data);
// The 4-term Blackman-Harris window of length n.
std::vector<double> blackmanHarris (size_t n);
} // namespace dspkit
