/*
 * Tests MIDI learn, the mapping operations and the shared global mapping file of a
 * MidiMessageProcessor, driven through ProcessorFixture. The helpers here look up parameter
 * indexes, build and unpack stored envelopes (a four-byte tag, a little-endian 32-bit length, the
 * text, then two zero bytes), capture stderr through a pipe and lower the process's file size
 * limit. A test typically changes mappings and then checks the returned code, the queued messages,
 * the live per-controller lists, the global set and the file write count from TestSeam. restart()
 * reloads the processor from the file, so whatever a test sees after it shows what was saved.
 */
#include "tests/engine/MidiTestSupport.h"

#include "framework/AtomicFile.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterLayout.h"
#include "framework/XmlBlob.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace cc_mapping_test
{
using namespace miditest;

namespace
{
// Parameter indexes named as the file names them.
int voiceParameter (int moduleType, int instance, const char* name)
{
    // Each index is resolved by name for the Voice program type.
    return getGlobalParameterIndex (ProgramType::Voice, moduleType, instance, name);
}

// These constants are set during static initialisation, before any test runs, so
// getGlobalParameterIndex has to work at that point.
const int attack1 = voiceParameter (ModuleType::AdsrEnvelope, 1, "Attack");    // 3
const int decay1 = voiceParameter (ModuleType::AdsrEnvelope, 1, "Decay");      // 4
const int sustain1 = voiceParameter (ModuleType::AdsrEnvelope, 1, "Sustain");  // 5
const int release1 = voiceParameter (ModuleType::AdsrEnvelope, 1, "Release");  // 6

// Captures what is written to stderr (fd 2) through a pipe, which no file
// size limit applies to.
class StderrCapture
{
public:
    // stderr is flushed before fd 2 is redirected, so text already buffered goes to the real
    // stderr and not into the capture. fd 2 is duplicated so it can be put back later. If pipe()
    // fails, fd 2 stays as it was and the captured text comes back empty.
    StderrCapture()
    {
        std::fflush (stderr);
        saved = ::dup (2);
        if (::pipe (fds) == 0)
            ::dup2 (fds[1], 2);
    }

    // If finish() was never called, for example because an ASSERT left the scope early, the
    // destructor still puts fd 2 back.
    ~StderrCapture() { finish(); }

    // The first call restores fd 2 and reads the pipe. It then sets saved to -1, so every later
    // call just returns the same text.
    std::string finish()
    {
        if (saved >= 0)
        {
            // stderr is flushed again so stdio-buffered output reaches the pipe. Restoring fd 2
            // and then closing fds[1] removes the last write end of the pipe, so the read loop
            // below stops at end of file instead of waiting.
            std::fflush (stderr);
            ::dup2 (saved, 2);
            ::close (saved);
            ::close (fds[1]);
            saved = -1;

            // The pipe is read only after the capture ends, so anything written while capturing
            // has to fit in the pipe's own buffer for those writes to complete.
            char buffer[4096];
            ssize_t n;
            while ((n = ::read (fds[0], buffer, sizeof (buffer))) > 0)
                text.append (buffer, static_cast<std::size_t> (n));
            ::close (fds[0]);
        }
        return text;
    }

private:
    int saved = -1;
    int fds[2] = { -1, -1 };
    std::string text;
};

// Counts newline characters, so a last line with no newline is not counted. The tests use this as
// the number of messages reported.
int countLines (const std::string& text)
{
    return static_cast<int> (std::count (text.begin(), text.end(), '\n'));
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit
{
public:
    // With SIGXFSZ ignored, a write past the limit fails under POSIX with an error instead of
    // killing the test process.
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        // Only the soft limit is changed; the hard limit copied from `previous` stays as it was.
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    // Puts the limit back first and then the handler, the reverse of construction.
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// The XML text inside a stored envelope.
juce::String blobText (const juce::MemoryBlock& block)
{
    // A block needs at least the 8-byte header and one more byte; anything shorter gives an empty
    // string.
    if (block.getSize() < 9)
        return {};
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // The length is little-endian in bytes 4..7, so 0x13 0 0 0 means 19 characters. The top byte
    // is widened to uint32 before the 24-bit shift so that the shift does not run into the sign
    // bit of a promoted int.
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t> (bytes[7]) << 24);
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (length));
}

// An envelope around any text, well-formed or not.
juce::MemoryBlock rawBlob (const std::string& text)
{
    juce::MemoryBlock block;
    const uint32_t length = static_cast<uint32_t> (text.size());
    // The length is split little-endian after the tag, so 300 characters give the bytes 0x2c 0x01
    // 0 0.
    const uint8_t header[8] = { 'V', 'C', '2', '!', static_cast<uint8_t> (length & 0xff), static_cast<uint8_t> ((length >> 8) & 0xff),
                                static_cast<uint8_t> ((length >> 16) & 0xff), static_cast<uint8_t> (length >> 24) };
    block.append (header, 8);
    // The text is copied as it is, so a test can store malformed XML or XML the reader must
    // refuse.
    block.append (text.data(), text.size());
    // Two zero bytes follow the text; the file-format test expects a zero at offset 8 + length.
    const uint8_t tail[2] = { 0, 0 };
    block.append (tail, 2);
    return block;
}

std::vector<CCMappingEntry> liveMappings (MidiMessageProcessor& p)
{
    std::vector<CCMappingEntry> all;
    // Walks controllers 0..127 in order, so when two snapshots are compared, both the order and
    // the content of the entries have to match.
    for (int c = 0; c < 128; ++c)
        for (const auto& e : p.getMappingList (c))
            all.push_back (e);
    return all;
}

std::string describe (const std::vector<CCMappingEntry>& entries)
{
    std::string s;
    for (const auto& e : entries)
        s += "{cc " + std::to_string (e.controller) + " p " + std::to_string (e.parameter) + " " + std::to_string (e.min)
             + ".." + std::to_string (e.max) + " s" + std::to_string (e.scope) + "} ";
    return s;
}

// Integer fields are compared exactly and float fields with EXPECT_FLOAT_EQ, which allows a few
// ULPs.
void expectMessage (const MessageData& m, int32_t type, int int1, int int2, float f1, float f2, int int3)
{
    EXPECT_EQ (m.type, type);
    EXPECT_EQ (m.intParam1, int1);
    EXPECT_EQ (m.intParam2, int2);
    EXPECT_FLOAT_EQ (m.floatParam1, f1);
    EXPECT_FLOAT_EQ (m.floatParam2, f2);
    EXPECT_EQ (m.intParam3, int3);
}

// Leaves out note-on and note-off messages, so only mapping-related and other messages remain for
// the checks.
std::vector<MessageData> mappingMessages (const ProcessorFixture& f)
{
    std::vector<MessageData> out;
    for (const auto& m : f.queuedMessages())
        if (m.type != ZEKMessageType::msgNoteOn && m.type != ZEKMessageType::msgNoteOff)
            out.push_back (m);
    return out;
}

void moveController (MidiMessageProcessor& p, int controller, int value)
{
    // Sends one three-byte control change with status 0xb0 (channel 1) at position 0 of the
    // buffer.
    p.processMidiBuffer (makeBuffer ({ { 0, { 0xb0, static_cast<uint8_t> (controller), static_cast<uint8_t> (value) } } }), 0, 32);
}
} // namespace

//==============================================================================
// MIDI learn

TEST (MidiLearn, ArmedTargetFollowsTheControllerMovedLast)
{
    // Learning is switched on before the target is set, because setLearning(true) clears any
    // target.
    ProcessorFixture f;
    EXPECT_EQ (f->setLearning (true), 0);
    EXPECT_EQ (f->setLearnTarget (12), 0);

    moveController (*f, 20, 10);
    {
        const auto messages = mappingMessages (f);
        ASSERT_EQ (messages.size(), 1u);
        // The added message carries the target parameter, the controller, the range 0..1 and scope
        // 1.
        expectMessage (messages[0], ZEKMessageType::msgMappingAdded, 12, 20, 0.0f, 1.0f, 1);
    }
    ASSERT_EQ (f->getMappingList (20).size(), 1);
    EXPECT_EQ (f->getMappingList (20)[0], entry (20, 12, 0.0f, 1.0f, 1));

    // The same controller moving on adds nothing; its mapping acts at once.
    f.clearRecords();
    // Each further move on controller 20 sends one mapped-value message straight away and no
    // mapping message.
    moveController (*f, 20, 64);
    moveController (*f, 20, 65);
    EXPECT_TRUE (mappingMessages (f).empty());
    EXPECT_EQ (f->getMappingList (20).size(), 1);
    EXPECT_EQ (ofType (f.directMessages(), ZEKMessageType::msgMappedControllerValue).size(), 2u);

    // Another controller takes the mapping over.
    f.clearRecords();
    moveController (*f, 21, 1);
    const auto messages = mappingMessages (f);
    ASSERT_EQ (messages.size(), 2u);
    // The old pair is removed before the new pair is added, and the removal message carries a
    // range of 0..0.
    expectMessage (messages[0], ZEKMessageType::msgMappingRemoved, 12, 20, 0.0f, 0.0f, 1);
    expectMessage (messages[1], ZEKMessageType::msgMappingAdded, 12, 21, 0.0f, 1.0f, 1);
    EXPECT_TRUE (f->getMappingList (20).isEmpty());
    ASSERT_EQ (f->getMappingList (21).size(), 1);
    EXPECT_EQ (f->getMappingList (21)[0], entry (21, 12, 0.0f, 1.0f, 1));

    // The starting value 0 is not the expected 21, so the check shows that getCCForParam wrote its
    // output.
    int controller = 0;
    EXPECT_EQ (f->getCCForParam (12, &controller), 0);
    EXPECT_EQ (controller, 21);

    // The learned mapping acts on the very message that created it.
    EXPECT_EQ (ofType (f.directMessages(), ZEKMessageType::msgMappedControllerValue).size(), 1u);
}

TEST (MidiLearn, NothingHappensWithoutATargetOrWithLearningOff)
{
    ProcessorFixture f;

    // The target is set while learning is still off, so the move that follows learns nothing.
    f->setLearnTarget (12);
    moveController (*f, 20, 10);   // learning off
    // Switching learning on resets the target to -1, so the second move learns nothing either.
    f->setLearning (true);         // clears the target
    EXPECT_EQ (f->getLearnTarget(), -1);
    moveController (*f, 20, 10);

    EXPECT_TRUE (mappingMessages (f).empty());
    EXPECT_TRUE (liveMappings (*f).empty());

    f->setLearnTarget (12);
    // Switching learning off also resets the target.
    f->setLearning (false);
    EXPECT_EQ (f->getLearnTarget(), -1);
    EXPECT_FALSE (f->isLearning());
}

TEST (MidiLearn, BadControllersAndTargetsAreRefused)
{
    ProcessorFixture f;
    f->setLearning (true);
    // A refused target leaves the previous target of -1 in place.
    EXPECT_EQ (f->setLearnTarget (650), ZEKResult::parameterIndexOutOfRange);
    EXPECT_EQ (f->setLearnTarget (-2), ZEKResult::parameterIndexOutOfRange);
    EXPECT_EQ (f->getLearnTarget(), -1);

    f->setLearnTarget (12);
    // learn() takes the controller directly and accepts only 0..127.
    EXPECT_EQ (f->learn (128), ZEKResult::controllerOutOfRange);
    EXPECT_EQ (f->learn (-1), ZEKResult::controllerOutOfRange);
    EXPECT_TRUE (liveMappings (*f).empty());
    EXPECT_TRUE (mappingMessages (f).empty());
}

// The rule in the first comment: after removeMapping has cleared the last learned controller,
// learning the same target again adds a mapping without removing the one that is still live.
TEST (MidiLearn, AfterARemovalTheSameTargetLearnsWithoutRemovingAgain)
{
    // T = L with K = -1: the old mapping is not looked for, so a second live
    // entry is added next to one that survived elsewhere.
    ProcessorFixture f;
    f->setLearning (true);
    f->setLearnTarget (12);
    // This makes 20 the last learned controller for target 12.
    moveController (*f, 20, 1);

    juce::Array<CCMappingEntry> preset;
    preset.add (entry (20, 12));
    preset.add (entry (22, 30));
    f->replaceMappings (preset);
    f->removeMapping (22, 30);   // clears the last learned controller
    f.clearRecords();

    // Only an add message comes, so parameter 12 ends up with live entries on both 20 and 25.
    moveController (*f, 25, 1);
    const auto messages = mappingMessages (f);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].type, ZEKMessageType::msgMappingAdded);
    EXPECT_EQ (f->getMappingList (20).size(), 1);
    EXPECT_EQ (f->getMappingList (25).size(), 1);
}

