/*
 * Turns captured module output into numbers that tests can check: level, DC offset, gain and phase
 * at one frequency, estimated frequency, alias energy, onset, crossing index and reverberation
 * time. Every (from, count) range passes through rangeOf, which clamps it to the vector, so an
 * oversized count stops at the end and an empty range gives a neutral result. The gain and phase
 * functions rely on a single-bin DFT taken over a whole number of cycles. The FFT-based estimators
 * share one windowed power spectrum, computed through the fft and blackmanHarris helpers at the
 * end of the file.
 */
#include "tests/dsp/kit/Measurements.h"

#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>

namespace dspkit
{
namespace
{
constexpr double pi = 3.14159265358979323846;

struct Range
{
    size_t begin = 0, end = 0;
};

Range rangeOf (const std::vector<float>& x, size_t from, size_t count)
{
    Range r;
    r.begin = std::min (from, x.size());
    // The count is compared with the room left rather than computing begin + count, so toEnd (the
    // maximum size_t) cannot overflow. For example, size 100, from 90 and count 20 give the range
    // [90, 100).
    r.end = count > x.size() - r.begin ? x.size() : r.begin + count;
    return r;
}

// Folds the angle into (-pi, pi]. An angle of exactly pi stays at pi, while -pi becomes pi.
double wrapPhase (double p)
{
    while (p > pi)
        p -= 2.0 * pi;
    while (p <= -pi)
        p += 2.0 * pi;
    return p;
}

// This is the largest power of two that fits both bounds, for example 512 for n = 1000. The result
// is 1 when n is 0 or 1.
size_t largestPowerOfTwo (size_t n, size_t limit)
{
    size_t p = 1;
    while (p * 2 <= n && p * 2 <= limit)
        p *= 2;
    return p;
}

// Power of the FFT bins 0..n/2 of x[from, from + n) with a Blackman-Harris
// window, zero-padded past the end of x.
std::vector<double> windowedPower (const std::vector<float>& x, size_t from, size_t n)
{
    const auto w = blackmanHarris (n);
    std::vector<std::complex<double>> data (n);
    for (size_t i = 0; i < n; ++i)
        data[i] = from + i < x.size() ? static_cast<double> (x[from + i]) * w[i] : 0.0;
    fft (data);
    // Only bins 0 to n/2 are kept, because a real input makes the upper half a mirror image.
    std::vector<double> power (n / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (data[k]);
    return power;
}
} // namespace

double toDb (double gain)
{
    // A gain of zero or below maps to -400 dB instead of -infinity, so comparisons against a floor
    // still work.
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -400.0;
}

double rms (const std::vector<float>& x, size_t from, size_t count)
{
    const auto r = rangeOf (x, from, count);
    if (r.end == r.begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = r.begin; i < r.end; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (r.end - r.begin));
}

double rmsDb (const std::vector<float>& x, size_t from, size_t count) { return toDb (rms (x, from, count)); }

// No early return is needed: an empty range leaves p at 0.
double peak (const std::vector<float>& x, size_t from, size_t count)
{
    const auto r = rangeOf (x, from, count);
    double p = 0.0;
    for (size_t i = r.begin; i < r.end; ++i)
        p = std::max (p, std::fabs (static_cast<double> (x[i])));
    return p;
}

double peakDb (const std::vector<float>& x, size_t from, size_t count) { return toDb (peak (x, from, count)); }

double dc (const std::vector<float>& x, size_t from, size_t count)
{
    const auto r = rangeOf (x, from, count);
    if (r.end == r.begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = r.begin; i < r.end; ++i)
        sum += x[i];
    return sum / static_cast<double> (r.end - r.begin);
}

bool allFinite (const std::vector<float>& x, size_t from, size_t count)
{
    const auto r = rangeOf (x, from, count);
    for (size_t i = r.begin; i < r.end; ++i)
        if (! std::isfinite (x[i]))
            return false;
    return true;
}

double maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t count)
{
    // The range is clamped against the shorter vector so that both a[i] and b[i] are valid;
    // samples past the shorter one's end are not compared.
    const auto& shorter = a.size() < b.size() ? a : b;
    const auto r = rangeOf (shorter, from, count);
    double m = 0.0;
    for (size_t i = r.begin; i < r.end; ++i)
        m = std::max (m, std::fabs (static_cast<double> (a[i]) - static_cast<double> (b[i])));
    return m;
}

std::complex<double> dftBin (const std::vector<float>& x, double frequency, double sampleRate, size_t from, size_t count)
{
    const auto r = rangeOf (x, from, count);
    if (r.end == r.begin)
        return {};
    // The phase is referred to absolute index n, not to r.begin. This is why responseAt's input
    // and output phases can be subtracted directly, and why responseToSine's inputPhase is the
    // phase at sample 0.
    const double w = 2.0 * pi * frequency / sampleRate;
    std::complex<double> sum;
    for (size_t n = r.begin; n < r.end; ++n)
        sum += static_cast<double> (x[n]) * std::polar (1.0, -w * static_cast<double> (n));
    // A cos wave of amplitude A over N samples with a whole number of cycles sums to about A * N /
    // 2 in this bin; multiplying by 2 / N gives back A.
    return sum * (2.0 / static_cast<double> (r.end - r.begin));
}

namespace
{
// This rounds the window down to whole cycles. For example, 1000 samples at 1 kHz and 48 kHz hold
// floor(20.83) = 20 cycles, which is 960 samples. std::min guards against rounding the result
// above the available length.
size_t wholeCycles (size_t available, double frequency, double sampleRate)
{
    const double cycles = std::floor (static_cast<double> (available) * frequency / sampleRate);
    return std::min (available, static_cast<size_t> (std::lround (cycles * sampleRate / frequency)));
}
} // namespace

Response responseAt (const std::vector<float>& input, const std::vector<float>& output, double frequency,
                     double sampleRate, size_t settle)
{
    // When the captures are no longer than settle, available is 0, and the empty DFTs make the
    // gain 0.
    const size_t available = std::min (input.size(), output.size()) > settle ? std::min (input.size(), output.size()) - settle : 0;
    const size_t count = wholeCycles (available, frequency, sampleRate);
    const auto x = dftBin (input, frequency, sampleRate, settle, count);
    const auto y = dftBin (output, frequency, sampleRate, settle, count);

    Response r;
    // A silent input gives a gain of 0 rather than a division by zero.
    r.gain = std::abs (x) > 0.0 ? std::abs (y) / std::abs (x) : 0.0;
    r.gainDb = toDb (r.gain);
    r.phase = wrapPhase (std::arg (y) - std::arg (x));
    return r;
}

Response responseToSine (const std::vector<float>& output, double frequency, double sampleRate, double inputPhase,
                         double inputAmplitude, size_t settle)
{
    const size_t available = output.size() > settle ? output.size() - settle : 0;
    const size_t count = wholeCycles (available, frequency, sampleRate);
    const auto y = dftBin (output, frequency, sampleRate, settle, count);

    // A sin (w n + phase) is A cos (w n + phase - pi/2).
    Response r;
    r.gain = inputAmplitude > 0.0 ? std::abs (y) / inputAmplitude : 0.0;
    r.gainDb = toDb (r.gain);
    r.phase = wrapPhase (std::arg (y) - (inputPhase - pi / 2.0));
    return r;
}

double frequencyByZeroCrossings (const std::vector<float>& x, double sampleRate, size_t from)
{
    double first = -1.0, last = -1.0;
    int64_t crossings = 0;
    // Starting at index 1 or later keeps x[i - 1] valid.
    for (size_t i = std::max<size_t> (from, 1); i < x.size(); ++i)
    {
        const double a = x[i - 1], b = x[i];
        if (a < 0.0 && b >= 0.0)
        {
            // The crossing is placed by linear interpolation between the two samples. For example,
            // a = -1 and b = 1 put it halfway, at i - 0.5.
            const double t = static_cast<double> (i - 1) + (-a) / (b - a);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first)
        return 0.0;
    // Dividing the number of periods between the first and last crossing by their distance in
    // samples averages over all the periods.
    return static_cast<double> (crossings - 1) * sampleRate / (last - first);
}

double frequencyByFftPeak (const std::vector<float>& x, double sampleRate, size_t from)
{
    const size_t available = x.size() > from ? x.size() - from : 0;
    const size_t n = largestPowerOfTwo (available, size_t (1) << 18);
    // Below 64 points there are too few bins for a useful peak, so the function returns 0.
    if (n < 64)
        return 0.0;
    const auto power = windowedPower (x, from, n);

    // Bins 0 to 2 are never chosen, which keeps DC and the window's low-frequency spread out of
    // the search. The loop bound leaves k + 1 inside the spectrum for the interpolation.
    size_t k = 3;
    for (size_t i = 3; i + 1 < power.size(); ++i)
        if (power[i] > power[k])
            k = i;

    // The 1e-300 keeps log away from zero on empty bins.
    const double a = std::log (power[k - 1] + 1e-300);
    const double b = std::log (power[k] + 1e-300);
    const double c = std::log (power[k + 1] + 1e-300);
    const double denominator = a - 2.0 * b + c;
    // Power is |X|^2, so the log is twice the log magnitude: the vertex is the same.
    const double p = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return (static_cast<double> (k) + p) * sampleRate / static_cast<double> (n);
}

double aliasRatio (const std::vector<float>& x, double sampleRate, double f0, size_t from)
{
    constexpr size_t n = size_t (1) << 16;
    // The transform has a fixed size of 2^16. Any part of it beyond the end of x is zero-padded.
    const auto power = windowedPower (x, from, n);
    const double binWidth = sampleRate / static_cast<double> (n);

    double alias = 0.0, harmonic = 0.0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double f = static_cast<double> (k) * binWidth;
        if (f >= 20000.0 || f < f0 / 2.0)
            continue;
        // h is at least 1, so bins between f0 / 2 and f0 are judged against the fundamental. For
        // example, with f0 = 1000 at 48 kHz a bin is about 0.732 Hz wide; 2000.5 Hz has h = 2, and
        // its nearest harmonic lies at bin 2730.7, so it counts as harmonic.
        const double h = std::max (1.0, std::round (f / f0));
        const double harmonicBin = h * f0 / binWidth;
        if (std::fabs (static_cast<double> (k) - harmonicBin) <= 6.0)
            harmonic += power[k];
        else
            alias += power[k];
    }
    // When there is only alias energy the result is infinity; when there is no energy at all it is
    // 0.
    return harmonic > 0.0 ? alias / harmonic : (alias > 0.0 ? std::numeric_limits<double>::infinity() : 0.0);
}

double aliasRatioDb (const std::vector<float>& x, double sampleRate, double f0, size_t from)
{
    const double r = aliasRatio (x, sampleRate, f0, from);
    // The ratio is of powers, so this is 10 log10 rather than 20 log10.
    return r > 0.0 ? 10.0 * std::log10 (r) : -400.0;
}

int64_t onsetIndex (const std::vector<float>& x, double threshold, size_t from)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs (static_cast<double> (x[i])) > threshold)
            return static_cast<int64_t> (i);
    return -1;
}

