/*
 * Tests how parameter values reach the processor's store and its host listeners along four roads:
 * the UI, the host's setParameter, an OSC value and a mapped MIDI controller. sendDown sends each
 * value on the thread it uses in the running program. It then drains the message queues, so the
 * store and the HostRecorder's gestureBegin, changed and gestureEnd events can be read at once.
 * Later tests cover store changes made outside these roads, the tempo's BPM scale, the standalone
 * application, fixed getter answers and OSC values the server refuses.
 */
#include "app/OscServer.h"
#include "engine/CCMapping.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/VoiceBase.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterManagerBase.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKResult.h"
#include "tests/support/OscPeers.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace processor_bridge_test
{
using namespace proctest;
using Kind = HostRecorder::Event::Kind;

namespace
{
// The four entry points a value can take into the processor; sendDown has one case for each.
enum class Road { ui, host, osc, mappedController };
// normal sends to the target; suppressed turns host notification off for the send; index700 and
// indexMinus1 send to indices outside the engine's parameters, so the target must not move.
enum class Condition { normal, suppressed, index700, indexMinus1 };

// Label for SCOPED_TRACE, so a failed expectation inside the loop names its road and condition.
const char* nameOf (Road r)
{
    switch (r)
    {
        case Road::ui: return "UI";
        case Road::host: return "host setParameter";
        case Road::osc: return "OSC -20114";
        case Road::mappedController: return "mapped controller -20108";
    }
    return "";
}

const char* nameOf (Condition c)
{
    switch (c)
    {
        case Condition::normal: return "normal";
        case Condition::suppressed: return "suppressed";
        case Condition::index700: return "index 700";
        case Condition::indexMinus1: return "index -1";
    }
    return "";
}

class ProcessorBridge : public ::testing::Test
{
protected:
    void SetUp() override { resetApplicationFiles(); }
};

// Sends a value down one road the way it arrives in the running program: the
// OSC value queued by the server and delivered on the message thread, the
// mapped controller delivered directly from the MIDI processor on a marked
// audio thread.
void sendDown (OrvaneAudioProcessor& p, Road road, int index, float value)
{
    // The UI and host roads call the processor directly on the calling thread; the OSC and
    // mapped-controller roads wrap the value in a MessageData and hand it to the object that sends
    // it in the program.
    switch (road)
    {
        case Road::ui:
            p.setParameterFromUI (index, value);
            break;

        case Road::host:
            p.setParameter (index, value);
            break;

        case Road::osc:
        {
            MessageData data;
            data.type = ZEKMessageType::msgOscParameterValue;
            data.intParam1 = index;
            data.floatParam1 = value;
            // In queued mode nothing arrives until the message thread runs, so drainMessages must
            // come before the store is read.
            p.getOscServerObject()->sendMessageData (data, SendMode::queued);
            testsupport::drainMessages();
            break;
        }

        case Road::mappedController:
        {
            // The AudioThreadMarker is held on a thread of its own, so the processor sees the
            // controller value as coming from the audio thread; the join makes sure the send has
            // finished before the queues are drained.
            std::thread audio ([&]
            {
                const AudioThreadMarker marker;
                MessageData data;
                data.type = ZEKMessageType::msgMappedControllerValue;
                data.intParam1 = index;
                data.floatParam1 = value;
                p.getMidiProcessorObject()->sendMessageData (data, SendMode::direct);
            });
            audio.join();
            // A hosted processor tells the host on the message thread.
            ZEKMessageBroadcaster::drainRealtimeQueue();
            // Runs the message-thread work the realtime queue just posted, including the host
            // notification.
            testsupport::drainMessages();
            break;
        }
    }
}
} // namespace

// Crosses all four roads with all four conditions (16 runs). Each run resets the target to 0.1,
// sends 0.6, then checks the stored value and the host events.
TEST_F (ProcessorBridge, EveryRoadUnderEveryCondition)
{
    const Road roads[] = { Road::ui, Road::host, Road::osc, Road::mappedController };
    const Condition conditions[] = { Condition::normal, Condition::suppressed, Condition::index700, Condition::indexMinus1 };

    auto processor = makeProcessor();
    ASSERT_FALSE (processor->isStandalone());
    HostRecorder host;
    processor->addListener (&host);
    auto* store = processor->getParameterStore();
    // Index 3 lies inside the 650 engine parameters that GettersAndFixedAnswers checks.
    constexpr int target = 3;

    for (auto road : roads)
        for (auto condition : conditions)
        {
            SCOPED_TRACE (std::string (nameOf (road)) + ", " + nameOf (condition));
            // The host hears of this change too; not part of what is checked.
            store->setParameterNormalised (target, 0.1f);
            testsupport::drainMessages();
            // Cleared only after the drain, so the reset's own notification is not among the
            // events checked below.
            host.clear();

            // For example, index700 sends 0.6 to index 700, so index 3 must still read 0.1
            // afterwards.
            const int index = condition == Condition::index700 ? 700 : condition == Condition::indexMinus1 ? -1 : target;
            processor->setSuppressHostNotification (condition == Condition::suppressed);
            sendDown (*processor, road, index, 0.6f);
            // Switched off straight after the send, so suppression covers only this one value and
            // does not carry into the next run.
            processor->setSuppressHostNotification (false);

            float value = 0.0f;
            store->getParameterNormalised (target, &value);
            const auto events = host.events();

            // Suppression does more than silence the host: for example, a suppressed UI send of
            // 0.6 leaves the store at 0.1 and records no events, the same result as an
            // out-of-range index.
            if (condition != Condition::normal)
            {
                EXPECT_EQ (value, 0.1f);
                EXPECT_TRUE (events.empty());
                continue;
            }

            EXPECT_EQ (value, 0.6f);

            // Gestures come with OSC and mapped values; the host hears every
            // value except its own.
            std::vector<Kind> expected;
            // The host road expects no events, because the host is not told of its own write. The
            // UI road expects only a changed event, with no gesture around it.
            if (road == Road::osc || road == Road::mappedController)
                expected = { Kind::gestureBegin, Kind::changed, Kind::gestureEnd };
            else if (road == Road::ui)
                expected = { Kind::changed };

            ASSERT_EQ (events.size(), expected.size());
            for (std::size_t i = 0; i < events.size(); ++i)
            {
                EXPECT_EQ (events[i].kind, expected[i]);
                EXPECT_EQ (events[i].index, target);
            }
            if (! expected.empty())
            {
                // With a gesture the changed event is the middle one (position 1); with a lone
                // changed event it is position 0.
                EXPECT_FLOAT_EQ (events[expected.size() > 1 ? 1 : 0].value, 0.6f);
            }
        }

    // After a suppressed value the next one goes through.
    processor->setSuppressHostNotification (true);
    // Shows suppression does not stick: 0.3 is dropped while it is on, and 0.4 lands once it is
    // off.
    processor->setParameterFromUI (target, 0.3f);
    processor->setSuppressHostNotification (false);
    processor->setParameterFromUI (target, 0.4f);
    float value = 0.0f;
    store->getParameterNormalised (target, &value);
    EXPECT_EQ (value, 0.4f);

    processor->removeListener (&host);
}

// A value the store takes from anyone but the host (a preset, snapshot or
// state being applied, a modulation of the sound's own) reaches a plug-in
// host once, in the host's form; the same value again, the host's own
// write and the standalone application's store tell nothing.
TEST_F (ProcessorBridge, AStoreChangeFromElsewhereIsToldToTheHostOnce)
{
    // One store change and what the host should hear of it: told counts changed events, and shown
    // is the host-fraction value each one must carry.
    struct Row
    {
        const char* what;
        bool standalone;
        int index;
        float before, after;    // store values
        bool byHost;            // written through setParameter (a host fraction)
        int told;               // changed events
        float shown;            // their value
    };
    // The tempo row shows the host's form: 200 BPM is sent as 200 / 320 = 0.625, the same scale
    // TheTempoParameterTakesItsBpmThroughTheUiRoad checks with 150 BPM.
    const Row rows[] = {
        { "a fraction", false, 3, 0.1f, 0.7f, false, 1, 0.7f },
        { "the tempo in BPM", false, 637, 120.0f, 200.0f, false, 1, 0.625f },
        { "the same value again", false, 3, 0.7f, 0.7f, false, 0, 0.0f },
        { "the host's own write", false, 566, 0.5f, 0.25f, true, 0, 0.0f },
        { "the standalone application", true, 3, 0.1f, 0.7f, false, 0, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A new processor for each row, so values and listeners from one row cannot reach the
        // next; true makes the standalone application.
        auto processor = makeProcessor (row.standalone);
        auto* store = processor->getParameterStore();
        store->setParameterNormalised (row.index, row.before);
        // The before value is set and drained before the recorder is added, so only the row's
        // change is counted.
        testsupport::drainMessages();
        HostRecorder host;
        processor->addListener (&host);

        if (row.byHost)
            processor->setParameter (row.index, row.after);
        else
            store->setParameterNormalised (row.index, row.after);
        testsupport::drainMessages();

        int told = 0;
        // Every recorded event must be a changed event for the row's index with the expected
        // value; rows that expect silence pass only with no events.
        for (const auto& e : host.events())
        {
            EXPECT_EQ (e.kind, Kind::changed);
            EXPECT_EQ (e.index, row.index);
            EXPECT_FLOAT_EQ (e.value, row.shown);
            ++told;
        }
        EXPECT_EQ (told, row.told);
        processor->removeListener (&host);
    }
}

// A controller mapped in the MIDI stream changes the store from inside render and surrounds the
// change with a gesture, as the mapped-controller road in sendDown does.
TEST_F (ProcessorBridge, AMappedControllerInTheMidiStreamGesturesOnTheAudioThread)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    HostRecorder host;
    processor->addListener (&host);

    const int target = parameterIndex (ProgramType::Voice, ModuleType::SingleFilter, 1, "Freq");
    CCMappingEntry mapping;
    mapping.controller = 20;
    mapping.parameter = target;
    mapping.min = 0.0f;
    mapping.max = 1.0f;
    mapping.scope = 1;
    // replaceMappings takes the whole list, so controller 20 is the only mapping present.
    processor->getMidiProcessorObject()->replaceMappings ({ mapping });

    // Controller 20 at value 64 arrives in the MIDI of one rendered block, not through sendDown.
    render (*processor, 64, 64, { { 10, juce::MidiMessage::controllerEvent (1, 20, 64) } });

    float value = 0.0f;
    processor->getParameterStore()->getParameterNormalised (target, &value);
    // Value 64 lands halfway through the mapped range 0 to 1.
    EXPECT_FLOAT_EQ (value, 0.5f);
    const auto events = host.events();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].kind, Kind::gestureBegin);
    EXPECT_EQ (events[1].kind, Kind::changed);
    EXPECT_EQ (events[2].kind, Kind::gestureEnd);
    processor->removeListener (&host);
}