TEST (MidiLearn, LearningAGlobalMappingOnTheAudioThreadLeavesTheFileToTheMessageThread)
{
    ProcessorFixture f;
    // Two global mappings, Attack 1 on controller 30 and Decay 1 on controller 32.
    f.writeMappingFile (mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="30")",
                                       R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Decay" cc="32")" }));
    f.restart();
    ASSERT_EQ (f->getGlobalMappings().size(), 2u);

    const auto before = f.readMappingFile();
    // The baseline count from TestSeam, so the test can check whether a write happened and how
    // many there were.
    const int writesBefore = MidiMessageProcessor::TestSeam::numFileWrites (*f);

    // Two global mappings learned away in one go: two save requests.
    std::thread audio ([&]
    {
        // The marker makes this thread count as the audio thread, so the file must not be written
        // from here; the checks after join() confirm that.
        const AudioThreadMarker audioThread;
        f->setLearning (true);
        f->setLearnTarget (attack1);
        moveController (*f, 31, 5);
        f->setLearnTarget (decay1);
        moveController (*f, 33, 5);
    });
    audio.join();

    // The global set has already changed in memory, but neither the write count nor the file bytes
    // have moved.
    EXPECT_TRUE (f->getGlobalMappings().empty());
    EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (*f), writesBefore);
    EXPECT_EQ (f.readMappingFile(), before);

    const auto messages = mappingMessages (f);   // drains the FIFO: the save runs here
    // Four messages come in learning order, each removal of a scope-0 mapping before the scope-1
    // mapping that replaces it.
    ASSERT_EQ (messages.size(), 4u);
    expectMessage (messages[0], ZEKMessageType::msgMappingRemoved, attack1, 30, 0.0f, 0.0f, 0);
    expectMessage (messages[1], ZEKMessageType::msgMappingAdded, attack1, 31, 0.0f, 1.0f, 1);
    expectMessage (messages[2], ZEKMessageType::msgMappingRemoved, decay1, 32, 0.0f, 0.0f, 0);
    expectMessage (messages[3], ZEKMessageType::msgMappingAdded, decay1, 33, 0.0f, 1.0f, 1);

    // The two requests were written once, with the latest global set.
    EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (*f), writesBefore + 1);
    // Both learned mappings have scope 1, so the saved global set is empty and the file holds only
    // the root element.
    EXPECT_EQ (blobText (f.readMappingFile()), "<Orvane_CCMapping/>");

    // A restart finds no global mapping left.
    f.restart();
    EXPECT_TRUE (liveMappings (*f).empty());
}

