// The five MODULATION slots' panels poll the synthesizer's published values
// while another thread renders held notes: the render never loses a slice
// to them, and the dots and highlights move from what it publishes.

#include "engine/OrvaneSynthesizer.h"
#include "gui/slots/EnvelopeComponent.h"
#include "gui/slots/EnvelopeModule.h"
#include "gui/slots/OrvaneModSeq.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/SeqModulationModule.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include <atomic>
#include <memory>
#include <thread>

namespace modulation_polling_test
{
namespace
{
class ModulationPolling : public guitest::RealProcessorFixture
{
};

TEST_F (ModulationPolling, PanelsPollingBesideTheRenderCostNoSlice)
{
    slottest::RecordingMainPanel main;
    std::vector<std::unique_ptr<OrvaneModulationSlot>> slots;
    for (int k = 0; k < 5; ++k)
    {
        // Envelopes in MOD1, 3, 5; sequencers in MOD2, 4.
        const int kind = k % 2 == 0 ? 0 : 2;
        real.library().setSlotKind (11 + k, kind);
        real.library().setSlotState (11 + k, true);
        slots.push_back (std::make_unique<OrvaneModulationSlot> (&editor(), &main, k, 11 + k));
        slots.back()->setBounds (0, 122 * k, 380, 120);
        slots.back()->setActiveModule (kind, true);
    }
    editor().refreshAll();
    for (int k = 0; k < 5; ++k)
    {
        auto* shown = slots[(size_t) k]->getShownPanel();
        ASSERT_NE (dynamic_cast<DisplayClock::Client*> (shown), nullptr);
        EXPECT_TRUE (dynamic_cast<DisplayClock::Client*> (shown)->isTicking()) << k;
    }

    // Held notes, then a render thread for the duration of the polling.
    std::vector<juce::MidiMessage> chord;
    for (int n = 0; n < 4; ++n)
        chord.push_back (juce::MidiMessage::noteOn (1, 48 + 5 * n, (juce::uint8) 100));
    real.play (chord);
    auto* synth = editor().getSynthesizer();
    const auto silentBefore = synth->getNumSilentSlices();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread render ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer none;
        while (! stop.load())
        {
            real->processBlock (buffer, none);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });
    // The editor polls while the render thread plays 200 blocks, for at
    // least 600 ms.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (testsupport::pumpMessages ([&] {
        return blocks.load() >= 200 && juce::Time::getMillisecondCounterHiRes() - start >= 600.0;
    }, 20000));
    stop.store (true);
    render.join();

    EXPECT_GE (blocks.load(), 200);
    EXPECT_EQ (synth->getNumSilentSlices(), silentBefore);

    // The envelope dots show the held voices.
    auto& envelope = dynamic_cast<EnvelopeModule&> (*slots[0]->getShownPanel());
    int shown = 0;
    for (auto* dot : envelope.envelopeComponent->voiceDots)
        shown += dot->isVisible() ? 1 : 0;
    EXPECT_GT (shown, 0);

    slots.clear();
    deliver();
}
} // namespace
} // namespace modulation_polling_test