double rt60 (const std::vector<float>& x, double sampleRate, size_t from)
{
    if (from >= x.size())
        return -1.0;
    const size_t n = x.size() - from;
    std::vector<double> edc (n);
    double sum = 0.0;
    // The sum runs from the end back to the start, so edc[i] holds the energy that remains from i
    // onward and edc[0] is the total.
    for (size_t i = n; i-- > 0;)
    {
        sum += static_cast<double> (x[from + i]) * x[from + i];
        edc[i] = sum;
    }
    // A silent tail cannot be fitted, so the function returns -1.
    if (sum <= 0.0)
        return -1.0;

    std::vector<double> db (n);
    for (size_t i = 0; i < n; ++i)
        db[i] = edc[i] > 0.0 ? 10.0 * std::log10 (edc[i] / edc[0]) : -400.0;

    auto firstBelow = [&] (double level) -> int64_t {
        for (size_t i = 0; i < n; ++i)
            if (db[i] <= level)
                return static_cast<int64_t> (i);
        return -1;
    };

    const int64_t start = firstBelow (-5.0);
    int64_t end = -1;
    // The deepest level the decay reaches is used, tried in the order -35 dB, -25 dB, then -15 dB.
    for (double level : { -35.0, -25.0, -15.0 })
        if ((end = firstBelow (level)) >= 0)
            break;
    // At least five points are needed for a meaningful line.
    if (start < 0 || end < 0 || end - start < 4)
        return -1.0;

    // Least-squares line through the decay in dB per sample.
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    const auto count = static_cast<double> (end - start + 1);
    for (int64_t i = start; i <= end; ++i)
    {
        const auto t = static_cast<double> (i);
        sx += t;
        sy += db[static_cast<size_t> (i)];
        sxx += t * t;
        sxy += t * db[static_cast<size_t> (i)];
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    // The negated test also rejects a NaN slope, which arises when every x is equal.
    if (! (slope < 0.0))
        return -1.0;
    // The slope is in dB per sample. For example, -0.001 dB per sample at 48 kHz reaches -60 dB
    // after 60000 samples, or 1.25 s.
    return -60.0 / slope / sampleRate;
}

int64_t firstCrossing (const std::vector<float>& values, double level, size_t from)
{
    if (from >= values.size())
        return -1;
    // A first value exactly at the level counts as starting above, so the function returns from at
    // once.
    const bool startedBelow = static_cast<double> (values[from]) < level;
    for (size_t i = from; i < values.size(); ++i)
    {
        const double v = values[i];
        if (startedBelow ? v >= level : v <= level)
            return static_cast<int64_t> (i);
    }
    return -1;
}

void fft (std::vector<std::complex<double>>& data)
{
    fourier::transform (data);
}

std::vector<double> blackmanHarris (size_t n)
{
    std::vector<double> w (n);
    const double m = static_cast<double> (n);
    for (size_t i = 0; i < n; ++i)
    {
        // The division is by n rather than n - 1, which gives the periodic form of the window that
        // suits FFT analysis.
        const double t = 2.0 * pi * static_cast<double> (i) / m;
        w[i] = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t);
    }
    return w;
}
} // namespace dspkit
