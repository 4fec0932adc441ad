#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/MidiTestSupport.h"

#include "engine/Arpeggiator.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKMessage.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace midi_engine_test
{
using enginetest::Engine;
using namespace miditest;

namespace
{
// Whether a thread of this process sleeps in a futex call: waits for a lock.
bool waitsForALock (pid_t thread)
{
    std::ifstream in ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    long number = -1;
    in >> number;   // "running" while it runs
    return number == SYS_futex;
}

// MIDI reaching a built engine the way the audio processor wires it: the
// synthesizer on the processor's direct list.
struct MidiEngine
{
    MidiEngine()
    {
        midi->addDirectListener (engine.synth.get());
    }

    ~MidiEngine()
    {
        midi->removeDirectListener (engine.synth.get());
    }

    void send (const Bytes& bytes) { midi->processMidiBuffer (makeBuffer ({ { 0, bytes } }), 0, 32); }

    Engine engine;
    ProcessorFixture midi;
};

struct VoiceExpectation
{
    int voice;
    int kfNote;
    float gate;
};

struct ThroughMidiRow
{
    const char* name;
    float polyphony;
    int unison;
    float legato;
    std::vector<Bytes> events;
    std::vector<VoiceExpectation> voices;
    std::vector<int> monoStack;
};

const std::vector<ThroughMidiRow> throughMidiRows = {
    { "mono legato: B after A glides", 1, 1, 1, { { 0x90, 60, 100 }, { 0x90, 62, 100 } }, { { 0, 62, 2.0f } }, { 60, 62 } },
    { "mono legato: A released first keeps B", 1, 1, 1, { { 0x90, 60, 100 }, { 0x90, 62, 100 }, { 0x80, 60, 0 } }, { { 0, 62, 2.0f } }, { 62 } },
    { "mono legato: then B released stops the voice", 1, 1, 1,
      { { 0x90, 60, 100 }, { 0x90, 62, 100 }, { 0x80, 60, 0 }, { 0x80, 62, 0 } }, { { 0, 62, 3.0f } }, {} },
    { "mono legato: B released first glides back to A", 1, 1, 1,
      { { 0x90, 60, 100 }, { 0x90, 62, 100 }, { 0x80, 62, 0 } }, { { 0, 60, 2.0f } }, { 60 } },
    { "mono retrigger: B restarts", 1, 1, 0, { { 0x90, 60, 100 }, { 0x90, 62, 100 } }, { { 0, 62, 1.0f } }, { 60, 62 } },
    { "mono with unison 3 pushes once", 1, 3, 0, { { 0x90, 60, 100 } }, { { 0, 60, 1.0f } }, { 60 } },
    { "mono with unison 3: the release stops it", 1, 3, 0, { { 0x90, 60, 100 }, { 0x80, 60, 0 } }, { { 0, 60, 3.0f } }, {} },
    { "mono: releasing a key not held changes nothing", 1, 1, 0, { { 0x90, 60, 100 }, { 0x80, 67, 0 } }, { { 0, 60, 1.0f } }, { 60 } },
    { "velocity 0 releases", 8, 1, 0, { { 0x90, 60, 100 }, { 0x90, 60, 0 } }, { { 0, 60, 3.0f } }, {} },
    { "controller 123 releases the held voices", 8, 1, 0,
      { { 0x91, 60, 100 }, { 0x91, 64, 100 }, { 0x91, 67, 100 }, { 0xb1, 123, 0 } },
      { { 0, 60, 3.0f }, { 1, 64, 3.0f }, { 2, 67, 3.0f } }, {} },
};
} // namespace

TEST (MidiIntoTheEngine, NotesReachTheVoicesThroughTheArpeggiator)
{
    for (const auto& row : throughMidiRows)
    {
        SCOPED_TRACE (row.name);
        MidiEngine m;
        m.engine.setting (ZEKSynthesizer::voicePolyphony, row.polyphony);
        m.engine.setting (ZEKSynthesizer::numUnisonVoices, static_cast<float> (row.unison));
        m.engine.setting (ZEKSynthesizer::monoModeLegato, row.legato);

        for (const auto& bytes : row.events)
            m.send (bytes);

        for (const auto& v : row.voices)
        {
            const auto kf = m.engine.voice (v.voice)->getKeyboardFollowState();
            EXPECT_EQ (kf.noteNumber, v.kfNote) << "voice " << v.voice;
            EXPECT_EQ (kf.gate, v.gate) << "voice " << v.voice;
        }

        ASSERT_EQ (m.engine->getMonoStackSize(), static_cast<int> (row.monoStack.size()));
        for (int i = 0; i < static_cast<int> (row.monoStack.size()); ++i)
            EXPECT_EQ (m.engine->getMonoStackNote (i), row.monoStack[static_cast<std::size_t> (i)]);

        // Off, the arpeggiator passes notes on and only tracks the keys.
        int stillHeld = 0;
        for (const auto& bytes : row.events)
            stillHeld += (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0 ? 1 : 0;
        EXPECT_LE (m.engine->getArpeggiator()->getNumHeldNotes(), stillHeld);
    }
}

TEST (MidiIntoTheEngine, ArpeggiatorPlaysKeysFromMidi)
{
    MidiEngine m;
    m.engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    m.engine.parameter (93, "Mode", 1.0f / 3.0f);
    m.engine.parameter (93, "Enabled", 1.0f);
    m.engine.parameter (93, "Sync", 1.0f);
    m.engine.parameter (93, "Rate", 0.7f);
    m.engine.plain (93, "NoteLength", 0.5f);
    m.engine.setting (ZEKSynthesizer::presetBpm, 120.0f);
    float silence[32];
    float* outputs[2] = { silence, silence };

    // The render's tick plays the pattern; the keys themselves start no voice.
    m.midi->processSlice (*m.engine, makeBuffer ({ { 3, { 0x90, 67, 100 } }, { 4, { 0x90, 60, 100 } } }), 0, 32, outputs);
    EXPECT_EQ (m.engine.voice (0)->getKeyboardFollowState().noteNumber, 60);
    EXPECT_EQ (m.engine->getArpeggiator()->getNumPatternNotes(), 2);

    // The next step, 3000 engine samples later, plays 67 on a voice.
    bool played67 = false;
    for (int slice = 0; slice < 30 && ! played67; ++slice)
    {
        m.midi->processSlice (*m.engine, juce::MidiBuffer(), 0, 32, outputs);
        for (int v = 0; v < 8; ++v)
            played67 = played67 || m.engine.voice (v)->note == 67;
    }
    EXPECT_TRUE (played67);
}

TEST (MidiIntoTheEngine, ASliceWhoseLockIsHeldElsewhereDispatchesNothingAndStillRenders)
{
    MidiEngine m;
    m.engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    const auto buffer = makeBuffer ({ { 0, { 0x90, 60, 100 } } });
    float left[32], right[32];
    float* outputs[2] = { left, right };

    std::atomic<int> stage { 0 };
    std::atomic<bool> firstResult { true };
    std::thread audio ([&]
    {
        while (stage.load() != 1)
            std::this_thread::yield();
        firstResult = m.midi->processSlice (*m.engine, buffer, 0, 32, outputs);
        stage = 2;
    });

    {
        const juce::GenericScopedLock<RecursivePriorityMutex> held (m.midi->getLock());
        const auto slices = m.engine->getNumSlices();
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        EXPECT_EQ (m.engine->getNumSlices(), slices + 1);   // the render went on
    }
    audio.join();

    EXPECT_FALSE (firstResult.load());
    EXPECT_EQ (m.midi.direct.count(), 0u);
    EXPECT_EQ (m.engine.voice (0)->note, -1);

    // The events kept for the next slice get through once the lock is free.
    EXPECT_TRUE (m.midi->processSlice (*m.engine, buffer, 0, 32, outputs));
    EXPECT_EQ (m.engine.voice (0)->note, 60);
}

TEST (MidiIntoTheEngine, ResettingTheArpeggiatorTakesItsLockBeforeTheEngineLock)
{
    // With the arpeggiator lock held elsewhere, resetArpeggiator must wait
    // for it without holding the engine lock meanwhile (the audio thread takes
    // them in that order; the other order could deadlock).
    MidiEngine m;
    auto* arpeggiator = m.engine->getArpeggiator();

    std::atomic<int> stage { 0 };
    std::atomic<pid_t> resetterThread { 0 };
    std::atomic<bool> engineLockFree { false }, resetWaited { false };
    std::thread holder ([&]
    {
        const juce::GenericScopedLock<RecursivePriorityMutex> held (arpeggiator->getLock());
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        // Once the reset sleeps on a lock, it holds whatever it took before.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! (resetWaited = waitsForALock (resetterThread.load())) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        engineLockFree = m.engine->getEngineLock().tryEnter();
        if (engineLockFree)
            m.engine->getEngineLock().exit();
    });

    while (stage.load() != 1)
        std::this_thread::yield();
    std::thread resetter ([&]
    {
        resetterThread = (pid_t) ::syscall (SYS_gettid);
        stage = 2;
        m.engine->resetArpeggiator();
    });

    holder.join();
    resetter.join();
    EXPECT_TRUE (resetWaited.load()) << "the reset never waited for the arpeggiator's lock";
    EXPECT_TRUE (engineLockFree.load());
}

//==============================================================================
// Real time: the dispatch and the tick on an audio thread allocate nothing.

TEST (MidiRealTime, SteadyDispatchAndLearnAllocateNothingOnTheAudioThread)
{
    MidiEngine m;
    m.engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    m.engine.parameter (93, "Mode", 1.0f / 3.0f);
    m.engine.parameter (93, "Enabled", 1.0f);
    m.engine.parameter (93, "Sync", 1.0f);
    m.engine.parameter (93, "Rate", 0.9f);
    m.engine.plain (93, "NoteLength", 0.5f);
    m.engine.setting (ZEKSynthesizer::presetBpm, 120.0f);

    juce::Array<CCMappingEntry> mappings;
    mappings.add (entry (7, 100, 0.2f, 0.6f));
    mappings.add (entry (7, 101));
    m.midi->replaceMappings (mappings);
    m.midi->setLearning (true);
    m.midi->setLearnTarget (200);

    testsupport::RecordingListener arpeggiatorNotes;
    m.engine->getArpeggiator()->addListener (&arpeggiatorNotes);

    // Sixteen slices of traffic, played in turn: keys (the arpeggiator plays
    // them), a controller with two mappings, the pitch wheel.
    std::vector<juce::MidiBuffer> slices (16);
    for (int k = 0; k < 16; ++k)
    {
        auto& b = slices[static_cast<std::size_t> (k)];
        const auto note = static_cast<uint8_t> (60 + (k / 2) % 4);
        addEvent (b, 1, k % 2 == 0 ? Bytes { 0x90, note, 100 } : Bytes { 0x80, note, 0 });
        addEvent (b, 2, { 0x90, 48, 90 });   // held under everything
        addEvent (b, 8, { 0xb0, 7, static_cast<uint8_t> (k * 8) });
        addEvent (b, 20, { 0xe0, static_cast<uint8_t> (k), 0x40 });
        if (k == 5)
        {
            Bytes sysex (300, 0x11);   // skipped unread: a message this long would allocate
            sysex.front() = 0xf0;
            sysex.back() = 0xf7;
            addEvent (b, 25, sysex);
        }
    }
    const auto learnSlice = makeBuffer ({ { 5, { 0xb0, 20, 64 } } });

    std::atomic<bool> done { false };
    std::size_t steadyAllocations = 999, learnAllocations = 999;
    float left[32], right[32];
    float* outputs[2] = { left, right };

    std::thread audio ([&]
    {
        const AudioThreadMarker audioThread;
        for (int i = 0; i < 300; ++i)   // warm-up
            m.midi->processSlice (*m.engine, slices[static_cast<std::size_t> (i % 16)], 0, 32, outputs);

        {
            testsupport::ScopedAllocationCount count;
            for (int i = 0; i < 4500; ++i)   // three seconds at 48 kHz
                m.midi->processSlice (*m.engine, slices[static_cast<std::size_t> (i % 16)], 0, 32, outputs);
            steadyAllocations = count.count();
        }
        {
            testsupport::ScopedAllocationCount count;
            m.midi->processSlice (*m.engine, learnSlice, 0, 32, outputs);
            learnAllocations = count.count();
        }
        done = true;
    });

    testsupport::pumpMessages ([&] { return done.load(); }, 60000);
    audio.join();
    testsupport::drainMessages();

    EXPECT_EQ (steadyAllocations, 0u);
    EXPECT_EQ (learnAllocations, 0u);

    // The traffic really went through: mapped values, the learned mapping,
    // notes played by the arpeggiator.
    EXPECT_GT (ofType (m.midi.directMessages(), ZEKMessageType::msgMappedControllerValue).size(), 1000u);
    ASSERT_EQ (m.midi->getMappingList (20).size(), 1);
    EXPECT_EQ (m.midi->getMappingList (20)[0].parameter, 200);
    EXPECT_GT (arpeggiatorNotes.count(), 0u);
    m.engine->getArpeggiator()->removeListener (&arpeggiatorNotes);
}

TEST (MidiRealTime, MappingEditsAndLockedNotesMeetTheAudioThreadWithoutLosingANoteOff)
{
    MidiEngine m;
    m.engine.setting (ZEKSynthesizer::voicePolyphony, 8.0f);
    m.midi.writeMappingFile (mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="9")" }));
    m.midi.restart();
    m.midi->addDirectListener (m.engine.synth.get());

    // Pairs of slices: a key goes down, then up; controllers 7 and 9 move.
    std::vector<juce::MidiBuffer> slices (16);
    for (int k = 0; k < 16; ++k)
    {
        auto& b = slices[static_cast<std::size_t> (k)];
        const auto note = static_cast<uint8_t> (60 + k / 2);
        addEvent (b, 0, k % 2 == 0 ? Bytes { 0x90, note, 100 } : Bytes { 0x80, note, 0 });
        addEvent (b, 10, { 0xb0, 7, static_cast<uint8_t> (k) });
        addEvent (b, 11, { 0xb0, 9, static_cast<uint8_t> (k) });
    }

    std::atomic<bool> stop { false };
    std::atomic<int> failedSlices { 0 }, slicesDone { 0 };
    std::thread audio ([&]
    {
        float left[32], right[32];
        float* outputs[2] = { left, right };
        std::size_t next = 0;
        // Runs whole cycles, so every key that went down comes up again.
        while (! stop.load() || next % slices.size() != 0)
        {
            // A slice that did not get the guard keeps its events for the next one.
            if (m.midi->processSlice (*m.engine, slices[next % slices.size()], 0, 32, outputs))
                ++next;
            else
                ++failedSlices;
            ++slicesDone;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    // Two seconds, and on a machine too busy to give the audio thread much of
    // them, until it has run enough slices against the edits (at most a minute).
    const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    for (int i = 0; (juce::Time::getMillisecondCounterHiRes() < end || slicesDone.load() <= 1000)
                    && juce::Time::getMillisecondCounterHiRes() < giveUp; ++i)
    {
        juce::Array<CCMappingEntry> preset;
        preset.add (entry (7, 100 + i % 5, 0.1f, 0.9f));
        preset.add (entry (7, 110));
        m.midi->replaceMappings (preset);
        m.midi->setMappingRange (7, 110, 0.0f, static_cast<float> (i % 10) / 10.0f);
        if (i % 50 == 0)
            m.midi->setMappingRange (9, 3, 0.0f, 0.5f);   // global: rewrites the file
        m.midi->removeMapping (7, 100 + i % 5);
        m.midi->noteOnLocked (1, 100 + i % 8, 0.7f);
        m.midi->noteOffLocked (1, 100 + i % 8);
        if (i % 100 == 0)
            m.engine->resetArpeggiator();   // as a preset load does
        if (i % 8 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stop = true;
    testsupport::pumpMessages ([&] { return false; }, 50);
    audio.join();
    testsupport::drainMessages();

    EXPECT_GT (slicesDone.load(), 1000);
    for (int v = 0; v < 32; ++v)
        EXPECT_FALSE (m.engine.voice (v)->isKeyDown()) << "voice " << v;
    EXPECT_EQ (m.engine->getArpeggiator()->getNumHeldNotes(), 0);
    EXPECT_EQ (m.midi->getGlobalMappings().size(), 1u);
    std::cout << "slices that kept their events for the next: " << failedSlices.load() << " of " << slicesDone.load() << "\n";
}
} // namespace midi_engine_test
