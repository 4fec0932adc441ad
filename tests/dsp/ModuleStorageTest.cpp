// The modules whose large buffers exist only while they are switched on: a
// new module holds none, one switched on by itself makes its own, buffers
// handed over are used and the old ones handed back without an allocation,
// and a module without buffers renders silence and allocates nothing.

#include "dsp/Delays.h"
#include "dsp/ModulationEffects.h"
#include "dsp/NoiseFeedback.h"
#include "dsp/Reverb.h"
#include "framework/ModuleStorage.h"
#include "tests/dsp/kit/ModuleHarness.h"
#include "tests/dsp/kit/Signals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>

namespace module_storage_test
{
using namespace dspkit;

namespace
{
struct Kind
{
    const char* name;
    int32_t type;
    std::size_t bytes;   // what the module holds while on
    double rate;
};

const Kind kinds[] = {
    { "Echo", ModuleType::Echo, 2 * 288000 * sizeof (double), 48000.0 },
    { "DoubleEcho", ModuleType::DoubleEcho, 2 * 288000 * sizeof (double), 48000.0 },
    { "PingPongEcho", ModuleType::PingPongEcho, 2 * 288000 * sizeof (double), 48000.0 },
    { "BucketDelay", ModuleType::BucketDelay, 2 * 20000 * sizeof (float), 48000.0 },
    { "Reverb", ModuleType::Reverb, (2 * 96200 + 8 * 16000) * sizeof (float), 48000.0 },
    { "Chorus", ModuleType::Chorus, (16384 + 16380 + 16376 + 16372 + 16384 + 16380) * sizeof (double), 48000.0 },
    { "Feedback", ModuleType::Feedback, 44100 * sizeof (double), 96000.0 },
};

void PrintTo (const Kind& kind, std::ostream* os)
{
    *os << kind.name;
}

SwitchedStorage& storageOf (ModuleHarness& h)
{
    auto* storage = dynamic_cast<SwitchedStorage*> (&h.module());
    if (storage == nullptr)
        throw std::logic_error ("the module holds no switched buffers");
    return *storage;
}

double peakOf (const std::vector<float>& x)
{
    double p = 0.0;
    for (float v : x)
        p = std::max (p, static_cast<double> (std::abs (v)));
    return p;
}

// Defaults, switched on, white noise into every audio input.
std::unique_ptr<ModuleHarness> playing (const Kind& kind)
{
    auto h = std::make_unique<ModuleHarness> (kind.type, kind.rate, kind.type == ModuleType::Feedback ? 64 : 32);
    h->setDefaults();
    if (kind.type == ModuleType::Feedback)
        h->setValue (Feedback::feedbackLevel, 0.5f);
    h->applyConfig();
    for (int32_t input = 0; input < h->numInputs(); ++input)
        if (h->isInputAudio (input))
            h->connectAudio (input).play (whiteNoise (48000, 1 + static_cast<uint32_t> (input)));
    return h;
}
} // namespace

class SwitchedBuffers : public ::testing::TestWithParam<Kind> {};

TEST_P (SwitchedBuffers, ANewModuleHoldsNoneAndOneSwitchedOnByItselfMakesItsOwn)
{
    const auto& kind = GetParam();
    auto h = playing (kind);
    EXPECT_EQ (storageOf (*h).getStorageBytes(), 0u);

    h->activate (1);
    EXPECT_EQ (storageOf (*h).getStorageBytes(), kind.bytes);
    h->run (200);
    EXPECT_GT (peakOf (h->output (0)), 1e-4);

    // Off by itself, it keeps them (the engine takes them away).
    h->activate (0);
    EXPECT_EQ (storageOf (*h).getStorageBytes(), kind.bytes);
}

TEST_P (SwitchedBuffers, BuffersHandedOverAreUsedAndTheOldOnesComeBackWithoutAnAllocation)
{
    const auto& kind = GetParam();
    auto h = playing (kind);
    h->activate (1);
    h->run (200);

    auto fresh = storageOf (*h).makeStorage();
    ASSERT_NE (fresh, nullptr);
    const auto* handedOver = fresh.get();

    std::unique_ptr<ModuleStorage> previous;
    {
        testsupport::ScopedAllocationCount count;
        previous = storageOf (*h).exchangeStorage (std::move (fresh));
        EXPECT_EQ (count.count(), 0u);
    }
    EXPECT_NE (previous, nullptr);
    EXPECT_EQ (storageOf (*h).getStorageBytes(), kind.bytes);

    // Taken back, they are the ones handed over.
    {
        testsupport::ScopedAllocationCount count;
        auto back = storageOf (*h).exchangeStorage (nullptr);
        EXPECT_EQ (count.count(), 0u);
        EXPECT_EQ (back.get(), handedOver);
        fresh = std::move (back);
    }
    EXPECT_EQ (storageOf (*h).getStorageBytes(), 0u);

    // Storage of another kind is handed back untouched.
    struct Foreign final : ModuleStorage {};
    auto foreign = std::make_unique<Foreign>();
    const auto* foreignAddress = foreign.get();
    EXPECT_EQ (storageOf (*h).exchangeStorage (std::move (foreign)).get(), foreignAddress);
    EXPECT_EQ (storageOf (*h).getStorageBytes(), 0u);
}

// Without buffers (handed back while on, as a broken caller might) the module
// renders silence and allocates nothing; buffers handed over again bring the
// sound back.
TEST_P (SwitchedBuffers, WithoutBuffersItRendersSilenceAndAllocatesNothing)
{
    const auto& kind = GetParam();
    auto h = playing (kind);
    h->activate (1);
    h->run (100);

    auto taken = storageOf (*h).exchangeStorage (nullptr);
    ASSERT_NE (taken, nullptr);
    h->clearCaptured();
    h->countAllocations (true);
    h->run (100);
    EXPECT_EQ (h->allocationsInProcess(), 0u);
    EXPECT_EQ (peakOf (h->output (0)), 0.0);

    storageOf (*h).exchangeStorage (storageOf (*h).makeStorage());
    h->clearCaptured();
    h->run (200);
    EXPECT_EQ (h->allocationsInProcess(), 0u);
    EXPECT_GT (peakOf (h->output (0)), 1e-4);
}

INSTANTIATE_TEST_SUITE_P (Kinds, SwitchedBuffers, ::testing::ValuesIn (kinds),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace module_storage_test
