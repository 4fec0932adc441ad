/*
 * Checks how the processor saves and restores its host state. getStateInformation writes a
 * stateinfo element framed by writeXmlBlob, holding the unsaved flag, the OSC enabled flag and
 * port, the interface contrast and an appleremote flag, plus a preset child written by the
 * library. setStateInformation applies each preset child in order, or else loads the current
 * program by UID, and only after that starts or stops the OSC server. The fixture installs a
 * RecordingPresetLibrary whose calls list holds each library call as text such as "read:a:1", so
 * tests compare the calls made after a given point.
 */
#include "app/OscServer.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKResult.h"
#include "tests/support/OscPeers.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

namespace processor_state_test
{
using namespace proctest;

namespace
{
class ProcessorState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetApplicationFiles();
        processor = makeProcessor();
    }

    // Stops the server after each test so its UDP port is not left bound for the next one.
    void TearDown() override
    {
        if (processor != nullptr)
            processor->getOscServerObject()->stop();
    }

    // Reaches the library through RecordingPresetLibrary::last, which these tests use as the one
    // built for this fixture's processor.
    RecordingPresetLibrary& library() { return *RecordingPresetLibrary::last; }
    OscServer& server() { return *processor->getOscServerObject(); }

    // Runs the save path and parses the block back with readXmlBlob; the tests check the result
    // against null before using it.
    std::unique_ptr<juce::XmlElement> writeState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return readXmlBlob (block.getData(), static_cast<int> (block.getSize()));
    }

    // Frames the XML text exactly as a save does before passing it to setStateInformation, so
    // cases can be written as plain XML. ASSERT_NE inside this void helper returns only from the
    // helper.
    void restore (const juce::String& xml)
    {
        const auto element = juce::parseXML (xml);
        ASSERT_NE (element, nullptr) << xml;
        juce::MemoryBlock block;
        writeXmlBlob (*element, block);
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Returns the library calls recorded from index start onward; tests take the size before an
    // action so that only that action's calls are compared.
    std::vector<std::string> callsAfter (std::size_t start) const
    {
        const auto& calls = RecordingPresetLibrary::last->calls;
        return { calls.begin() + static_cast<std::ptrdiff_t> (start), calls.end() };
    }

    // Declared before processor, so the recording library is installed before SetUp makes the
    // processor and is destroyed after it, since members are destroyed in reverse order.
    RecordingPresetLibrary::Install install;
    Processor processor;
};

// Keeps the element's own attribute order, so the tests check the order in which the saver writes
// attributes and not only which ones appear.
std::vector<std::string> attributeNames (const juce::XmlElement& e)
{
    std::vector<std::string> names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.push_back (e.getAttributeName (i).toStdString());
    return names;
}
} // namespace

TEST_F (ProcessorState, WrittenWithTheServerStopped)
{
    library().unsavedAnswer = true;
    const auto state = writeState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "stateinfo");
    // With the server stopped no oscport is written. The float contrast 0.2 appears in its full
    // double expansion.
    EXPECT_EQ (attributeNames (*state), (std::vector<std::string> { "currentprogramunsaved", "oscenabled", "interfacecontrast", "appleremote" }));
    EXPECT_EQ (state->getStringAttribute ("currentprogramunsaved"), "1");
    EXPECT_EQ (state->getStringAttribute ("oscenabled"), "0");
    EXPECT_EQ (state->getStringAttribute ("interfacecontrast"), "0.20000000298023223877");
    EXPECT_EQ (state->getStringAttribute ("appleremote"), "0");

    ASSERT_EQ (state->getNumChildElements(), 1);
    const auto* preset = state->getChildElement (0);
    EXPECT_EQ (preset->getTagName(), "Orvane_Preset");
    EXPECT_EQ (preset->getStringAttribute ("marker"), "written");
    // The preset child is whatever the library's write produced, and its marker attribute
    // identifies it.
    EXPECT_EQ (library().calls.back(), "write");
}

TEST_F (ProcessorState, WrittenWithTheServerRunning)
{
    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server().start (juce::String (port)), ZEKResult::oscServerStarted);

    const auto state = writeState();
    // A running server adds oscport right after oscenabled. unsavedAnswer is left at its default
    // here, and the flag reads 0.
    EXPECT_EQ (attributeNames (*state),
               (std::vector<std::string> { "currentprogramunsaved", "oscenabled", "oscport", "interfacecontrast", "appleremote" }));
    EXPECT_EQ (state->getStringAttribute ("currentprogramunsaved"), "0");
    EXPECT_EQ (state->getStringAttribute ("oscenabled"), "1");
    EXPECT_EQ (state->getStringAttribute ("oscport"), juce::String (port));
}

