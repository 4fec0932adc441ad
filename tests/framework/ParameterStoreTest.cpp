/*
 * Drives ParameterManagerBase through test doubles. A ProcessorDouble fills the manager with the
 * test parameter rows and connects a SynthesizerDouble and an OscClientDouble to it. Tests set
 * values by index and check what reaches each double and on which thread. The synthesizer is
 * expected to get its value on the setting thread before the set returns. The OSC client's change
 * message is queued and arrives only once drainMessages or pumpMessages runs the message loop,
 * except while a preset is being applied. Other tests cover index and id checks, non-finite input,
 * synchronous mode, allocation-free sets on a marked audio thread, and how ParameterBase picks a
 * message code from its record's program type.
 */
#include "framework/ParameterCurve.h"
#include "framework/ParameterManagerBase.h"
#include "framework/AudioThreadMarker.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineDoubles.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace parameter_store_test
{
using namespace testsupport;

namespace
{
// Row indexes shared across tests. The test below confirms presetBpm through the row's identifier.
constexpr int presetBpm = 637;
constexpr int adsrAttack = 3;

// The store filled by the processor double with the synthesizer and OSC
// client doubles wired as the processor wires the real ones.
struct Store : public ::testing::Test
{
    // Members are built in declaration order, so the manager and both doubles exist before
    // processor takes references to them, and they are destroyed after it.
    ParameterManagerBase manager;
    SynthesizerDouble synth;
    OscClientDouble osc;
    ProcessorDouble processor { manager, synth, osc };

    // Fills before every test, so each test starts with numTestRows parameters and with the
    // doubles already connected.
    void SetUp() override { processor.fill(); }

    // Runs the queued messages first, so the result also holds change messages that were still
    // waiting for the message thread.
    std::vector<ReceivedMessage> changedMessages()
    {
        testsupport::drainMessages();
        return osc.received();
    }
};
} // namespace

TEST_F (Store, FillingPutsRowIAtIndexIWithItsModuleAndIndexInModule)
{
    ASSERT_EQ (manager.getNumParameters(), numTestRows);
    // A spread of rows from first to last, each checked against its source row and against the
    // module and index-in-module ids of its parameter object.
    for (int i : { 0, adsrAttack, 56, 196, 443, presetBpm, 643, 649 })
    {
        auto* info = manager.getParameterInfo (i);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->identifier, testParameterRow (i).identifier);
        EXPECT_EQ (manager.getParameter (i)->getModuleId(), info->moduleId);
        EXPECT_EQ (manager.getParameter (i)->getParameterId(), info->indexInModule);
    }
    EXPECT_EQ (manager.getParameterInfo (presetBpm)->identifier, "Synthesizer1/PresetBpm");
}

// A normalised value outside 0 to 1 is stored unchanged, and this row maps 120 to plain 120. The
// queued change message must carry the index, both values and a pointer to the identifier held in
// the manager's own record.
TEST_F (Store, PresetBpmHoldsItsTempoOutsideZeroToOne)
{
    EXPECT_EQ (manager.setParameterNormalised (presetBpm, 120.0f), ZEKResult::ok);

    float normalised = 0, plain = 0;
    EXPECT_EQ (manager.getParameterNormalised (presetBpm, &normalised), ZEKResult::ok);
    EXPECT_EQ (manager.getParameterValue (presetBpm, &plain), ZEKResult::ok);
    EXPECT_EQ (normalised, 120.0f);
    EXPECT_EQ (plain, 120.0f);

    EXPECT_EQ (osc.count(), 0u) << "the change is queued, not delivered at once";
    const auto changed = changedMessages();
    ASSERT_EQ (changed.size(), 1u);
    const auto& m = changed[0].data;
    EXPECT_EQ (m.type, ZEKMessageType::msgParameterChanged);
    EXPECT_EQ (m.intParam1, presetBpm);
    EXPECT_EQ (m.intParam2, 0);
    EXPECT_EQ (m.floatParam1, 120.0f);
    EXPECT_EQ (m.floatParam2, 120.0f);
    // The pointer is the address of the identifier inside the manager's info record, so it is
    // valid only while that record exists.
    EXPECT_EQ (m.pointerParam, &manager.getParameterInfo (presetBpm)->identifier);
    EXPECT_EQ (*static_cast<const juce::String*> (m.pointerParam), "Synthesizer1/PresetBpm");
    EXPECT_TRUE (changed[0].onMessageThread);

    ASSERT_EQ (synth.count(), 1u);
    const auto v = synth.values()[0];
    EXPECT_EQ (v.moduleId, 92);
    EXPECT_EQ (v.indexInModule, 6);
    EXPECT_EQ (v.programType, 3);
    EXPECT_EQ (v.normalised, 120.0f);
    EXPECT_EQ (v.plain, 120.0f);
}