TEST (MidiLearn, ASaveStillPendingIsWrittenWhenTheProcessorCloses)
{
    ProcessorFixture f;
    f.writeMappingFile (mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="30")" }));
    f.restart();

    std::thread audio ([&]
    {
        const AudioThreadMarker audioThread;
        f->setLearning (true);
        f->setLearnTarget (attack1);
        moveController (*f, 31, 5);
    });
    audio.join();

    // Destroying the processor writes the save that was still pending.
    f.processor.reset();   // before the message thread saw the request
    EXPECT_EQ (blobText (f.readMappingFile()), "<Orvane_CCMapping/>");
    // A new processor is created so the fixture still holds one when the test ends.
    f.processor = std::make_unique<MidiMessageProcessor> (nullptr, f.rootFolder());
}

//==============================================================================
// Mapping operations

namespace
{
// Globals: Release 1 on 7, Attack 1 on 9, Decay 1 on 12. Then the preset's
// mapping of Sustain 1 on 7 replaces the global ones of controller 7.
void makeBaseState (ProcessorFixture& f)
{
    // The three global mappings that every operation row starts from.
    f.writeMappingFile (mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Release" cc="7")",
                                       R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="9")",
                                       R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Decay" cc="12")" }));
    f.restart();

    juce::Array<CCMappingEntry> preset;
    preset.add (entry (7, sustain1));
    // The preset entry on 7 pushes Release 1 out of controller 7's live list. The global set
    // itself keeps all three entries.
    f->replaceMappings (preset);
    // Records are cleared so each row sees only the messages its own operation produced.
    f.clearRecords();
}

// One row per operation: the call, its expected result, the queued messages in order, whether the
// write count should rise, and an optional extra check that is skipped when null.
struct OperationRow
{
    const char* name;
    std::function<long (MidiMessageProcessor&)> operation;
    long result;
    std::vector<MessageData> messages;
    bool fileWritten;
    std::function<void (ProcessorFixture&)> check;
};

// Any field not passed is zero, which matches removal messages and replace messages.
MessageData message (int32_t type, int int1, int int2, float f1 = 0.0f, float f2 = 0.0f, int int3 = 0)
{
    MessageData m;
    m.type = type;
    m.intParam1 = int1;
    m.intParam2 = int2;
    m.floatParam1 = f1;
    m.floatParam2 = f2;
    m.intParam3 = int3;
    return m;
}

// Counts matching entries, so a duplicated pair shows up as 2.
int countOf (const std::vector<CCMappingEntry>& list, int controller, int parameter)
{
    return static_cast<int> (std::count_if (list.begin(), list.end(), [=] (const CCMappingEntry& e)
                                            { return e.controller == controller && e.parameter == parameter; }));
}