TEST_F (ProcessorState, WithoutACurrentPresetOnlyTheAttributesAreWritten)
{
    library().hasCurrentPreset = false;
    library().unsavedAnswer = true;

    // The block starts with stale bytes; the parse that follows shows the save replaced them with
    // a whole state.
    juce::MemoryBlock block ("stale", 5);
    processor->getStateInformation (block);
    const auto state = readXmlBlob (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getNumChildElements(), 0);
    // Without a current preset the unsaved flag is written as 0 even though the library would
    // answer true.
    EXPECT_EQ (state->getStringAttribute ("currentprogramunsaved"), "0");
    EXPECT_EQ (state->getStringAttribute ("oscenabled"), "0");

    // Restoring it changes only the OSC state.
    const int port = osctest::findFreeUdpPort();
    // Restoring a block without a preset makes no library calls, and its oscenabled of 0 stops the
    // server started just before.
    ASSERT_EQ (server().start (juce::String (port)), ZEKResult::oscServerStarted);
    const auto before = library().calls.size();
    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_TRUE (callsAfter (before).empty());
    EXPECT_FALSE (server().isRunning());
}

TEST_F (ProcessorState, PresetChildrenAreAppliedInOrderElseTheCurrentProgramIsLoaded)
{
    struct Case
    {
        const char* what;
        const char* xml;
        std::vector<std::string> calls;
    };

    // "read:marker:flag" is one preset read together with its unsaved flag, and "uid:X" loads
    // program X. Preset children match their tag in any case, other children are skipped, and
    // currentprogram is used only when no preset child exists, never when its text is error. The
    // root tag matches in any case, but attribute names must match exactly.
    const Case cases[] = {
        { "one preset", R"(<stateinfo currentprogramunsaved="1"><Orvane_Preset marker="a"/></stateinfo>)", { "read:a:1" } },
        { "two presets, both in order", R"(<stateinfo><Orvane_Preset marker="a"/><x/><orvane_preset marker="b"/></stateinfo>)",
          { "read:a:0", "read:b:0" } },
        { "no preset, a current program", R"(<stateinfo currentprogram="00ff"/>)", { "uid:00ff" } },
        { "a preset wins over the current program", R"(<stateinfo currentprogram="00ff"><Orvane_Preset marker="c"/></stateinfo>)",
          { "read:c:0" } },
        { "no preset, no current program", R"(<stateinfo/>)", {} },
        { "the text error means none", R"(<stateinfo currentprogram="error"/>)", {} },
        { "root tag in any case", R"(<STATEINFO currentprogram="11"/>)", { "uid:11" } },
        { "attribute names are exact", R"(<stateinfo CurrentProgram="11"/>)", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = library().calls.size();
        restore (c.xml);
        EXPECT_EQ (callsAfter (before), c.calls);
    }
}

TEST_F (ProcessorState, BooleansReadTheirFirstNonBlankCharacter)
{
    struct Case
    {
        const char* attribute;   // null: missing
        bool expected;
    };

    // Only the first non-blank character counts: y, Y, 1, t and T give true, so " yes" and "\t\ny"
    // are true. "x1", blanks, the empty string and a missing attribute give false.
    const Case cases[] = {
        { " yes", true }, { "Y", true }, { "1", true }, { "t", true }, { "True", true }, { "\t\ny", true },
        { "no", false }, { "0", false }, { "", false }, { "  ", false }, { "x1", false }, { nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute != nullptr ? c.attribute : "(missing)");
        juce::XmlElement state ("stateinfo");
        if (c.attribute != nullptr)
            state.setAttribute ("currentprogramunsaved", c.attribute);
        auto* preset = state.createNewChildElement ("Orvane_Preset");
        preset->setAttribute ("marker", "m");

        juce::MemoryBlock block;
        writeXmlBlob (state, block);
        const auto before = library().calls.size();
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // The unsaved flag reaches the library as the last part of the read call.
        EXPECT_EQ (callsAfter (before), std::vector<std::string> { std::string ("read:m:") + (c.expected ? "1" : "0") });
    }
}

TEST_F (ProcessorState, RoundTripRestartsTheServerOnItsPortAfterTheSound)
{
    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server().start (juce::String (port)), ZEKResult::oscServerStarted);
    juce::MemoryBlock block;
    // The saved block records the port the server runs on now.
    processor->getStateInformation (block);

    // The server now runs elsewhere.
    int otherPort = osctest::findFreeUdpPort();
    // findFreeUdpPort can return the same port again, so the loop repeats until it gets a
    // different one.
    while (otherPort == port)
        otherPort = osctest::findFreeUdpPort();
    server().stop();
    ASSERT_EQ (server().start (juce::String (otherPort)), ZEKResult::oscServerStarted);

    // While the sound is read the server is still as it was: the OSC step
    // comes after the sound.
    juce::String portDuringRead;
    bool runningDuringRead = false;
    // onRead runs during the preset read and records the server's state at that moment.
    library().onRead = [&]
    {
        portDuringRead = server().getPort();
        runningDuringRead = server().isRunning();
    };

    const auto before = library().calls.size();
    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    library().onRead = nullptr;

    EXPECT_EQ (callsAfter (before), std::vector<std::string> { "read:written:0" });
    EXPECT_EQ (portDuringRead, juce::String (otherPort));
    EXPECT_TRUE (runningDuringRead);
    EXPECT_TRUE (server().isRunning());
    // After the restore the server runs again on the saved port, not the one it moved to.
    EXPECT_EQ (server().getPort(), juce::String (port));

    // Values sent to the restored port arrive.
    ASSERT_EQ (osctest::runOscSend (port, { "/AdsrEnv1/Attack", "f", "0.125" }), 0);
    // runOscSend returns 0 once sent; the value is applied on the message thread, so pumpMessages
    // runs until parameter 3 reads 0.125.
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return processor->getParameter (3) == 0.125f; }));
}