// Each pass first sets 0.7 so the bad value makes a real change. That explains two change messages
// per pass, with the bad value second (index 1). NaN and both infinities must be stored as 0, and
// this row's curve maps 0 to plain 0.001.
TEST_F (Store, NonFiniteValuesAreStoredAndReportedAsZero)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        synth.clear();
        osc.clear();
        manager.setParameterNormalised (adsrAttack, 0.7f);
        EXPECT_EQ (manager.setParameterNormalised (adsrAttack, bad), ZEKResult::ok);

        float normalised = -1, plain = -1;
        manager.getParameterNormalised (adsrAttack, &normalised);
        manager.getParameterValue (adsrAttack, &plain);
        EXPECT_EQ (normalised, 0.0f) << bad;
        EXPECT_EQ (plain, 0.001f) << bad;

        const auto changed = changedMessages();
        ASSERT_EQ (changed.size(), 2u);
        EXPECT_EQ (changed[1].data.floatParam1, 0.0f);
        EXPECT_EQ (changed[1].data.floatParam2, 0.001f);
        EXPECT_EQ (synth.values()[1].normalised, 0.0f);
        EXPECT_EQ (synth.values()[1].plain, 0.001f);
    }
}

// The synthesizer must already hold the value when the set returns, and on the same thread. Row 56
// maps 0.25 to plain 2.0.
TEST_F (Store, SynthesizerHasTheValueBeforeTheSetReturns)
{
    manager.setParameterNormalised (56, 0.25f);
    ASSERT_EQ (synth.count(), 1u);
    const auto v = synth.values()[0];
    EXPECT_EQ (v.moduleId, 11);
    EXPECT_EQ (v.indexInModule, 0);
    EXPECT_EQ (v.programType, 0);
    EXPECT_EQ (v.normalised, 0.25f);
    EXPECT_EQ (v.plain, 2.0f);
    EXPECT_EQ (v.thread, juce::Thread::getCurrentThreadId());
}

// Row 196 maps 0 to 0.99999, row 443 maps 0.5 to 0, and row 643 maps 0 to 1 and 1 to 6.
TEST_F (Store, RowsMapThroughTheirCurves)
{
    const std::pair<int, float> cases[] = { { 196, 0.99999f }, { 443, 0.0f }, { 643, 1.0f } };
    const float normalised[] = { 0.0f, 0.5f, 0.0f };
    const float expectedPlain[] = { 0.99999f, 0.0f, 1.0f };
    for (int k = 0; k < 3; ++k)
    {
        manager.setParameterNormalised (cases[k].first, normalised[k]);
        float plain = -1;
        manager.getParameterValue (cases[k].first, &plain);
        EXPECT_EQ (plain, expectedPlain[k]) << "row " << cases[k].first;
    }
    manager.setParameterNormalised (643, 1.0f);
    float plain = 0;
    manager.getParameterValue (643, &plain);
    EXPECT_EQ (plain, 6.0f) << "mode counts values: 1.0 gives max + 1";
}

// Equal values are not filtered out: two identical sets give two synthesizer values and two change
// messages.
TEST_F (Store, TwoSetsSendTwoChangeMessages)
{
    manager.setParameterNormalised (adsrAttack, 0.5f);
    manager.setParameterNormalised (adsrAttack, 0.5f);
    EXPECT_EQ (changedMessages().size(), 2u);
    EXPECT_EQ (synth.count(), 2u);
    EXPECT_EQ (processor.count(), 2u) << "the processor is registered and ignores -20112";
}