// From these rows: changes to scope-1 entries are announced but leave the file alone; range
// changes to global entries write the file and send no message; a missing pair is a silent 0 for
// range and remove, but noMapping for scope.
std::vector<OperationRow> operationRows()
{
    return {
        { "range of a preset mapping announces it and leaves the file",
          [] (MidiMessageProcessor& p) { return p.setMappingRange (7, sustain1, 0.25f, 0.75f); }, 0,
          { message (ZEKMessageType::msgMappingRangeChanged, sustain1, 7, 0.25f, 0.75f, 1) }, false,
          [] (ProcessorFixture& f) { EXPECT_EQ (f->getMappingList (7)[0], entry (7, sustain1, 0.25f, 0.75f, 1)); } },

        { "range of a global mapping rewrites the file silently",
          [] (MidiMessageProcessor& p) { return p.setMappingRange (9, attack1, 0.25f, 0.75f); }, 0, {}, true,
          [] (ProcessorFixture& f)
          {
              EXPECT_EQ (f->getMappingList (9)[0], entry (9, attack1, 0.25f, 0.75f, 0));
              f.restart();
              EXPECT_EQ (f->getMappingList (9)[0], entry (9, attack1, 0.25f, 0.75f, 0));
          } },

        { "reversed range is accepted",
          [] (MidiMessageProcessor& p) { return p.setMappingRange (7, sustain1, 0.8f, 0.2f); }, 0,
          { message (ZEKMessageType::msgMappingRangeChanged, sustain1, 7, 0.8f, 0.2f, 1) }, false, nullptr },

        { "range of a missing pair does nothing",
          [] (MidiMessageProcessor& p) { return p.setMappingRange (7, attack1, 0.1f, 0.2f); }, 0, {}, false, nullptr },

        { "scope 0 twice keeps one global copy",
          [] (MidiMessageProcessor& p)
          {
              // The call is made twice; each call sends a message, yet the global set ends with
              // one copy.
              p.setMappingScope (7, sustain1, 0, 0.1f, 0.9f);
              return p.setMappingScope (7, sustain1, 0, 0.1f, 0.9f);
          },
          0,
          { message (ZEKMessageType::msgMappingScopeChanged, sustain1, 7, 0.1f, 0.9f, 0),
            message (ZEKMessageType::msgMappingScopeChanged, sustain1, 7, 0.1f, 0.9f, 0) },
          true,
          [] (ProcessorFixture& f)
          {
              EXPECT_EQ (countOf (f->getGlobalMappings(), 7, sustain1), 1);
              // The range passed changes no entry.
              EXPECT_EQ (f->getMappingList (7)[0], entry (7, sustain1, 0.0f, 1.0f, 0));
              // After a restart both the global set and the live list hold exactly one entry,
              // which shows what was saved.
              f.restart();
              EXPECT_EQ (countOf (f->getGlobalMappings(), 7, sustain1), 1);
              EXPECT_EQ (countOf (liveMappings (*f), 7, sustain1), 1);
          } },

        { "scope 1 takes a mapping out of the global set",
          [] (MidiMessageProcessor& p) { return p.setMappingScope (9, attack1, 1, 0.0f, 1.0f); }, 0,
          { message (ZEKMessageType::msgMappingScopeChanged, attack1, 9, 0.0f, 1.0f, 1) }, true,
          [] (ProcessorFixture& f)
          {
              EXPECT_EQ (countOf (f->getGlobalMappings(), 9, attack1), 0);
              // Moving to scope 1 keeps the live entry and only drops it from the global set.
              EXPECT_EQ (f->getMappingList (9)[0].scope, 1);
          } },

        { "scope of a missing pair is refused",
          [] (MidiMessageProcessor& p) { return p.setMappingScope (7, attack1, 0, 0.0f, 1.0f); },
          ZEKResult::noMapping, {}, false,
          [] (ProcessorFixture& f) { EXPECT_EQ (f->getGlobalMappings().size(), 3u); } },

        { "removing a missing pair does nothing",
          [] (MidiMessageProcessor& p) { return p.removeMapping (7, attack1); }, 0, {}, false, nullptr },

        { "removing a preset mapping",
          [] (MidiMessageProcessor& p) { return p.removeMapping (7, sustain1); }, 0,
          { message (ZEKMessageType::msgMappingRemoved, sustain1, 7, 0.0f, 0.0f, 1) }, false,
          [] (ProcessorFixture& f)
          {
              // Starts at 0, so the -1 that follows shows the table entry for the parameter was
              // cleared.
              int c = 0;
              f->getCCForParam (sustain1, &c);
              EXPECT_EQ (c, -1);
              EXPECT_TRUE (f->getMappingList (7).isEmpty());
          } },

        { "removing a global mapping rewrites the file",
          [] (MidiMessageProcessor& p) { return p.removeMapping (9, attack1); }, 0,
          { message (ZEKMessageType::msgMappingRemoved, attack1, 9, 0.0f, 0.0f, 0) }, true,
          [] (ProcessorFixture& f)
          {
              EXPECT_EQ (countOf (f->getGlobalMappings(), 9, attack1), 0);
              f.restart();
              EXPECT_TRUE (f->getMappingList (9).isEmpty());
          } },

        { "replacing with another preset brings the global mappings of 7 back",
          [] (MidiMessageProcessor& p) { return p.replaceMappings ({}); }, 0,
          { message (ZEKMessageType::msgMappingsReplaced, 0, 0) }, false,
          [] (ProcessorFixture& f)
          {
              // Replacing with an empty preset brings back the global Release mapping of
              // controller 7 at scope 0.
              ASSERT_EQ (f->getMappingList (7).size(), 1);
              EXPECT_EQ (f->getMappingList (7)[0], entry (7, release1, 0.0f, 1.0f, 0));
          } },
    };
}
} // namespace

TEST (CCMappingOperations, ReplacingKeepsTheGlobalMappingsOfControllersThePresetDoesNotUse)
{
    // Checks the state that makeBaseState leaves behind.
    ProcessorFixture f;
    makeBaseState (f);

    ASSERT_EQ (f->getMappingList (7).size(), 1);
    EXPECT_EQ (f->getMappingList (7)[0], entry (7, sustain1, 0.0f, 1.0f, 1));
    ASSERT_EQ (f->getMappingList (9).size(), 1);
    EXPECT_EQ (f->getMappingList (9)[0], entry (9, attack1, 0.0f, 1.0f, 0));
    ASSERT_EQ (f->getMappingList (12).size(), 1);
    EXPECT_EQ (f->getGlobalMappings().size(), 3u);   // the global set itself is untouched

    // The parameter table no longer gives a controller for Release 1, although the global set
    // still holds that mapping.
    int controller = 0;
    f->getCCForParam (release1, &controller);
    EXPECT_EQ (controller, -1);
    f->getCCForParam (sustain1, &controller);
    EXPECT_EQ (controller, 7);
}