// A UI value for index 637 is taken in BPM: getParameterValue returns 150, getParameter shows the
// host 150 / 320 = 0.46875. After one render the engine, the voice program and the arpeggiator all
// run at 150.
TEST_F (ProcessorBridge, TheTempoParameterTakesItsBpmThroughTheUiRoad)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    auto* synthesizer = processor->getSynthesizerObject();
    synthesizer->setUsePresetTempo (true);   // as the standalone window sets it

    processor->setParameterFromUI (637, 150.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (637), 150.0f);
    EXPECT_FLOAT_EQ (processor->getParameter (637), 150.0f / 320.0f);   // what a host is shown
    render (*processor, 64, 64);
    EXPECT_DOUBLE_EQ (synthesizer->getEngineTempo(), 150.0);
    EXPECT_DOUBLE_EQ (synthesizer->getProgramVoice()->tempo, 150.0);
    EXPECT_FLOAT_EQ (synthesizer->getArpeggiator()->getTempo(), 150.0f);
}

// With no host, both roads still set the store. A listener then shows that only the OSC road
// gestures.
TEST_F (ProcessorBridge, InTheStandaloneApplicationGesturesRunWithoutAHost)
{
    auto processor = makeProcessor (true);
    ASSERT_TRUE (processor->isStandalone());
    auto* store = processor->getParameterStore();

    // No host listens: the values still arrive.
    sendDown (*processor, Road::osc, 5, 0.7f);
    sendDown (*processor, Road::ui, 6, 0.8f);
    float osc = 0.0f, ui = 0.0f;
    store->getParameterNormalised (5, &osc);
    store->getParameterNormalised (6, &ui);
    EXPECT_FLOAT_EQ (osc, 0.7f);
    EXPECT_FLOAT_EQ (ui, 0.8f);

    // A listener shows what runs: the OSC road's gesture, and for the UI
    // road the direct set, which tells nobody.
    HostRecorder recorder;
    processor->addListener (&recorder);
    sendDown (*processor, Road::osc, 5, 0.2f);
    sendDown (*processor, Road::ui, 6, 0.3f);
    const auto events = recorder.events();
    // All three events come from the OSC send; the UI send in standalone adds none but still sets
    // index 6.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].kind, Kind::gestureBegin);
    EXPECT_EQ (events[1].kind, Kind::changed);
    EXPECT_EQ (events[2].kind, Kind::gestureEnd);
    store->getParameterNormalised (6, &ui);
    EXPECT_FLOAT_EQ (ui, 0.3f);
    processor->removeListener (&recorder);
}

