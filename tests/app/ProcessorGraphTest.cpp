/*
 * Tests how the processor builds its object graph and takes it down. The parameter store is built
 * from the OrvaneParameterInfo table, the OSC server lists one address per parameter, and
 * listeners link the store, MIDI processor, OSC objects and synthesizer. The settings store (the
 * model manager) reads only name and value pairs from its file and writes the file when the
 * processor is deleted. Teardown has a fixed order, which teardownObserver records one step name
 * at a time. Other tests cover a mapping save still pending at deletion, deletion under an OSC
 * flood, the editor, the replaceable factories and deletion through base pointers.
 */
#include "app/OscClient.h"
#include "app/OscServer.h"
#include "app/ZEK_ModelManager.h"
#include "catalogue/OrvaneParameterInfo.h"
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterLayout.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKFolders.h"
#include "framework/ZEKResult.h"
#include "tests/support/OscPeers.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingParameterListener.h"
#include "tests/support/app/StandInEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace processor_graph_test
{
using namespace proctest;

namespace
{
class ProcessorGraph : public ::testing::Test
{
protected:
    void SetUp() override { resetApplicationFiles(); }
};

// Wraps body in the XML declaration and a settings root, matching the header the settings store
// writes, as SettingsStoreWithoutAFileHasItsDefaults checks.
juce::String settingsText (const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n" + body + "</settings>\n";
}

// Copies the pairs in the order the set holds them, so comparing with a Pairs list checks order as
// well as contents.
std::vector<std::pair<juce::String, juce::String>> pairsOf (juce::PropertySet& set)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    const auto& all = set.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        pairs.emplace_back (all.getAllKeys()[i], all.getAllValues()[i]);
    return pairs;
}

using Pairs = std::vector<std::pair<juce::String, juce::String>>;
} // namespace

// For each of the 650 rows, the store's record must match the table, and the parameter object must
// carry the same module id and index in module. The parameter must also have exactly one direct
// listener, and a value set through the store must be readable from the synthesizer at once.
TEST_F (ProcessorGraph, CreatePluginFilterBuildsTheStoreFromTheTable)
{
    auto processor = makeProcessor();
    auto* store = processor->getParameterStore();
    ASSERT_NE (store, nullptr);
    ASSERT_EQ (store->getNumParameters(), 650);
    EXPECT_EQ (processor->getNumEngineParameters(), 650);

    OrvaneParameterInfo table;
    auto* synthesizer = processor->getSynthesizerObject();

    for (int i = 0; i < 650; ++i)
    {
        ParameterInfo row;
        // getParameterInfo returns 0 when it fills in the row.
        ASSERT_EQ (table.getParameterInfo (i, &row), 0);
        const auto* record = store->getParameterInfo (i);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->shortName, row.shortName) << i;
        EXPECT_EQ (record->identifier, row.identifier) << i;
        EXPECT_EQ (record->moduleId, row.moduleId) << i;
        EXPECT_EQ (record->indexInModule, row.indexInModule) << i;
        EXPECT_EQ (record->programType, row.programType) << i;

        auto* parameter = store->getParameter (i);
        EXPECT_EQ (parameter->getModuleId(), row.moduleId) << i;
        EXPECT_EQ (parameter->getParameterId(), row.indexInModule) << i;

        // Exactly one direct listener, and it is the synthesizer: the value
        // is in the sound's config as soon as the store returns.
        EXPECT_EQ (parameter->getNumDirectListeners(), 1) << i;
        // Cycles through 1/8 to 7/8; for example row 9 gives 9 % 7 + 1 = 3, so 0.375.
        const float value = (i % 7 + 1) / 8.0f;
        ASSERT_EQ (store->setParameterNormalised (i, value), 0);
        EXPECT_FLOAT_EQ (synthesizer->getParameterNormalised (*record), value) << i;
    }
}

