/*
 * Tests loading single presets into a library: the result codes, listener codes and their order,
 * and a refused load that leaves the sound, switches and current preset untouched. Further cases
 * cover exact UID matching and a corpus of altered files that must load within range or be refused
 * with no change. A fixture lists eleven files and then damages several of them on disk after the
 * scan. The last test wraps the processor in a recorder that writes switch changes, mapping
 * hand-overs, the library's own steps and its listener codes into one shared log, so their exact
 * order can be compared.
 */
#include "framework/XmlBlob.h"
#include "tests/presets/FuzzCorpus.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/PresetsTestSeams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace library_load_test
{
using namespace librarytest;

// Callers outside the library know the results and the listeners' codes by
// their values, so the names never take other ones.
static_assert (LoadResult::loaded == 4 && LoadResult::notLoadable == 5 && LoadResult::unreadable == 6
                   && LoadResult::alreadyCurrent == 7,
               "load results");
// The bracket test below compares log text such as "code 2" and "code 9", which is built from
// these values, so the names and numbers must stay in step.
static_assert (PresetLibraryCode::filteredListSecondPass == 0 && PresetLibraryCode::filteredListRebuilt == 1
                   && PresetLibraryCode::currentPresetChanged == 2 && PresetLibraryCode::refreshAll == 3
                   && PresetLibraryCode::snapshotChanged == 8 && PresetLibraryCode::soundApplied == 9,
               "listener codes");

namespace
{
// Builds the text of one mapping element that ties an envelope parameter to a controller number;
// preset B gets Attack on 20 and Decay on 21, which the load test reads back.
juce::String map (const char* param, int cc)
{
    return juce::String ("<map type=\"Voice\" kind=\"AdsrEnvelope\" instance=\"1\" param=\"") + param + "\" cc=\"" + juce::String (cc) + "\"/>";
}

// A library with two good presets and files that go bad after the scan.
class LibraryLoad : public ::testing::Test
{
protected:
    // A is current after the start and B is the good preset to load; C has an empty version and D
    // has version "3.0", both refused at load. E to K are written as good presets, so the scan
    // lists them before they are damaged.
    void SetUp() override
    {
        Preset a;
        a.attack = 0.1f;
        a.fullSound = true;
        writePreset (root.getFile(), "User", "A.op2", a);

        Preset b;
        b.attack = 0.2f;
        b.extra = map ("Attack", 20) + map ("Decay", 21);
        writePreset (root.getFile(), "User", "B.op2", b);

        Preset noVersion;
        noVersion.version = "";
        writePreset (root.getFile(), "User", "C NoVersion.op2", noVersion);
        Preset oldVersion;
        oldVersion.version = "3.0";
        writePreset (root.getFile(), "User", "D Version3.op2", oldVersion);
        for (const char* name : { "E Missing.op2", "F WrongRoot.op2", "G Refused.op2", "H Unreadable.op2", "I Large.op2",
                                  "J Plain.op2", "K Empty.op2" })
            writePreset (root.getFile(), "User", name);

        // Started before the damage, so the library holds entries for files that are later
        // missing, wrong or unreadable.
        library = std::make_unique<Started> (root.getFile());

        // Spoil them now that the library lists them.
        const auto folder = root.getFile().getChildFile ("Presets/User");
        ASSERT_TRUE (folder.getChildFile ("E Missing.op2").deleteFile());
        const auto snapshot = presettest::rawBlob ("<Orvane_Snapshot><module name=\"Reverb\"/></Orvane_Snapshot>");
        ASSERT_TRUE (folder.getChildFile ("F WrongRoot.op2").replaceWithData (snapshot.getData(), snapshot.getSize()));
        const auto doctype = presettest::rawBlob ("<!DOCTYPE Orvane_Preset [<!ENTITY a \"b\">]><Orvane_Preset><info name=\"&a;\"/></Orvane_Preset>");
        ASSERT_TRUE (folder.getChildFile ("G Refused.op2").replaceWithData (doctype.getData(), doctype.getSize()));
        ASSERT_TRUE (folder.getChildFile ("H Unreadable.op2").deleteFile());
        ASSERT_TRUE (folder.getChildFile ("H Unreadable.op2").createDirectory().wasOk());
        juce::MemoryBlock large ((1 << 20) + 1, true);
        ASSERT_TRUE (folder.getChildFile ("I Large.op2").replaceWithData (large.getData(), large.getSize()));
        ASSERT_TRUE (folder.getChildFile ("J Plain.op2").replaceWithText ("<Orvane_Preset/>"));
        ASSERT_TRUE (folder.getChildFile ("K Empty.op2").deleteFile());
        ASSERT_TRUE (folder.getChildFile ("K Empty.op2").create().wasOk());
    }

    // Looks a preset up by bank and by a name without its extension; the tests assert that it is
    // found before they use it.
    int index (const char* name) { return library->indexOf ("User", name); }
    OrvanePresetManager& manager() { return **library; }

    testsupport::TempFolder root;
    std::unique_ptr<Started> library;
};
} // namespace

TEST_F (LibraryLoad, ResultsOfLoadPreset)
{
    ASSERT_EQ (library->currentName(), "A");
    ASSERT_FLOAT_EQ (library->attack(), 0.1f);

    struct Refusal
    {
        const char* name;
        int result;
    };
    const Refusal refusals[] = {
        { "C NoVersion", LoadResult::notLoadable }, { "D Version3", LoadResult::notLoadable },
        { "E Missing", LoadResult::notLoadable }, { "F WrongRoot", LoadResult::notLoadable },
        { "G Refused", LoadResult::notLoadable }, { "H Unreadable", LoadResult::unreadable },
        { "I Large", LoadResult::notLoadable }, { "J Plain", LoadResult::notLoadable },
        { "K Empty", LoadResult::notLoadable },
    };

    // For each refused file, the test sets the store to synchronous, suppresses the processor and
    // marks the current preset modified. It then checks that the refused load sends no code, keeps
    // the same current entry and flag, and changes neither switches nor sound. The three settings
    // are undone at the end of the pass.
    for (const auto& r : refusals)
    {
        // Odd switch positions, so a refusal that touched them would show.
        library->library.store().setSynchronous (true);
        library->library.processor.suppressed = true;
        const auto switches = switchesOf (library->library);
        const auto sound = presettest::capture (library->library);
        auto* current = manager().getCurrentPreset();
        current->modified = true;

        CodeLog log (manager());
        ASSERT_GE (index (r.name), 0) << r.name;
        // Only H, a directory in place of the file, gives unreadable; every other refusal gives
        // notLoadable.
        EXPECT_EQ (manager().loadPreset (index (r.name)), r.result) << r.name;

        EXPECT_TRUE (log.calls.empty()) << r.name;
        EXPECT_EQ (manager().getCurrentPreset(), current) << r.name;
        EXPECT_TRUE (current->modified) << r.name;
        EXPECT_TRUE (switchesOf (library->library) == switches) << r.name;
        EXPECT_TRUE (presettest::capture (library->library) == sound) << r.name;

        library->library.store().setSynchronous (false);
        library->library.processor.suppressed = false;
        current->modified = false;
    }

    // The current record: 7 and nothing else.
    {
        CodeLog log (manager());
        const auto sound = presettest::capture (library->library);
        // Loading the preset that is already current returns alreadyCurrent, sends no code and
        // leaves the sound as it was.
        EXPECT_EQ (manager().loadPreset (index ("A")), LoadResult::alreadyCurrent);
        EXPECT_TRUE (log.calls.empty());
        EXPECT_TRUE (presettest::capture (library->library) == sound);
    }

    // A good one: codes 2 then 9, not modified, its mappings are live.
    {
        CodeLog log (manager());
        // B is marked modified before the load to show that loading clears the flag.
        manager().getPresets()[index ("B")]->modified = true;
        EXPECT_EQ (manager().loadPreset (index ("B")), LoadResult::loaded);
        EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                    PresetLibraryCode::soundApplied }));
        EXPECT_EQ (library->currentName(), "B");
        EXPECT_FALSE (manager().getCurrentPreset()->modified);
        EXPECT_FLOAT_EQ (library->attack(), 0.2f);
        EXPECT_TRUE (switchesOf (library->library) == (Switches { false, false, true }));

        int cc = -1;
        library->library.processor.midi->getCCForParam (attackParameter, &cc);
        EXPECT_EQ (cc, 20);
        // attackParameter + 1 is read as the Decay parameter that B's second mapping names.
        library->library.processor.midi->getCCForParam (attackParameter + 1, &cc);
        EXPECT_EQ (cc, 21);
    }

    // Outside the list: a new preset and 5.
    for (const int outside : { -1, manager().getPresets().size() })
    {
        CodeLog log (manager());
        EXPECT_EQ (manager().loadPreset (outside), LoadResult::notLoadable) << outside;
        EXPECT_TRUE (manager().isCurrentPresetNew());
        EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));
        int cc = -1;
        library->library.processor.midi->getCCForParam (attackParameter, &cc);
        EXPECT_EQ (cc, -1);   // the new preset has no mappings of its own
    }
}

