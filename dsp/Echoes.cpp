#include "dsp/Delays.h"

#include <algorithm>

namespace
{
// The longest time the echo and ping-pong targets take.
constexpr double maximumTime = 2.0;

// The right line of Echo runs this much later than the left.
constexpr double rightOffsetSeconds = 0.0015;

// The left echo of Echo and DoubleEcho is 1 % quieter than the right.
constexpr double leftEchoGain = 0.99;

// Added to the feedback of the double and ping-pong echoes so the lines never
// decay into subnormal numbers.
constexpr double tiny = 1.0e-20;

// NaN and negative times give 0 and anything longer gives longest, so 3.5 s with a 2 s limit
// becomes 2 s.
double limitTime (double seconds, double longest) noexcept
{
    return clampOrZero (seconds, 0.0, longest);
}

// The double echo's times are not held at 2 s; they go up to what the line
// holds at the module's rate.
double lineSeconds (double sampleRate) noexcept
{
    // At 48 kHz the line holds 288000 / 48000 = 6 s.
    return static_cast<double> (EchoLines::length) / sampleRate;
}

// softClip of a feedback value with the tiny offset added in double.
float clipWithOffset (double value) noexcept
{
    // A silent feedback of 0 still writes about 1e-20 into the line rather than exact zero.
    return softClip (static_cast<float> (value + tiny));
}
} // namespace

//==============================================================================
// StereoEcho

template <int numInputs, int numTimes>
void StereoEcho<numInputs, numTimes>::reset()
{
    // The glide times restart at 0 here, so callers follow reset with snapToTargets before
    // rendering.
    ports.clearOutputs();
    lines.clear (firstWrite);
    mixLevel.reset();
    for (auto& f : filters)
        f.reset();
    for (auto& t : times)
        t.current = 0.0;
}

template <int numInputs, int numTimes>
void StereoEcho<numInputs, numTimes>::setConfig (ModuleConfig* newConfig)
{
    config = newConfig;
    // Snapping at once means a new config does not glide in from the previous times and mix.
    snapToTargets();
}

template <int numInputs, int numTimes>
float* StereoEcho<numInputs, numTimes>::getOutput (int32_t port)
{
    return ports.output (port);
}

template <int numInputs, int numTimes>
void StereoEcho<numInputs, numTimes>::setInput (int32_t port, ConnectionEntry* entry)
{
    ports.bind (port, entry);
}

template <int numInputs, int numTimes>
void StereoEcho<numInputs, numTimes>::setActive (int32_t state)
{
    // Lines are obtained only when switching on. The reset comes before the snap so the times end
    // at their targets rather than 0, and the state is stored last.
    if (state != 0)
        lines.ensureStorage();
    reset();
    snapToTargets();
    active = state;
}

template <int numInputs, int numTimes>
std::unique_ptr<ModuleStorage> StereoEcho<numInputs, numTimes>::makeStorage() const
{
    return EchoLines::makeStorage();
}

template <int numInputs, int numTimes>
std::unique_ptr<ModuleStorage> StereoEcho<numInputs, numTimes>::exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept
{
    // Returns the storage held before, for the caller to dispose of; the line pointers are
    // re-aimed at the new buffer.
    return lines.exchangeStorage (std::move (storage));
}

template <int numInputs, int numTimes>
std::size_t StereoEcho<numInputs, numTimes>::getStorageBytes() const noexcept
{
    return lines.heldBytes();
}

// The template members are defined in this file, so these instantiations make them available
// elsewhere: 8 inputs and one time for Echo, 9 inputs and two times for the twins.
template class StereoEcho<8, 1>;
template class StereoEcho<9, 2>;

//==============================================================================
// Echo

namespace
{
namespace EchoParameter
{
// Indices into the module's config values.
enum
{
    inputMix = 0,
    lowCut = 1,
    highCut = 2,
    echoTime = 3,
    feedback = 4,
    hostSync = 5,
    outputVol = 6
};
}

namespace EchoInput
{
// Indices into the gathered control inputs.
enum
{
    time = 2,
    feedback = 3,
    mix = 4,
    lowCut = 5,
    highCut = 6,
    level = 7
};
}
} // namespace

