/*
 * Plots the magnitude response of the single filter (mode 0), or of the dual filter's two filters
 * (mode 1), on a log frequency axis from 5 Hz at width / 11 pixels per octave, with +-30 dB over
 * the height. The constructor adds a listener on each filter's frequency, resonance and type rows,
 * and the destructor removes the same ones. A change goes through takeValue into the filter's
 * fields; computeCoefficients then designs the direct and mirrored biquads at modelRate, and
 * updateLevels samples them once per column into points. paint fills and outlines those points.
 */
#include "gui/effects/ZEKFilterResponse.h"

#include "dsp/MathConstants.h"
#include "framework/ModuleParameters.h"
#include "gui/framework/ChoiceIndex.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

namespace filter_response
{
namespace
{
using maths::pi;

// Parameter rows by mode: frequency, resonance, type of filter 1 (and 2).
constexpr int singleRows[3] = {
    getParameterIndex (ModuleId::singleFilter, SingleFilterParameter::Freq),
    getParameterIndex (ModuleId::singleFilter, SingleFilterParameter::Res),
    getParameterIndex (ModuleId::singleFilter, SingleFilterParameter::FilterType)
};
// Indexed as [filter][which], with which 0 for frequency, 1 for resonance and 2 for type, as in
// singleRows.
constexpr int dualRows[2][3] = {
    { getParameterIndex (ModuleId::dualFilter, DualFilterParameter::Filter1Freq),
      getParameterIndex (ModuleId::dualFilter, DualFilterParameter::Filter1Res),
      getParameterIndex (ModuleId::dualFilter, DualFilterParameter::Filter1Type) },
    { getParameterIndex (ModuleId::dualFilter, DualFilterParameter::Filter2Freq),
      getParameterIndex (ModuleId::dualFilter, DualFilterParameter::Filter2Res),
      getParameterIndex (ModuleId::dualFilter, DualFilterParameter::Filter2Type) }
};

// One design step of the model's low-pass at angle t with damping k = 1 / (2 Q).
ZEKFilterResponse::Coefficients designStep (double t, double k) noexcept
{
    // Biquad low-pass at angle t: beta falls from 0.5 as k times sin t grows, gain = 0.5 + beta
    // scales the numerator, and the denominator is 1 + a1 z^-1 + a2 z^-2. At t = pi/2 (c = 0, s =
    // 1) with k = 0.5, beta = 1/6, which gives b0 = b2 = 1/3, b1 = 2/3, a1 = 0 and a2 = 1/3.
    const double s = std::sin (t), c = std::cos (t);
    const double beta = 0.5 * (1.0 - k * s) / (1.0 + k * s);
    const double gain = 0.5 + beta;
    ZEKFilterResponse::Coefficients r;
    r.b0 = gain * (1.0 - c) / 2.0;
    r.b1 = gain * (1.0 - c);
    r.b2 = r.b0;
    r.a1 = -2.0 * gain * c;
    r.a2 = 2.0 * beta;
    return r;
}

double response (const ZEKFilterResponse::Coefficients& c, double angle) noexcept
{
    // Evaluates |H| at the angle by expanding each z^-n as cos n - i sin n in both numerator and
    // denominator.
    const double c1 = std::cos (angle), s1 = std::sin (angle);
    const double c2 = std::cos (2.0 * angle), s2 = std::sin (2.0 * angle);
    const double nr = c.b0 + c.b1 * c1 + c.b2 * c2, ni = -(c.b1 * s1 + c.b2 * s2);
    const double dr = 1.0 + c.a1 * c1 + c.a2 * c2, di = -(c.a1 * s1 + c.a2 * s2);
    const double den = dr * dr + di * di;
    // A zero or NaN denominator reads as silence instead of being divided by.
    if (! (den > 0.0))
        return 0.0;
    return std::sqrt ((nr * nr + ni * ni) / den);
}

// 255 - (255 - c) / factor per channel, truncated: the palette's "brighter".
juce::Colour brighter (juce::Colour c, float amount) noexcept
{
    const float f = 1.0f + amount;
    auto up = [f] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}
} // namespace
} // namespace filter_response

// Any mode other than 1 is treated as 0, the single filter, with one filter.
ZEKFilterResponse::ZEKFilterResponse (ZEKEditorInterface* ownerIn, int modeIn)
    : owner (ownerIn), mode (modeIn == 1 ? 1 : 0), filterCount (modeIn == 1 ? 2 : 1)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    // Clicks pass through to the panel below; this display only listens and draws.
    setInterceptsMouseClicks (false, false);
    if (owner != nullptr)
        for (int f = 0; f < filterCount; ++f)
            for (int w = 0; w < 3; ++w)
                owner->addParameterListener (parameterOf (f, w), this);
}

