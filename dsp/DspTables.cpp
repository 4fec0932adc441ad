#include "dsp/DspTables.h"

#include "dsp/MathConstants.h"

// The LFO shapes are computed by the compiler, so the table is constant data
// that no thread ever builds.

namespace
{
using maths::pi;

// sin for the table only: |x| <= pi after reduction, where the series has
// converged far below float resolution.
constexpr double tableSine (double x)
{
    while (x > pi)
        x -= 2.0 * pi;
    while (x < -pi)
        x += 2.0 * pi;

    double term = x;
    double sum = x;
    for (int n = 1; n < 30; ++n)
    {
        term *= -x * x / static_cast<double> ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr double absolute (double x) { return x < 0.0 ? -x : x; }
constexpr int signOf (double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

// Shape-preserving cubic through knots (x[k], y[k]) with x increasing: the
// tangents are weighted harmonic means of the neighbouring slopes (zero at a
// local extremum), so the curve never overshoots its points, passes through
// every knot exactly and keeps the straight parts of the data straight.
template <int N>
constexpr void fillMonotoneCubic (float (&out)[lfoShapeLength], const double (&x)[N], const double (&y)[N])
{
    double h[N - 1] {};
    double d[N - 1] {};
    for (int k = 0; k < N - 1; ++k)
    {
        h[k] = x[k + 1] - x[k];
        d[k] = (y[k + 1] - y[k]) / h[k];
    }

    double m[N] {};
    for (int k = 1; k < N - 1; ++k)
    {
        if (d[k - 1] * d[k] <= 0.0)
            continue;
        const double w1 = 2.0 * h[k] + h[k - 1];
        const double w2 = h[k] + 2.0 * h[k - 1];
        m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
    }

    // One-sided three-point tangents at both ends, limited the same way.
    auto endTangent = [] (double h0, double h1, double d0, double d1)
    {
        double t = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (signOf (t) != signOf (d0))
            t = 0.0;
        else if (signOf (d0) != signOf (d1) && absolute (t) > absolute (3.0 * d0))
            t = 3.0 * d0;
        return t;
    };
    m[0] = endTangent (h[0], h[1], d[0], d[1]);
    m[N - 1] = endTangent (h[N - 2], h[N - 3], d[N - 2], d[N - 3]);

    for (int k = 0; k < N - 1; ++k)
    {
        const int first = static_cast<int> (x[k]);
        const int last = static_cast<int> (x[k + 1]);
        for (int i = first; i <= last; ++i)
        {
            const double t = (static_cast<double> (i) - x[k]) / h[k];
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double value = (2.0 * t3 - 3.0 * t2 + 1.0) * y[k] + (t3 - 2.0 * t2 + t) * h[k] * m[k]
                               + (-2.0 * t3 + 3.0 * t2) * y[k + 1] + (t3 - t2) * h[k] * m[k + 1];
            out[i] = static_cast<float> (value);
        }
    }
}

// The nine points of the curved shapes.
constexpr double knots9[9] = { 0, 32, 64, 96, 128, 160, 192, 224, 255 };

// Shapes 14 and 15 rise over the first half to +1 at point 127 and fall to -1
// at once: the rise is drawn through its four points and that end.
constexpr double knotsRise[5] = { 0, 32, 64, 96, 127 };

constexpr LfoShapeData buildLfoShapes()
{
    LfoShapeData t {};

    fillMonotoneCubic (t.values[0], knots9, { 0, 0.8063, 0.8722, 0.8219, 0.8245, 0.8333, 0.8335, 0.8329, 0.8327 });
    fillMonotoneCubic (t.values[1], knots9, { -1, 0.4142, 1, 0.4142, -1, 0, -1, -1, -0.9813 });
    fillMonotoneCubic (t.values[2], knots9, { 0, 0, 0.0006, 0.0044, 0.0188, 0.0594, 0.1593, 0.3999, 1 });
    fillMonotoneCubic (t.values[5], knots9, { 0, 0.5, 1, 0.5, 0, -0.5312, -1.0312, -0.5156, -0.0312 });
    fillMonotoneCubic (t.values[8], knots9, { -1, 0.3274, 0.7366, 0.9396, 0.7496, -0.3448, -0.7454, -0.9434, -1 });
    fillMonotoneCubic (t.values[10], knots9, { 0, 0, 0.0018, 0.0412, 1, 0.0452, 0.002, 0.0001, 0 });
    fillMonotoneCubic (t.values[14], knotsRise, { -1, -0.873, -0.4921, 0.1428, 1 });
    fillMonotoneCubic (t.values[15], knotsRise, { -1, -0.1191, 0.5078, 0.8808, 1 });

    for (int i = 0; i < lfoShapeLength; ++i)
    {
        const double x = static_cast<double> (i);

        t.values[3][i] = static_cast<float> (i <= 63 ? 1.0 - 2.0 * x / 63.0 : -1.0);
        t.values[4][i] = static_cast<float> (i <= 192 ? -1.0 : -1.0 + 2.0 * (x - 192.0) / 63.0);
        t.values[6][i] = static_cast<float> (1.0 - 2.0 * x / 255.0);
        t.values[7][i] = static_cast<float> (-1.0 + 2.0 * x / 255.0);
        t.values[9][i] = static_cast<float> (tableSine (2.0 * pi * x / 256.0));
        t.values[11][i] = i <= 126 ? 1.0f : (i == 127 ? 0.0f : -1.0f);
        t.values[12][i] = static_cast<float> (static_cast<double> (i / 32 < 7 ? i / 32 : 7) / 7.0);
        t.values[13][i] = static_cast<float> (static_cast<double> (i / 16) / 15.0);

        if (i >= 128)
        {
            t.values[14][i] = -1.0f;
            t.values[15][i] = -1.0f;
        }
    }
    return t;
}
} // namespace

constexpr LfoShapeData LfoShapeTable = buildLfoShapes();

// Computed at compile time, so the table is ready before any static initialiser.
static_assert (LfoShapeTable.values[9][64] == 1.0f && LfoShapeTable.values[0][32] == 0.8063f, "LFO shapes");
static_assert (LfoShapeTable.values[14][127] == 1.0f && LfoShapeTable.values[14][128] == -1.0f, "LFO shape jump");