TEST_F (ProcessorGraph, OscAddressesAreListedInIndexOrderWithTheServerStopped)
{
    auto processor = makeProcessor();
    auto* server = processor->getOscServerObject();
    EXPECT_EQ (server->getNumAddresses(), 650);
    EXPECT_FALSE (server->isRunning());
    EXPECT_EQ (server->getPort(), "5123");
    EXPECT_EQ (processor->getOscClientObject()->getPort(), "5124");
    EXPECT_EQ (processor->getOscClientObject()->getHost(), "127.0.0.1");
    EXPECT_EQ (processor->getOscClientObject()->sending, 0);

    // Rows 0 and 196 share an identifier; in index order the first row owns
    // the address.
    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server->start (juce::String (port)), ZEKResult::oscServerStarted);
    auto* store = processor->getParameterStore();
    // Index 196 is set to 0 first so any write to it would show. The test then pumps until index 0
    // reads 0.75 and checks that 196 is still 0.
    store->setParameterNormalised (196, 0.0f);
    ASSERT_EQ (osctest::runOscSend (port, { "/KeyboardFollow1/Glide1_Time", "f", "0.75" }), 0);

    float value0 = 0.0f, value196 = 0.0f;
    EXPECT_TRUE (testsupport::pumpMessages ([&] { store->getParameterNormalised (0, &value0); return value0 == 0.75f; }));
    store->getParameterNormalised (196, &value196);
    EXPECT_EQ (value196, 0.0f);
    server->stop();
}

TEST_F (ProcessorGraph, FoldersAndListenersAreWired)
{
    auto processor = makeProcessor();

    // The folder singleton's root must be the same folder the test support treats as the
    // application root.
    const auto root = ZEKFolders::getInstance()->rootFolder;
    EXPECT_EQ (root.getFileName(), "Orvane-2");
    EXPECT_EQ (root, applicationRoot());

    // Parameter store: the processor and the OSC client, on the message-thread list.
    EXPECT_EQ (processor->getParameterStore()->getNumListeners(), 2);
    EXPECT_EQ (processor->getParameterStore()->getNumDirectListeners(), 0);
    // MIDI processor: the processor and the synthesizer directly, the preset
    // library on the message-thread list.
    EXPECT_EQ (processor->getMidiProcessorObject()->getNumDirectListeners(), 2);
    EXPECT_EQ (processor->getMidiProcessorObject()->getNumListeners(), 1);
    // OSC server: the processor.
    EXPECT_EQ (processor->getOscServerObject()->getNumListeners(), 1);

    // A change heard by the OSC client goes out once sending is on.
    osctest::UdpReceiver receiver;
    auto* client = processor->getOscClientObject();
    // The client is pointed at the receiver's port and its sending turned on; the store change is
    // then drained so the client hears it on the message-thread list.
    client->port = juce::String (receiver.getPort());
    client->sending = 1;
    processor->getParameterStore()->setParameterNormalised (3, 0.25f);
    testsupport::drainMessages();
    EXPECT_TRUE (receiver.receive (1000).has_value());

    // Accessors of the interface.
    EXPECT_EQ (processor->getMidiMessageProcessor(), processor->getMidiProcessorObject());
    EXPECT_EQ (processor->getSynthesizer(), processor->getSynthesizerObject());
    EXPECT_EQ (processor->getParameterInfo(), processor->getParameterTable());
    EXPECT_NE (processor->getPresetManager(), nullptr);
    EXPECT_NE (processor->getParameterMapperObject(), nullptr);
    // Defaults of a new processor: no saved editor index (-1), interface contrast 0.2 and host
    // notification not suppressed.
    EXPECT_EQ (processor->getSavedEditorIndex(), -1);
    EXPECT_FLOAT_EQ (processor->getInterfaceContrast(), 0.2f);
    EXPECT_FALSE (processor->isHostNotificationSuppressed());
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getSampleRate(), 88200.0);
}

