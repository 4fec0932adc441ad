#include "framework/ModuleBase.h"
#include "framework/ModuleConnections.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <tuple>
#include <vector>

namespace
{
// The least module: the base's defaults and nothing of its own.
class ProbeModule : public ModuleBase
{
public:
    void reset() override {}
    void setConfig (ModuleConfig* c) override { config = c; }
    float* getOutput (int32_t) override { return nullptr; }
    void setInput (int32_t, ConnectionEntry*) override {}
    void setActive (int32_t state) override { active = state; }
    void process() override {}
};

struct Source
{
    std::array<float, 128> block {};
    int32_t active = 1;
    int32_t audioRate = 1;
};

// One input's list with its sources, wired as the connection manager wires it.
struct InputList
{
    explicit InputList (int32_t inputAudioRate) { entry.destination.audioRate = inputAudioRate; }

    void add (Source& source, float amount)
    {
        auto* c = new ModuleConnection();
        c->source = std::make_unique<ConnectionEndpoint>();
        c->source->audioRate = source.audioRate;
        c->destination = entry.destination;
        c->sourceValue = source.block.data();
        c->sourceActive = &source.active;
        c->amount = amount;
        entry.connections.add (c);
    }

    ConnectionEntry entry;
};

std::array<float, 128> ramp (float start, float step)
{
    std::array<float, 128> b {};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = start + step * static_cast<float> (i);
    return b;
}
} // namespace

TEST (ModuleBase, ConstructionDefaults)
{
    ProbeModule m;
    EXPECT_EQ (m.effectiveSampleRate, 88200.0);
    EXPECT_EQ (m.samplePeriod, 1.0 / 88200.0);
    EXPECT_EQ (m.blockDuration, 32.0 / 88200.0);
    EXPECT_EQ (m.rateFactor, 1.0);
    EXPECT_EQ (m.sampleRate, 88200.0);
    EXPECT_EQ (m.tempo, 120.0);
    EXPECT_EQ (m.detuneSpread, 0.0f);
    EXPECT_EQ (m.globalDetune, 0.0f);
    EXPECT_EQ (m.masterTune, 1.0f);
    EXPECT_EQ (m.blockLength, 64);
    EXPECT_EQ (m.econMode, 0);
    EXPECT_EQ (m.transportPosition, 0);
    EXPECT_FALSE (m.timelineSync);
    EXPECT_FALSE (m.transportPlaying);
    EXPECT_EQ (m.moduleIdentifier, nullptr);
    EXPECT_EQ (m.active, 0);
    EXPECT_EQ (m.config, nullptr);
}

// Sums of one input, each case against the expected block computed by hand.
struct SumCase
{
    const char* name;
    int32_t inputAudioRate;
    int32_t blockLength;
    std::vector<std::tuple<float /*first value*/, float /*step*/, int32_t /*audio*/, int32_t /*active*/, float /*amount*/>> sources;
    float (*expected) (size_t sample);   // value at a sample inside blockLength; later samples keep their start
};

class ModuleBaseSum : public ::testing::TestWithParam<SumCase> {};

