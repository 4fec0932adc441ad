// Writes the analog oscillator's band-limited step and ramp residual tables as
// a C++ source file. Run by the build; the output is constant data.
//
// Recipe: a Kaiser-windowed sinc low-pass (cutoff 0.95 of Nyquist, 16 zero
// crossings per side) at 64x oversampling, made minimum-phase by the real
// cepstrum, faded to zero over its last 8 samples, normalised to unit sum and
// shifted by a fraction of an entry so that its centre of mass lies exactly at
// the step entry. Integrated, it is the band-limited step; the residuals
// follow from it. With the centre of mass at the step, the step residual sums
// to zero, so the ramp residual returns to zero at its end.
//
// Usage: orvane_residual_table_generator <output.cpp>

#include "dsp/Fft.h"
#include "dsp/MathConstants.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int oversampling = 64;
constexpr int tableSamples = 72;
constexpr int tableSize = oversampling * tableSamples;   // 4608
constexpr int stepEntry = 256;
constexpr int blampSize = 4548;
constexpr double cutoff = 0.95;        // of the Nyquist frequency
constexpr int zeroCrossings = 16;      // per side
constexpr double kaiserBeta = 8.0;
constexpr int fadeSamples = 8;
constexpr int fftSize = 1 << 17;
using maths::pi;

using Complex = std::complex<double>;

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-18)
            break;
    }
    return sum;
}

// The linear-phase prototype, centred at index `half`.
std::vector<double> windowedSinc()
{
    const double spacing = oversampling / cutoff;   // entries between zero crossings
    const int half = static_cast<int> (std::lround (zeroCrossings * spacing));
    std::vector<double> h (static_cast<size_t> (2 * half + 1));
    const double i0Beta = besselI0 (kaiserBeta);
    for (int n = -half; n <= half; ++n)
    {
        const double x = static_cast<double> (n) / spacing;
        const double sinc = n == 0 ? 1.0 : std::sin (pi * x) / (pi * x);
        const double r = static_cast<double> (n) / static_cast<double> (half);
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        h[static_cast<size_t> (n + half)] = sinc * window;
    }
    return h;
}

// The minimum-phase impulse with the same magnitude response (real cepstrum).
std::vector<double> minimumPhase (const std::vector<double>& h)
{
    std::vector<Complex> response (fftSize);
    for (size_t i = 0; i < h.size(); ++i)
        response[i] = h[i];
    fourier::transform (response, false);

    double peakMagnitude = 0.0;
    for (const auto& x : response)
        peakMagnitude = std::max (peakMagnitude, std::abs (x));
    const double floor = peakMagnitude * 1e-12;   // the stop band's zeros would give log 0

    std::vector<Complex> cepstrum (fftSize);
    for (size_t i = 0; i < response.size(); ++i)
        cepstrum[i] = std::log (std::max (std::abs (response[i]), floor));
    fourier::transform (cepstrum, true);

    // Fold the anticausal part onto the causal one.
    std::vector<Complex> folded (fftSize);
    folded[0] = cepstrum[0].real();
    for (int i = 1; i < fftSize / 2; ++i)
        folded[static_cast<size_t> (i)] = 2.0 * cepstrum[static_cast<size_t> (i)].real();
    folded[fftSize / 2] = cepstrum[fftSize / 2].real();

    fourier::transform (folded, false);
    for (auto& x : folded)
        x = std::exp (x);
    fourier::transform (folded, true);

    std::vector<double> result (tableSize + 2 * oversampling);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = folded[i].real();
    return result;
}