Echo::Echo() : StereoEcho (0)
{
    reset();
}

double Echo::blockTime() const noexcept
{
    // Synced over SyncDivisions15 when hostSync is nonzero, in single precision; otherwise the
    // plain seconds.
    return echoTime (readValue (config, EchoParameter::echoTime), readValue (config, EchoParameter::hostSync),
                     readNormalisedValue (config, EchoParameter::echoTime), tempo);
}

void Echo::snapToTargets()
{
    using namespace EchoParameter;
    mixLevel.snapTo (readValue (config, inputMix), readValue (config, outputVol));
    times[0].snapTo (limitTime (blockTime(), maximumTime));
}

void Echo::process()
{
    // Without lines there is nothing to read or write, so the block is silence.
    if (! lines.isHeld())
    {
        ports.clearOutputs();   // never switched on: no lines, silence
        return;
    }

    using namespace EchoParameter;
    // n is limited to 0..128, so the loop never runs past the port buffers.
    const int32_t n = renderLength (blockLength);
    StereoEffectPorts<8>::Inputs in;
    ports.gather (*this, in, n);
    const float* c = in.controls;

    mixLevel.update (readValue (config, inputMix), c[EchoInput::mix], readValue (config, outputVol), c[EchoInput::level]);

    const double rate = effectiveSampleRate;
    // Each cut is its plain Hz scaled by the semitone ratio of its input. EchoCuts takes the low
    // cut first and designs the high-pass from it.
    cuts.design (static_cast<double> (readValue (config, lowCut)) * semitonesToRatio (c[EchoInput::lowCut]),
                 static_cast<double> (readValue (config, highCut)) * semitonesToRatio (c[EchoInput::highCut]), rate,
                 samplePeriod);

    // The block's target, for example 1.5 s times a ratio of 2, is 3 s, which is limited to 2 s.
    const double target = limitTime (blockTime() * semitonesToRatio (c[EchoInput::time]), maximumTime);
    // A feedback of 0.6 with modulation 0.5 gives 0.9. With modulation 1 it gives 1.2, which is
    // limited to 1.
    const auto gain = static_cast<float> (modulatedAmount (readValue (config, feedback), c[EchoInput::feedback]));

    // Overflowed state is cleared before the loop, so one bad block does not poison the following
    // ones.
    times[0].resetIfNonFinite (target);
    for (auto& f : filters)
        f.resetIfNonFinite();

    // Dry and wet gains are fixed for the whole block, and the wet gain already carries the
    // smoothed level.
    const double dry = mixLevel.dry();
    const double wetLevel = static_cast<double> (mixLevel.wet()) * mixLevel.smoothedLevel();

    for (int32_t j = 0; j < n; ++j)
    {
        // Each sample closes 0.00005 of the gap: a time of 0.5 s heading to 1 s becomes 0.500025
        // s.
        const double d = times[0].next (target);
        // At 48 kHz, 0.5 s is 24000 samples back and the right line's 0.5015 s is 24072.
        // limitDelay keeps both in 2..288000.
        const double yL = lines.read (0, EchoLines::limitDelay (rate * d));
        const double yR = lines.read (1, EchoLines::limitDelay (rate * (d + rightOffsetSeconds)));

        // Only the fed-back signal is filtered; the outputs below use the unfiltered reads.
        const float fL = filters[0].process (static_cast<float> (yL), cuts.lowPass, cuts.highPass);
        const float fR = filters[1].process (static_cast<float> (yR), cuts.lowPass, cuts.highPass);

        // The input enters the line at full level, whatever the mix.
        lines.write (0, static_cast<double> (softClip (fL * gain)) + in.left[j]);
        lines.write (1, static_cast<double> (softClip (fR * gain)) + in.right[j]);

        // The left echo is output at 0.99 of the right's level, and toFiniteFloat keeps each
        // output finite.
        ports.left[j] = toFiniteFloat (dry * in.left[j] + wetLevel * yL * leftEchoGain);
        ports.right[j] = toFiniteFloat (dry * in.right[j] + wetLevel * yR);
        // Advancing after both writes keeps the reads and writes of one sample on the same index.
        lines.advance();
    }
}