TEST_F (LibraryLoad, ItemsLeftOutAreReportedOnce)
{
    const auto file = root.getFile().getChildFile ("Presets/User/J Plain.op2");
    // A version 2.0 file with one unknown module and an envelope whose Attack is 7.
    const auto blob = presettest::rawBlob ("<Orvane_Preset><info version=\"2.0\"/>"
                                           "<module name=\"Nonsense\" type=\"Voice\" number=\"1\"/>"
                                           "<module name=\"AdsrEnvelope\" type=\"Voice\" number=\"1\" Attack=\"7\"/></Orvane_Preset>");
    ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));

    StderrCapture output;
    EXPECT_EQ (manager().loadPreset (index ("J Plain")), LoadResult::loaded);
    const auto lines = juce::StringArray::fromLines (juce::String (output.text()).trim());
    // The skipped module gives exactly one line on standard error, and that line names the file's
    // full path.
    ASSERT_EQ (lines.size(), 1) << output.text();
    EXPECT_TRUE (lines[0].contains (file.getFullPathName()));
    // The out-of-range Attack of 7 reads back as 1.0 after the load.
    EXPECT_FLOAT_EQ (library->attack(), 1.0f);
}

TEST_F (LibraryLoad, EveryListenerHearsCodeTwoBeforeAnyHearsNine)
{
    std::vector<std::pair<int, int>> heard;   // listener, code
    // Logs its id with each code, and at the current-preset code it notes which preset is current
    // at that moment.
    struct Listener : PresetManagerListener
    {
        Listener (int who, std::vector<std::pair<int, int>>& log, ZEKPresetManagerInterface& m) : id (who), heard (log), manager (m) {}
        void presetManagerChanged (int code, int) override
        {
            heard.emplace_back (id, code);
            if (code == PresetLibraryCode::currentPresetChanged)
                currentOnTwo = manager.getCurrentPreset() != nullptr ? manager.getCurrentPreset()->name : juce::String();
        }
        int id;
        std::vector<std::pair<int, int>>& heard;
        ZEKPresetManagerInterface& manager;
        juce::String currentOnTwo;
    };
    Listener first (1, heard, manager()), second (2, heard, manager());
    manager().addListener (&first);
    manager().addListener (&second);
    // A second add of the same listener does not register it twice, so each code reaches it once.
    manager().addListener (&first);   // once only

    ASSERT_EQ (manager().loadPreset (index ("B")), LoadResult::loaded);
    // The second-listener code reaches every listener before any of them hears 9.
    EXPECT_EQ (heard, (std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 2 }, { 1, 9 }, { 2, 9 } }));
    // By the time code 2 is sent, B is already the current preset.
    EXPECT_EQ (first.currentOnTwo, "B");
    EXPECT_EQ (second.currentOnTwo, "B");

    manager().removeListener (&first);
    manager().removeListener (&second);
}

