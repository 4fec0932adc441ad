/*
 * Designs bilinear-transform Butterworth low- and high-pass sections: prewarp turns f and the
 * sample period into K = tan (pi f T), and the two *At functions turn K into normalised terms for
 * BiquadSection to run.
 */
#include "dsp/DspHelpers.h"

#include "dsp/MathConstants.h"

namespace dsp_helpers
{
namespace
{
// K = tan (pi f T) with pi f formed in single precision, the rest in double.
double prewarp (float frequency, double inverseRate) noexcept
{
    const float piF = static_cast<float> (maths::pi) * finiteOrZero (frequency);
    return std::tan (static_cast<double> (piF) * inverseRate);
}

constexpr double sqrt2 = 1.41421356237309504880;
} // namespace
} // namespace dsp_helpers

BiquadCoefficients butterworthLowPassAt (double k) noexcept
{
    const double k2 = k * k;
    // d is the a0 term that every coefficient is divided by. With K = 1 (f at a quarter of the
    // rate), d = 2 + sqrt2 = 3.4142, so b0 = b2 = 0.2929, b1 = 0.5858, a1 = 0 and a2 = 0.1716. The
    // gain at DC, 1.1716 / 1.1716, is 1.
    const double d = 1.0 + dsp_helpers::sqrt2 * k + k2;

    BiquadCoefficients c;
    c.b0 = k2 / d;
    c.b1 = 2.0 * k2 / d;
    c.b2 = k2 / d;
    c.a1 = 2.0 * (k2 - 1.0) / d;
    c.a2 = (1.0 - dsp_helpers::sqrt2 * k + k2) / d;
    return c;
}

BiquadCoefficients butterworthHighPassAt (double k) noexcept
{
    const double k2 = k * k;
    const double d = 1.0 + dsp_helpers::sqrt2 * k + k2;

    BiquadCoefficients c;
    c.b0 = 1.0 / d;
    c.b1 = -2.0 / d;
    c.b2 = 1.0 / d;
    c.a1 = 2.0 * (k2 - 1.0) / d;
    c.a2 = (1.0 - dsp_helpers::sqrt2 * k + k2) / d;
    return c;
}

BiquadCoefficients butterworthLowPass (float frequency, double inverseRate) noexcept
{
    return butterworthLowPassAt (dsp_helpers::prewarp (frequency, inverseRate));
}

BiquadCoefficients butterworthHighPass (float frequency, double inverseRate) noexcept
{
    return butterworthHighPassAt (dsp_helpers::prewarp (frequency, inverseRate));
}