TEST (CCMappingOperations, Table)
{
    // Every row gets a fresh fixture and base state, because operations change both the lists and
    // the file.
    for (const auto& row : operationRows())
    {
        SCOPED_TRACE (row.name);
        ProcessorFixture f;
        makeBaseState (f);
        const auto fileBefore = f.readMappingFile();
        const int writesBefore = MidiMessageProcessor::TestSeam::numFileWrites (*f);

        EXPECT_EQ (row.operation (*f), row.result);

        // The queued messages must match the expected ones in number and in order.
        const auto messages = f.queuedMessages();
        ASSERT_EQ (messages.size(), row.messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            const auto& m = row.messages[i];
            expectMessage (messages[i], m.type, m.intParam1, m.intParam2, m.floatParam1, m.floatParam2, m.intParam3);
        }

        // Only checks whether the count rose, not by how much.
        EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (*f) > writesBefore, row.fileWritten);
        // When no write is expected, the file must stay byte for byte the same.
        if (! row.fileWritten)
        {
            EXPECT_EQ (f.readMappingFile(), fileBefore);
        }

        if (row.check)
            row.check (f);
    }
}

TEST (CCMappingOperations, BadArgumentsChangeNothing)
{
    struct Row
    {
        const char* name;
        std::function<long (MidiMessageProcessor&)> call;
        long expected;
    };
    // A NaN bound has to be refused; all ordered comparisons with NaN are false.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        { "range min below 0", [] (MidiMessageProcessor& p) { return p.setMappingRange (9, attack1, -0.1f, 1.0f); }, ZEKResult::mappingRangeOutOfBounds },
        { "range max above 1", [] (MidiMessageProcessor& p) { return p.setMappingRange (9, attack1, 0.0f, 1.5f); }, ZEKResult::mappingRangeOutOfBounds },
        { "range NaN", [nan] (MidiMessageProcessor& p) { return p.setMappingRange (9, attack1, nan, 1.0f); }, ZEKResult::mappingRangeOutOfBounds },
        { "range, controller 128", [] (MidiMessageProcessor& p) { return p.setMappingRange (128, attack1, 0.0f, 1.0f); }, ZEKResult::controllerOutOfRange },
        { "scope, controller -1", [] (MidiMessageProcessor& p) { return p.setMappingScope (-1, attack1, 1, 0.0f, 1.0f); }, ZEKResult::controllerOutOfRange },
        { "remove, controller 128", [] (MidiMessageProcessor& p) { return p.removeMapping (128, attack1); }, ZEKResult::controllerOutOfRange },
        { "learn, controller 200", [] (MidiMessageProcessor& p) { return p.learn (200); }, ZEKResult::controllerOutOfRange },
        { "param for controller 128", [] (MidiMessageProcessor& p) { int x; float a, b; return p.getParamForCC (128, &x, &a, &b); }, ZEKResult::controllerOutOfRange },
        { "mapping for parameter 650", [] (MidiMessageProcessor& p) { int c, s; float a, b; return p.getMappingForParam (650, &c, &a, &b, &s); }, ZEKResult::parameterIndexOutOfRange },
        { "mapping for parameter -1", [] (MidiMessageProcessor& p) { int c, s; float a, b; return p.getMappingForParam (-1, &c, &a, &b, &s); }, ZEKResult::parameterIndexOutOfRange },
        { "mapping for an unmapped parameter", [] (MidiMessageProcessor& p) { int c, s; float a, b; return p.getMappingForParam (100, &c, &a, &b, &s); }, ZEKResult::noMapping },
        { "param for an unused controller", [] (MidiMessageProcessor& p) { int x; float a, b; return p.getParamForCC (50, &x, &a, &b); }, ZEKResult::noMapping },
    };

    // Every refused call must leave the live lists, the global set, the write count and the queue
    // unchanged.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorFixture f;
        makeBaseState (f);
        const auto live = liveMappings (*f);
        const auto global = f->getGlobalMappings();
        const int writes = MidiMessageProcessor::TestSeam::numFileWrites (*f);

        EXPECT_EQ (row.call (*f), row.expected);

        EXPECT_EQ (liveMappings (*f), live);
        EXPECT_EQ (f->getGlobalMappings(), global);
        EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (*f), writes);
        EXPECT_TRUE (f.queuedMessages().empty());
    }
}

TEST (CCMappingOperations, ControllerForParameterOutsideTheTable)
{
    ProcessorFixture f;
    // Even when it returns an error, getCCForParam sets the output to -1.
    for (int parameter : { -1, 650, 100000 })
    {
        int controller = 5;
        EXPECT_EQ (f->getCCForParam (parameter, &controller), ZEKResult::parameterIndexOutOfRange);
        EXPECT_EQ (controller, -1);
    }
    int controller = 5;
    // An unmapped parameter inside the table gives 0 and a controller of -1.
    EXPECT_EQ (f->getCCForParam (100, &controller), 0);
    EXPECT_EQ (controller, -1);
}

TEST (CCMappingOperations, QueriesAnswerFromTheTableAndTheLiveLists)
{
    ProcessorFixture f;
    makeBaseState (f);
    // Changes the range of the scope-1 preset mapping; the queries below must read it back.
    f->setMappingRange (7, sustain1, 0.25f, 0.5f);

    // Sentinel values such as -5 show that each output was written.
    int controller = -5, scope = -5, parameter = -5;
    float min = -1.0f, max = -1.0f;
    EXPECT_EQ (f->getMappingForParam (sustain1, &controller, &min, &max, &scope), 0);
    EXPECT_EQ (controller, 7);
    EXPECT_EQ (min, 0.25f);
    EXPECT_EQ (max, 0.5f);
    EXPECT_EQ (scope, 1);

    EXPECT_EQ (f->getParamForCC (9, &parameter, &min, &max), 0);
    EXPECT_EQ (parameter, attack1);
    EXPECT_EQ (min, 0.0f);
    EXPECT_EQ (max, 1.0f);
}

TEST (CCMappingOperations, AfterALoadTheHighestControllerOfAParameterIsRecorded)
{
    ProcessorFixture f;
    // Attack 1 is listed on 9 and then on 3. The table keeps 9, the higher of the two, even though
    // 3 is loaded last.
    f.writeMappingFile (mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="9")",
                                       R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="3")" }));
    f.restart();

    int controller = 0;
    f->getCCForParam (attack1, &controller);
    EXPECT_EQ (controller, 9);

    int parameter = 0;
    float min, max;
    EXPECT_EQ (f->getParamForCC (9, &parameter, &min, &max), 0);
    EXPECT_EQ (parameter, attack1);
    // Controller 3 still acts, but the table does not point at it.
    EXPECT_EQ (f->getParamForCC (3, &parameter, &min, &max), ZEKResult::noMapping);
    EXPECT_EQ (f->getMappingList (3).size(), 1);
}