TEST_F (LibraryLoad, ByUidIsExactText)
{
    const auto uid = manager().getPresets()[index ("B")]->uid.toString();
    // UIDs are compared as exact text, so the upper-case form, an empty string and "error" all
    // leave A current.
    manager().loadPresetByUid (uid.toUpperCase());
    EXPECT_EQ (library->currentName(), "A");
    manager().loadPresetByUid ("");
    manager().loadPresetByUid ("error");
    EXPECT_EQ (library->currentName(), "A");
    manager().loadPresetByUid (uid);
    EXPECT_EQ (library->currentName(), "B");
}

TEST_F (LibraryLoad, CorpusFilesAreRefusedWithoutChangeOrLoadSane)
{
    const auto target = root.getFile().getChildFile ("Presets/User/J Plain.op2");
    juce::MemoryBlock valid;
    ASSERT_TRUE (root.getFile().getChildFile ("Presets/User/A.op2").loadFileAsData (valid));

    int loaded = 0, refused = 0;
    // Each corpus item is built from A's valid bytes and written over J, so any load result comes
    // from the item's bytes alone.
    for (const auto& item : presettest::fileCorpus (valid))
    {
        ASSERT_TRUE (target.deleteFile());
        // An empty item is made as a zero-length file.
        ASSERT_TRUE (item.bytes.isEmpty() ? target.create().wasOk()
                                          : target.replaceWithData (item.bytes.getData(), item.bytes.getSize()));
        ASSERT_EQ (library->currentName(), "A");

        const auto sound = presettest::capture (library->library);
        const auto switches = switchesOf (library->library);
        const int result = manager().loadPreset (index ("J Plain"));

        if (result == LoadResult::loaded)
        {
            ++loaded;
            EXPECT_TRUE (switchesOf (library->library) == switches) << item.what;
            // A loaded item must leave 650 finite values, each from 0 to 1, except value 637,
            // which may reach 320.
            for (int i = 0; i < 650; ++i)
            {
                const float v = library->library.value (i);
                ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= (i == 637 ? 320.0f : 1.0f)) << item.what << ": " << i;
            }
            // A is reloaded so that the next item starts from A again.
            ASSERT_EQ (manager().loadPreset (index ("A")), LoadResult::loaded) << item.what;
        }
        else
        {
            ++refused;
            // A refused item may only be notLoadable or unreadable, and it must leave the name,
            // sound and switches unchanged.
            EXPECT_TRUE (result == LoadResult::notLoadable || result == LoadResult::unreadable) << item.what << ": " << result;
            EXPECT_EQ (library->currentName(), "A") << item.what;
            EXPECT_TRUE (presettest::capture (library->library) == sound) << item.what;
            EXPECT_TRUE (switchesOf (library->library) == switches) << item.what;
        }
        if (HasFatalFailure())
            return;
    }
    // Both counts must be high enough to show that the corpus exercised the loading path and the
    // refusing path.
    EXPECT_GT (loaded, 20);
    EXPECT_GT (refused, 10);
}