TEST_F (Store, BadIndexesChangeNothingAndSendNothing)
{
    // Indexes just outside the table and the int extremes must all be refused without writing
    // through the output pointer, except for the -1 case checked below. Nothing may reach the
    // synthesizer or the OSC client.
    for (int bad : { -1, numTestRows, -2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        EXPECT_EQ (manager.setParameterNormalised (bad, 0.5f), ZEKResult::parameterIndexOutOfRange);
        EXPECT_EQ (manager.setParameterModuleId (bad, 3), ZEKResult::parameterIndexOutOfRange);
        EXPECT_EQ (manager.setParameterParameterId (bad, 3), ZEKResult::parameterIndexOutOfRange);
        EXPECT_EQ (manager.getParameterInfo (bad), nullptr);

        float out = 42.0f;
        EXPECT_EQ (manager.getParameterValue (bad, &out), ZEKResult::parameterIndexOutOfRange);
        EXPECT_EQ (out, 42.0f);
        EXPECT_EQ (manager.getParameterNormalised (bad, &out), ZEKResult::parameterIndexOutOfRange);
        EXPECT_EQ (out, bad == -1 ? 0.0f : 42.0f) << "only -1 (no parameter) writes 0";
    }
    EXPECT_EQ (synth.count(), 0u);
    EXPECT_TRUE (changedMessages().empty());
}

// A negative id is refused and the earlier id 4 stays. The next value message carries both the
// kept id and the new module id 17.
TEST_F (Store, NegativeIndexInModuleKeepsTheOldOne)
{
    EXPECT_EQ (manager.setParameterParameterId (adsrAttack, 4), ZEKResult::ok);
    EXPECT_EQ (manager.setParameterParameterId (adsrAttack, -1), ZEKResult::negativeParameterId);
    EXPECT_EQ (manager.getParameter (adsrAttack)->getParameterId(), 4);
    EXPECT_EQ (manager.setParameterModuleId (adsrAttack, 17), ZEKResult::ok);
    EXPECT_EQ (manager.getParameter (adsrAttack)->getModuleId(), 17);

    manager.setParameterNormalised (adsrAttack, 0.5f);
    EXPECT_EQ (synth.values()[0].moduleId, 17);
    EXPECT_EQ (synth.values()[0].indexInModule, 4);
}

// OSC and mapped-controller value messages set the normalised value from floatParam1 at index
// intParam1. While synchronous they are ignored but still return ok. Resetting to 0 at the end of
// each pass keeps a leftover 0.5 from passing the next pass's first check.
TEST_F (Store, HandlesOscAndControllerValuesOnlyOutsideSynchronousMode)
{
    for (int32_t code : { ZEKMessageType::msgOscParameterValue, ZEKMessageType::msgMappedControllerValue })
    {
        ZEKMessage m (MessageData { code, 196, 0, 0.5f });
        EXPECT_EQ (manager.handleZEKMessage (&m), ZEKResult::ok);
        float v = 0;
        manager.getParameterNormalised (196, &v);
        EXPECT_EQ (v, 0.5f);

        manager.setSynchronous (true);
        m.floatParam1 = 0.9f;
        EXPECT_EQ (manager.handleZEKMessage (&m), ZEKResult::ok);
        manager.getParameterNormalised (196, &v);
        EXPECT_EQ (v, 0.5f) << "ignored while a preset is applied";
        manager.setSynchronous (false);
        manager.setParameterNormalised (196, 0.0f);
    }

    ZEKMessage other (MessageData { ZEKMessageType::msgConnectionAdded });
    // Other message types return messageNotHandled, and a null message returns nullMessage.
    EXPECT_EQ (manager.handleZEKMessage (&other), ZEKResult::messageNotHandled);
    EXPECT_EQ (manager.handleZEKMessage (nullptr), ZEKResult::nullMessage);
}

// A message queued from another thread must be applied by the processor on the message thread,
// which here is the test thread running pumpMessages. Row 443 maps 0.75 to plain 0.5.
TEST_F (Store, ProcessorSetsOscValuesOnTheMessageThread)
{
    ZEKMessageBroadcaster oscServer;
    oscServer.addListener (&processor);
    std::thread serverThread ([&] {
        oscServer.sendMessageData ({ ZEKMessageType::msgOscParameterValue, 443, 0, 0.75f }, SendMode::queued);
    });
    serverThread.join();

    EXPECT_TRUE (pumpMessages ([&] { return synth.count() == 1; }));
    EXPECT_EQ (synth.values()[0].thread, juce::Thread::getCurrentThreadId());
    EXPECT_EQ (synth.values()[0].programType, 2);
    EXPECT_EQ (synth.values()[0].plain, 0.5f);
}

// The manager's add and remove calls reach its listener lists, and a null listener is refused.
// After removal, the queued listener's count stays at 1.
TEST_F (Store, ListenerForwardersReachTheManagersLists)
{
    RecordingListener direct, queued;
    EXPECT_EQ (manager.addDirectListener (&direct), ZEKResult::ok);
    EXPECT_EQ (manager.addMessageThreadListener (&queued), ZEKResult::ok);
    EXPECT_EQ (manager.addDirectListener (nullptr), ZEKResult::nullListener);
    manager.setParameterNormalised (0, 0.5f);
    drainMessages();
    EXPECT_EQ (direct.count(), 0u) << "-20112 is queued only";
    EXPECT_EQ (queued.count(), 1u);

    EXPECT_EQ (manager.removeMessageThreadListener (&queued), ZEKResult::ok);
    EXPECT_EQ (manager.removeDirectListener (&direct), ZEKResult::ok);
    manager.setParameterNormalised (0, 0.5f);
    drainMessages();
    EXPECT_EQ (queued.count(), 1u);
}

TEST_F (Store, SetOnAMarkedAudioThreadAllocatesNothing)
{
    // Starts at 99 so the check fails if the thread never stores its count.
    std::size_t allocations = 99;
    juce::Thread::ThreadID audioThread = nullptr;
    // 100 sets plus one presetBpm set make 101. Each must reach the synthesizer on the marked
    // thread without allocating. The matching change messages arrive later on the message thread.
    std::thread audio ([&]
    {
        AudioThreadMarker marker;
        audioThread = juce::Thread::getCurrentThreadId();
        ScopedAllocationCount counter;
        for (int i = 0; i < 100; ++i)
            manager.setParameterNormalised (adsrAttack, i / 100.0f);
        manager.setParameterNormalised (presetBpm, 120.0f);
        allocations = counter.count();
    });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    ASSERT_EQ (synth.count(), 101u);
    EXPECT_EQ (synth.values()[0].thread, audioThread);
    EXPECT_TRUE (pumpMessages ([&] { return osc.count() == 101; }));
    const auto changed = osc.received();
    EXPECT_EQ (changed.back().data.intParam1, presetBpm);
    EXPECT_EQ (changed.back().data.floatParam2, 120.0f);
    EXPECT_TRUE (changed.back().onMessageThread);
}

//==============================================================================
struct ProgramTypeCase
{
    int32_t programType;
    int32_t code;
};

class ValueMessages : public ::testing::TestWithParam<ProgramTypeCase> {};

// setValue with a lone ParameterBase must send the code chosen by the program type, the module and
// parameter ids, and both values, whether the synchronous argument is false or true. It must also
// leave the parameter's own synchronous flag false.
TEST_P (ValueMessages, CodeFollowsTheProgramType)
{
    const auto c = GetParam();
    ParameterBase parameter;
    RecordingListener synth;
    parameter.addDirectListener (&synth);
    parameter.setModuleId (30);
    parameter.setParameterId (2);

    ParameterInfo record;
    record.programType = c.programType;
    for (bool synchronous : { false, true })
    {
        synth.clear();
        EXPECT_EQ (parameter.setValue (record, synchronous, 0.25f, 440.0f), ZEKResult::ok);
        ASSERT_EQ (synth.count(), 1u);
        const auto m = synth.received()[0].data;
        EXPECT_EQ (m.type, c.code);
        EXPECT_EQ (m.intParam1, 30);
        EXPECT_EQ (m.intParam2, 2);
        EXPECT_EQ (m.floatParam1, 0.25f);
        EXPECT_EQ (m.floatParam2, 440.0f);
        EXPECT_FALSE (parameter.isSynchronousDispatch()) << "the shared flag is left alone";
    }
    EXPECT_EQ (parameter.getPlain(), 440.0f);
    float n = 0;
    EXPECT_EQ (parameter.getNormalisedValue (&n), ZEKResult::ok);
    EXPECT_EQ (n, 0.25f);
}

// ProgramVoice (1) sends -20104 and ProgramEffect (2) -20103: inverted on purpose.
INSTANTIATE_TEST_SUITE_P (Store, ValueMessages, ::testing::Values (
    ProgramTypeCase { 0, ZEKMessageType::msgVoiceParameterValue },
    ProgramTypeCase { 1, ZEKMessageType::msgProgramVoiceParameterValue },
    ProgramTypeCase { 2, ZEKMessageType::msgProgramEffectParameterValue },
    ProgramTypeCase { 3, ZEKMessageType::msgSynthesizerParameterValue },
    ProgramTypeCase { 7, ZEKMessageType::msgSynthesizerParameterValue },
    ProgramTypeCase { -1, ZEKMessageType::msgSynthesizerParameterValue }),
    [] (const ::testing::TestParamInfo<ProgramTypeCase>& info) {
        // Only the program type varies between cases, so it alone names each case.
        return testsupport::testName ("program type " + testsupport::numberText (info.param.programType));
    });

// A new ParameterBase has both ids at -1. A NaN normalised value reads back as 0, and a negative
// id is refused, keeping -1.
TEST (StoreParameter, StartsUnsetAndReadsNaNAsZero)
{
    ParameterBase parameter;
    EXPECT_EQ (parameter.getModuleId(), -1);
    EXPECT_EQ (parameter.getParameterId(), -1);
    ParameterInfo record;
    parameter.setValue (record, false, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    float n = 5;
    parameter.getNormalisedValue (&n);
    EXPECT_EQ (n, 0.0f);
    EXPECT_EQ (parameter.setParameterId (-5), ZEKResult::negativeParameterId);
    EXPECT_EQ (parameter.getParameterId(), -1);
}

// With synchronous true, queued listeners run before setValue returns, and the sequence numbers
// show they run after the direct ones.
TEST (StoreParameter, SynchronousValueRunsItsMessageThreadListenersInOrder)
{
    ParameterBase parameter;
    RecordingListener direct, queued;
    parameter.addDirectListener (&direct);
    parameter.addListener (&queued);
    ParameterInfo record;
    parameter.setValue (record, true, 0.5f, 0.5f);
    ASSERT_EQ (direct.count(), 1u);
    ASSERT_EQ (queued.count(), 1u);
    EXPECT_LT (direct.received()[0].sequence, queued.received()[0].sequence);
}

//==============================================================================
TEST_F (Store, PresetApplyDeliversEverythingBeforeEachSetReturns)
{
    // The double applies index-and-text pairs through the manager, and afterEachValue records both
    // doubles' counts after each set.
    PresetApplyDouble presets (manager);
    manager.addMessageThreadListener (&presets);

    std::vector<std::pair<std::size_t, std::size_t>> seenAfterSet;
    presets.afterEachValue = [&] (int) { seenAfterSet.emplace_back (synth.count(), osc.count()); };

    presets.apply ({ { adsrAttack, "0.5" }, { presetBpm, "120" }, { 56, "1" } });

    ASSERT_EQ (seenAfterSet.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        // After the k-th set, k + 1 values have reached both doubles, so applying a preset
        // delivers everything synchronously. Afterwards the double is listening again and the
        // manager is no longer synchronous.
        EXPECT_EQ (seenAfterSet[k].first, k + 1) << "synthesizer at once";
        EXPECT_EQ (seenAfterSet[k].second, k + 1) << "message-thread listeners at once";
    }
    EXPECT_EQ (presets.count(), 0u) << "the preset library does not hear its own apply";
    EXPECT_TRUE (presets.isListening());
    EXPECT_FALSE (manager.isSynchronousDispatch());

    const auto values = synth.values();
    const auto changed = osc.received();
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_LT (values[k].sequence, changed[k].sequence) << "direct before message-thread";

    float plain = 0;
    manager.getParameterValue (presetBpm, &plain);
    EXPECT_EQ (plain, 120.0f);
    manager.getParameterValue (56, &plain);
    // The text "1" on row 56 gives plain 5.0, just as normalised 1 would.
    EXPECT_EQ (plain, 5.0f);

    drainMessages();
    EXPECT_EQ (osc.count(), 3u) << "nothing queued twice";
    // presets is a local, so it is removed before it is destroyed at the end of the test, while
    // the manager lives on in the fixture.
    manager.removeMessageThreadListener (&presets);
}

// In synchronous mode, a set from another thread, marked as an audio thread or not, must reach the
// synthesizer on that thread before returning. The OSC change must still wait for the message
// thread.
TEST_F (Store, SynchronousSetFromAnotherThreadRunsNoInterfaceListenerThere)
{
    manager.setSynchronous (true);
    for (bool marked : { false, true })
    {
        synth.clear();
        osc.clear();
        std::size_t oscAtReturn = 99, synthAtReturn = 99;
        juce::Thread::ThreadID setter = nullptr;
        std::thread t ([&]
        {
            // Holds a marker only when marked is true, so the marker lasts for the lambda's scope
            // and no longer.
            std::unique_ptr<AudioThreadMarker> marker (marked ? new AudioThreadMarker() : nullptr);
            setter = juce::Thread::getCurrentThreadId();
            manager.setParameterNormalised (196, 0.5f);
            synthAtReturn = synth.count();
            oscAtReturn = osc.count();
        });
        t.join();

        EXPECT_EQ (synthAtReturn, 1u);
        EXPECT_EQ (synth.values()[0].thread, setter);
        EXPECT_EQ (oscAtReturn, 0u) << "marked " << marked;
        EXPECT_TRUE (pumpMessages ([&] { return osc.count() == 1; }));
        EXPECT_TRUE (osc.received()[0].onMessageThread);
    }
    manager.setSynchronous (false);
}
} // namespace parameter_store_test
