// The editor base on the real processor: the test editor is made by the
// processor's own createEditorIfNeeded through the editor factory, so the
// processor's forwarding, the store's queue, the MIDI processor's messages
// and the synthesizer's connection news all take the application's road.

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKMessage.h"
#include "gui/framework/OSCTextListener.h"
#include "presets/OrvanePresetManager.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/ConnectionGuiDoubles.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingParameterListener.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace editor_base_test
{
namespace
{
using testsupport::RecordingParameterListener;
using Call = RecordingParameterListener::Call;

constexpr int attack = 3;   // the first envelope's attack

// Builds one ZEKMessage and hands it straight to the editor's handleZEKMessage, returning the
// editor's answer; intParam1 carries the index, intParam2 the controller, floatParam1 the
// normalised and floatParam2 the plain value, and the defaults of zero let the mapping tests pass
// only an index and a controller.
long send (ZEKAudioProcessorEditor& editor, int type, int index, int controller = 0, float normalised = 0.0f,
           float plain = 0.0f)
{
    ZEKMessage message;
    message.type = type;
    message.intParam1 = index;
    message.intParam2 = controller;
    message.floatParam1 = normalised;
    message.floatParam2 = plain;
    return editor.handleZEKMessage (&message);
}

// Flattens a log into "listener:operation:index" strings so one EXPECT_EQ checks both who was
// called and in what order, e.g. a Call of lowFirst, midiCcAssigned, 7 becomes
// "lowFirst:midiCcAssigned:7".
std::vector<std::string> operationsOf (const std::vector<Call>& log)
{
    std::vector<std::string> result;
    for (const auto& c : log)
        result.push_back (c.listenerName + ":" + c.operation + ":" + std::to_string (c.parameterIndex));
    return result;
}

// Adds nothing of its own; the tests rely on the fixture's processor(), editor(), deleteEditor(),
// deliver() and real.
class EditorBase : public guitest::RealProcessorFixture
{
};

// A snapshot of how many listeners the parameter store, the MIDI processor and the synthesizer's
// direct list hold, compared as a whole before and after the editor exists.
struct Counts
{
    int store, midi, synthesizerDirect;
    bool operator== (const Counts& o) const
    {
        return store == o.store && midi == o.midi && synthesizerDirect == o.synthesizerDirect;
    }
};

// Lets gtest print both snapshots when an EXPECT_EQ on Counts fails.
std::ostream& operator<< (std::ostream& os, const Counts& c)
{
    return os << "{store " << c.store << ", midi " << c.midi << ", synthesizer direct " << c.synthesizerDirect << "}";
}

Counts countsOf (OrvaneAudioProcessor& p)
{
    return { p.getParameterStore()->getNumListeners(), p.getMidiProcessorObject()->getNumListeners(),
             p.getSynthesizerObject()->getNumDirectListeners() };
}

// The editor must join each of the three lists exactly once, and leave all of them when deleted,
// even while a change it caused is still waiting in the store's queue.
TEST_F (EditorBase, JoinsTheThreeListsOnceAndLeavesThemAgainAlsoWithAChangeStillQueued)
{
    const auto before = countsOf (processor());
    auto& e = editor();
    // Each list grows by one, e.g. a store count of 2 before must read 3 once the editor exists.
    EXPECT_EQ (countsOf (processor()), (Counts { before.store + 1, before.midi + 1, before.synthesizerDirect + 1 }));

    RecordingParameterListener control;
    e.addParameterListener (attack, &control);
    // The store does not call back at once, so this change is still pending when the editor is
    // deleted two lines on.
    e.setParameter (attack, 0.25f);   // -20112 queued for the editor
    e.removeParameterListener (attack, &control);
    deleteEditor();

    // Counts equal to the first snapshot show that the editor left every list it had joined.
    EXPECT_EQ (countsOf (processor()), before);
    deliver();   // reaches nobody (the sanitizer build sees any use of the editor)
    // The control was removed before deletion, so the late delivery must not reach it either.
    EXPECT_EQ (control.numCalls(), 0);
}

// forwardToEditor must reach every control registered at the given index, skip the neighbouring
// index and pass zero as the plain value.
TEST_F (EditorBase, TheProcessorsForwardingFindsTheBaseAndReachesTheControlsOfThatIndexWithPlainZero)
{
    auto& e = editor();
    RecordingParameterListener a, b, other;
    e.addParameterListener (attack, &a);
    e.addParameterListener (attack, &b);
    e.addParameterListener (attack + 1, &other);

    processor().forwardToEditor (attack, 0.75f);

    ASSERT_EQ (a.numCalls(), 1);
    ASSERT_EQ (b.numCalls(), 1);
    EXPECT_EQ (other.numCalls(), 0);
    EXPECT_EQ (a.callsOfThis()[0].normalised, 0.75f);
    EXPECT_EQ (a.callsOfThis()[0].plain, 0.0f);
    // Each listener is removed from the index it was added under; other sits at attack + 1.
    for (auto* l : { &a, &b, &other })
        e.removeParameterListener (l == &other ? attack + 1 : attack, l);
}

// setParameter takes the store's road, so nothing arrives until deliver() runs the queue; then
// exactly one parameterChanged carries the value.
TEST_F (EditorBase, ASetParameterComesBackThroughTheStoresQueueToTheControl)
{
    auto& e = editor();
    RecordingParameterListener control;
    e.addParameterListener (attack, &control);

    e.setParameter (attack, 0.4f);
    EXPECT_EQ (control.numCalls(), 0) << "the store queues its news";
    deliver();

    ASSERT_EQ (control.numCalls(), 1);
    const auto call = control.callsOfThis()[0];
    EXPECT_EQ (call.operation, "parameterChanged");
    EXPECT_FLOAT_EQ (call.normalised, 0.4f);
    EXPECT_FLOAT_EQ (e.getParameter (attack), 0.4f);
    // The plain value in the news must match the editor's own plain reading, so both paths give
    // the same figure.
    EXPECT_FLOAT_EQ (call.plain, e.getParameterValue (attack));
    e.removeParameterListener (attack, &control);
}

// Indexes nobody registered for, and codes the editor does not know.
struct StrayMessage
{
    // Used as the test's name and by PrintTo.
    const char* name;
    int type;
    int index;
};

// Makes gtest print a case by its name rather than as raw bytes.
void PrintTo (const StrayMessage& c, std::ostream* os)
{
    *os << c.name;
}

class EditorStrayMessage : public guitest::RealProcessorFixture,
                           public ::testing::WithParamInterface<StrayMessage>
{
};

// Every stray message must answer 0 and leave the log empty; the controller of 20 and the values
// of 0.5 make any message that did get through carry non-zero data.
TEST_P (EditorStrayMessage, ReachesNobodyAndAnswersZero)
{
    auto& e = editor();
    std::vector<Call> log;
    RecordingParameterListener control (&log, "control");
    e.addParameterListener (attack, &control);

    EXPECT_EQ (send (e, GetParam().type, GetParam().index, 20, 0.5f, 0.5f), 0);

    // gtest only streams the message when the expectation fails, so front() is only called on a
    // non-empty log.
    EXPECT_TRUE (log.empty()) << operationsOf (log).front();
    e.removeParameterListener (attack, &control);
}

// Indexes -1, 650 and 10000 lie outside the parameter range (OutOfRangeReadsAnswerZero shows that
// 650 has no parameter info), while the remaining types are sent at attack, where a control is
// registered.
INSTANTIATE_TEST_SUITE_P (
    Cases, EditorStrayMessage,
    ::testing::Values (StrayMessage { "changed_minus_1", ZEKMessageType::msgParameterChanged, -1 },
                       StrayMessage { "changed_650", ZEKMessageType::msgParameterChanged, 650 },
                       StrayMessage { "changed_10000", ZEKMessageType::msgParameterChanged, 10000 },
                       StrayMessage { "added_minus_1", ZEKMessageType::msgMappingAdded, -1 },
                       StrayMessage { "added_650", ZEKMessageType::msgMappingAdded, 650 },
                       StrayMessage { "removed_10000", ZEKMessageType::msgMappingRemoved, 10000 },
                       StrayMessage { "connection_added_code", ZEKMessageType::msgConnectionAdded, attack },
                       StrayMessage { "osc_value_code", ZEKMessageType::msgOscParameterValue, attack },
                       StrayMessage { "range_changed_code", ZEKMessageType::msgMappingRangeChanged, attack },
                       StrayMessage { "zero_code", 0, attack }),
    [] (const auto& info) { return std::string (info.param.name); });

// Registering the same control twice keeps two entries, so one message gives two calls, while a
// single removal drops both entries and the count stays at 2.
TEST_F (EditorBase, AControlRegisteredTwiceHearsTwiceAndOneRemovalRemovesBoth)
{
    auto& e = editor();
    RecordingParameterListener control;
    e.addParameterListener (attack, &control);
    e.addParameterListener (attack, &control);

    // Sent straight to handleZEKMessage, so the calls happen before send returns, with no
    // deliver() needed.
    send (e, ZEKMessageType::msgParameterChanged, attack, 0, 0.3f, 0.3f);
    EXPECT_EQ (control.numCalls(), 2);

    e.removeParameterListener (attack, &control);
    send (e, ZEKMessageType::msgParameterChanged, attack, 0, 0.3f, 0.3f);
    EXPECT_EQ (control.numCalls(), 2);
}

// Added and removed mappings reach only the controls of their index, while a replacement reaches
// all controls sorted by index (7, 20, 40), and within one index in the order they were added.
TEST_F (EditorBase, MappingNewsReachExactlyThatIndexAndAReplacementReachesAllInIndexThenInsertionOrder)
{
    auto& e = editor();
    std::vector<Call> log;
    RecordingParameterListener high (&log, "high"), lowFirst (&log, "lowFirst"), lowSecond (&log, "lowSecond"),
        middle (&log, "middle");
    // Added out of index order on purpose.
    e.addParameterListener (40, &high);
    e.addParameterListener (7, &lowFirst);
    e.addParameterListener (20, &middle);
    e.addParameterListener (7, &lowSecond);

    // The second argument travels as intParam2 and comes back as the call's controller, 21 here
    // and 22 for the removal.
    send (e, ZEKMessageType::msgMappingAdded, 7, 21);
    send (e, ZEKMessageType::msgMappingRemoved, 20, 22);
    EXPECT_EQ (operationsOf (log), (std::vector<std::string> { "lowFirst:midiCcAssigned:7", "lowSecond:midiCcAssigned:7",
                                                               "middle:midiCcRemoved:20" }));
    EXPECT_EQ (log[0].controller, 21);
    EXPECT_TRUE (log[0].flag) << "repaint";
    EXPECT_EQ (log[2].controller, 22);
    EXPECT_TRUE (log[2].flag);

    log.clear();
    // The index 0 sent here is not used for routing; every control is told, each with index -1.
    send (e, ZEKMessageType::msgMappingsReplaced, 0);
    EXPECT_EQ (operationsOf (log),
               (std::vector<std::string> { "lowFirst:refreshMidiCcAssignments:-1", "lowSecond:refreshMidiCcAssignments:-1",
                                           "middle:refreshMidiCcAssignments:-1", "high:refreshMidiCcAssignments:-1" }));

    e.removeParameterListener (40, &high);
    e.removeParameterListener (7, &lowFirst);
    e.removeParameterListener (20, &middle);
    e.removeParameterListener (7, &lowSecond);
}

// A control that unregisters itself from both its indexes and destroys itself inside its first
// callback must not be called again through its second registration.
TEST_F (EditorBase, AControlDeletedByItsOwnCallbackIsNotCalledAgain)
{
    auto& e = editor();
    std::vector<Call> log;
    auto first = std::make_unique<RecordingParameterListener> (&log, "first");
    RecordingParameterListener second (&log, "second");
    e.addParameterListener (attack, first.get());
    e.addParameterListener (attack, &second);
    e.addParameterListener (attack + 1, first.get());
    // Runs inside the editor's dispatch, so the editor has to cope with its list changing and its
    // entry dying mid-loop.
    first->onCall = [&] (RecordingParameterListener& self) {
        e.removeParameterListener (attack, &self);
        e.removeParameterListener (attack + 1, &self);
        first.reset();
    };

    // Turning learn mode on starts the round of callbacks in which first deletes itself.
    e.setMidiLearnMode (true);

    // Learn mode on reads the controllers first, then makes the overlays.
    EXPECT_EQ (operationsOf (log), (std::vector<std::string> { "first:refreshMidiCcAssignments:-1",
                                                               "second:refreshMidiCcAssignments:-1",
                                                               "second:midiLearnModeChanged:-1" }));
    // Only second is still registered; first has already removed itself.
    e.setMidiLearnMode (false);
    e.removeParameterListener (attack, &second);
}

// Every read at an index outside the range answers 0.0, including INT_MIN, where a careless index
// calculation could overflow.
TEST_F (EditorBase, OutOfRangeReadsAnswerZero)
{
    auto& e = editor();
    for (int index : { -1, 650, 10000, std::numeric_limits<int>::min() })
    {
        EXPECT_EQ (e.getParameter (index), 0.0f) << index;
        EXPECT_EQ (e.getParameterValue (index), 0.0f) << index;
    }
    // The editor's manager knows attack but has no entry for 650.
    auto* manager = e.getParameterManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getParameterInfo (650), nullptr);
    EXPECT_NE (manager->getParameterInfo (attack), nullptr);
}

// The base's fixed answers, and the getters that must hand back the processor's own objects rather
// than copies of them.
TEST_F (EditorBase, TheBasesOwnAnswers)
{
    auto& e = editor();
    e.setMidiLearnMode (true);
    // The setter is accepted, but the base keeps answering false.
    EXPECT_FALSE (e.isMidiLearnMode()) << "even while learning";
    e.setMidiLearnMode (false);

    EXPECT_EQ (e.getDefaultAlpha(), 0.5f);
    EXPECT_EQ (e.getSavedEditorIndex(), -1);
    // The saved index is not stored by the base; it stays at -1.
    e.setSavedEditorIndex (4);
    EXPECT_EQ (e.getSavedEditorIndex(), -1);
    EXPECT_EQ (e.queryProcessorValue(), 0.0f);
    EXPECT_EQ (e.getAuxiliaryObject(), nullptr);
    EXPECT_EQ (e.getMainComponent(), nullptr);
    EXPECT_EQ (e.getInterfaceZoomFactor(), 1.0f);

    // The library is the real one owned by the fixture.
    EXPECT_EQ (e.getPresetLibrary(), &real.library());
    EXPECT_EQ (e.getPresetManager(), processor().getPresetManager());
    EXPECT_EQ (e.getSynthesizer(), processor().getSynthesizerObject());
    EXPECT_EQ (e.getProcessorBridge(), static_cast<ZEKAudioProcessorInterface*> (&processor()));
    EXPECT_EQ (e.getBridgedSynthesizer(), static_cast<ZEKSynthesizerInterface*> (processor().getSynthesizerObject()));
    EXPECT_EQ (e.getMidiMessageProcessor(), processor().getMidiMessageProcessor());
    EXPECT_EQ (e.getOscServer(), processor().getOscServer());
    EXPECT_EQ (e.getOscClient(), processor().getOscClientObject());
    EXPECT_EQ (e.getParameterManager(), processor().getParameterManager());
    // A fresh editor starts with no connection listeners.
    EXPECT_EQ (e.getConnectionManager()->connectionListeners.size(), 0);

    EXPECT_EQ (e.getParameterName (attack), processor().getIndexedParameterName (attack));
    EXPECT_FALSE (e.getParameterName (attack).trim().isEmpty());
    // An out-of-range index yields a single space, not an empty string.
    EXPECT_EQ (e.getParameterName (-1), " ");
    // Written into the store directly, so the text is read without any editor queue in between.
    processor().getParameterStore()->setParameterNormalised (attack, 0.25f);
    EXPECT_EQ (e.getParameterText (attack), processor().getIndexedParameterText (attack));
    EXPECT_TRUE (e.getParameterText (attack).startsWith ("0.25"));
}

// Without the real-processor fixture, the test editor still finds a preset manager, but
// getPresetLibrary answers null.
TEST (EditorBaseStandIn, WithTheStandInLibraryThereIsNoProductLibrary)
{
    // Keeps the test editor factory installed for the scope, so createEditorIfNeeded below makes a
    // guitest::TestEditor.
    const guitest::TestEditorInstall install;
    proctest::resetApplicationFiles();
    auto processor = proctest::makeProcessor();
    auto* e = dynamic_cast<guitest::TestEditor*> (processor->createEditorIfNeeded());
    ASSERT_NE (e, nullptr);
    EXPECT_NE (e->getPresetManager(), nullptr);
    EXPECT_EQ (e->getPresetLibrary(), nullptr);
}

// With no factory installed, createEditorIfNeeded still returns an editor, but not one derived
// from ZEKAudioProcessorEditor.
TEST (EditorBaseStandIn, WithoutAFactoryTheApplicationKeepsItsStandInEditor)
{
    proctest::resetApplicationFiles();
    auto processor = proctest::makeProcessor();
    auto* made = processor->createEditorIfNeeded();
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (dynamic_cast<ZEKAudioProcessorEditor*> (made), nullptr);
}

// The host's tempo as the editor reports it.
struct TempoCase
{
    const char* name;
    bool standalone;
    bool playHead;
    // An empty list means the editor is made before any block runs.
    std::vector<double> tempos;   // one processBlock per entry; noTempo: a position without a tempo
    // The tempo getHostBpm must report; every fallback case expects 120.
    double expected;
};

void PrintTo (const TempoCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds its own processor per case rather than using the shared fixture, since standalone mode
// and the play head vary.
class EditorHostTempo : public ::testing::TestWithParam<TempoCase>
{
};

// Marks a block whose position carries no bpm; it is compared exactly, never used as a tempo.
constexpr double noTempo = -1.0;

// Makes a standalone or hosted processor, optionally attaches the fake play head, runs one block
// per tempo, and only then creates the editor, so getHostBpm reports what the blocks left behind.
TEST_P (EditorHostTempo, AnswersTheLastTempoTheHostReported)
{
    const auto& c = GetParam();
    const guitest::TestEditorInstall install;
    proctest::resetApplicationFiles();
    auto processor = proctest::makeProcessor (c.standalone);
    proctest::FakePlayHead head;
    if (c.playHead)
        processor->setPlayHead (&head);

    // Prepared for 64-sample blocks, matching the stereo 64-sample buffer passed to each
    // processBlock.
    processor->prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    for (double tempo : c.tempos)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setTimeInSamples (0);
        // For NaN this comparison is false, so NaN reaches setBpm like any other tempo.
        if (! (tempo == noTempo))
            position.setBpm (tempo);
        // Each block sees only its own position; nothing from the previous entry is kept on the
        // head.
        head.position = position;
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    auto* e = dynamic_cast<guitest::TestEditor*> (processor->createEditorIfNeeded());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getHostBpm(), c.expected);
    // The play head is a local declared after the processor, so it is destroyed first; detaching
    // it keeps the processor from holding a pointer to a dead object.
    processor->setPlayHead (nullptr);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Standalone mode, a missing play head or no block all give 120 even when 133 was offered; a
// position without a bpm keeps 133, while NaN, either infinity or zero give 120 rather than the
// earlier tempo.
INSTANTIATE_TEST_SUITE_P (
    Cases, EditorHostTempo,
    ::testing::Values (TempoCase { "standalone", true, true, { 133.0 }, 120.0 },
                       TempoCase { "hosted_without_play_head", false, false, { 133.0 }, 120.0 },
                       TempoCase { "hosted_before_any_block", false, true, {}, 120.0 },
                       TempoCase { "hosted_at_133", false, true, { 133.0 }, 133.0 },
                       TempoCase { "a_position_without_tempo_keeps_the_last", false, true, { 133.0, noTempo }, 133.0 },
                       TempoCase { "the_latest_tempo_wins", false, true, { 133.0, 90.5 }, 90.5 },
                       TempoCase { "nan", false, true, { 133.0, nan }, 120.0 },
                       TempoCase { "plus_infinity", false, true, { inf }, 120.0 },
                       TempoCase { "minus_infinity", false, true, { -inf }, 120.0 },
                       TempoCase { "zero", false, true, { 0.0 }, 120.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// currentPresetChanged and soundApplied must leave controls, drop targets and refreshAll
// untouched, while refreshAll runs the editor's refreshAll once, sends refreshParameters with
// index -1 to the controls and makes the drop target search once.
TEST_F (EditorBase, PresetNewsTwoAndNineDoNothingAndThreeRefreshesEverything)
{
    auto& e = editor();
    std::vector<Call> log;
    RecordingParameterListener control (&log, "control");
    // The numbers 41, 1, 0 match the destination used in the connection test below; here the
    // double only counts its search calls.
    testsupport::DropTargetDouble target (41, 1, 0);
    e.addParameterListener (attack, &control);
    e.addConnectionListener (&target);

    e.presetManagerChanged (PresetLibraryCode::currentPresetChanged, 0);
    e.presetManagerChanged (PresetLibraryCode::soundApplied, 0);
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (target.findCalls, 0);
    EXPECT_EQ (e.refreshAllCalls, 0);

    e.presetManagerChanged (PresetLibraryCode::refreshAll, 0);
    EXPECT_EQ (e.refreshAllCalls, 1);
    EXPECT_EQ (operationsOf (log), (std::vector<std::string> { "control:refreshParameters:-1" }));
    EXPECT_EQ (target.findCalls, 1);

    e.removeParameterListener (attack, &control);
    e.removeConnectionListener (&target);
}

// Writes "name:identifier" into a shared log, so the order across several listeners can be
// checked.
struct RecordingOscText : OSCTextListener
{
    RecordingOscText (std::vector<std::string>& l, std::string n) : log (l), name (std::move (n)) {}
    void oscControlNameChanged (juce::String identifier) override
    {
        log.push_back (name + ":" + identifier.toStdString());
    }
    std::vector<std::string>& log;
    std::string name;
};

// The editor keeps OSC text listeners without duplicates and in registration order, passes an
// empty text on like any other, and ignores the removal of one that is absent.
TEST_F (EditorBase, OscTextListenersAreToldInRegistrationOrderOnceEachAlsoOfAnEmptyText)
{
    auto& e = editor();
    std::vector<std::string> log;
    RecordingOscText first (log, "first"), second (log, "second");
    e.addOscTextListener (&first);
    e.addOscTextListener (&second);
    e.addOscTextListener (&first);   // no duplicate

    e.sendOscControlName ("KeyboardFollow1/Glide1_Time");
    // An empty juce::String still goes to both listeners, logged as "first:" and "second:".
    e.sendOscControlName ({});
    EXPECT_EQ (log, (std::vector<std::string> { "first:KeyboardFollow1/Glide1_Time", "second:KeyboardFollow1/Glide1_Time",
                                                "first:", "second:" }));

    log.clear();
    e.removeOscTextListener (&first);
    e.removeOscTextListener (&first);   // absent: nothing
    e.sendOscControlName ("x");
    EXPECT_EQ (log, (std::vector<std::string> { "second:x" }));
    e.removeOscTextListener (&second);
}

// Begin and end at a valid index reach the host's listeners as two events, while gestures at 650
// or -1 produce none.
TEST_F (EditorBase, GesturesReachTheHost)
{
    auto& e = editor();
    proctest::HostRecorder host;
    processor().addListener (&host);

    e.beginParameterGesture (attack);
    e.endParameterGesture (attack);
    e.beginParameterGesture (650);   // outside: the host hears nothing
    e.endParameterGesture (-1);

    // Removed before reading, because host is a local that the processor must not keep pointing
    // at.
    processor().removeListener (&host);
    const auto events = host.events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].kind, proctest::HostRecorder::Event::gestureBegin);
    EXPECT_EQ (events[0].index, attack);
    EXPECT_EQ (events[1].kind, proctest::HostRecorder::Event::gestureEnd);
    EXPECT_EQ (events[1].index, attack);
}

// Adding and removing a connection on the real synthesizer calls the drop targets synchronously; a
// target registered twice is told once, and only the target matching the destination shows the
// connection.
TEST_F (EditorBase, ConnectionNewsOfTheRealSynthesizerReachTheDropTargetsBeforeTheCallReturns)
{
    auto& e = editor();
    testsupport::DropTargetDouble target (41, 1, 0), elsewhere (29, 1, 1);
    e.addConnectionListener (&target);
    e.addConnectionListener (&elsewhere);
    e.addConnectionListener (&target);   // listed once

    auto* synthesizer = e.getSynthesizer();
    // The destination 41, 1, 0 matches target's constructor numbers and not elsewhere's 29, 1, 1;
    // the trailing 0.5 is not checked.
    auto* record = synthesizer->addConnection (synthesizer->getModuleIdentifier (2), 0,
                                               synthesizer->getModuleIdentifier (41), 1, 0, 0.5f);
    ASSERT_NE (record, nullptr);
    // One call despite two registrations shows that the list holds target only once.
    EXPECT_EQ (target.addedCalls, 1);
    EXPECT_EQ (elsewhere.addedCalls, 1);
    EXPECT_TRUE (target.showsConnection());
    EXPECT_FALSE (elsewhere.showsConnection());

    synthesizer->removeConnection (record);
    EXPECT_EQ (target.removedCalls, 1);
    EXPECT_FALSE (target.showsConnection());

    e.removeConnectionListener (&target);
    e.removeConnectionListener (&elsewhere);
    // Removing a listener that is no longer registered changes nothing; afterwards the list is
    // empty.
    e.removeConnectionListener (&elsewhere);   // absent: nothing
    EXPECT_EQ (e.getConnectionManager()->connectionListeners.size(), 0);
}
} // namespace
} // namespace editor_base_test