TEST (CCMappingOperations, ReplacingTakesNoParameterOutsideTheTable)
{
    ProcessorFixture f;
    juce::Array<CCMappingEntry> preset;
    // Entries with a parameter of 650 or -3, or a controller of 130, are dropped; only (7, 4) is
    // kept, and the call still returns 0.
    preset.add (entry (7, 650));
    preset.add (entry (7, -3));
    preset.add (entry (130, 4));
    preset.add (entry (7, 4));
    EXPECT_EQ (f->replaceMappings (preset), 0);

    const auto live = liveMappings (*f);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0], entry (7, 4));
}

//==============================================================================
// The mapping file

TEST (CCMappingFile, GlobalMappingSurvivesARestartInTheStoredForm)
{
    ProcessorFixture f;
    // The folder does not exist until the first write.
    EXPECT_FALSE (f.rootFolder().exists());   // created by the first write

    juce::Array<CCMappingEntry> preset;
    preset.add (entry (74, 3));
    f->replaceMappings (preset);
    // Moving the entry to scope 0 puts it in the global set, and that writes the file.
    EXPECT_EQ (f->setMappingScope (74, 3, 0, 0.0f, 1.0f), 0);

    const auto block = f.readMappingFile();
    ASSERT_GT (block.getSize(), 10u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // The envelope starts with its four-byte tag.
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t> (bytes[7]) << 24);
    // The file must hold the 8-byte header, `length` bytes of text and at least one byte after
    // them.
    ASSERT_GE (block.getSize(), length + 9u);
    EXPECT_EQ (bytes[8 + length], 0);

    const auto text = blobText (block);
    // The XML is one line with no declaration and a fixed attribute order: type, kind, instance,
    // param, cc, min and max.
    EXPECT_EQ (text, R"(<Orvane_CCMapping><map type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="74" min="0.0" max="1.0"/></Orvane_CCMapping>)");
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.contains ("<?xml"));

    f.restart();
    // After reloading, the saved map comes back as a scope-0 entry.
    EXPECT_EQ (f->getGlobalMappings(), std::vector<CCMappingEntry> { entry (74, 3, 0.0f, 1.0f, 0) });
    ASSERT_EQ (f->getMappingList (74).size(), 1);
    EXPECT_EQ (f->getMappingList (74)[0], entry (74, 3, 0.0f, 1.0f, 0));
}

TEST (CCMappingFile, ElementsComeInControllerOrderWithAttributesInTheirOrder)
{
    ProcessorFixture f;
    juce::Array<CCMappingEntry> preset;
    preset.add (entry (9, decay1));
    preset.add (entry (3, 568));   // Arpeggiator "Rate", program type Synthesizer
    f->replaceMappings (preset);
    f->setMappingScope (9, decay1, 0, 0.0f, 1.0f);
    f->setMappingScope (3, 568, 0, 0.0f, 1.0f);
    // A float that is not exact is written out in full: 0.3f becomes 0.30000001192092895508, while
    // 0.5 and 0.0 are written short.
    f->setMappingRange (9, decay1, 0.3f, 0.5f);

    const auto document = readXmlBlob (f.readMappingFile().getData(), static_cast<int> (f.readMappingFile().getSize()));
    ASSERT_NE (document, nullptr);
    ASSERT_EQ (document->getNumChildElements(), 2);

    const char* names[] = { "type", "kind", "instance", "param", "cc", "min", "max" };
    // Elements come in controller order, so controller 3 comes first even though 9 was added
    // first.
    const char* first[] = { "Synthesizer", "Arpeggiator", "1", "Rate", "3", "0.0", "1.0" };
    const char* second[] = { "Voice", "AdsrEnvelope", "1", "Decay", "9", "0.30000001192092895508", "0.5" };

    for (int child = 0; child < 2; ++child)
    {
        const auto* map = document->getChildElement (child);
        EXPECT_EQ (map->getTagName(), "map");
        ASSERT_EQ (map->getNumAttributes(), 7);
        for (int a = 0; a < 7; ++a)
        {
            EXPECT_EQ (map->getAttributeName (a), names[a]);
            EXPECT_EQ (map->getAttributeValue (a), (child == 0 ? first : second)[a]) << names[a];
        }
    }
}

TEST (CCMappingFile, EmptyGlobalSetIsTheRootAlone)
{
    ProcessorFixture f;
    juce::Array<CCMappingEntry> preset;
    preset.add (entry (5, 3));
    f->replaceMappings (preset);
    // Moving the entry to scope 0 and then removing it leaves an empty global set to write.
    f->setMappingScope (5, 3, 0, 0.0f, 1.0f);
    f->removeMapping (5, 3);

    EXPECT_EQ (blobText (f.readMappingFile()), "<Orvane_CCMapping/>");
}

namespace
{
// One file-reading case: a factory for the stored bytes, the global set expected after loading
// (every entry at scope 0), and whether exactly one line goes to stderr.
struct FileCase
{
    const char* name;
    std::function<juce::MemoryBlock()> content;
    std::vector<CCMappingEntry> expected;   // scope 0
    bool reportsOnStderr;
};

// Maps Attack 1 to controller 74 with a range of 0.25..0.5.
const char* const goodMap = R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="74" min="0.25" max="0.5")";

CCMappingEntry global (int controller, int parameter, float min = 0.0f, float max = 1.0f)
{
    return entry (controller, parameter, min, max, 0);
}

