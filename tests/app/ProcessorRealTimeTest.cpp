#include "engine/CCMapping.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/VoiceBase.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterManagerBase.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace processor_real_time_test
{
using namespace proctest;

namespace
{
class ProcessorRealTime : public ::testing::Test
{
protected:
    void SetUp() override { resetApplicationFiles(); }
};

bool anyNoteVoiceBusy (OrvaneSynthesizer& s)
{
    for (int v = 0; v < s.getNumNoteVoices(); ++v)
        if (s.getNoteVoice (v)->note >= 0)
            return true;
    return false;
}
} // namespace

// Steady blocks with notes, a mapped controller (host gesture and
// notification included), pitch wheel and the arpeggiator: the audio thread
// allocates nothing.
TEST_F (ProcessorRealTime, ProcessBlockAllocatesNothing)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    HostRecorder host;
    processor->addListener (&host);

    const int cutoff = parameterIndex (ProgramType::Voice, ModuleType::SingleFilter, 1, "Freq");
    CCMappingEntry mapping;
    mapping.controller = 21;
    mapping.parameter = cutoff;
    mapping.scope = 1;
    processor->getMidiProcessorObject()->replaceMappings ({ mapping });
    processor->setParameter (parameterIndex (ProgramType::Synthesizer, ModuleType::Arpeggiator, 1, "Enabled"), 1.0f);
    processor->setParameter (parameterIndex (ProgramType::Synthesizer, ModuleType::Arpeggiator, 1, "Mode"), 1.0f / 3.0f);
    auto* arpeggiator = processor->getSynthesizerObject()->getArpeggiator();
    arpeggiator->enabledChanged();
    testsupport::RecordingListener arpeggiatorNotes;
    arpeggiator->addListener (&arpeggiatorNotes);

    // Every block's events, made before the audio thread starts.
    constexpr int blockSize = 256;
    constexpr int numBlocks = 600;   // about 3 s at 48 kHz
    std::vector<juce::MidiBuffer> blocks (numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& midi = blocks[static_cast<std::size_t> (b)];
        midi.ensureSize (1024);
        const int note = 48 + (b * 5) % 24;
        if (b % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 7);
        if (b % 8 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + ((b - 5) * 5) % 24), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, (b * 3) % 128), 50);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (b * 97) % 16384), 200);
    }
    juce::AudioBuffer<float> buffer (2, blockSize);

    std::atomic<std::size_t> allocations { 0 };
    std::thread audio ([&]
    {
        // Warm-up outside the count.
        for (int b = 0; b < 100; ++b)
            processor->processBlock (buffer, blocks[static_cast<std::size_t> (b)]);

        testsupport::ScopedAllocationCount count;
        for (int b = 100; b < numBlocks; ++b)
            processor->processBlock (buffer, blocks[static_cast<std::size_t> (b)]);
        allocations = count.count();
    });
    audio.join();

    EXPECT_EQ (allocations.load(), 0u);

    // The mapped controller went through the bridge; a hosted processor tells
    // the host on the message thread. The arpeggiator played: its note
    // announcements came through the real-time route too.
    ZEKMessageBroadcaster::drainRealtimeQueue();
    testsupport::drainMessages();
    EXPECT_GT (host.events().size(), 100u);
    processor->removeListener (&host);
    EXPECT_GT (arpeggiatorNotes.count(), 0u);
    arpeggiator->removeListener (&arpeggiatorNotes);
}