// Indices -1, -2, 650 and 700 are outside the 650 engine parameters, and both getters return 0 for
// them. For index 7 the host fraction and the value read the same, 0.25.
TEST_F (ProcessorBridge, GettersAndFixedAnswers)
{
    auto processor = makeProcessor();
    for (int index : { -1, -2, 650, 700 })
    {
        EXPECT_EQ (processor->getParameter (index), 0.0f) << index;
        EXPECT_EQ (processor->getParameterValue (index), 0.0f) << index;
    }
    processor->setParameter (7, 0.25f);
    EXPECT_EQ (processor->getParameter (7), 0.25f);
    EXPECT_EQ (processor->getParameterValue (7), 0.25f);

    EXPECT_EQ (processor->getAuxiliaryObject(), nullptr);
    EXPECT_EQ (processor->getNumEngineParameters(), 650);
    EXPECT_EQ (processor->queryProcessorValue(), 0.0f);
    EXPECT_EQ (processor->queryProcessorCount(), 0);
    processor->emptyHook();

    // Messages other than the two values are ignored, and null too.
    ZEKMessage note;
    note.type = ZEKMessageType::msgNoteOn;
    // Only the two value messages are handled; a note-on and a null pointer both return 0.
    EXPECT_EQ (processor->handleZEKMessage (&note), 0);
    EXPECT_EQ (processor->handleZEKMessage (nullptr), 0);
}

