#pragma once

#include "dsp/AllpassStage.h"
#include "dsp/DspHelpers.h"
#include "dsp/LadderModel.h"
#include "dsp/ModuleGroups.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleNames.h"

// Filters and equalisers of the note voice.

// A four-pole ladder with a six-response mode mixer; two passes per sample
// when econMode is 0 (the note voice). Inputs: 0 audio, 1 cutoff modulation in
// semitones (first sample of the block), 2 resonance factor (1 + value).
class SingleFilter final : public ModuleBase
{
public:
    SingleFilter() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then starts the cutoff at "Freq" (or the default outside
    // 6..18000 Hz) with the coefficient already there.
    void setActive (int32_t state) override;
    void process() override;

    // Renders several switched-on single filters (of different voices) as
    // the vector lanes of one ladder kernel; each gives the same output as
    // its own process().
    // modules: SingleFilters only, count up to moduleGroupSize.
    static void processGroup (ModuleBase* const* modules, int32_t count);

    // The cutoff state in Hz, the compensation t and the target coefficient D
    // of the last block.
    float getCutoff() const noexcept { return cutoff; }
    float getCompensation() const noexcept { return compensation; }
    float getTargetCoefficient() const noexcept { return target; }

private:
    friend struct ModuleGroupMembers;

    // What the sample loop of one block needs.
    struct Block
    {
        float in[maxBlockLength];
        int32_t n = 0;
        double d = 0.0, rt = 0.0;
        ladder::Mode mode;
    };

    // Sums the inputs and moves the block state on; false when there is no
    // sample to render.
    bool prepareBlock (Block& block);
    void renderBlock (const Block& block) noexcept;

    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    float cutoff = 0.0f;
    float compensation = 0.0f;
    float target = 0.0f;
    ladder::Ladder filter;
};

// Two ladders in series, or in parallel with their outputs averaged when
// "SerialParallel" is exactly 1. Inputs: 0 audio, 1 and 2 cutoff modulation of
// filters 1 and 2, 3 and 4 their resonance factors.
class DualFilter final : public ModuleBase
{
public:
    DualFilter() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    // As SingleFilter::processGroup, for DualFilters.
    static void processGroup (ModuleBase* const* modules, int32_t count);

    double getCutoff (int32_t filterIndex) const noexcept { return stages[filterIndex & 1].cutoff; }

private:
    friend struct ModuleGroupMembers;

    struct Block
    {
        float in[maxBlockLength];
        int32_t n = 0;
        bool parallel = false;
        double rt[2] {};
        ladder::Mode modes[2];
    };

    bool prepareBlock (Block& block);
    void renderBlock (const Block& block) noexcept;

    // One of the two filters, in series or in parallel.
    struct Stage
    {
        double cutoff = 0.0;
        float compensation = 0.0f;
        float target = 0.0f;
        ladder::Ladder filter;
    };

    void processSeries (const float* in, int32_t n, const ladder::Mode& m1, const ladder::Mode& m2, double rt1, double rt2) noexcept;
    void processParallel (const float* in, int32_t n, const ladder::Mode& m1, const ladder::Mode& m2, double rt1, double rt2) noexcept;

    ConnectionEntry* inputs[5] {};
    float out[maxBlockLength] {};
    Stage stages[2];
};

// Three four-pole band-pass ladder sections, one per formant, tuned from
// vowel tables; a fader morphs through three chosen vowels. Inputs: 0 audio,
// 1 summed and unused, 2 fader factor (1 + value).
class MouthFilter final : public ModuleBase
{
public:
    static constexpr int32_t vowelRows = 9;
    static const float VowelFormantTable[vowelRows][3];
    static const float VowelResonanceTable[vowelRows][3];

    MouthFilter() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then starts mix, volume and fader at their values (no fade-in).
    void setActive (int32_t state) override;
    void process() override;

    // As SingleFilter::processGroup, for MouthFilters.
    static void processGroup (ModuleBase* const* modules, int32_t count);

    float getDryGain() const noexcept { return mix.complementGain; }
    float getWetGain() const noexcept { return mix.gain; }
    // The section frequency (half the morphed table frequency) of the block.
    float getSectionFrequency (int32_t i) const noexcept { return frequency[i < 0 ? 0 : (i > 2 ? 2 : i)]; }
    double getVolume() const noexcept { return volume; }

private:
    friend struct ModuleGroupMembers;

    // One formant section: single-precision state.
    struct Section
    {
        float h = 0.0f, y1 = 0.0f, y2 = 0.0f, y3 = 0.0f, y4 = 0.0f;

        void reset() noexcept { h = y1 = y2 = y3 = y4 = 0.0f; }
        bool isFinite() const noexcept
        {
            return std::isfinite (h) && std::isfinite (y1) && std::isfinite (y2) && std::isfinite (y3) && std::isfinite (y4);
        }
    };

    // What the sample loop of one block needs.
    struct Block
    {
        float in[maxBlockLength];
        int32_t n = 0;
        float d[3] {};
        double g[3] {}, rt[3] {};
        double wetGain = 0.0, dryGain = 0.0;
    };

    bool prepareBlock (Block& block);
    void renderBlock (const Block& block) noexcept;

    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    double fader = 0.0;
    float frequency[3] {};
    float resonance[3] {};
    Section sections[3];
};

// A notch filter: four first-order allpass stages (the first saturating) with
// saturated feedback, mixed with the dry input. Inputs: 0 audio, 1 frequency
// modulation in semitones, 2 summed and unused. "NumNotches" is not read.
class PhaserFilter final : public ModuleBase
{
public:
    PhaserFilter() = default;

