#pragma once

#include "dsp/DspHelpers.h"
#include "dsp/StereoEffectPorts.h"
#include "dsp/SwitchedBuffer.h"

#include <cstdint>
#include <memory>

// The machinery the three echoes share: two double-precision lines of
// 288,000 samples with one write index, four-point reads at a position formed
// in single precision, a low-pass then high-pass section per line in the
// feedback path, and the mix and level of the master effects. The lines are
// held only while the echo is switched on (framework/ModuleStorage.h).
class EchoLines
{
public:
    static constexpr int32_t length = 288000;

    // No read comes closer than 2 samples to the write position: the
    // four-point stencil then never touches the sample about to be written.
    static constexpr double minimumDelay = 2.0;

    // Values written into a line are limited to this magnitude, so no input
    // of any size makes a line hold an infinity.
    static constexpr double valueLimit = 1.0e18;

    static std::unique_ptr<ModuleStorage> makeStorage() { return Buffer::make(); }

    std::unique_ptr<ModuleStorage> exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept
    {
        auto previous = buffer.exchange (std::move (storage));
        pointLines();
        return previous;
    }

    // Lines of their own when none were handed over. Allocates only then.
    void ensureStorage()
    {
        buffer.ensure();
        pointLines();
    }

    bool isHeld() const noexcept { return buffer.isHeld(); }
    std::size_t heldBytes() const noexcept { return buffer.heldBytes(); }

    // Zeroes both lines (unless nothing was written since they last were) and
    // puts the write index at `start`.
    void clear (int32_t start) noexcept
    {
        buffer.clear();
        writeIndex = start;
    }

    // A delay in samples as the echoes use it: at most the line length, at
    // least 2 samples (NaN and non-positive values count as 0).
    static double limitDelay (double samples) noexcept
    {
        if (! (samples > minimumDelay))
            return minimumDelay;
        return samples < static_cast<double> (length) ? samples : static_cast<double> (length);
    }

    // The line's value `delay` samples before the write position (delay
    // already limited). The position is formed in single precision.
    double read (int32_t line, double delay) const noexcept
    {
        double position = static_cast<double> (static_cast<float> (static_cast<double> (writeIndex) - delay));
        if (position < 0.0)
            position += static_cast<double> (length);
        return lagrangeRead4 (lines[line], length, position);
    }

    void write (int32_t line, double value) noexcept
    {
        value = value > valueLimit ? valueLimit : value;
        value = value < -valueLimit ? -valueLimit : value;
        lines[line][writeIndex] = value;
        buffer.markWritten();
    }

    void advance() noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    int32_t getWriteIndex() const noexcept { return writeIndex; }

private:
    using Buffer = SwitchedBuffer<double, 2 * static_cast<std::size_t> (length)>;

    void pointLines() noexcept
    {
        lines[0] = buffer.data();
        lines[1] = lines[0] != nullptr ? lines[0] + length : nullptr;
    }

    Buffer buffer;
    double* lines[2] {};
    int32_t writeIndex = 0;
};

// The feedback filter of one line: a low-pass section at the high cut, then a
// high-pass section at the low cut.
struct EchoFeedbackFilter
{
    BiquadSection lowPass, highPass;

    float process (float x, const BiquadCoefficients& lowPassCoefficients,
                   const BiquadCoefficients& highPassCoefficients) noexcept
    {
        return highPass.process (lowPass.process (x, lowPassCoefficients), highPassCoefficients);
    }

    void reset() noexcept
    {
        lowPass.reset();
        highPass.reset();
    }

    void resetIfNonFinite() noexcept
    {
        lowPass.resetIfNonFinite();
        highPass.resetIfNonFinite();
    }
};

// The per-block part of the echoes' filters: both cuts limited and the two
// sections designed with the module's rate.
struct EchoCuts
{
    BiquadCoefficients lowPass, highPass;

    void design (double lowCutHz, double highCutHz, double sampleRate, double samplePeriod) noexcept
    {
        lowPass = butterworthLowPass (static_cast<float> (limitCutFrequency (highCutHz, sampleRate)), samplePeriod);
        highPass = butterworthHighPass (static_cast<float> (limitCutFrequency (lowCutHz, sampleRate)), samplePeriod);
    }
};

// An echo time in seconds: synced to the tempo over SyncDivisions15 when the
// sync value is not 0, else the plain value.
inline double echoTime (float plainSeconds, float syncValue, float normalised, double tempo) noexcept
{
    if (syncValue != 0.0f)
        return static_cast<double> (tempoSyncTime (SyncDivisions15, normalised, tempo));
    return static_cast<double> (plainSeconds);
}

// The same kept in double precision, as the double and ping-pong echoes snap.
inline double echoTimeInDouble (float plainSeconds, float syncValue, float normalised, double tempo) noexcept
{
    if (syncValue != 0.0f)
        return (60.0 / limitTempo (tempo)) * SyncDivisions15[syncDivisionIndex (15, normalised)];
    return static_cast<double> (plainSeconds);
}
