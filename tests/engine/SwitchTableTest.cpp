// The input sums read a source module's switch from its voice's switch table,
// which every module's switch writes through to. However a source is switched,
// the next block's sums must see it.

#include "EngineTestSupport.h"

#include "framework/ModuleBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace switch_table_test
{
using namespace enginetest;

namespace
{
constexpr int analogOscillator1 = 11;
constexpr int mixer = 19;

struct SwitchRoute
{
    const char* name;
    std::function<void (Engine&, int voiceIndex, bool on)> apply;
};

void PrintTo (const SwitchRoute& r, std::ostream* os) { *os << r.name; }

float mixerPeak (const Engine& e, int voiceIndex)
{
    const float* out = e.module (mixer, voiceIndex)->getOutput (0);
    float p = 0.0f;
    for (int i = 0; i < ModuleBase::maxBlockLength; ++i)
        p = std::max (p, std::abs (out[i]));
    return p;
}
} // namespace

class SwitchTable : public ::testing::TestWithParam<SwitchRoute> {};

// One analog oscillator feeds the mixer of the playing voices; it is switched
// off and on again by the route under test between two renders. The mixer's
// block is silent exactly while the oscillator is off (an off module keeps its
// last block, so a stale switch would still add it).
TEST_P (SwitchTable, TheNextBlockSumsSeeTheSwitch)
{
    Engine e;
    e.applyDefaults();
    e.setting (0, 8.0f);   // "VoicePolyphony"
    for (int id : { 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 42 })
        e.setActive (id, false);
    e.setActive (analogOscillator1, true);
    e.parameter (analogOscillator1, "WaveType", 0.25f);   // sawtooth

    e.render (32);
    for (int n = 0; n < 4; ++n)
        e->noteOn (1, 48 + 5 * n, 0.8f);
    e.render (2048);

    std::vector<int> playing;
    for (int v = 0; v < 8; ++v)
        if (mixerPeak (e, v) > 1.0e-3f)
            playing.push_back (v);
    ASSERT_EQ (playing.size(), 4u);

    for (int v : playing)
        GetParam().apply (e, v, false);
    e.render (32);
    for (int v : playing)
        EXPECT_EQ (mixerPeak (e, v), 0.0f) << "voice " << v << " still sums the switched-off oscillator";

    for (int v : playing)
        GetParam().apply (e, v, true);
    e.render (256);
    for (int v : playing)
        EXPECT_GT (mixerPeak (e, v), 1.0e-3f) << "voice " << v << " does not sum the oscillator switched on again";
}

INSTANTIATE_TEST_SUITE_P (
    Routes, SwitchTable,
    ::testing::Values (
        SwitchRoute { "through_the_engine",
                      [] (Engine& e, int, bool on) { e.setActive (analogOscillator1, on); } },
        SwitchRoute { "through_the_voice",
                      [] (Engine& e, int v, bool on) { e.voice (v)->setModuleActive (e.id (analogOscillator1), on ? 1 : 0); } },
        SwitchRoute { "at_the_module",
                      [] (Engine& e, int v, bool on) { e.module (analogOscillator1, v)->setActive (on ? 1 : 0); } },
        SwitchRoute { "the_module_field_alone",
                      [] (Engine& e, int v, bool on) { e.module (analogOscillator1, v)->active = on ? 1 : 0; } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace switch_table_test
