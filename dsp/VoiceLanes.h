#pragma once

#include <cstdint>

// Vector kernels of the note voice's plain modules (mixer, VCA, feedback),
// each the arithmetic of the module's own loop in its order, so that every
// sample keeps its bits. Compiled for several instruction sets and chosen at
// run time, like the other lane kernels.
struct LiveConnection;

namespace voicelanes
{
// What ModuleBase::sumInputs adds into a cleared audio block from `count`
// live connections (1 or more), then made finite: out[i] for i < n (n >= 1)
// gets 0 + the audio sources' products in order, plus the control sources'
// sum, with every value that is not finite replaced by 0.
void sumAudioInput (const LiveConnection* connections, int32_t count, float* out, int32_t n) noexcept;

// out[i] = toFiniteFloat (gains[0] sources[0][i] + ... + gains[count-1]
// sources[count-1][i]) in double, added left to right; count 1..8.
void mixSources (const double* gains, const float* const* sources, int32_t count, float* out, int32_t n) noexcept;

// out[i] = toFiniteFloat (in[i] (start + i step)) in double.
void rampGain (const float* in, double start, double step, float* out, int32_t n) noexcept;

// The feedback source's loop over a block: each sample reads the line at
// writeIndex - trail (as a float position, four-point Lagrange) times `gain`
// into shaped[i], then writes signal[i] at writeIndex and moves it on,
// wrapping at ringLength. trail lies in 3 .. ringLength - 3 and writeIndex
// in 0 .. ringLength - 1.
void runFeedbackLine (double* ring, int32_t ringLength, int32_t& writeIndex, double trail, double gain,
                      const float* signal, double* shaped, int32_t n) noexcept;

//==============================================================================
inline constexpr int32_t maxLanes = 8;

// The envelopes of up to eight voices (AdsrEnvelope::process), lane k of every
// field one voice's: its summed inputs, its settings and its state.
struct alignas (64) EnvelopeLanes
{
    float gate[maxLanes] {}, attackModulation[maxLanes] {}, decayModulation[maxLanes] {};
    float sustainModulation[maxLanes] {}, releaseModulation[maxLanes] {};
    float attackTime[maxLanes] {}, decayTime[maxLanes] {}, sustainLevel[maxLanes] {}, releaseTime[maxLanes] {};
    float shape[maxLanes] {};   // the snap, limited to 0..1
    float t[maxLanes] {};       // the block's duration in seconds

    float stage[maxLanes] {};   // 0 idle, 1 attack, 2 decay, 3 sustain, 5 release
    float x[maxLanes] {}, lastOutput[maxLanes] {}, attackStart[maxLanes] {}, releaseStart[maxLanes] {};
    float envelopeOut[maxLanes] {}, stageOut[maxLanes] {};
};

// One block of `lanes` envelopes (1..maxLanes) with the module's arithmetic.
void runEnvelopes (EnvelopeLanes& lanes, int32_t count) noexcept;

// The keyboard follow's two glides of up to eight voices: each moves by
// coefficient x (glide - target) in double, the targets and results in
// single precision (KeyboardFollow::process).
struct alignas (64) GlideLanes
{
    double coefficient[2][maxLanes] {};
    double target[2][maxLanes] {};
    float glide[2][maxLanes] {};
};

void runGlides (GlideLanes& lanes, int32_t count) noexcept;

// The mixers of up to eight voices (Mixer::process) after their inputs are
// summed: lane k of every field one voice's. Each gain moves a tenth of the
// way to level x (1 + modulation) in double (a gain that is not finite starts
// again from its reset value), then out[k][i] = toFiniteFloat (gain[0][k]
// sources[k][0][i] + ... + gain[5][k] sources[k][5][i]) for i < n, added left
// to right; nothing is written when n is 0.
inline constexpr int32_t mixerSources = 6;

struct alignas (64) MixerLanes
{
    double gain[mixerSources][maxLanes] {};
    float level[mixerSources][maxLanes] {};        // finite
    float modulation[mixerSources][maxLanes] {};   // as summed
    const float* sources[maxLanes][mixerSources] {};
    float* out[maxLanes] {};
};

void runMixers (MixerLanes& lanes, int32_t count, int32_t n) noexcept;

// The VCAs of up to eight voices (Vca::process) after their inputs are
// summed: gain = level, times the envelopes' sum where envelopes feed the
// level, in double, limited to 0..maxGain (NaN as 0); out[k][i] =
// toFiniteFloat (in[k][i] (p + i (gain - p) / n)) for i < n, with p the
// previous gain (0 when not finite), which then becomes the gain.
struct alignas (64) VcaLanes
{
    double previousGain[maxLanes] {};
    float level[maxLanes] {};          // the "Level" value, finite
    float envelopes[maxLanes] {};      // the level input's sum, finite
    float enveloped[maxLanes] {};      // 1 where envelopes feed the level input, else 0
    const float* in[maxLanes] {};
    float* out[maxLanes] {};
};

void runVcas (VcaLanes& lanes, double maxGain, int32_t count, int32_t n) noexcept;

// The feedback sources of up to eight voices (Feedback::process) after their
// inputs are summed: a lane whose gain is 0 only writes its signal into its
// line and outputs zeros; every other one runs runFeedbackLine into a
// shaped block and outputs the float of each value's tanh (the tanh of all
// the lanes in one vector pass).
struct alignas (64) FeedbackLanes
{
    double trail[maxLanes] {};
    double gain[maxLanes] {};
    double* ring[maxLanes] {};
    int32_t writeIndex[maxLanes] {};
    const float* signal[maxLanes] {};
    float* out[maxLanes] {};
};

void runFeedbacks (FeedbackLanes& lanes, int32_t ringLength, int32_t count, int32_t n) noexcept;
} // namespace voicelanes