ZEKFilterResponse::~ZEKFilterResponse()
{
    if (owner != nullptr)
        for (int f = 0; f < filterCount; ++f)
            for (int w = 0; w < 3; ++w)
                owner->removeParameterListener (parameterOf (f, w), this);
}

int ZEKFilterResponse::parameterOf (int filter, int which) const noexcept
{
    // Single mode ignores the filter argument; filter & 1 keeps the dual lookup within its two
    // rows.
    return mode == 0 ? filter_response::singleRows[which] : filter_response::dualRows[filter & 1][which];
}

float ZEKFilterResponse::cutoffFor (float normalised) noexcept
{
    // An exponential cutoff: normalised 0 gives 6.875 Hz, and each further 1/128 of the range
    // multiplies it by 1.059.
    return 6.875f * std::pow (1.059f, 128.0f * normalised);
}

int ZEKFilterResponse::pointCountFor (int width) noexcept
{
    if (width <= 0)
        return 0;
    // Width is divided by 11 in integers before scaling, so 327 px and 329 px both give 29 pixels
    // per octave.
    const int n = (int) ((double) (width / 11) * octavesFrom5Hz - 0.5);
    return juce::jlimit (0, maxPoints, n);
}

void ZEKFilterResponse::takeValue (int index, float normalised)
{
    for (int f = 0; f < filterCount; ++f)
    {
        // Only the first filter that owns the row is updated and recomputed, and then the loop
        // stops; a row belonging to neither filter changes nothing.
        if (index == parameterOf (f, 0))
            frequency[f] = normalised;
        else if (index == parameterOf (f, 1))
            resonance[f] = normalised;
        else if (index == parameterOf (f, 2))
        {
            // The type is read as one of six positions; a negative result rejects the value and
            // returns before any recompute.
            const int t = choiceindex::position (normalised, 5.0f, 6);
            if (t < 0)
                return; // keeps its previous type
            type[f] = t;
        }
        else
            continue;
        computeCoefficients (f);
        updateLevels (f);
        return;
    }
}

void ZEKFilterResponse::refreshParameters()
{
    if (owner == nullptr)
        return;
    for (int f = 0; f < filterCount; ++f)
        for (int w = 0; w < 3; ++w)
        {
            const int index = parameterOf (f, w);
            const float v = owner->getParameter (index);
            // Frequency and resonance take the stored value as is; a type value that does not
            // decode keeps the previous type.
            if (w == 0)
                frequency[f] = v;
            else if (w == 1)
                resonance[f] = v;
            else if (const int t = choiceindex::position (v, 5.0f, 6); t >= 0)
                type[f] = t;
        }
    // All fields are read before any recompute, so each filter's coefficients see its complete new
    // state.
    for (int f = 0; f < filterCount; ++f)
    {
        computeCoefficients (f);
        updateLevels (f);
    }
}

void ZEKFilterResponse::parameterChanged (int index, float normalised, float)
{
    takeValue (index, normalised);
    // Repaints on every call, including for rows that matched no filter.
    repaint();
}

void ZEKFilterResponse::computeCoefficients (int f) noexcept
{
    // Types 3 and above are the steep variants, which use gentler damping.
    f &= 1;
    const double fc = cutoffFor (frequency[f]);
    const bool steep = type[f] >= 3;
    const double r = resonance[f];
    // Resonance r gives damping 10^-r, or 10^(-0.7 r) for the steep types, which is then halved
    // into k: r = 0 gives k = 0.5, and r = 1 gives k = 0.05, or about 0.1 when steep.
    const double d = steep ? std::pow (10.0, -0.7 * r) : std::pow (10.0, -r);
    const double k = d / 2.0;
    const double t = 2.0 * filter_response::pi * fc / modelRate;
    const int shape = type[f] % 3; // 0 low, 1 band, 2 high

    // Low and band use the direct section at t; band and high use one designed at pi - t, which
    // magnitudeAt reads at pi - w so the low-pass curve is mirrored into a high-pass one. An
    // unused section is zeroed.
    direct[f] = shape != 2 ? filter_response::designStep (t, k) : Coefficients {};
    mirrored[f] = shape != 0 ? filter_response::designStep (filter_response::pi - t, k) : Coefficients {};
}