std::vector<FileCase> fileCases()
{
    const auto good = global (74, 3, 0.25f, 0.5f);
    // A document the reader cannot accept (no envelope, a DOCTYPE, cut short, an instruction
    // followed by text, or over 1 MiB) is dropped as a whole, with one line on stderr. A different
    // root gives no mappings and no report. A bad map element is skipped silently while its
    // neighbours are kept.
    return {
        { "a good file", [] { return mappingFile ({ goodMap }); }, { good }, false },
        { "root tag in another letter case",
          [] { return blobOf (juce::String ("<ORVANE_ccMapping><MAP ") + goodMap + "/></ORVANE_ccMapping>"); }, { good }, false },
        { "another root", [] { return blobOf (juce::String ("<Other><map ") + goodMap + "/></Other>"); }, {}, false },
        { "other children are skipped",
          [] { return blobOf (juce::String ("<Orvane_CCMapping><note/><map ") + goodMap + "/></Orvane_CCMapping>"); }, { good }, false },
        { "plain XML without the envelope",
          [] { juce::MemoryBlock b; b.append (goodMap, std::strlen (goodMap)); return b; }, {}, true },
        { "a DOCTYPE", [] { return rawBlob (std::string ("<!DOCTYPE x [<!ENTITY e \"e\">]><Orvane_CCMapping><map ") + goodMap + "/></Orvane_CCMapping>"); }, {}, true },
        { "truncated", [] { auto b = mappingFile ({ goodMap, goodMap }); b.setSize (b.getSize() / 2); return b; }, {}, true },
        // JUCE's parser never returns from an instruction followed by text inside an element.
        { "an instruction inside", [] { return rawBlob (std::string ("<Orvane_CCMapping><?x?>t<map ") + goodMap + "/></Orvane_CCMapping>"); }, {}, true },
        { "larger than 1 MiB",
          [] { return rawBlob (std::string ("<Orvane_CCMapping><map ") + goodMap + "/>" + std::string (1 << 20, ' ') + "</Orvane_CCMapping>"); },
          {}, true },
        { "unknown kind is skipped, the others kept",
          [] { return mappingFile ({ R"(type="Voice" kind="Nothing" instance="1" param="Attack" cc="3")", goodMap }); }, { good }, false },
        { "unknown param is skipped",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="attack" cc="3")", goodMap }); }, { good }, false },
        { "missing param is skipped",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" cc="3")", goodMap }); }, { good }, false },
        { "missing instance is skipped",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" param="Attack" cc="3")", goodMap }); }, { good }, false },
        { "cc missing, not numeric, 128, negative or spelt CC is skipped",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack")",
                                     R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="abc")",
                                     R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="128")",
                                     R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="-1")",
                                     R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" CC="5")",
                                     goodMap }); }, { good }, false },
        { "cc with leading digits",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc=" 12x")" }); }, { global (12, 3) }, false },
        { "missing range gives 0..1",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="2" param="Decay" cc="3")" }); },
          { global (3, voiceParameter (ModuleType::AdsrEnvelope, 2, "Decay")) }, false },
        { "range that is no finite number takes the defaults",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="3" min="nan" max="inf")",
                                     R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="4" min="-inf" max="1e999")",
                                     R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="5" min="x" max="")" }); },
          { global (3, 3), global (4, 3), global (5, 3) }, false },
        { "range outside 0..1 is limited",
          [] { return mappingFile ({ R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="3" min="-0.5" max="2")" }); },
          { global (3, 3, 0.0f, 1.0f) }, false },
        { "unknown type counts as Synthesizer",
          [] { return mappingFile ({ R"(type="Bogus" kind="Arpeggiator" instance="1" param="Rate" cc="3")" }); }, { global (3, 568) }, false },
        { "the same mapping twice is kept twice",
          [] { return mappingFile ({ goodMap, goodMap }); }, { good, good }, false },
    };
}
} // namespace

TEST (CCMappingFile, ReadingCases)
{
    for (const auto& c : fileCases())
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture f;
        const auto content = c.content();
        f.writeMappingFile (content);

        // Only the restart is captured, so just the load's reports are counted.
        StderrCapture capture;
        f.restart();
        const auto errors = capture.finish();

        EXPECT_EQ (f->getGlobalMappings(), c.expected) << describe (f->getGlobalMappings());
        EXPECT_EQ (liveMappings (*f).size(), c.expected.size());
        // A refused file produces one line; skipped elements produce none.
        EXPECT_EQ (countLines (errors), c.reportsOnStderr ? 1 : 0) << errors;

        // The file is not touched until the global set changes.
        EXPECT_EQ (f.readMappingFile(), content);
        // Loading never writes the file, even when the file held bad content.
        EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (*f), 0);
    }
}

TEST (CCMappingFile, MissingFileOrAFolderInItsPlaceGivesNoMapping)
{
    ProcessorFixture f;
    EXPECT_TRUE (f->getGlobalMappings().empty());

    // A folder where the file should be is treated like a missing file.
    f.mappingFile().createDirectory();
    f.restart();
    EXPECT_TRUE (f->getGlobalMappings().empty());
}

TEST (CCMappingFile, LoadingTwiceGivesTheSameState)
{
    ProcessorFixture f;
    f.writeMappingFile (mappingFile ({ goodMap, R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Decay" cc="74")" }));
    f.restart();

    const auto live = liveMappings (*f);
    const auto global = f->getGlobalMappings();
    ASSERT_EQ (global.size(), 2u);

    // A second load replaces the loaded entries instead of adding to them, so the snapshots stay
    // the same.
    f->loadMappingFile();
    EXPECT_EQ (liveMappings (*f), live);
    EXPECT_EQ (f->getGlobalMappings(), global);

    // One value per mapping in dispatch, two maps in the next file.
    moveController (*f, 74, 64);
    // Both mappings on 74 act on the move, one value each.
    EXPECT_EQ (ofType (f.directMessages(), ZEKMessageType::msgMappedControllerValue).size(), 2u);
    // The range change writes the file; two children show that the second load did not double the
    // set.
    f->setMappingRange (74, 3, 0.0f, 1.0f);
    const auto document = readXmlBlob (f.readMappingFile().getData(), static_cast<int> (f.readMappingFile().getSize()));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getNumChildElements(), 2);
}