//==============================================================================
// DoubleEcho and PingPongEcho share their parameter and input order.

namespace
{
namespace TwinParameter
{
// DoubleEcho and PingPongEcho share these parameter indices; the inputs below swap roles between
// them.
enum
{
    inputMix = 0,
    time1 = 1,     // DoubleEcho "Time1", PingPongEcho "PongTime"
    time2 = 2,     // DoubleEcho "Time2", PingPongEcho "Ping_Time"
    feedback = 3,
    lowCut = 4,
    highCut = 5,
    hostSync = 6,
    outputVol = 7
};
}

namespace TwinInput
{
enum
{
    modulation2 = 2,   // DoubleEcho "Time1", PingPongEcho "Ping_Time"
    modulation3 = 3,   // DoubleEcho "Time2", PingPongEcho "PongTime"
    feedback = 4,
    modulation5 = 5,   // DoubleEcho low cut, PingPongEcho high cut
    modulation6 = 6,   // DoubleEcho high cut, PingPongEcho low cut
    mix = 7,
    level = 8
};
}

// The unmodulated time of parameter 1 or 2 in double precision.
double twinSnapTime (const ModuleConfig* config, int32_t parameter, double tempo) noexcept
{
    // Kept in double, as DoubleEcho and PingPongEcho snap with it.
    return echoTimeInDouble (readValue (config, parameter), readValue (config, TwinParameter::hostSync),
                             readNormalisedValue (config, parameter), tempo);
}

// The block's time of parameter 1 or 2 (a synced time in single precision).
double twinBlockTime (const ModuleConfig* config, int32_t parameter, double tempo) noexcept
{
    return echoTime (readValue (config, parameter), readValue (config, TwinParameter::hostSync),
                     readNormalisedValue (config, parameter), tempo);
}
} // namespace

//==============================================================================
// TwinEcho

TwinEcho::TwinEcho() : StereoEcho (10)
{
    reset();
}

// Returns false after silencing the outputs when no lines are held, and the caller then skips its
// loop. The caller picks which control inputs modulate which cut and time.
bool TwinEcho::startBlock (StereoEffectPorts<9>::Inputs& in, BlockStart& b, int32_t lowCutInput, int32_t highCutInput,
                           int32_t timeAInput, int32_t timeBInput, double longest)
{
    if (! lines.isHeld())
    {
        ports.clearOutputs();   // never switched on: no lines, silence
        return false;
    }

    using namespace TwinParameter;
    b.n = renderLength (blockLength);
    ports.gather (*this, in, b.n);
    const float* c = in.controls;

    mixLevel.update (readValue (config, inputMix), c[TwinInput::mix], readValue (config, outputVol), c[TwinInput::level]);

    b.rate = effectiveSampleRate;
    cuts.design (static_cast<double> (readValue (config, lowCut)) * semitonesToRatio (c[lowCutInput]),
                 static_cast<double> (readValue (config, highCut)) * semitonesToRatio (c[highCutInput]), b.rate,
                 samplePeriod);

    // Line A follows parameter 1 and line B parameter 2, each limited to longest.
    b.targetA = limitTime (twinBlockTime (config, time1, tempo) * semitonesToRatio (c[timeAInput]), longest);
    b.targetB = limitTime (twinBlockTime (config, time2, tempo) * semitonesToRatio (c[timeBInput]), longest);
    // The feedback gain stays in double here, whereas Echo rounds it to float.
    b.gain = modulatedAmount (readValue (config, feedback), c[TwinInput::feedback]);

    times[0].resetIfNonFinite (b.targetA);
    times[1].resetIfNonFinite (b.targetB);
    for (auto& f : filters)
        f.resetIfNonFinite();

    b.dry = mixLevel.dry();
    b.wetLevel = static_cast<double> (mixLevel.wet()) * mixLevel.smoothedLevel();
    return true;
}

