#include "dsp/Delays.h"
#include "dsp/Distortions.h"
#include "dsp/Filters.h"
#include "dsp/ModulationEffects.h"
#include "dsp/Modulators.h"
#include "dsp/Oscillators.h"
#include "dsp/Reverb.h"
#include "dsp/Routing.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleConnections.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdentifier.h"
#include "tests/support/StandInModule.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>

namespace module_factory_test
{
namespace
{
using ModulePtr = std::unique_ptr<ModuleBase>;

// Wraps the raw result so every module a test makes is deleted when it goes out of scope.
ModulePtr create (ModuleCreationCounter& counter, int type) { return ModulePtr (createModule (&counter, type)); }

// True when m's dynamic type is Class or a class derived from it.
template <typename Class>
bool isA (ModuleBase* m) { return dynamic_cast<Class*> (m) != nullptr; }

// The class of every type that has one.
const std::map<int, bool (*) (ModuleBase*)> classOfType {
    { 5, isA<KeyboardFollow> }, { 7, isA<InputBus> }, { 8, isA<OutputBus> }, { 9, isA<Mixer> },
    { 12, isA<StereoMixer> }, { 15, isA<AdsrEnvelope> }, { 17, isA<WavetableOscillator> },
    { 18, isA<AnalogOscillator> }, { 19, isA<Noise> }, { 20, isA<Feedback> }, { 21, isA<MouthFilter> },
    { 22, isA<FuzzDistortion> }, { 23, isA<OverDrive> }, { 24, isA<ParamEq> }, { 25, isA<PhaserFilter> },
    { 26, isA<Crusher> }, { 27, isA<RingMod> }, { 28, isA<ShelvingEq> }, { 29, isA<SingleFilter> },
    { 30, isA<DualFilter> }, { 31, isA<Vca> }, { 32, isA<Sequencer> }, { 33, isA<WavetableLfo> },
    { 34, isA<Phaser> }, { 35, isA<ZEKReverb::Reverb> }, { 37, isA<Echo> }, { 38, isA<DoubleEcho> },
    { 39, isA<PingPongEcho> }, { 40, isA<Chorus> }, { 43, isA<StereoBypass> }, { 44, isA<MonoBypass> },
    { 47, isA<Panner> }, { 48, isA<VPSOscillator> }, { 49, isA<BucketDelay> }, { 50, isA<TubeDistortion> },
};
} // namespace

// Creation n takes entry (n−1) mod 32: creation 17 takes entry 16, creation 33 takes entry 0 again
// like creation 1, and creation 1456 takes 1455 mod 32 = 15.
TEST (ModuleFactory, DetuneSpreadFollowsTheOrderOfCreation)
{
    ModuleCreationCounter counter;
    std::map<int, float> spreadOfCreation;
    for (int n = 1; n <= 1456; ++n)
    {
        auto m = create (counter, 31);
        ASSERT_NE (m, nullptr);
        spreadOfCreation[n] = m->detuneSpread;
    }
    EXPECT_EQ (spreadOfCreation[1], -0.6813f);
    EXPECT_EQ (spreadOfCreation[17], 0.8600f);
    EXPECT_EQ (spreadOfCreation[33], -0.6813f);
    EXPECT_EQ (spreadOfCreation[1456], -0.3784f);
    EXPECT_EQ (counter.numCreated, 1456);
}

TEST (ModuleFactory, TableHas2048EntriesRepeatingEvery32)
{
    // Only the first 32 entries are checked for content; every later entry must repeat entry i %
    // 32.
    ASSERT_EQ (DetuneSpreadTable.size(), 2048u);
    int negative = 0;
    for (size_t i = 0; i < 32; ++i)
        negative += DetuneSpreadTable[i] < 0.0f ? 1 : 0;
    EXPECT_EQ (negative, 15);
    // Entries 13 and 28 are equal, so equal values also occur inside one period.
    EXPECT_EQ (DetuneSpreadTable[13], 0.3412f);
    EXPECT_EQ (DetuneSpreadTable[28], 0.3412f);
    for (size_t i = 32; i < DetuneSpreadTable.size(); ++i)
        ASSERT_EQ (DetuneSpreadTable[i], DetuneSpreadTable[i % 32]) << i;
}

// One successful creation sets the counter to 1. Each refused type must leave it there, so the
// next success takes entry 1.
TEST (ModuleFactory, RefusedTypesLeaveTheCounter)
{
    ModuleCreationCounter counter;
    create (counter, 15);
    // -1 and 1000 fall outside 0..51; the rest lie inside but have no entry in classOfType.
    for (int type : { 6, 41, -1, 51, 10, 45, 46, 0, 36, 42, 1000 })
    {
        EXPECT_EQ (create (counter, type), nullptr) << type;
        EXPECT_EQ (counter.numCreated, 1) << type;
    }
    // The next module takes the entry the refused calls would have taken.
    EXPECT_EQ (create (counter, 15)->detuneSpread, DetuneSpreadTable[1]);
}

// Even a type that has a class (15) gives null without a counter.
TEST (ModuleFactory, NullCounterCreatesNothing)
{
    EXPECT_EQ (createModule (nullptr, 15), nullptr);
}

TEST (ModuleFactory, CountersAreIndependent)
{
    ModuleCreationCounter first, second;
    for (int i = 0; i < 5; ++i)
        create (first, 18);
    // The second counter's first creation takes entry 0, the value of creation 1 above, whatever
    // the first counter has done.
    EXPECT_EQ (create (second, 18)->detuneSpread, -0.6813f);
    EXPECT_EQ (second.numCreated, 1);
    EXPECT_EQ (first.numCreated, 5);
}

// The sweep runs from -1 to 51 so both ends fall outside; the 35 rows of classOfType must each
// give their class and be counted once.
TEST (ModuleFactory, EveryTypeGivesItsClassAndTheOthersNull)
{
    ModuleCreationCounter counter;
    int made = 0;
    for (int type = -1; type <= 51; ++type)
    {
        auto m = create (counter, type);
        const auto it = classOfType.find (type);
        if (it == classOfType.end())
        {
            EXPECT_EQ (m, nullptr) << type;
            continue;
        }
        ASSERT_NE (m, nullptr) << type;
        EXPECT_TRUE (it->second (m.get())) << type;
        ++made;
    }
    EXPECT_EQ (made, 35);
    EXPECT_EQ (counter.numCreated, 35);
}

TEST (ModuleFactory, CreationBeyondTheTableWrapsToEntryZero)
{
    ModuleCreationCounter counter;
    // The next creation reads index 2048 % 2048 = 0 and the one after reads 1, while numCreated
    // itself keeps counting to 2050.
    counter.numCreated = 2048;   // creation 2049
    EXPECT_EQ (create (counter, 9)->detuneSpread, DetuneSpreadTable[0]);
    EXPECT_EQ (create (counter, 9)->detuneSpread, DetuneSpreadTable[1]);
    EXPECT_EQ (counter.numCreated, 2050);
}

// A module fresh from the factory carries the base defaults, no bindings, an
// output for every port of its kind and cleared audio blocks.
TEST (ModuleFactory, NewModulesAreReadyForBinding)
{
    ModuleCreationCounter counter;
    for (const auto& [type, isClass] : classOfType)
    {
        auto m = create (counter, type);
        // The identifier supplies the port count and the audio-rate flag for each output.
        std::unique_ptr<ModuleIdentifierBase> id (createModuleIdentifier (type));
        EXPECT_EQ (m->config, nullptr);
        EXPECT_EQ (m->moduleIdentifier, nullptr);
        EXPECT_EQ (m->active, 0);
        EXPECT_EQ (m->blockLength, 64);
        EXPECT_EQ (m->sampleRate, 88200.0);

        for (int o = 0; o < id->numOutputs; ++o)
        {
            float* out = m->getOutput (o);
            ASSERT_NE (out, nullptr) << type << " output " << o;
            // Control outputs only need storage; audio outputs must hold 128 zeroed samples, twice
            // the 64-sample default block.
            if (id->isOutputAudioRate (o) == 0)
                continue;
            for (int j = 0; j < 128; ++j)
                ASSERT_EQ (out[j], 0.0f) << type << " output " << o << " sample " << j;
        }
    }
}

// The silent test module, through classes of its own.
namespace
{
ZEK_DSP_STAND_IN (InputBusStandIn, 7)
ZEK_DSP_STAND_IN (SingleFilterStandIn, 29)
} // namespace

TEST (StandInModule, PortsHaveTheirOwnStorage)
{
    InputBusStandIn bus;   // 2 audio and 31 control outputs
    std::set<float*> seen;
    for (int o = 0; o < 33; ++o)
        seen.insert (bus.getOutput (o));
    EXPECT_EQ (seen.size(), 33u);
    // Audio outputs lie 128 floats apart and control outputs one float apart; indices outside
    // 0..32 give null.
    EXPECT_EQ (bus.getOutput (1) - bus.getOutput (0), 128);
    EXPECT_EQ (bus.getOutput (3) - bus.getOutput (2), 1);
    EXPECT_EQ (bus.getOutput (33), nullptr);
    EXPECT_EQ (bus.getOutput (-1), nullptr);
}

TEST (StandInModule, BindingConfigActivityAndSilence)
{
    SingleFilterStandIn filter;
    EXPECT_EQ (filter.active, 0);
    EXPECT_EQ (filter.blockLength, 64);

    ConnectionEntry entry;
    filter.setInput (1, &entry);
    filter.setInput (3, &entry);    // a SingleFilter has inputs 0..2: ignored
    filter.setInput (-1, &entry);
    EXPECT_EQ (filter.getInput (1), &entry);
    // An input that was never bound stays null.
    EXPECT_EQ (filter.getInput (0), nullptr);
    EXPECT_EQ (filter.getInput (3), nullptr);

    SingleFilterConfig config;
    filter.setConfig (&config);
    EXPECT_EQ (filter.config, &config);

    filter.setActive (1);
    int32_t state = 0;
    filter.getActive (&state);
    EXPECT_EQ (state, 1);

    float* out = filter.getOutput (0);
    for (int j = 0; j < 128; ++j)
        out[j] = 1.0f;
    // After process, only the first 32 samples of the current block length are checked; reset then
    // must clear all 128.
    filter.blockLength = 32;
    filter.process();
    for (int j = 0; j < 32; ++j)
        ASSERT_EQ (out[j], 0.0f);

    for (int j = 0; j < 128; ++j)
        out[j] = 1.0f;
    filter.reset();
    for (int j = 0; j < 128; ++j)
        ASSERT_EQ (out[j], 0.0f);
}
} // namespace module_factory_test