TEST (CCMappingFile, FailedWriteKeepsTheOldFileAndSaysWhyOnce)
{
    struct Failure
    {
        const char* name;
        bool needsUnprivileged;
        std::function<void (ProcessorFixture&, std::function<void()>)> around;
    };

    // Each case wraps the save in its own failure: a 16-byte file size limit, a write hook that
    // fails the rename or the flush step, or a folder made read-only.
    const Failure failures[] = {
        { "full disk", false, [] (ProcessorFixture&, std::function<void()> save)
          {
              const FileSizeLimit limit (16);
              save();
          } },
        { "rename refused", false, [] (ProcessorFixture&, std::function<void()> save)
          {
              // The hook is removed straight after the save so that later cases write normally.
              atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep step) { return step == atomicfile::WriteStep::rename; });
              save();
              atomicfile::setWriteFailureHook (nullptr);
          } },
        { "flush to disk fails", false, [] (ProcessorFixture&, std::function<void()> save)
          {
              atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep step) { return step == atomicfile::WriteStep::flush; });
              save();
              atomicfile::setWriteFailureHook (nullptr);
          } },
        { "read-only folder", true, [] (ProcessorFixture& f, std::function<void()> save)
          {
              // Only the folder itself is made read-only, not its contents; it is made writable
              // again after the save.
              f.rootFolder().setReadOnly (true, false);
              save();
              f.rootFolder().setReadOnly (false, false);
          } },
    };

    for (const auto& failure : failures)
    {
        // Root is not stopped by file permissions.
        if (failure.needsUnprivileged && ::geteuid() == 0)
            continue;

        SCOPED_TRACE (failure.name);
        ProcessorFixture f;
        f.writeMappingFile (mappingFile ({ goodMap }));
        f.restart();
        const auto old = f.readMappingFile();

        StderrCapture capture;
        // The operation still returns 0 when the write fails.
        failure.around (f, [&] { EXPECT_EQ (f->setMappingRange (74, 3, 0.1f, 0.2f), 0); });
        const auto errors = capture.finish();

        // The old file stays byte for byte the same.
        EXPECT_EQ (f.readMappingFile(), old);
        EXPECT_EQ (countLines (errors), 1) << errors;
        // The single report has to include the file's full path.
        EXPECT_NE (errors.find (f.mappingFile().getFullPathName().toStdString()), std::string::npos) << errors;

        // The lists stay changed, and no temporary file is left behind.
        EXPECT_EQ (f->getGlobalMappings()[0], global (74, 3, 0.1f, 0.2f));
        // The count without hidden files equals the count with them, so no hidden file is left in
        // the folder.
        EXPECT_EQ (f.rootFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
                   f.rootFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
    }
}

// The file is shared by the application and every plug-in instance, and a
// host runs in its user's locale: "0,25" written in one process read as 0
// in the next.
TEST (CCMappingFile, WrittenInADecimalCommaLocaleItReadsTheSameInTheCLocaleAndBack)
{
    // Runs both directions: the comma locale writes and the C locale reads, then the reverse.
    for (const bool commaWrites : { true, false })
    {
        SCOPED_TRACE (commaWrites ? "comma locale writes" : "comma locale reads");
        ProcessorFixture f;
        {
            // An optional lets the locale scope be chosen at run time; the locale ends with this
            // block, before the file is checked.
            std::optional<testsupport::ScopedCommaLocale> comma;
            if (commaWrites)
            {
                comma.emplace();
                ASSERT_TRUE (comma->active()) << comma->error();
            }
            juce::Array<CCMappingEntry> preset;
            preset.add (entry (74, 3));
            f->replaceMappings (preset);
            f->setMappingScope (74, 3, 0, 0.0f, 1.0f);
            f->setMappingRange (74, 3, 0.25f, 0.75f);
        }
        // The file uses decimal points whichever locale wrote it.
        EXPECT_TRUE (blobText (f.readMappingFile()).contains (R"(min="0.25" max="0.75")")) << blobText (f.readMappingFile());

        // This scope stays active through the restart, so the comma locale does the reading in the
        // second pass.
        std::optional<testsupport::ScopedCommaLocale> comma;
        if (! commaWrites)
        {
            comma.emplace();
            ASSERT_TRUE (comma->active()) << comma->error();
        }
        f.restart();
        EXPECT_EQ (f->getGlobalMappings(), std::vector<CCMappingEntry> { global (74, 3, 0.25f, 0.75f) });
    }
}

// A refused file is the user's: the first write of a new set moves it aside,
// never over a file refused earlier, and says so.
TEST (CCMappingFile, ARefusedFileIsMovedAsideBeforeTheFirstWrite)
{
    ProcessorFixture f;
    // The same content as the file-reading case with an instruction followed by text, which the
    // reader refuses.
    const auto refused = rawBlob (std::string ("<Orvane_CCMapping><?x?>t<map ") + goodMap + "/></Orvane_CCMapping>");
    f.writeMappingFile (refused);
    // An older refused file already holds the .bad name, so the new one has to go to the name
    // ending in .1.
    const auto earlier = f.rootFolder().getChildFile ("CCMapping.ccm.bad");
    ASSERT_TRUE (earlier.replaceWithText ("refused before"));

    StderrCapture capture;
    f.restart();
    juce::Array<CCMappingEntry> preset;
    preset.add (entry (74, 3));
    f->replaceMappings (preset);
    EXPECT_EQ (f->setMappingScope (74, 3, 0, 0.0f, 1.0f), 0);
    f->setMappingRange (74, 3, 0.5f, 1.0f);
    const auto errors = capture.finish();

    EXPECT_EQ (countLines (errors), 2) << errors;   // refused, then moved
    EXPECT_NE (errors.find ("CCMapping.ccm.bad.1"), std::string::npos) << errors;
    juce::MemoryBlock kept;
    // The moved file keeps the refused bytes exactly.
    ASSERT_TRUE (f.rootFolder().getChildFile ("CCMapping.ccm.bad.1").loadFileAsData (kept));
    EXPECT_EQ (kept, refused);
    EXPECT_EQ (earlier.loadFileAsString(), "refused before");
    f.restart();
    // After a restart the newly written set loads.
    EXPECT_EQ (f->getGlobalMappings(), std::vector<CCMappingEntry> { global (74, 3, 0.5f, 1.0f) });
}

// A mapping set that would be larger than a mapping file is read up to is
// not written: every instance would refuse it at its next start.
TEST (CCMappingFile, ASetLargerThanTheFileIsReadUpToIsNotWritten)
{
    // Calls writeFile directly on its own file, without a processor.
    testsupport::TempFolder folder;
    const auto file = folder / "CCMapping.ccm";
    juce::MemoryBlock small;
    small.setSize (16, true);
    ASSERT_TRUE (CCMappingFile::writeFile (file, small));

    juce::MemoryBlock large;
    // One byte over the largest size a mapping file is read up to.
    large.setSize ((size_t) CCMappingFile::maxFileSize + 1, true);
    StderrCapture capture;
    EXPECT_FALSE (CCMappingFile::writeFile (file, large));
    EXPECT_EQ (countLines (capture.finish()), 1);
    // The refused write leaves the earlier 16-byte file in place.
    EXPECT_EQ (file.getSize(), 16);
}
} // namespace cc_mapping_test