double ZEKFilterResponse::magnitudeAt (int f, double hz) const noexcept
{
    f &= 1;
    const double w = 2.0 * filter_response::pi * hz / modelRate;
    const double wMirror = filter_response::pi - w;
    const int t = type[f];
    // Types outside 0..5 draw flat at 0 dB.
    if (t < 0 || t > 5)
        return 1.0;

    double m = 0.0;
    switch (t % 3)
    {
        case 0: m = filter_response::response (direct[f], w); break;
        case 2: m = filter_response::response (mirrored[f], wMirror); break;
        default:
            // The band shape shows its high-pass side below the cutoff and its low-pass side from
            // the cutoff up.
            m = hz < (double) cutoffFor (frequency[f]) ? filter_response::response (mirrored[f], wMirror) : filter_response::response (direct[f], w);
            break;
    }
    // Steep types square the magnitude, which doubles its dB.
    return t >= 3 ? m * m : m;
}

void ZEKFilterResponse::updateLevels (int f) noexcept
{
    f &= 1;
    const float h = (float) getHeight();
    for (int k = 0; k < pointCount; ++k)
    {
        auto& p = points[f][k];
        const double m = magnitudeAt (f, p.frequency);
        // Silence and non-finite values are pinned to -30 dB or +30 dB. Then +30 dB maps to y 0
        // and -30 dB to the height, so with a height of 95, 0 dB sits at y 47.5.
        double db = m > 0.0 ? 20.0 * std::log10 (m) : -30.0;
        if (! std::isfinite (db))
            db = db > 0.0 ? 30.0 : -30.0;
        db = juce::jlimit (-30.0, 30.0, db);
        p.level = juce::jmin (h, (float) (h * (30.0 - db) / 60.0));
    }
}

void ZEKFilterResponse::resized()
{
    const int w = getWidth();
    // Eleven octaves span the full width.
    const double perOctave = w / 11.0;
    pointCount = pointCountFor (w);
    // Both filters' grids are rebuilt even in single mode, with column k at 5 * 2^(k / perOctave)
    // Hz.
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < maxPoints; ++k)
        {
            auto& p = points[f][k];
            p.x = (float) k;
            p.frequency = perOctave > 0.0 ? 5.0 * std::pow (2.0, k / perOctave) : 5.0;
            p.level = (float) getHeight(); // the bottom edge until computed
        }
    // The levels belong to the new point frequencies at once.
    for (int f = 0; f < filterCount; ++f)
        updateLevels (f);
}

void ZEKFilterResponse::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float hf = (float) h;

    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, (float) (w - 2), (float) (h - 2), 6.0f);
    g.reduceClipRegion (clip);

    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, hf, 6.0f);

    const juce::Colour colours[2] = {
        moduleEnabled ? ZEKPalette::colour (ZEKPalette::activeCurve) : ZEKPalette::colour (ZEKPalette::inactiveFill),
        moduleEnabled ? juce::Colour (0xFFAA5B00) : filter_response::brighter (ZEKPalette::colour (ZEKPalette::inactiveFill), 0.01f)
    };

    // Filters are filled from the last to the first, so filter 1 is drawn over filter 2.
    for (int f = filterCount - 1; f >= 0; --f)
    {
        g.setColour (colours[f]);
        for (int k = 0; k < pointCount; ++k)
            g.drawLine ((float) k, points[f][k].level, (float) k, hf, 2.0f);
    }

    for (int f = filterCount - 1; f >= 0; --f)
    {
        const int t = type[f];
        if (t < 0 || t > 5)
            continue;
        juce::Path outline;
        bool started = false;
        // Low types trace from the left edge and stop at the first point that reaches the bottom.
        if (t == 0 || t == 3)
        {
            for (int k = 0; k < pointCount; ++k)
            {
                const float y = points[f][k].level;
                if (y >= hf)
                    break;
                if (! started)
                    outline.startNewSubPath (0.0f, y), started = true;
                else
                    outline.lineTo ((float) k, y);
            }
        }
        else
        {
            // The other types start at the first point above the bottom and skip any later points
            // that lie on it.
            for (int k = 0; k < pointCount; ++k)
            {
                const float y = points[f][k].level;
                if (! started)
                {
                    if (y < hf)
                        outline.startNewSubPath ((float) k, y), started = true;
                }
                else if (y != hf)
                {
                    outline.lineTo ((float) k, y);
                }
            }
        }
        // A curve that lies wholly on the bottom edge is not stroked.
        if (! started)
            continue;
        g.setColour (colours[f]);
        const auto ends = (t == 0 || t == 3) ? juce::PathStrokeType::butt : juce::PathStrokeType::square;
        g.strokePath (outline, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, ends));
    }
}
