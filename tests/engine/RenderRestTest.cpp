// The rest's state machine on its own, slice by slice: how long the effects'
// output must stay quiet, what breaks the quiet, how the effects are cleared
// and settled, and what ends a rest. (RestTest measures the same engine's
// output around a rest.)

#include "engine/RenderRest.h"

#include "engine/BusTable.h"
#include "engine/RenderSizes.h"
#include "engine/VoiceBase.h"
#include "framework/ModuleBase.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace render_rest_test
{
namespace
{
using State = RenderRest::State;

constexpr double deviceRate = 48000.0;
constexpr int slice = RenderSizes::sliceLength;

// Slices of the effects' output.
struct Output
{
    explicit Output (float value = 0.0f) : left (slice, value), right (slice, value) {}
    std::vector<float> left, right;
};

const Output silence;

// Quiet slices until the state changes (at most `limit`); the slices it took.
int64_t quietUntilChange (RenderRest& rest, int64_t limit, uint32_t edits = 0)
{
    const auto before = rest.getState();
    for (int64_t n = 1; n <= limit; ++n)
    {
        rest.afterSlice (false, silence.left.data(), silence.right.data(), edits, deviceRate);
        if (rest.getState() != before)
            return n;
    }
    return -1;
}

int64_t slicesFor (int64_t samples) { return (samples + slice - 1) / slice; }

// From a fresh rest (its effects heard no note) straight to settling.
void toSettling (RenderRest& rest, uint32_t edits = 0)
{
    rest.afterSlice (false, silence.left.data(), silence.right.data(), edits, deviceRate);
    ASSERT_EQ (rest.getState(), State::clearing);
    rest.clearEffects (nullptr, edits, deviceRate);
    ASSERT_EQ (rest.getState(), State::settling);
}

void toResting (RenderRest& rest, uint32_t edits = 0)
{
    toSettling (rest, edits);
    ASSERT_EQ (quietUntilChange (rest, slicesFor (RenderRest::settleSamples (deviceRate)), edits),
               slicesFor (RenderRest::settleSamples (deviceRate)));
    ASSERT_EQ (rest.getState(), State::resting);
}

// A module that counts its resets.
class CountingModule final : public ModuleBase
{
public:
    explicit CountingModule (int32_t state) { active = state; }
    void reset() override { ++resets; }
    void setConfig (ModuleConfig*) override {}
    float* getOutput (int32_t) override { return nullptr; }
    void setInput (int32_t, ConnectionEntry*) override {}
    void setActive (int32_t state) override { active = state; }
    void process() override {}

    int resets = 0;
};

// An effects voice of counting modules, switched as given.
class CountingVoice final : public VoiceBase
{
public:
    explicit CountingVoice (const std::vector<int32_t>& switches)
    {
        for (auto state : switches)
        {
            owned.push_back (std::make_unique<CountingModule> (state));
            table.push_back (owned.back().get());
            identifiers.push_back (nullptr);
        }
        setModuleTable (table.data(), identifiers.data(), static_cast<int> (table.size()));
    }

    long renderBlock (BusTable&, BusTable*) override { return 0; }
    int resets (int module) const { return owned[static_cast<size_t> (module)]->resets; }

protected:
    int getProgramType() const noexcept override { return 2; }

private:
    std::vector<std::unique_ptr<CountingModule>> owned;
    std::vector<ModuleBase*> table;
    std::vector<ModuleIdentifierBase*> identifiers;
};

// What ends the quiet of one slice among quiet ones.
struct Break
{
    std::string name;
    float sample;          // one sample of the left output
    bool voicePlayed;
};

const Break breaks[] = {
    { "sample at the rest level", RenderRest::restLevel, false },
    { "negative sample at the rest level", -RenderRest::restLevel, false },
    { "not a number", std::numeric_limits<float>::quiet_NaN(), false },
    { "infinity", -std::numeric_limits<float>::infinity(), false },
    { "a voice played", 0.0f, true },
};

class RenderRestQuiet : public ::testing::TestWithParam<Break>
{
};
} // namespace

TEST (RenderRest, EffectsThatHeardNoNoteAreClearedAtOnceThenSettleForTheSettleTime)
{
    RenderRest rest;
    EXPECT_EQ (rest.getState(), State::sounding);
    EXPECT_EQ (quietUntilChange (rest, 1), 1);
    EXPECT_EQ (rest.getState(), State::clearing);

    // Quiet slices while clearing change nothing; the clearing does.
    EXPECT_EQ (quietUntilChange (rest, 100), -1);
    rest.clearEffects (nullptr, 0, deviceRate);
    EXPECT_EQ (rest.getState(), State::settling);

    EXPECT_EQ (RenderRest::settleSamples (deviceRate), static_cast<int64_t> (RenderRest::settleSeconds * deviceRate));
    EXPECT_EQ (quietUntilChange (rest, 1000000), slicesFor (RenderRest::settleSamples (deviceRate)));
    EXPECT_EQ (rest.getState(), State::resting);
}

TEST (RenderRest, AfterANoteTheOutputMustStayQuietForTheWholeSpan)
{
    RenderRest rest;
    rest.afterSlice (true, silence.left.data(), silence.right.data(), 0, deviceRate);
    EXPECT_EQ (rest.getState(), State::sounding);

    const auto span = RenderRest::spanSamples (deviceRate);
    EXPECT_GE (span, 3 * static_cast<int64_t> (2.0 * deviceRate)) << "three echoes of two seconds fit";
    EXPECT_EQ (quietUntilChange (rest, 10 * span), slicesFor (span));
    EXPECT_EQ (rest.getState(), State::clearing);
}

TEST_P (RenderRestQuiet, BrokenRestartsTheSpanAndEndsASettling)
{
    const auto& row = GetParam();
    Output broken;
    broken.left[17] = row.sample;

    // While the span runs: it starts again after the break.
    RenderRest rest;
    rest.afterSlice (true, silence.left.data(), silence.right.data(), 0, deviceRate);
    const auto span = slicesFor (RenderRest::spanSamples (deviceRate));
    ASSERT_EQ (quietUntilChange (rest, span - 1), -1);
    rest.afterSlice (row.voicePlayed, broken.left.data(), broken.right.data(), 0, deviceRate);
    EXPECT_EQ (rest.getState(), State::sounding);
    EXPECT_EQ (quietUntilChange (rest, 10 * span), span);

    // While settling: back to sounding.
    RenderRest settling;
    toSettling (settling);
    settling.afterSlice (row.voicePlayed, broken.left.data(), broken.right.data(), 0, deviceRate);
    EXPECT_EQ (settling.getState(), State::sounding);
}

INSTANTIATE_TEST_SUITE_P (Breaks, RenderRestQuiet, ::testing::ValuesIn (breaks), testsupport::RowName());

TEST (RenderRest, AnEditMadeWhileSettlingSettlesAgainFromTheEnd)
{
    RenderRest rest;
    toSettling (rest, 5);
    const auto settle = slicesFor (RenderRest::settleSamples (deviceRate));

    ASSERT_EQ (quietUntilChange (rest, settle - 1, 5), -1);
    EXPECT_EQ (quietUntilChange (rest, 1, 6), -1) << "rested although the sound was edited";
    EXPECT_EQ (rest.getState(), State::settling);
    EXPECT_EQ (quietUntilChange (rest, 10 * settle, 6), settle);
    EXPECT_EQ (rest.getState(), State::resting);
}

TEST (RenderRest, ARestGoesOnUntilANotePlaysOrTheSoundIsEdited)
{
    RenderRest rest;
    toResting (rest, 3);
    for (int n = 0; n < 1000; ++n)
        ASSERT_TRUE (rest.continuesResting (false, 3, deviceRate)) << n;

    // An edit: the effects settle again before the next rest, from that edit.
    EXPECT_FALSE (rest.continuesResting (false, 4, deviceRate));
    EXPECT_EQ (rest.getState(), State::settling);
    EXPECT_EQ (quietUntilChange (rest, 1000000, 4), slicesFor (RenderRest::settleSamples (deviceRate)));
    EXPECT_EQ (rest.getState(), State::resting);

    // A note: the whole render runs again.
    EXPECT_FALSE (rest.continuesResting (true, 4, deviceRate));
    EXPECT_EQ (rest.getState(), State::sounding);
    EXPECT_FALSE (rest.continuesResting (false, 4, deviceRate)) << "only a rest goes on resting";
}

TEST (RenderRest, ClearingResetsTheSwitchedOnModulesOneASliceThenSettles)
{
    CountingVoice effects ({ 1, 0, 1, 1, 0 });
    RenderRest rest;
    rest.afterSlice (false, silence.left.data(), silence.right.data(), 0, deviceRate);
    ASSERT_EQ (rest.getState(), State::clearing);

    const std::vector<std::vector<int>> afterEachSlice = { { 1, 0, 0, 0, 0 }, { 1, 0, 1, 0, 0 }, { 1, 0, 1, 1, 0 } };
    for (const auto& expected : afterEachSlice)
    {
        rest.clearEffects (&effects, 0, deviceRate);
        EXPECT_EQ (rest.getState(), State::clearing);
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ (effects.resets (m), expected[static_cast<size_t> (m)]) << "module " << m;
    }

    rest.clearEffects (&effects, 0, deviceRate);
    EXPECT_EQ (rest.getState(), State::settling);

    // A later rest clears them all again, from the first.
    rest.afterSlice (true, silence.left.data(), silence.right.data(), 0, deviceRate);
    ASSERT_EQ (quietUntilChange (rest, 10 * slicesFor (RenderRest::spanSamples (deviceRate))),
               slicesFor (RenderRest::spanSamples (deviceRate)));
    rest.clearEffects (&effects, 0, deviceRate);
    EXPECT_EQ (effects.resets (0), 2);
    EXPECT_EQ (effects.resets (2), 1);
}
} // namespace render_rest_test