// Another thread holds the engine lock across three blocks in which a note
// starts and ends. Those blocks are silent; afterwards both events are
// dispatched in order and the voice is freed again.
TEST_F (ProcessorRealTime, EventsOfBlocksUnderAHeldLockAreDispatchedLaterInOrder)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    auto* synthesizer = processor->getSynthesizerObject();
    render (*processor, 48000, 64);   // gain settled

    std::vector<std::pair<int32_t, int>> notes;   // type, note
    testsupport::RecordingListener recorder;
    recorder.onMessage = [&] (ZEKMessage* m)
    {
        if (m->type == ZEKMessageType::msgNoteOn || m->type == ZEKMessageType::msgNoteOff)
            notes.emplace_back (m->type, m->intParam2);
    };
    processor->getMidiProcessorObject()->addDirectListener (&recorder);

    std::atomic<bool> locked { false }, release { false };
    std::thread holder ([&]
    {
        synthesizer->getEngineLock().enter();
        locked = true;
        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        synthesizer->getEngineLock().exit();
    });
    while (! locked)
        std::this_thread::yield();

    const auto held = render (*processor, 3 * 64, 64, { { 10, juce::MidiMessage::noteOn (1, 60, 1.0f) },
                                                      { 70, juce::MidiMessage::noteOff (1, 60) } });
    EXPECT_EQ (peak (held.channel0, 0, held.channel0.size()), 0.0f);
    EXPECT_EQ (peak (held.channel1, 0, held.channel1.size()), 0.0f);
    EXPECT_TRUE (notes.empty());
    EXPECT_FALSE (anyNoteVoiceBusy (*synthesizer));

    release = true;
    holder.join();

    const auto after = render (*processor, 64, 64);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0], std::make_pair (static_cast<int32_t> (ZEKMessageType::msgNoteOn), 60));
    EXPECT_EQ (notes[1], std::make_pair (static_cast<int32_t> (ZEKMessageType::msgNoteOff), 60));

    // The note starts and is released at once; its voice frees itself and
    // the output falls silent.
    const auto tail = render (*processor, 3 * 48000, 64);
    juce::ignoreUnused (after);
    EXPECT_FALSE (anyNoteVoiceBusy (*synthesizer));
    EXPECT_LT (dBFS (peak (tail.channel0, tail.channel0.size() - 4800, tail.channel0.size())), -90.0);
    EXPECT_EQ (processor->getNumDroppedMidiEvents(), 0u);

    processor->getMidiProcessorObject()->removeDirectListener (&recorder);
}

// A held lock that outlasts many blocks: events pile up in the carry buffer
// in order; when it fills, note-offs still find room.
TEST_F (ProcessorRealTime, TheCarryBufferKeepsNoteOffsWhenItFills)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    auto* synthesizer = processor->getSynthesizerObject();

    int noteOffs = 0, noteOns = 0;
    testsupport::RecordingListener recorder;
    recorder.onMessage = [&] (ZEKMessage* m)
    {
        noteOns += m->type == ZEKMessageType::msgNoteOn ? 1 : 0;
        noteOffs += m->type == ZEKMessageType::msgNoteOff ? 1 : 0;
    };
    processor->getMidiProcessorObject()->addDirectListener (&recorder);

    std::atomic<bool> locked { false }, release { false };
    std::thread holder ([&]
    {
        synthesizer->getEngineLock().enter();
        locked = true;
        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        synthesizer->getEngineLock().exit();
    });
    while (! locked)
        std::this_thread::yield();

    // 9 bytes per three-byte event: far more note-ons than fit, then note-offs.
    const int capacityEvents = OrvaneAudioProcessor::carryCapacityBytes / 9;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int round = 0; round < 2 * capacityEvents / 64; ++round)
    {
        midi.clear();
        for (int i = 0; i < 64; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i), i);
        processor->processBlock (buffer, midi);
    }
    const auto dropped = processor->getNumDroppedMidiEvents();
    EXPECT_GT (dropped, 0u);

    midi.clear();
    for (int n = 0; n < 64; ++n)
        midi.addEvent (juce::MidiMessage::noteOff (1, n), n);
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->getNumDroppedMidiEvents(), dropped);   // all 64 note-offs kept

    release = true;
    holder.join();
    render (*processor, 64, 64);
    EXPECT_EQ (noteOffs, 64);
    EXPECT_EQ (noteOns, 0);

    processor->getMidiProcessorObject()->removeDirectListener (&recorder);
}
} // namespace processor_real_time_test