// Values the OSC server refuses never reach the bridge: no gesture, no
// notification, no change.
TEST_F (ProcessorBridge, OscValuesOutsideTheRangeStopAtTheServer)
{
    // Five out-of-range values are sent first and one valid value last. Waiting for the valid one
    // means the five were handled before it, since they came first.
    auto processor = makeProcessor();
    HostRecorder host;
    processor->addListener (&host);
    auto* server = processor->getOscServerObject();
    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server->start (juce::String (port)), ZEKResult::oscServerStarted);
    // Written as the host's own value, so it records no events, as the host's-own-write row above
    // shows; the three events checked below all come from the accepted 0.25.
    processor->setParameter (3, 0.1f);

    for (const char* value : { "1.5", "-0.25", "nan", "inf", "-inf" })
        ASSERT_EQ (osctest::runOscSend (port, { "/AdsrEnv1/Attack", "f", value }), 0) << value;
    ASSERT_EQ (osctest::runOscSend (port, { "/AdsrEnv1/Attack", "f", "0.25" }), 0);

    EXPECT_TRUE (testsupport::pumpMessages ([&] { return processor->getParameter (3) == 0.25f; }));
    // nan, inf and -inf are counted under valueOutOfRange along with 1.5 and -0.25, making 5.
    EXPECT_EQ (server->getDropCount (OscServer::DropReason::valueOutOfRange), 5);
    const auto events = host.events();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_FLOAT_EQ (events[1].value, 0.25f);

    server->stop();
    processor->removeListener (&host);
}
} // namespace processor_bridge_test