TEST_F (ProcessorState, OscEnabledFalseStopsAndAMissingPortKeepsTheServerAsItIs)
{
    const int port = osctest::findFreeUdpPort();

    struct Case
    {
        const char* what;
        bool runningBefore;
        juce::String attributes;
        bool runningAfter;
    };

    // oscenabled is read like the other booleans, so n is false and yes is true. Enabled without
    // oscport leaves the server as it was. A port text of 70000, beyond the UDP range, leaves it
    // stopped even though it was running before.
    const Case cases[] = {
        { "disabled stops a running server", true, "oscenabled=\"0\"", false },
        { "missing counts as disabled", true, "", false },
        { "disabled leaves a stopped server stopped", false, "oscenabled=\"n\"", false },
        { "enabled without a port keeps it running", true, "oscenabled=\"1\"", true },
        { "enabled without a port keeps it stopped", false, "oscenabled=\"yes\"", false },
        { "enabled with a port starts it", false, "oscenabled=\"1\" oscport=\"" + juce::String (port) + "\"", true },
        { "a bad port text leaves it stopped", true, "oscenabled=\"1\" oscport=\"70000\"", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a stopped server and starts it on port only when runningBefore is
        // set.
        server().stop();
        if (c.runningBefore)
        {
            ASSERT_EQ (server().start (juce::String (port)), ZEKResult::oscServerStarted);
        }

        restore ("<stateinfo " + c.attributes + "/>");
        EXPECT_EQ (server().isRunning(), c.runningAfter);
    }
}

TEST_F (ProcessorState, ABusyPortLeavesTheServerStoppedWithItsErrorLine)
{
    const int busyPort = osctest::findFreeUdpPort();
    osctest::ChildProcess dump ({ "oscdump", "-L", std::to_string (busyPort) }, true);
    ASSERT_TRUE (dump.isStarted());
    // The restore must find busyPort already taken by oscdump, so the test waits until that port
    // is bound.
    ASSERT_TRUE (osctest::waitForUdpPortBound (busyPort));

    ASSERT_EQ (server().start (juce::String (osctest::findFreeUdpPort())), ZEKResult::oscServerStarted);
    const auto before = library().calls.size();
    {
        // The failed start writes its error to standard error, which this capture collects.
        osctest::StderrCapture errors;
        restore ("<stateinfo oscenabled=\"1\" oscport=\"" + juce::String (busyPort) + "\"><Orvane_Preset marker=\"s\"/></stateinfo>");
        EXPECT_FALSE (errors.text().empty());
    }
    EXPECT_FALSE (server().isRunning());
    // The sound was still restored.
    EXPECT_EQ (callsAfter (before), std::vector<std::string> { "read:s:0" });
    dump.stop();
}

TEST_F (ProcessorState, BadBlocksChangeNothing)
{
    const int port = osctest::findFreeUdpPort();
    ASSERT_EQ (server().start (juce::String (port)), ZEKResult::oscServerStarted);

    // Builds a framed block by hand from a magic number, the text's UTF-8 length adjusted by
    // lengthDelta, the text and a zero byte, so that each case can break one part of the frame.
    const auto blob = [] (const juce::String& text, uint32_t magic = 0x21324356u, int lengthDelta = 0)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (magic));
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + lengthDelta);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    // Every bad case carries oscenabled of 0 as far as it reaches, so accepting any of them would
    // stop the running server.
    const juce::String stopping = R"(<stateinfo oscenabled="0"><Orvane_Preset/></stateinfo>)";
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // The cut cases keep the full length field but end early: 30 bytes end inside the root's
    // attributes, and 8 + 35 bytes, 8 being the magic and length fields, end inside the preset. A
    // DOCTYPE, another root tag and 100 nested stateinfo elements are refused as well.
    const Case cases[] = {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (blob (stopping).getData(), 8) },
        { "wrong magic", blob (stopping, 0x12345678u) },
        { "length field 0", blob (stopping, 0x21324356u, -static_cast<int> (stopping.getNumBytesAsUTF8())) },
        { "DOCTYPE", blob ("<!DOCTYPE stateinfo [<!ENTITY e \"x\">]>" + stopping) },
        { "text that does not parse", blob ("<stateinfo oscenabled=\"0\"><Orvane_Preset></stateinfo>") },
        { "length beyond the block, cut in the root's attributes", juce::MemoryBlock (blob (stopping).getData(), 30) },
        { "length beyond the block, cut in the preset", juce::MemoryBlock (blob (stopping).getData(), 8 + 35) },
        { "another root", blob (R"(<Orvane_Preset oscenabled="0"><Orvane_Preset/></Orvane_Preset>)") },
        { "nested too deep", blob (juce::String::repeatedString ("<stateinfo oscenabled=\"0\">", 100)) },
    };

    const auto before = library().calls.size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_TRUE (server().isRunning());
        EXPECT_EQ (server().getPort(), juce::String (port));
    }
    // A null pointer with a size, and a negative size with real data, change nothing either.
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (blob (stopping).getData(), -5);
    EXPECT_TRUE (server().isRunning());
    EXPECT_TRUE (callsAfter (before).empty());

    // The good block does what the bad ones did not.
    const auto good = blob (stopping);
    // The same frame left whole is accepted and stops the server, so each bad case was refused for
    // its own fault.
    processor->setStateInformation (good.getData(), static_cast<int> (good.getSize()));
    EXPECT_FALSE (server().isRunning());
}