//==============================================================================
namespace
{
// The processor interface the library sees, forwarding to real objects and
// writing down every switch and hand-over in one log with the library's own
// steps and its listener codes.
class RecordingProcessor final : public ZEKAudioProcessorInterface
{
public:
    // Wraps a test processor and writes only these calls into the shared log: notification
    // switches here, store mode in Store, and mapping replacement in Midi. Every other call
    // forwards unchanged or returns a fixed value.
    RecordingProcessor (presettest::TestProcessor& real, std::vector<std::string>& log)
        : target (real), store (real.store, log), midi (*real.midi, log), entries (log)
    {
    }

    void setParameterFromUI (int index, float v) override { target.setParameterFromUI (index, v); }
    // The editor hand-off and the hook do nothing, the query returns 0, and the manager, auxiliary
    // object and server lookups return null.
    void forwardToEditor (int, float) override {}
    float getParameterValue (int index) override { return target.getParameterValue (index); }
    void emptyHook() override {}
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return nullptr; }
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return &midi; }
    ZEKSynthesizerInterface* getSynthesizer() override { return target.getSynthesizer(); }
    ParameterManagerBaseInterface* getParameterManager() override { return &store; }
    ParameterInfoBase* getParameterInfo() override { return target.getParameterInfo(); }
    void* getAuxiliaryObject() override { return nullptr; }
    int getNumEngineParameters() override { return target.getNumEngineParameters(); }
    void setSuppressHostNotification (bool on) override
    {
        entries.push_back (on ? "processor: notification off" : "processor: notification on");
        target.setSuppressHostNotification (on);
    }
    OscServerInterface* getOscServer() override { return nullptr; }