template <typename Feed>
void TwinEcho::runLines (const BlockStart& b, Feed&& feed)
{
    // Reads, glides and filters both lines per sample. feed must do all writing and output for
    // sample j, because the write index advances right after it.
    const double rate = b.rate, targetA = b.targetA, targetB = b.targetB;
    for (int32_t j = 0; j < b.n; ++j)
    {
        const double yA = lines.read (0, EchoLines::limitDelay (rate * times[0].next (targetA)));
        const double yB = lines.read (1, EchoLines::limitDelay (rate * times[1].next (targetB)));

        const float fA = filters[0].process (static_cast<float> (yA), cuts.lowPass, cuts.highPass);
        const float fB = filters[1].process (static_cast<float> (yB), cuts.lowPass, cuts.highPass);

        feed (j, yA, yB, fA, fB);
        lines.advance();
    }
}

//==============================================================================
// DoubleEcho

void DoubleEcho::snapToTargets()
{
    using namespace TwinParameter;
    mixLevel.snapTo (readValue (config, inputMix), readValue (config, outputVol));
    // DoubleEcho's limit is what a line holds at the current rate, 6 s at 48 kHz, not the 2 s of
    // the other echoes.
    const double longest = lineSeconds (effectiveSampleRate);
    times[0].snapTo (limitTime (twinSnapTime (config, time1, tempo), longest));
    times[1].snapTo (limitTime (twinSnapTime (config, time2, tempo), longest));
}

void DoubleEcho::process()
{
    StereoEffectPorts<9>::Inputs in;
    BlockStart b;
    // Input 5 modulates the low cut and 6 the high cut; 2 modulates time A and 3 time B.
    if (! startBlock (in, b, TwinInput::modulation5, TwinInput::modulation6, TwinInput::modulation2,
                      TwinInput::modulation3, lineSeconds (effectiveSampleRate)))
        return;

    const double gain = b.gain, dry = b.dry, wetLevel = b.wetLevel;
    runLines (b, [&] (int32_t j, double yA, double yB, float fA, float fB)
    {
        lines.write (0, static_cast<double> (clipWithOffset (fA * gain)) + in.left[j]);
        lines.write (1, static_cast<double> (clipWithOffset (fB * gain)) + in.right[j]);

        // Same output sum as Echo, with the left echo at 0.99.
        ports.left[j] = toFiniteFloat (dry * in.left[j] + wetLevel * yA * leftEchoGain);
        ports.right[j] = toFiniteFloat (dry * in.right[j] + wetLevel * yB);
    });
}

//==============================================================================
// PingPongEcho

void PingPongEcho::snapToTargets()
{
    using namespace TwinParameter;
    mixLevel.snapTo (readValue (config, inputMix), readValue (config, outputVol));
    // Both PingPongEcho times are held to 2 s.
    times[0].snapTo (limitTime (twinSnapTime (config, time1, tempo), maximumTime));
    times[1].snapTo (limitTime (twinSnapTime (config, time2, tempo), maximumTime));
}

void PingPongEcho::process()
{
    // Line A (left) is "PongTime", modulated by input 3; line B (right) is
    // "Ping_Time", modulated by input 2.
    StereoEffectPorts<9>::Inputs in;
    BlockStart b;
    // The cut and time inputs are swapped relative to DoubleEcho.
    if (! startBlock (in, b, TwinInput::modulation6, TwinInput::modulation5, TwinInput::modulation3,
                      TwinInput::modulation2, maximumTime))
        return;

    const double gain = b.gain, dry = b.dry, wetLevel = b.wetLevel;
    runLines (b, [&] (int32_t j, double yA, double yB, float fA, float fB)
    {
        // The right line takes the filtered left echo at full level and no
        // input; the feedback closes the loop on the left.
        lines.write (0, static_cast<double> (clipWithOffset (fB * gain)) + in.left[j]);
        // clipWithOffset still saturates the full-level left echo before it enters the right line.
        lines.write (1, static_cast<double> (clipWithOffset (fA)));

        // Unlike the other echoes, both sides are output at the same wet level.
        ports.left[j] = toFiniteFloat (dry * in.left[j] + wetLevel * yA);
        ports.right[j] = toFiniteFloat (dry * in.right[j] + wetLevel * yB);
    });
}