TEST (ProcessorStateStandIn, TheStandInWritesABlankPresetAndRestoresItsSound)
{
    resetApplicationFiles();
    auto processor = makeProcessor();
    // No recording library is installed here, so the preset manager is a StandInPresetManager,
    // which has already applied its sound once.
    auto* library = dynamic_cast<StandInPresetManager*> (processor->getPresetManager());
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (library->getNumSoundsApplied(), 1);   // the first scan

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto state = readXmlBlob (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (state, nullptr);
    // It reports the current program as unsaved and writes a preset whose info names it blank,
    // with its UID and version 2.0.
    EXPECT_EQ (state->getStringAttribute ("currentprogramunsaved"), "1");
    const auto* preset = state->getChildByName ("Orvane_Preset");
    ASSERT_NE (preset, nullptr);
    const auto* info = preset->getChildByName ("info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getStringAttribute ("name"), "blank");
    EXPECT_EQ (info->getStringAttribute ("UID"), StandInPresetManager::blankUid);
    EXPECT_EQ (info->getStringAttribute ("version"), "2.0");

    // A changed value comes back to the blank sound on restore.
    processor->setParameter (3, 0.9f);
    // Restoring applies the sound a second time and puts parameter 3 back from 0.9 to 0.0.
    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (library->getNumSoundsApplied(), 2);
    EXPECT_EQ (processor->getParameter (3), 0.0f);   // envelope 1 attack of the blank sound

    // Its UID loads the sound, any other does nothing.
    processor->setParameter (3, 0.9f);
    // An unknown UID leaves 0.9 in place and is not counted; the blank UID loads the sound and
    // brings the count to 3.
    library->loadPresetByUid ("0123");
    EXPECT_EQ (processor->getParameter (3), 0.9f);
    library->loadPresetByUid (StandInPresetManager::blankUid);
    EXPECT_EQ (processor->getParameter (3), 0.0f);
    EXPECT_EQ (library->getNumSoundsApplied(), 3);
}
} // namespace processor_state_test
