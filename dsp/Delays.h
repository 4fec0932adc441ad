#pragma once

#include "dsp/EchoMachinery.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleNames.h"

// Delay effects of the master-effects voice.

// What the echoes share: two lines (held only while switched on) with
// `numTimes` delay times, their stereo ports, mix and level, cuts and
// feedback filters.
template <int numInputs, int numTimes>
class StereoEcho : public ModuleBase, public SwitchedStorage
{
public:
    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;

    // The times, mix and level jump to their unmodulated targets.
    virtual void snapToTargets() = 0;

    // SwitchedStorage
    std::unique_ptr<ModuleStorage> makeStorage() const override;
    std::unique_ptr<ModuleStorage> exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept override;
    std::size_t getStorageBytes() const noexcept override;

protected:
    // A reset puts the lines' write index at `firstWriteIndex`.
    explicit StereoEcho (int32_t firstWriteIndex) noexcept : firstWrite (firstWriteIndex) {}

    StereoEffectPorts<numInputs> ports;
    EffectMixLevel mixLevel;
    EchoLines lines;
    EchoCuts cuts;
    EchoFeedbackFilter filters[2];
    DelayTimeGlide times[numTimes];

private:
    int32_t firstWrite;
};

extern template class StereoEcho<8, 1>;
extern template class StereoEcho<9, 2>;

// Stereo echo: one time for both lines, the right line 1.5 ms later; every
// repeat passes the feedback filter and a soft clip.
class Echo final : public StereoEcho<8, 1>
{
public:
    Echo();

    void process() override;
    void snapToTargets() override;

private:
    double blockTime() const noexcept;
};

// What the double and ping-pong echoes share: two lines with a time each and
// their ports in the same order.
class TwinEcho : public StereoEcho<9, 2>
{
protected:
    TwinEcho();

    // What a block of either echo starts from.
    struct BlockStart
    {
        int32_t n = 0;
        double rate = 0.0;
        double targetA = 0.0, targetB = 0.0;   // the lines' times, seconds
        double gain = 0.0;                     // feedback
        double dry = 0.0, wetLevel = 0.0;
    };

    // Gathers the inputs, updates mix and level, designs the cuts and sets
    // the lines' target times (at most `longest` seconds), each modulated by
    // the input named; false, with silence out, while the lines were never
    // held.
    bool startBlock (StereoEffectPorts<9>::Inputs& in, BlockStart& b, int32_t lowCutInput, int32_t highCutInput,
                     int32_t timeAInput, int32_t timeBInput, double longest);

    // The sample loop both share: each sample reads the two lines at their
    // gliding times and filters the echoes; `feed (j, yA, yB, fA, fB)` writes
    // the lines and the ports, then the lines advance.
    template <typename Feed>
    void runLines (const BlockStart& b, Feed&& feed);
};

// Two lines with a time each; the left echo is 1 % quieter.
class DoubleEcho final : public TwinEcho
{
public:
    void process() override;
    void snapToTargets() override;
};

// The left input passes the left line ("PongTime"), then the right line
// ("Ping_Time"), then back to the left scaled by the feedback; the right input
// is heard only dry.
class PingPongEcho final : public TwinEcho
{
public:
    void process() override;
    void snapToTargets() override;
};

// A bucket-brigade delay: per channel a saturating input, a fixed low-pass,
// a chain of 20,000 buckets clocked at 20,000 ticks per delay time, and the
// same low-pass again; long delays sound darker than short ones.
class BucketDelay final : public ModuleBase, public SwitchedStorage
{
public:
    static constexpr int32_t chainLength = 20000;

    BucketDelay();

    void reset() override;
    void setConfig (ModuleConfig* newConfig) override;
    float* getOutput (int32_t port) override;
    void setInput (int32_t port, ConnectionEntry* entry) override;
    void setActive (int32_t state) override;
    void process() override;

    void snapToTargets();

    // SwitchedStorage
    std::unique_ptr<ModuleStorage> makeStorage() const override;
    std::unique_ptr<ModuleStorage> exchangeStorage (std::unique_ptr<ModuleStorage> storage) noexcept override;
    std::size_t getStorageBytes() const noexcept override;

private:
    // The fixed fourth-order low-pass, run in single precision.
    struct FixedLowPass
    {
        float x[4] {}, y[4] {};
        float process (float in) noexcept;
        bool isFinite() const noexcept;
    };

    struct Channel
    {
        FixedLowPass inputFilter, outputFilter;
        float before = 0.0f;     // the bucket output before this sample's ticks
        float after = 0.0f;      // ... and after them
        float lastOutput = 0.0f; // the filtered output, fed back
    };

    // Runs the clock for one sample: every tick due writes u into the next
    // bucket of each chain and reads the oldest.
    void tick (float uLeft, float uRight, float spacing) noexcept;

    using Chains = SwitchedBuffer<float, 2 * static_cast<std::size_t> (chainLength)>;
    void pointChains() noexcept;

    StereoEffectPorts<6> ports;
    EffectMixLevel mixLevel;
    Chains chainStorage;
    float* chains[2] {};
    int32_t writeIndex = 0;
    Channel channels[2];
    float phase = 0.0f;        // device samples since the last tick
    DelayTimeGlide time;
    double feedback = 0.0;
};