TEST_P (ModuleBaseSum, AddsTheListIntoThePreparedTarget)
{
    const auto& c = GetParam();
    ProbeModule m;
    m.blockLength = c.blockLength;

    std::vector<Source> sources (c.sources.size());
    InputList list (c.inputAudioRate);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto [first, step, audio, active, amount] = c.sources[i];
        sources[i].block = ramp (first, step);
        sources[i].audioRate = audio;
        sources[i].active = active;
        list.add (sources[i], amount);
    }

    // A target with a known start value shows that sumInputs only adds.
    std::array<float, 128> target;
    target.fill (1.0f);
    m.sumInputs (&list.entry, target.data());

    if (c.inputAudioRate == 0)
    {
        EXPECT_FLOAT_EQ (target[0], 1.0f + c.expected (0)) << c.name;
        for (size_t j = 1; j < target.size(); ++j)
            ASSERT_EQ (target[j], 1.0f) << c.name << " sample " << j;
        return;
    }

    for (size_t j = 0; j < target.size(); ++j)
    {
        const float want = static_cast<int32_t> (j) < c.blockLength ? 1.0f + c.expected (j) : 1.0f;
        ASSERT_FLOAT_EQ (target[j], want) << c.name << " sample " << j;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ModuleBaseSum,
    ::testing::Values (
        SumCase { "two audio sources 0.5 and 0.25", 1, 64,
                  { { 0.0f, 0.01f, 1, 1, 0.5f }, { 1.0f, -0.02f, 1, 1, 0.25f } },
                  [] (size_t j) { return 0.5f * (0.01f * j) + 0.25f * (1.0f - 0.02f * j); } },
        SumCase { "audio plus control 0.2 at amount 0.5", 1, 64,
                  { { 0.0f, 0.01f, 1, 1, 1.0f }, { 0.2f, 0.0f, 0, 1, 0.5f } },
                  [] (size_t j) { return 0.01f * j + 0.1f; } },
        SumCase { "control source first in the list is added after the loop", 1, 32,
                  { { 0.2f, 0.0f, 0, 1, 0.5f }, { 0.0f, 0.01f, 1, 1, 1.0f } },
                  [] (size_t j) { return 0.01f * j + 0.1f; } },
        SumCase { "control target from an audio source takes the first sample", 0, 64,
                  { { 0.75f, 0.5f, 1, 1, 0.5f } },
                  [] (size_t) { return 0.375f; } },
        SumCase { "sources with active 0 and 2 add nothing", 1, 64,
                  { { 0.3f, 0.01f, 1, 0, 1.0f }, { 0.3f, 0.01f, 1, 2, 1.0f }, { 0.4f, 0.0f, 0, 2, 1.0f },
                    { 0.0f, 0.01f, 1, 1, 1.0f } },
                  [] (size_t j) { return 0.01f * j; } },
        SumCase { "inactive source into a control target adds nothing", 0, 64,
                  { { 0.5f, 0.0f, 0, 2, 1.0f }, { 0.5f, 0.0f, 0, 0, 1.0f } },
                  [] (size_t) { return 0.0f; } },
        SumCase { "empty list leaves the target", 1, 64, {},
                  [] (size_t) { return 0.0f; } },
        SumCase { "blockLength 0 leaves an audio target", 1, 0,
                  { { 0.5f, 0.0f, 1, 1, 1.0f }, { 0.5f, 0.0f, 0, 1, 1.0f } },
                  [] (size_t) { return 0.0f; } },
        SumCase { "blockLength 32 stops at sample 32", 1, 32,
                  { { 0.5f, 0.0f, 1, 1, 1.0f } },
                  [] (size_t) { return 0.5f; } }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (ModuleBase, SumWithNullListOrTargetDoesNothing)
{
    ProbeModule m;
    std::array<float, 128> target {};
    m.sumInputs (nullptr, target.data());
    InputList list (1);
    m.sumInputs (&list.entry, nullptr);
    for (auto v : target)
        ASSERT_EQ (v, 0.0f);
}

TEST (ModuleBase, ClearBlockClearsAll128WhateverTheBlockLength)
{
    ProbeModule m;
    m.blockLength = 32;
    std::array<float, 132> memory;
    memory.fill (7.0f);
    m.clearBlock (memory.data() + 2);

    EXPECT_EQ (memory[0], 7.0f);
    EXPECT_EQ (memory[1], 7.0f);
    for (size_t i = 2; i < 130; ++i)
        ASSERT_EQ (memory[i], 0.0f) << i;
    EXPECT_EQ (memory[130], 7.0f);
    EXPECT_EQ (memory[131], 7.0f);
}

TEST (ModuleBase, SetSampleRateDerivesTheRateFields)
{
    ProbeModule m;
    m.rateFactor = 0.5;
    m.setSampleRate (44100.0);
    EXPECT_EQ (m.sampleRate, 44100.0);
    EXPECT_EQ (m.effectiveSampleRate, 22050.0);
    EXPECT_EQ (m.samplePeriod, 1.0 / 22050.0);
    EXPECT_EQ (m.blockDuration, 64.0 / 44100.0);
}

TEST (ModuleBase, SetSampleRateIgnoresRatesThatAreNotPositiveNumbers)
{
    for (double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        ProbeModule m;
        m.setSampleRate (bad);
        EXPECT_EQ (m.sampleRate, 88200.0) << bad;
        EXPECT_EQ (m.samplePeriod, 1.0 / 88200.0) << bad;
    }
}

TEST (ModuleBase, GetActiveWritesTheState)
{
    ProbeModule m;
    m.setActive (1);
    int32_t out = -5;
    m.getActive (&out);
    EXPECT_EQ (out, 1);
    m.getActive (nullptr);
}