// With no settings file, the store holds its two persisted defaults, and the session-only values
// are read through getValue. Deleting the processor writes a file with exactly those two entries
// and leaves nothing else in the application root.
TEST_F (ProcessorGraph, SettingsStoreWithoutAFileHasItsDefaults)
{
    ASSERT_FALSE (settingsFile().exists());
    {
        auto processor = makeProcessor();
        auto* settings = processor->getModelManager();
        ASSERT_NE (settings, nullptr);
        // Only the two persisted keys are in settings; the session-only keys below are kept apart
        // from them.
        EXPECT_EQ (pairsOf (settings->settings), (Pairs { { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1" } }));
        EXPECT_DOUBLE_EQ (settings->getZoomFactor(), 1.0);
        EXPECT_TRUE (settings->settings.getBoolValue ("helptooltip_enabled", false));

        // The session-only values are in the store's own set.
        EXPECT_EQ (settings->getValue ("soundpanel_subpanel"), "synth");
        EXPECT_EQ (settings->getValue ("oscillatorpanel_envelopepanel"), "filter");
        EXPECT_FALSE (settingsFile().exists());   // written at deletion only
    }

    // Deletion wrote the persisted set, and only it.
    auto written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "settings");
    ASSERT_EQ (written->getNumChildElements(), 2);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("name"), "helptooltip_enabled");
    EXPECT_EQ (written->getChildElement (1)->getStringAttribute ("name"), "interface_zoom_factor");
    EXPECT_EQ (written->getChildElement (1)->getStringAttribute ("val"), "1");
    EXPECT_TRUE (settingsFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // No temporary file was left beside it.
    EXPECT_EQ (applicationRoot().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1);
}

// Each case writes a settings file, builds a processor and compares the pairs it read. Text that
// fails to parse, is refused, or has an empty root gives the two defaults.
TEST_F (ProcessorGraph, SettingsStoreReadsOnlyTheFilesValuePairs)
{
    struct Case
    {
        const char* what;
        juce::String text;
        Pairs expected;
    };

    const Pairs defaults { { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1" } };
    const Case cases[] = {
        { "pairs, any tag case, incomplete elements skipped",
          settingsText ("  <VALUE name=\"interface_zoom_factor\" val=\"1.5\"/>\n"
                        "  <value name=\"opengl_disabled\" val=\"1\"/>\n"
                        "  <VALUE name=\"no_value\"/>\n"
                        "  <VALUE val=\"no name\"/>\n"
                        "  <OTHER name=\"x\" val=\"y\"/>\n"),
          { { "interface_zoom_factor", "1.5" }, { "opengl_disabled", "1" }, { "helptooltip_enabled", "1" } } },
        { "an empty root gives the defaults", settingsText (""), defaults },
        { "text that does not parse gives the defaults", "<settings><VALUE name=\"a\" val=\"b\">", defaults },
        { "a DOCTYPE is refused", "<!DOCTYPE settings [<!ENTITY x \"y\">]><settings><VALUE name=\"a\" val=\"&x;\"/></settings>", defaults },
        { "deep nesting is refused", juce::String::repeatedString ("<a>", 5000), defaults },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (settingsFile().replaceWithText (c.text));
        auto processor = makeProcessor();
        EXPECT_EQ (pairsOf (processor->getModelManager()->settings), c.expected);
        // Deleting the processor writes the settings file again, so the file is then deleted to
        // let the next case start from only its own text.
        processor.reset();
        settingsFile().deleteFile();
    }
}

// The observer records each step's name. It notes whether the server still ran at the first step,
// and checks at "parameterInfo deleted" whether the zoom value 2 is already in the file. The
// expected list is 11 steps, starting with the server stop.
TEST_F (ProcessorGraph, TeardownWritesTheSettingsBeforeTheEngineGoesAndStopsTheServerFirst)
{
    auto processor = makeProcessor();
    auto* server = processor->getOscServerObject();
    ASSERT_EQ (server->start (juce::String (osctest::findFreeUdpPort())), ZEKResult::oscServerStarted);
    processor->getModelManager()->settings.setValue ("interface_zoom_factor", "2");

    std::vector<std::string> steps;
    bool serverRunningAtFirstStep = true;
    bool settingsWrittenBeforeEngine = false;

    processor->teardownObserver = [&] (const char* step)
    {
        if (steps.empty())
            serverRunningAtFirstStep = server->isRunning();
        if (std::string (step) == "parameterInfo deleted")
            settingsWrittenBeforeEngine = settingsFile().loadFileAsString().contains ("val=\"2\"");
        steps.push_back (step);
    };
    processor.reset();

    const std::vector<std::string> expected = {
        "oscServerStopped", "listenersStopped", "modelManager deleted",
        "parameterInfo deleted", "parameterMapper deleted", "presetManager deleted", "synthesizer deleted",
        "parameterManager deleted", "oscClient deleted", "oscServer deleted", "midiMessageProcessor deleted"
    };
    EXPECT_EQ (steps, expected);
    EXPECT_FALSE (serverRunningAtFirstStep);
    EXPECT_TRUE (settingsWrittenBeforeEngine);
}

// OSC values keep arriving and -20112 / -20114 messages wait in the queue
// while the processor is deleted; nothing is delivered to the deleted graph.
// A controller learned on the audio thread that takes a parameter from a
// global mapping leaves a mapping-file save for the message thread. Deleting
// the processor before that save ran still writes it, while the parameter
// table the file names parameters by is alive.
TEST_F (ProcessorGraph, APendingMappingSaveIsWrittenAtTeardown)
{
    const int parameter = parameterIndex (0, ModuleType::AdsrEnvelope, 1, "Attack");
    const auto mappingFile = applicationRoot().getChildFile ("CCMapping.ccm");
    {
        auto processor = makeProcessor();
        auto& midi = *processor->getMidiProcessorObject();
        midi.setLearnTarget (parameter);
        // Learning controller 20 and setting its scope writes the mapping file, so it is not empty
        // before the audio-thread learn.
        ASSERT_EQ (midi.learn (20), 0);
        ASSERT_EQ (midi.setMappingScope (20, parameter, 0, 0.0f, 1.0f), 0);
        ASSERT_GT (mappingFile.getSize(), 0);

        midi.setLearning (true);
        midi.setLearnTarget (parameter);
        // With learning on, controller 21 arrives in a rendered block, so the learn runs on the
        // processing path and its save is left for the message thread.
        render (*processor, 64, 64, { { 0, juce::MidiMessage::controllerEvent (1, 21, 64) } });
        // Nothing drains the message queue before the block ends, so the save is still pending
        // when the processor is deleted.
        ASSERT_EQ (midi.getGlobalMappings().size(), 0u);
    }

    // The global set the file holds is the one the processor had: empty.
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getMidiProcessorObject()->getGlobalMappings().size(), 0u);
}

// Runs three rounds on the same port, so each deleted processor's server must have let the port go
// for the next start. A thread floods the attack address while the processor is deleted, and the
// client sends to an unused port.
TEST_F (ProcessorGraph, DeletingUnderAnOscFloodWithQueuedMessagesIsSafe)
{
    const int port = osctest::findFreeUdpPort();
    std::atomic<bool> flooding { true };
    std::atomic<int> sent { 0 };
    const int attack = getGlobalParameterIndex (ProgramType::Voice, ModuleType::AdsrEnvelope, 1, "Attack");
    ASSERT_GE (attack, 0);

    for (int round = 0; round < 3; ++round)
    {
        auto processor = makeProcessor();
        ASSERT_EQ (processor->getOscServerObject()->start (juce::String (port)), ZEKResult::oscServerStarted);
        processor->getOscClientObject()->sending = 1;
        processor->getOscClientObject()->port = juce::String (osctest::findFreeUdpPort());

        flooding = true;
        std::thread flood ([&]
        {
            // A hand-built OSC message. writeString adds a terminating zero, so "/AdsrEnv1/Attack"
            // takes 17 bytes, padded to 20; ",f" takes 3, padded to 24; the float makes 28.
            const auto datagram = [] {
                juce::MemoryOutputStream out;
                out.writeString ("/AdsrEnv1/Attack");
                while (out.getDataSize() % 4 != 0) out.writeByte (0);
                out.writeString (",f");
                while (out.getDataSize() % 4 != 0) out.writeByte (0);
                const float v = 0.3f;
                uint32_t bits;
                std::memcpy (&bits, &v, 4);
                // The float's bits are copied into an integer so writeIntBigEndian sends them in
                // the big-endian order OSC uses.
                out.writeIntBigEndian (static_cast<int> (bits));
                return out.getMemoryBlock();
            }();
            while (flooding)
            {
                osctest::sendDatagram (port, datagram.getData(), datagram.getSize());
                ++sent;
                // Every 64th datagram also sends a decay value through the external sender, so
                // more than one address is in flight.
                if (sent % 64 == 0)
                    osctest::runOscSend (port, { "/AdsrEnv1/Decay", "f", "0.4" });
            }
        });

        // Let values arrive (the attack moves), then leave some of them (and
        // parameter changes) queued while the message thread does not run.
        const float attackBefore = processor->getParameter (attack);
        // Waits until at least one flooded value has reached the store. The 200 store changes and
        // the sleep then leave work in the queue before the reset deletes the processor.
        testsupport::pumpMessages ([&] { return processor->getParameter (attack) != attackBefore; }, 30000);
        for (int i = 0; i < 200; ++i)
            processor->getParameterStore()->setParameterNormalised (i, 0.5f);
        juce::Thread::sleep (20);   // the message thread kept off its queue while datagrams come

        processor.reset();
        // Runs whatever was left queued for the deleted processor; nothing may reach it.
        testsupport::drainMessages();

        // The flood stops only after the deletion and the drain, so datagrams keep arriving
        // throughout both.
        flooding = false;
        flood.join();
    }

    EXPECT_GT (sent.load(), 0);
}

TEST_F (ProcessorGraph, EditorIsMinimalAndNeverTakesKeyboardFocus)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    auto* standIn = dynamic_cast<StandInEditor*> (editor.get());
    ASSERT_NE (standIn, nullptr);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (editor->getWidth(), 1069);
    EXPECT_EQ (editor->getHeight(), 682);
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (editor->getMouseClickGrabsKeyboardFocus());

    // Nor does anything inside it.
    for (auto* child : editor->getChildren())
    {
        EXPECT_FALSE (child->getWantsKeyboardFocus());
        EXPECT_FALSE (child->getMouseClickGrabsKeyboardFocus());
    }

    // The fan-out: forwardToEditor reaches every control of the index, plain 0.
    std::vector<testsupport::RecordingParameterListener::Call> log;
    // a and b listen on index 5 and other on index 6. Forwarding index 5 must reach a then b in
    // the order they were added, not other, with the plain value passed as 0.
    testsupport::RecordingParameterListener a (&log, "a"), b (&log, "b"), other (&log, "other");
    standIn->addParameterListener (5, &a);
    standIn->addParameterListener (5, &b);
    standIn->addParameterListener (6, &other);
    processor->forwardToEditor (5, 0.3f);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].listenerName, "a");
    EXPECT_EQ (log[1].listenerName, "b");
    EXPECT_FLOAT_EQ (log[0].normalised, 0.3f);
    EXPECT_EQ (log[0].plain, 0.0f);

    editor.reset();

    // With no editor nothing happens.
    processor->forwardToEditor (5, 0.4f);
    EXPECT_EQ (log.size(), 2u);
}

TEST_F (ProcessorGraph, EditorZoomComesFromTheSettings)
{
    // A settings file with zoom 2 is written before the processor is built, so the editor is
    // created at that zoom.
    ASSERT_TRUE (settingsFile().replaceWithText (settingsText ("<VALUE name=\"interface_zoom_factor\" val=\"2\"/>")));
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    EXPECT_EQ (editor->getWidth(), 2139);
    EXPECT_EQ (editor->getHeight(), 1364);
}

namespace
{
class FactoryEditor : public juce::AudioProcessorEditor
{
public:
    explicit FactoryEditor (OrvaneAudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (10, 10); }
};
} // namespace

TEST_F (ProcessorGraph, FactoriesReplaceTheStandIns)
{
    {
        RecordingPresetLibrary::Install install;
        auto processor = makeProcessor();
        ASSERT_NE (RecordingPresetLibrary::last, nullptr);
        EXPECT_EQ (processor->getPresetManager(), RecordingPresetLibrary::last);
        // The library's first scan is initialise's last step, run once.
        EXPECT_EQ (RecordingPresetLibrary::last->calls, std::vector<std::string> { "rescan" });
    }
    EXPECT_EQ (RecordingPresetLibrary::last, nullptr);

    OrvaneAudioProcessor::setEditorFactory ([] (OrvaneAudioProcessor& p) -> juce::AudioProcessorEditor* { return new FactoryEditor (p); });
    {
        auto processor = makeProcessor();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        EXPECT_NE (dynamic_cast<FactoryEditor*> (editor.get()), nullptr);
    }
    StandInEditor::install();

    // Installed again, the stand-ins are back.
    auto processor = makeProcessor();
    EXPECT_NE (dynamic_cast<StandInPresetManager*> (processor->getPresetManager()), nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_NE (dynamic_cast<StandInEditor*> (editor.get()), nullptr);
}

// Deleting through any of the processor's bases runs the whole teardown.
TEST_F (ProcessorGraph, DeletingThroughABaseRunsTheWholeTeardown)
{
    std::vector<std::string> steps;
    // release hands ownership to the caller, so the delete below is the only deletion. The
    // observer writes to steps, which outlives every processor made here.
    const auto watched = [&steps]
    {
        auto processor = makeProcessor();
        processor->teardownObserver = [&steps] (const char* step) { steps.push_back (step); };
        return processor.release();
    };

    // Each delete goes through a different base pointer. It reports all 11 teardown steps, as in
    // the order test, only if the processor's destructor runs through that base.
    delete static_cast<juce::VSTCallbackHandler*> (watched());
    EXPECT_EQ (steps.size(), 11u);
    EXPECT_EQ (steps.back(), "midiMessageProcessor deleted");

    steps.clear();
    delete static_cast<ZEKMessageListener*> (watched());
    EXPECT_EQ (steps.size(), 11u);

    steps.clear();
    delete static_cast<ZEKMessageBroadcaster*> (watched());
    EXPECT_EQ (steps.size(), 11u);
    // The settings file exists after these deletions, since teardown writes it.
    EXPECT_TRUE (settingsFile().existsAsFile());
}
} // namespace processor_graph_test