    void reset() override;
    // Keeps the configuration and snaps the smoothed values to it.
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets and stores the state; smoothed values carry on.
    void setActive (int32_t state) override;
    void process() override;

    // Mix, volume and frequency jump to their parameter values.
    void snapToTargets();

    // As SingleFilter::processGroup, for PhaserFilters.
    static void processGroup (ModuleBase* const* modules, int32_t count);

    double getFrequency() const noexcept { return frequency; }

private:
    friend struct ModuleGroupMembers;

    // What one block's loop needs.
    struct Block
    {
        float in[maxBlockLength];
        int32_t n = 0;
        double k1 = 0.0, scaledK = 0.0, feedbackGain = 0.0, wetGain = 0.0, dryGain = 0.0;
    };

    bool prepareBlock (Block& block);
    void renderBlock (const Block& block) noexcept;
    // Renders count (1..moduleGroupSize) members' blocks of n samples.
    static void renderLanes (PhaserFilter* const* members, const Block* const* blocks, int32_t count, int32_t n) noexcept;

    ConnectionEntry* inputs[3] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    double frequency = 0.0;
    double feedbackMemory = 0.0;
    SaturatedAllpassStage first;
    AllpassStage stages[3];
};

// A second-order section in direct form I. It runs in double: a band at
// the 6 Hz floor at the higher note-voice rates has a stability margin
// (4 K^2 / D, about 1e-8 at 384 kHz) far below single-precision resolution,
// where float coefficients and history go unstable.
struct EqSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearHistory() noexcept { x1 = x2 = y1 = y2 = 0.0; }
    void reset() noexcept
    {
        clearHistory();
        b0 = b1 = b2 = a1 = a2 = 0.0;
    }
    bool historyIsFinite() const noexcept
    {
        return std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2);
    }

    // Peaking band of width q and gain g (dB), and the shelves, for the
    // pre-warp K = tan (pi f / rate).
    void setPeaking (double k, double q, double g) noexcept;
    void setLowShelf (double k, double g) noexcept;
    void setHighShelf (double k, double g) noexcept;

    // |H| at the normalised angle w = 2 pi f / rate; the equaliser displays
    // draw their curves from this, so what they show is what the module plays.
    double magnitudeAt (double w) const noexcept;
};

// The band limits of ParamEq and ShelvingEq, shared with the equaliser
// displays: one definition, so a drawn curve cannot drift from the sound.
namespace eqbands
{
constexpr float minFrequency = 6.0f;
constexpr float maxFrequency = 21000.0f;
constexpr float minWidth = 0.1f;
constexpr float maxWidth = 1.0f;
constexpr float maxGainDb = 20.0f;

// 6..21000 Hz, and below 0.45 of the rate so the pre-warp stays below the
// Nyquist frequency at any rate (no change at the note voice's rates, all
// above 88 kHz). NaN counts as 0.
float limitFrequency (float f, double effectiveRate) noexcept;

// The bilinear pre-warp K = tan (pi f / rate) at the module's own rate, so
// a band set to f sounds at f whatever the device rate.
double prewarp (float f, double effectiveRate) noexcept;

// A band gain in dB, limited to +-20 (NaN counts as 0).
inline float limitGain (float db) noexcept { return clampOrZero (db, -maxGainDb, maxGainDb); }
// A peaking band's width (Q), limited to 0.1..1 (NaN counts as 0).
inline float limitWidth (float q) noexcept { return clampOrZero (q, minWidth, maxWidth); }
} // namespace eqbands

// Two peaking bands in series. Inputs: 0 audio, 1 and 2 band frequency
// factors, 3 and 4 width factors, 5 and 6 gain factors.
class ParamEq final : public ModuleBase
{
public:
    ParamEq() = default;

    void reset() override;
    // Keeps the configuration and snaps the smoothed values to it.
    void setConfig (ModuleConfig* newConfig) override;
    // The output block for index 0, null for any other.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    void snapToTargets();

    // Smoothed band values: frequency, width, gain of band 0 or 1.
    float getFrequency (int32_t band) const noexcept { return bands[band & 1].frequency; }
    float getWidth (int32_t band) const noexcept { return bands[band & 1].width; }
    float getGain (int32_t band) const noexcept { return bands[band & 1].gain; }

private:
    struct Band
    {
        float frequency = 0.0f, width = 0.0f, gain = 0.0f;
        EqSection section;
    };

    ConnectionEntry* inputs[7] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    Band bands[2];
};

// A low shelf followed by a high shelf. Inputs: 0 audio, 1 and 2 corner
// factors of the low and high shelf, 3 and 4 their gain factors. Mix and
// volume are not limited (an "OutputVol" of 1.2 plays at 1.2).
class ShelvingEq final : public ModuleBase
{
public:
    ShelvingEq() = default;

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    // The output block, whatever the index.
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    // Resets, then starts mix, volume, corners and gains at their values.
    void setActive (int32_t state) override;
    void process() override;

    float getFrequency (int32_t shelf) const noexcept { return shelves[shelf & 1].frequency; }
    float getGain (int32_t shelf) const noexcept { return shelves[shelf & 1].gain; }

private:
    struct Shelf
    {
        float frequency = 0.0f, gain = 0.0f;
        EqSection section;
    };

    ConnectionEntry* inputs[5] {};
    float out[maxBlockLength] {};
    SmoothedCurve mix;
    double volume = 0.0;
    Shelf shelves[2];
};