private:
    // Forwards every call to the real parameter store; only the synchronous or queued switch is
    // logged.
    struct Store final : ParameterManagerBaseInterface
    {
        Store (ParameterManagerBase& real, std::vector<std::string>& log) : target (real), entries (log) {}
        long setParameterNormalised (int32_t i, float v) override { return target.setParameterNormalised (i, v); }
        long getParameterValue (int32_t i, float* out) override { return target.getParameterValue (i, out); }
        long getParameterNormalised (int32_t i, float* out) override { return target.getParameterNormalised (i, out); }
        long setParameterModuleId (int32_t i, int32_t m) override { return target.setParameterModuleId (i, m); }
        long setParameterParameterId (int32_t i, int32_t p) override { return target.setParameterParameterId (i, p); }
        ParameterInfo* getParameterInfo (int32_t i) override { return target.getParameterInfo (i); }
        long addDirectListener (ZEKMessageListener* l) override { return target.addDirectListener (l); }
        long removeDirectListener (ZEKMessageListener* l) override { return target.removeDirectListener (l); }
        long addMessageThreadListener (ZEKMessageListener* l) override { return target.addMessageThreadListener (l); }
        long removeMessageThreadListener (ZEKMessageListener* l) override { return target.removeMessageThreadListener (l); }
        void setSynchronous (bool on) override
        {
            entries.push_back (on ? "store: synchronous" : "store: queued");
            target.setSynchronous (on);
        }
        ParameterManagerBase& target;
        std::vector<std::string>& entries;
    };

    // Forwards every call to the real processor; only replacing the whole mapping list is logged.
    struct Midi final : MidiMessageProcessorInterface
    {
        Midi (MidiMessageProcessor& real, std::vector<std::string>& log) : target (real), entries (log) {}
        long setMappingRange (int c, int p, float a, float b) override { return target.setMappingRange (c, p, a, b); }
        long setMappingScope (int c, int p, int s, float a, float b) override { return target.setMappingScope (c, p, s, a, b); }
        long replaceMappings (const juce::Array<CCMappingEntry>& m) override
        {
            entries.push_back ("midi: mappings replaced");
            return target.replaceMappings (m);
        }
        long removeMapping (int c, int p) override { return target.removeMapping (c, p); }
        long learn (int c) override { return target.learn (c); }
        long setLearnTarget (int p) override { return target.setLearnTarget (p); }
        long setMidiChannel (int c) override { return target.setMidiChannel (c); }
        long getCCForParam (int p, int* c) override { return target.getCCForParam (p, c); }
        long getMappingForParam (int p, int* c, float* a, float* b, int* s) override { return target.getMappingForParam (p, c, a, b, s); }
        long getParamForCC (int c, int* p, float* a, float* b) override { return target.getParamForCC (c, p, a, b); }
        juce::Array<CCMappingEntry> getMappingList (int c) override { return target.getMappingList (c); }
        long noteOnLocked (int ch, int n, float v) override { return target.noteOnLocked (ch, n, v); }
        long noteOffLocked (int ch, int n) override { return target.noteOffLocked (ch, n); }
        MidiMessageProcessor& target;
        std::vector<std::string>& entries;
    };

    presettest::TestProcessor& target;
    Store store;
    Midi midi;
    std::vector<std::string>& entries;
};

// Writes each listener code into the same log as the steps, so the test can see where every code
// lands inside or outside a bracket.
struct CodeRecorder : PresetManagerListener
{
    explicit CodeRecorder (std::vector<std::string>& log) : entries (log) {}
    void presetManagerChanged (int code, int) override { entries.push_back ("code " + std::to_string (code)); }
    std::vector<std::string>& entries;
};
} // namespace