// The impulse on the table grid: the minimum-phase impulse delayed by `shift`
// entries (linear interpolation between its entries), faded to zero over the
// last samples and normalised to unit sum.
std::vector<double> placeImpulse (const std::vector<double>& minimum, double shift)
{
    std::vector<double> h (tableSize, 0.0);
    const int fadeStart = tableSize - fadeSamples * oversampling;
    double sum = 0.0;
    for (int i = 0; i < tableSize; ++i)
    {
        const double position = static_cast<double> (i) - shift;
        if (position < 0.0)
            continue;
        const auto k = static_cast<size_t> (position);
        const double f = position - static_cast<double> (k);
        const double a = k < minimum.size() ? minimum[k] : 0.0;
        const double b = k + 1 < minimum.size() ? minimum[k + 1] : 0.0;
        double v = a + f * (b - a);
        if (i >= fadeStart)
        {
            // Raised-cosine fade reaching exactly 0 after the last entry.
            const double x = static_cast<double> (i - fadeStart + 1) / static_cast<double> (tableSize - fadeStart + 1);
            v *= 0.5 * (1.0 + std::cos (pi * x));
        }
        h[static_cast<size_t> (i)] = v;
        sum += v;
    }
    for (auto& v : h)
        v /= sum;
    return h;
}

double centreOfMass (const std::vector<double>& h)
{
    double moment = 0.0, sum = 0.0;
    for (size_t i = 0; i < h.size(); ++i)
    {
        moment += static_cast<double> (i) * h[i];
        sum += h[i];
    }
    return moment / sum;
}

bool writeTables (const std::string& path, const std::vector<double>& value, const std::vector<double>& slope,
                  const std::vector<double>& blamp)
{
    const std::string temporary = path + ".tmp";
    FILE* out = std::fopen (temporary.c_str(), "w");
    if (out == nullptr)
        return false;

    std::fprintf (out, "// Generated by dsp/generators/ResidualTableGenerator.cpp. Do not edit.\n\n");
    std::fprintf (out, "#include \"dsp/ResidualTables.h\"\n\n");
    std::fprintf (out, "const BlepResidualEntry BlepResidualTable[blepResidualSize] = {\n");
    for (int i = 0; i < tableSize; ++i)
        std::fprintf (out, "    { %af, %af },\n", static_cast<double> (static_cast<float> (value[static_cast<size_t> (i)])),
                      static_cast<double> (static_cast<float> (slope[static_cast<size_t> (i)])));
    std::fprintf (out, "};\n\nconst float BlampResidualTable[blampResidualSize] = {\n");
    for (int i = 0; i < blampSize; ++i)
        std::fprintf (out, "    %af,\n", static_cast<double> (static_cast<float> (blamp[static_cast<size_t> (i)])));
    std::fprintf (out, "};\n");

    const bool ok = std::ferror (out) == 0;
    if (std::fclose (out) != 0 || ! ok)
    {
        std::remove (temporary.c_str());
        return false;
    }
    return std::rename (temporary.c_str(), path.c_str()) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }

    const auto minimum = minimumPhase (windowedSinc());

    // Newton-like iteration on the shift: the fade and the normalisation move
    // the centre of mass a little, so correct until it sits at the step.
    double shift = stepEntry - centreOfMass (minimum);
    std::vector<double> h;
    for (int iteration = 0; iteration < 50; ++iteration)
    {
        h = placeImpulse (minimum, shift);
        const double error = stepEntry - centreOfMass (h);
        if (std::fabs (error) < 1e-12)
            break;
        shift += error;
    }

    std::vector<double> step (tableSize + 1);
    double running = 0.0;
    for (int i = 0; i < tableSize; ++i)
    {
        running += h[static_cast<size_t> (i)];
        step[static_cast<size_t> (i)] = running;
    }
    step[tableSize] = 1.0;

    std::vector<double> value (tableSize), slope (tableSize), blamp (blampSize);
    for (int i = 0; i < tableSize; ++i)
    {
        const auto u = static_cast<size_t> (i);
        value[u] = step[u] - (i >= stepEntry ? 1.0 : 0.0);
        slope[u] = step[u + 1] - step[u];
    }

    // Entry i integrates the step residual up to its own time, so the ramp
    // residual peaks exactly at the step entry.
    running = 0.0;
    for (int i = 0; i < blampSize; ++i)
    {
        blamp[static_cast<size_t> (i)] = running / oversampling;
        running += value[static_cast<size_t> (i)];
    }

    if (! writeTables (argv[1], value, slope, blamp))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