TEST (LibraryBracket, EachOperationKeepsItsOrderAndClosesEveryPath)
{
    testsupport::TempFolder root;
    Preset a;
    a.fullSound = true;
    writePreset (root.getFile(), "User", "A.op2", a);

    // The manager is built over the recorder, so every switch it changes passes through the log.
    presettest::TestProcessor real (startedOptions (root.getFile()));
    ZEKFolders folders (root.getFile());
    std::vector<std::string> log;
    RecordingProcessor processor (real, log);
    OrvanePresetManager manager (&processor, &folders);
    CodeRecorder codes (log);
    manager.addListener (&codes);

    // The library's own steps, with its listening state seen at each one.
    OrvanePresetManager::TestSeam::watchSteps (manager, [&] (const char* step)
    {
        const std::string s (step);
        if (s == "arpeggiatorReset" || s == "outputFaded" || s == "connectionsCleared" || s == "documentApplied"
            || s == "voicesPrepared" || s == "arpeggiatorEnabledChanged")
            log.push_back (s + (manager.isListening() ? " (listening)" : ""));
    });

    // The manager is set up by hand here, with a folder scan and then the slot models, before any
    // load.
    manager.scanPresetFolders();
    manager.createSlotModels();

    using Log = std::vector<std::string>;
    // A bracket opens by making the store synchronous and turning host notification off, and
    // closes in the reverse order.
    const Log opening { "store: synchronous", "processor: notification off" };
    const Log closing { "store: queued", "processor: notification on" };
    const auto join = [] (std::initializer_list<Log> parts)
    {
        Log all;
        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    };

    log.clear();
    ASSERT_EQ (manager.loadPreset (0), LoadResult::loaded);
    // A load resets the arpeggiator and fades the output while still listening, then opens the
    // bracket. Inside it, the manager stops listening and sends codes 2 and 9. The arpeggiator
    // change comes only after the bracket closes.
    EXPECT_EQ (log, join ({ { "arpeggiatorReset (listening)", "outputFaded (listening)" }, opening,
                            { "connectionsCleared", "documentApplied", "voicesPrepared", "midi: mappings replaced",
                              "code 2", "code 9" },
                            closing, { "arpeggiatorEnabledChanged (listening)" } }));

    log.clear();
    manager.newPreset();
    // A new preset fades before resetting the arpeggiator and prepares no voices. It sends code 2
    // only after the bracket closes, and it never sends 9.
    EXPECT_EQ (log, join ({ { "outputFaded (listening)", "arpeggiatorReset (listening)" }, opening,
                            { "connectionsCleared", "documentApplied", "midi: mappings replaced" },
                            closing, { "arpeggiatorEnabledChanged (listening)", "code 2" } }));

    juce::XmlElement state ("Orvane_Preset");
    bool unsaved = false;
    ASSERT_TRUE (manager.writeStateXml (state, unsaved));
    log.clear();
    manager.readStateXml (state, true);
    // Restoring saved state follows the new-preset order at the start but sends codes 2 and 9
    // inside the bracket, as a load does.
    EXPECT_EQ (log, join ({ { "outputFaded (listening)", "arpeggiatorReset (listening)" }, opening,
                            { "connectionsCleared", "documentApplied", "midi: mappings replaced", "code 2", "code 9" },
                            closing, { "arpeggiatorEnabledChanged (listening)" } }));

    // A listener that loads again while told: both brackets close.
    log.clear();
    // On the first code 9 it starts a new preset from inside the callback, which nests a second
    // bracket inside the load's; done stops it from doing this more than once.
    struct Reloader : PresetManagerListener
    {
        OrvanePresetManager& manager;
        bool done = false;
        explicit Reloader (OrvanePresetManager& m) : manager (m) {}
        void presetManagerChanged (int code, int) override
        {
            if (code == PresetLibraryCode::soundApplied && ! done)
            {
                done = true;
                manager.newPreset();
            }
        }
    } reloader (manager);
    manager.addListener (&reloader);
    ASSERT_EQ (manager.loadPreset (0), LoadResult::loaded);
    EXPECT_TRUE (manager.isCurrentPresetNew());
    // After the nested brackets, the manager is listening again, the store is queued, nothing is
    // suppressed, and notification was turned back on once per bracket.
    EXPECT_TRUE (manager.isListening());
    EXPECT_FALSE (real.store.isSynchronous());
    EXPECT_FALSE (real.suppressed);
    EXPECT_EQ (std::count (log.begin(), log.end(), "processor: notification on"), 2);
    manager.removeListener (&reloader);
    manager.removeListener (&codes);
}
} // namespace library_load_test
