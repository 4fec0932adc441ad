// The library inside the real audio processor: start-up, program change and
// bank select from MIDI, per-preset mappings, the modified flag and the
// processor state.

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "framework/ParameterManagerBase.h"
#include "framework/XmlBlob.h"
#include "tests/support/RowName.h"
#include "tests/presets/FuzzCorpus.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

namespace library_processor_test
{
using namespace librarytest;

namespace
{
// Runs the preset library inside the real audio processor and checks what it does. Each test fills
// a temporary folder with presets and starts either a RealProcessor or a bare OrvanePresetManager
// over that folder. It then drives the library through MIDI played into the processor, parameter
// changes from the UI, mapping calls on the MIDI processor or ZEK messages sent directly.
// deliverQueued must run before most checks, because notifications reach the library only when the
// queue is delivered. Many tests take a snapshot of the folder tree, the file bytes or the record
// list first, then compare it afterwards to prove that nothing was written or added.
float attackOf (OrvaneAudioProcessor& processor)
{
    return processor.getParameterValue (attackParameter);
}

juce::String currentName (RealProcessor& processor)
{
    auto* current = processor.library().getCurrentPreset();
    return current != nullptr ? current->name : juce::String ("<none>");
}

// The document of a file with its "map" elements taken out.
std::unique_ptr<juce::XmlElement> withoutMaps (const juce::File& file)
{
    // Returns null when the file can't be read as a document; otherwise every child tagged "map"
    // is deleted and the rest is kept.
    auto document = presettest::readDocument (file);
    if (document != nullptr)
        document->deleteAllChildElementsWithTagName ("map");
    return document;
}

int mapsIn (const juce::File& file)
{
    const auto document = presettest::readDocument (file);
    // Counts map elements as the full document's child count minus the stripped document's count.
    // For example, 5 children of which 1 is a map gives 5 - 4 = 1. An unreadable file gives -1.
    return document != nullptr ? document->getNumChildElements() - withoutMaps (file)->getNumChildElements() : -1;
}
} // namespace

//==============================================================================
TEST (LibraryStartUp, AnEmptyLibraryStartsTheBlankPresetInANewUserBank)
{
    // With no presets on disk, start-up must create the Presets/User folder and a new, unsaved
    // record named "untitled" as the only bank's current preset.
    testsupport::TempFolder root;
    RealProcessor processor (root.getFile());

    EXPECT_TRUE (root.getFile().getChildFile ("Presets/User").isDirectory());
    auto& library = processor.library();
    EXPECT_TRUE (library.isCurrentPresetNew());
    EXPECT_EQ (currentName (processor), "untitled");
    EXPECT_EQ (library.getBankNames(), juce::StringArray ("User"));

    // The slots are where the blank preset puts them.
    presettest::FreshLibrary reference;
    // Loading the blank preset document straight into a fresh library gives the expected slot
    // state and kind for each of slots 1 to 21.
    reference.library.load (*OrvanePresetManager::createBlankPresetDocument());
    for (int slot = 1; slot <= 21; ++slot)
    {
        EXPECT_EQ (library.getSlotState (slot), reference->getSlotState (slot)) << slot;
        EXPECT_EQ (library.getSlotKind (slot), reference->getSlotKind (slot)) << slot;
    }
    for (const int slot : { 7, 16, 20, 21 })
        EXPECT_TRUE (library.getSlotState (slot)) << slot;

    // The stand-in is gone: the library listens to the MIDI processor and the store.
    EXPECT_EQ (processor->getMidiProcessorObject()->getNumListeners(), 1);
    EXPECT_EQ (processor->getParameterStore()->getNumListeners(), 3);

    // The start-up load queues its own parameter changes; once they are delivered, the flag must
    // still be clear.
    deliverQueued();
    EXPECT_FALSE (library.getCurrentPreset()->modified);
}

// Presets are written across two banks in an order that differs from name order. "A" sorts before
// "b" and "c", so A's attack of 0.6 must be applied, while all three records stay in the filtered
// list.
TEST (LibraryStartUp, TheFirstPresetByNameIsLoaded)
{
    testsupport::TempFolder root;
    Preset preset;
    preset.attack = 0.3f;
    writePreset (root.getFile(), "Pads", "b.op2", preset);
    preset.attack = 0.6f;
    writePreset (root.getFile(), "Pads", "A.op2", preset);
    preset.attack = 0.9f;
    writePreset (root.getFile(), "Leads", "c.op2", preset);

    RealProcessor processor (root.getFile());
    EXPECT_EQ (currentName (processor), "A");
    EXPECT_FALSE (processor.library().isCurrentPresetNew());
    EXPECT_FLOAT_EQ (attackOf (*processor), 0.6f);
    EXPECT_EQ (processor.library().getNumFilteredPresets(), 3);

    // A preset without a configuration leaves the four fixed slots on.
    for (const int slot : { 7, 16, 20, 21 })
        EXPECT_TRUE (processor.library().getSlotState (slot)) << slot;
    // Each module number is turned into an identifier through the synthesizer, and each of these
    // modules must report a nonzero state.
    for (const int module : { 19, 1, 41 })
        EXPECT_NE (processor->getSynthesizerObject()->getModuleState (processor->getSynthesizerObject()->getModuleIdentifier (module)), 0)
            << module;

    deliverQueued();
    EXPECT_FALSE (processor.library().getCurrentPreset()->modified);
}

// Two folders are compared: preset A in folder a has an extra module naming a sub-preset, and the
// copy in folder b does not. With the sub-preset folder removed before the scan, both libraries
// must capture identical results.
TEST (LibraryStartUp, SnapshotReferencesWithoutASnapshotFolderChangeNothing)
{
    testsupport::TempFolder a, b;
    Preset withReference;
    withReference.extra = "<module name=\"WavetableLfo\" type=\"ProgramVoice\" number=\"2\" usesubpreset=\"1\" subpresetname=\"Nowhere\"/>";
    writePreset (a.getFile(), "User", "A.op2", withReference);
    writePreset (b.getFile(), "User", "A.op2");

    // Deletes the sub-preset folder and builds and rescans a manager over it. The assertion
    // afterwards shows that the rescan does not recreate the folder.
    const auto startUp = [] (const juce::File& root, presettest::TestProcessor& processor)
    {
        ZEKFolders folders (root);
        EXPECT_TRUE (folders.subPresetsFolder.deleteRecursively());
        auto manager = std::make_unique<OrvanePresetManager> (&processor, &folders);
        manager->rescan();
        EXPECT_FALSE (folders.subPresetsFolder.exists());
        return manager;
    };

    presettest::TestProcessor processorA (startedOptions (a.getFile())), processorB (startedOptions (b.getFile()));
    auto withSnapshot = startUp (a.getFile(), processorA);
    auto without = startUp (b.getFile(), processorB);
    EXPECT_EQ (withSnapshot->getCurrentPreset()->name, "A");
    const auto captureA = presettest::capture (*withSnapshot, processorA);
    const auto captureB = presettest::capture (*without, processorB);
    EXPECT_TRUE (captureA == captureB) << presettest::describeDifference (captureA, captureB);
}

//==============================================================================
TEST (LibraryMidi, BankSelectAndProgramChangeChooseARecord)
{
    // The run with 134 presets has a record at bank 1, program 5, and the run with 133 does not;
    // the second run shows that a missing index is ignored.
    for (const int count : { 134, 133 })
    {
        testsupport::TempFolder root;
        for (int i = 0; i < count; ++i)
        {
            Preset preset;
            // Dividing i by 200 gives each preset a distinct attack within 0..1; the largest is
            // 133/200 = 0.665.
            preset.attack = (float) i / 200.0f;
            // Zero padding to three digits, as in P000 to P133, makes name order equal to index
            // order.
            writePreset (root.getFile(), "User", "P" + juce::String (i).paddedLeft ('0', 3) + ".op2", preset);
        }
        RealProcessor processor (root.getFile());
        ASSERT_EQ (currentName (processor), "P000");

        // Controller 0 with value 1 is a bank select to bank 1, and program 5 then gives index
        // 1*128 + 5 = 133. That is P133 when 134 presets exist. With 133 presets (indices 0 to
        // 132) the current preset stays P000, but the bank is still recorded as 1.
        processor.play ({ juce::MidiMessage::controllerEvent (1, 0, 1), juce::MidiMessage::programChange (1, 5) });
        deliverQueued();
        EXPECT_EQ (processor.library().getCurrentMidiBank(), 1);

        if (count == 134)
        {
            EXPECT_EQ (currentName (processor), "P133");
            EXPECT_FLOAT_EQ (attackOf (*processor), 133.0f / 200.0f);

            // The bank select stays in force.
            processor.play ({ juce::MidiMessage::programChange (1, 4) });
            deliverQueued();
            EXPECT_EQ (currentName (processor), "P132");

            // The current record again: nothing happens.
            CodeLog log (processor.library());
            processor.play ({ juce::MidiMessage::programChange (1, 4) });
            deliverQueued();
            EXPECT_TRUE (log.calls.empty());
            EXPECT_EQ (currentName (processor), "P132");
        }
        else
        {
            EXPECT_EQ (currentName (processor), "P000");
            EXPECT_FALSE (processor.library().isCurrentPresetNew());
        }
    }
}

// With only two records, bank 127 and program 127 point far past the end, so no notification may
// be sent.
TEST (LibraryMidi, ABankSelectBeyondTheLibraryDoesNothing)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "User", "B.op2");
    RealProcessor processor (root.getFile());

    CodeLog log (processor.library());
    processor.play ({ juce::MidiMessage::controllerEvent (1, 0, 127), juce::MidiMessage::programChange (1, 127) });
    deliverQueued();
    EXPECT_TRUE (log.calls.empty());

    // A later valid bank 0 and program 1 selects B, which shows the ignored select left nothing
    // that blocks later changes.
    processor.play ({ juce::MidiMessage::controllerEvent (1, 0, 0), juce::MidiMessage::programChange (1, 1) });
    deliverQueued();
    EXPECT_EQ (currentName (processor), "B");
}

TEST (LibraryMidi, PresetMappingsFollowLearnRangeRemovalAndScope)
{
    testsupport::TempFolder root;
    Preset preset;
    preset.fullSound = true;
    writePreset (root.getFile(), "User", "A.op2", preset);
    RealProcessor processor (root.getFile());
    auto& library = processor.library();
    auto& midi = *processor->getMidiProcessorObject();
    auto* record = library.getCurrentPreset();
    ASSERT_NE (record, nullptr);

    // Learning a controller gives the preset a mapping of its own.
    const auto learn = [&] (int controller)
    {
        midi.setLearning (true);
        midi.setLearnTarget (attackParameter);
        processor.play ({ juce::MidiMessage::controllerEvent (1, controller, 64) });
        midi.setLearning (false);
        deliverQueued();
    };
    learn (20);
    ASSERT_EQ (record->ccMappings.size(), 1);
    // The expected entry is the full 0..1 range, the attack parameter, scope 1 and controller 20.
    EXPECT_TRUE (record->ccMappings[0] == (CCMappingEntry { 0.0f, 1.0f, attackParameter, 1, 20 }));

    // Saved, it is in the file.
    ASSERT_EQ (library.savePreset(), SaveResult::saved);
    // The save writes the mapping into the file as a single map element.
    EXPECT_EQ (mapsIn (record->file), 1);

    // The range follows.
    midi.setMappingRange (20, attackParameter, 0.25f, 0.75f);
    deliverQueued();
    EXPECT_FLOAT_EQ (record->ccMappings[0].min, 0.25f);
    EXPECT_FLOAT_EQ (record->ccMappings[0].max, 0.75f);

    // Made global: the preset loses it and its file's mappings are rewritten
    // at once; the sound stored in the file stays as it was saved.
    const auto storedSound = withoutMaps (record->file);
    processor->setParameterFromUI (attackParameter + 1, 0.123f);
    // Scope 0 makes the mapping global, which removes it from the preset and rewrites the file in
    // place under the same name.
    midi.setMappingScope (20, attackParameter, 0, 0.25f, 0.75f);
    deliverQueued();
    EXPECT_TRUE (record->ccMappings.isEmpty());
    EXPECT_EQ (mapsIn (record->file), 0);
    EXPECT_TRUE (withoutMaps (record->file)->isEquivalentTo (storedSound.get(), false));
    EXPECT_EQ (record->file.getFileName(), "A.op2");

    // Removal.
    learn (21);
    ASSERT_EQ (record->ccMappings.size(), 1);
    midi.removeMapping (21, attackParameter);
    deliverQueued();
    EXPECT_TRUE (record->ccMappings.isEmpty());

    // With a new preset, the scope change writes no file.
    library.newPreset();
    learn (22);
    ASSERT_EQ (library.getCurrentPreset()->ccMappings.size(), 1);
    const auto tree = treeOf (root.getFile().getChildFile ("Presets"));
    midi.setMappingScope (22, attackParameter, 0, 0.0f, 1.0f);
    deliverQueued();
    EXPECT_TRUE (library.getCurrentPreset()->ccMappings.isEmpty());
    EXPECT_EQ (treeOf (root.getFile().getChildFile ("Presets")), tree);
}

// Making a mapping global rewrites the preset's file with the mappings the
// preset keeps, which may be more than the file held (learned since the
// last save): the rewrite is refused like a save when the file would grow
// past what the scan reads, and the old file stays as it was.
TEST (LibraryMidi, AMappingRewritePastTheScansLimitIsRefusedAndKeepsTheFile)
{
    // roomLeft is how many bytes remain between the file and the scan's size limit. The rewrite
    // adds one map element, because a second mapping was learned and never saved. 8 bytes can't
    // hold that element, and 4096 can.
    const struct
    {
        const char* what;
        int roomLeft;   // bytes between the file and the limit before the rewrite
        bool written;
    } rows[] = {
        { "less room than a map element", 8, false },
        { "room for one", 4096, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        testsupport::TempFolder root;
        Preset preset;
        preset.fullSound = true;
        const auto emptySize = writePreset (root.getFile(), "User", "A.op2", preset).getSize();
        // The note is sized so that the file becomes exactly limit - roomLeft bytes. For example,
        // if the file with an empty note is E bytes, a note of limit - roomLeft - E characters
        // brings it to that size, and the next assertion confirms it.
        preset.note = juce::String::repeatedString ("n", (int) (ZEKPresetManagerBase::maxPresetFileSize - row.roomLeft - emptySize));
        const auto file = writePreset (root.getFile(), "User", "A.op2", preset);
        ASSERT_EQ (file.getSize(), ZEKPresetManagerBase::maxPresetFileSize - row.roomLeft);

        RealProcessor processor (root.getFile());
        auto& library = processor.library();
        auto& midi = *processor->getMidiProcessorObject();
        auto* record = library.getCurrentPreset();
        ASSERT_NE (record, nullptr);
        ASSERT_EQ (record->file, file);

        // Two mappings learned and not saved; one made global.
        for (const int controller : { 20, 21 })
        {
            midi.setLearning (true);
            midi.setLearnTarget (attackParameter + controller - 20);
            processor.play ({ juce::MidiMessage::controllerEvent (1, controller, 64) });
            midi.setLearning (false);
            deliverQueued();
        }
        ASSERT_EQ (record->ccMappings.size(), 2);
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        // Collects what is written to stderr so the refusal's diagnostic text can be checked.
        StderrCapture diagnostics;
        midi.setMappingScope (20, attackParameter, 0, 0.0f, 1.0f);
        deliverQueued();
        EXPECT_EQ (record->ccMappings.size(), 1);

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        if (row.written)
        {
            EXPECT_EQ (mapsIn (file), 1);
            EXPECT_EQ (diagnostics.text(), "");
        }
        else
        {
            // When the write is refused, the file's bytes must equal those read before the scope
            // change, even though the record has still lost its global mapping.
            EXPECT_TRUE (after == before);
            EXPECT_NE (diagnostics.text().find ("the preset is too large to save"), std::string::npos) << diagnostics.text();
        }
        EXPECT_LE (after.getSize(), (size_t) ZEKPresetManagerBase::maxPresetFileSize);
        // Only one entry may remain in the bank folder, with or without a refusal.
        EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);   // no temporary left
    }
}

TEST (LibraryMidi, MappingMessagesNeedACurrentPresetAndAUsableMapping)
{
    testsupport::TempFolder root;
    presettest::TestProcessor processor;
    ZEKFolders folders (root.getFile());
    OrvanePresetManager library (&processor, &folders);

    ZEKMessage message;
    message.type = ZEKMessageType::msgMappingAdded;
    message.intParam1 = attackParameter;
    message.intParam2 = 20;
    message.intParam3 = 1;
    // Before createSlotModels and newPreset there is no current record. A mapping message returns
    // 0, and a program change finds no record to load.
    EXPECT_EQ (library.handleZEKMessage (&message), 0);   // no current record: nothing
    message.type = ZEKMessageType::msgProgramChange;
    library.handleZEKMessage (&message);                  // an empty library: nothing
    EXPECT_EQ (library.getCurrentPreset(), nullptr);

    // Slot models are created before newPreset; only then does a current record exist for the
    // messages below to change.
    library.createSlotModels();
    library.newPreset();
    deliverQueued();
    auto& record = *library.getCurrentPreset();

    // The cases run in order against one record, so each expected list shows the state after all
    // earlier rows. Parameter 650, controller 128 and additions with scope 0 are refused. A NaN
    // minimum falls back to 0..1, and a range of -2 to NaN is ignored. A range of 0.5 to 0.25 is
    // accepted as given. Changes and removals with scope 0 don't touch the preset entry. Scope 1
    // re-adds the entry with the message's range, scope 2 leaves it in place, and scope 0 removes
    // it.
    struct Case
    {
        int type, parameter, controller, scope;
        float min, max;
        std::vector<CCMappingEntry> expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { ZEKMessageType::msgMappingAdded, 650, 20, 1, 0.0f, 1.0f, {} },
        { ZEKMessageType::msgMappingAdded, 3, 128, 1, 0.0f, 1.0f, {} },
        { ZEKMessageType::msgMappingAdded, 3, 20, 0, 0.0f, 1.0f, {} },
        { ZEKMessageType::msgMappingAdded, 3, 20, 1, nan, 7.0f, { { 0.0f, 1.0f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingRangeChanged, 3, 20, 1, -2.0f, nan, { { 0.0f, 1.0f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingRangeChanged, 3, 20, 1, 0.5f, 0.25f, { { 0.5f, 0.25f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingRangeChanged, 3, 20, 0, 0.1f, 0.2f, { { 0.5f, 0.25f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingRemoved, 3, 20, 0, 0.0f, 0.0f, { { 0.5f, 0.25f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingRemoved, 3, 20, 1, 0.0f, 0.0f, {} },
        { ZEKMessageType::msgMappingScopeChanged, 3, 20, 1, 0.2f, 0.4f, { { 0.2f, 0.4f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingScopeChanged, 3, 20, 2, 0.2f, 0.4f, { { 0.2f, 0.4f, 3, 1, 20 } } },
        { ZEKMessageType::msgMappingScopeChanged, 3, 20, 0, 0.2f, 0.4f, {} },
    };
    for (const auto& c : cases)
    {
        ZEKMessage m;
        m.type = c.type;
        m.intParam1 = c.parameter;
        m.intParam2 = c.controller;
        m.intParam3 = c.scope;
        m.floatParam1 = c.min;
        m.floatParam2 = c.max;
        library.handleZEKMessage (&m);
        // ASSERT stops the loop at the first wrong count, so later rows aren't checked against a
        // wrong list.
        ASSERT_EQ (record.ccMappings.size(), (int) c.expected.size()) << c.type << " " << c.parameter;
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_TRUE (record.ccMappings[(int) k] == c.expected[k]) << c.type;
    }
}

//==============================================================================
TEST (LibraryModified, AChangeAfterALoadMarksThePresetOnce)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "User", "B.op2");
    RealProcessor processor (root.getFile());
    auto& library = processor.library();
    deliverQueued();
    ASSERT_FALSE (library.getCurrentPreset()->modified);

    CodeLog log (library);
    // Two changes in a row must produce a single currentPresetChanged; the flag is set once, not
    // once per change.
    processor->setParameterFromUI (attackParameter, 0.5f);
    processor->setParameterFromUI (attackParameter, 0.6f);
    deliverQueued();
    EXPECT_TRUE (library.getCurrentPreset()->modified);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));

    // Loading clears it, and the load's own values do not set it.
    log.clear();
    // A load sends currentPresetChanged and then soundApplied, and the values it applies don't set
    // the flag again.
    ASSERT_EQ (library.loadPreset (1), LoadResult::loaded);
    deliverQueued();
    EXPECT_FALSE (library.getCurrentPreset()->modified);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));
}

TEST (LibraryModified, ChangesQueuedBeforeALoadDoNotMarkTheLoadedPreset)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "User", "B.op2");
    RealProcessor processor (root.getFile());
    auto& library = processor.library();
    auto& midi = *processor->getMidiProcessorObject();
    deliverQueued();

    // A global mapping of controller 30, so changes also come from the audio
    // thread whatever preset is loaded.
    midi.setLearning (true);
    midi.setLearnTarget (attackParameter + 1);
    processor.play ({ juce::MidiMessage::controllerEvent (1, 30, 1) });
    midi.setLearning (false);
    deliverQueued();
    midi.setMappingScope (30, attackParameter + 1, 0, 0.0f, 1.0f);
    deliverQueued();
    ASSERT_TRUE (library.getCurrentPreset()->ccMappings.isEmpty());
    ASSERT_EQ (library.loadPreset (1), LoadResult::loaded);
    deliverQueued();
    ASSERT_FALSE (library.getCurrentPreset()->modified);
    ASSERT_TRUE (library.getCurrentPreset()->ccMappings.isEmpty());

    // A mapping learned just before a load belongs to the preset it replaced.
    midi.setLearning (true);
    // The learn event is still queued when A is loaded. After delivery, A must not get the
    // mapping.
    midi.setLearnTarget (attackParameter + 2);
    processor.play ({ juce::MidiMessage::controllerEvent (1, 31, 1) });
    midi.setLearning (false);
    ASSERT_EQ (library.loadPreset (0), LoadResult::loaded);
    deliverQueued();
    EXPECT_TRUE (library.getCurrentPreset()->ccMappings.isEmpty());
    ASSERT_EQ (library.loadPreset (1), LoadResult::loaded);
    deliverQueued();

    // From the interface (message queue) and from the controller (real-time
    // route), both still queued when the next preset loads.
    processor->setParameterFromUI (attackParameter, 0.5f);
    processor.play ({ juce::MidiMessage::controllerEvent (1, 30, 100) });
    ASSERT_EQ (library.loadPreset (0), LoadResult::loaded);
    // Tracking of modifications stays off until the queued messages are delivered. Changes queued
    // before the load are therefore dropped and don't mark A.
    EXPECT_FALSE (library.isTrackingModifications());
    deliverQueued();
    EXPECT_TRUE (library.isTrackingModifications());
    EXPECT_FALSE (library.getCurrentPreset()->modified);

    // A controller moved after the load does mark it.
    processor.play ({ juce::MidiMessage::controllerEvent (1, 30, 50) });
    deliverQueued();
    EXPECT_TRUE (library.getCurrentPreset()->modified);
}

//==============================================================================
TEST (LibraryState, WithoutACurrentPresetNothingIsWritten)
{
    testsupport::TempFolder root;
    presettest::TestProcessor processor;
    ZEKFolders folders (root.getFile());
    OrvanePresetManager library (&processor, &folders);
    library.createSlotModels();

    juce::XmlElement element ("Orvane_Preset");
    element.setAttribute ("untouched", 1);
    bool unsaved = true;
    // Without a current record, writeStateXml returns false and leaves both the unsaved flag and
    // the element as they were, with no children and one attribute.
    EXPECT_FALSE (library.writeStateXml (element, unsaved));
    EXPECT_TRUE (unsaved);
    EXPECT_EQ (element.getNumChildElements(), 0);
    EXPECT_EQ (element.getNumAttributes(), 1);
}

namespace
{
// Sets up two saved presets, A with attack 0.1 and B with attack 0.2, in bank User, and starts a
// library over them.
class LibraryStateBranches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Preset a;
        a.attack = 0.1f;
        a.fullSound = true;
        writePreset (root.getFile(), "User", "A.op2", a);
        Preset b;
        b.attack = 0.2f;
        b.fullSound = true;
        writePreset (root.getFile(), "User", "B.op2", b);
        library = std::make_unique<Started> (root.getFile());
    }

    // Sets the attack and then writes the library's state. Each info child then has its UID
    // replaced when uid is given. Its name is replaced when name is given, or removed when name is
    // empty.
    std::unique_ptr<juce::XmlElement> stateOf (const juce::String& uid, const juce::String& name, float attack)
    {
        library->library.set (attackParameter, attack);
        auto element = std::make_unique<juce::XmlElement> ("Orvane_Preset");
        bool unsaved = false;
        // The helper expects a current record to exist, because writeStateXml fails without one.
        EXPECT_TRUE ((*library)->writeStateXml (*element, unsaved));
        for (auto* info : element->getChildWithTagNameIterator ("info"))
        {
            if (uid.isNotEmpty())
                info->setAttribute ("UID", uid);
            if (name.isNotEmpty())
                info->setAttribute ("name", name);
            else
                info->removeAttribute ("name");
        }
        return element;
    }

    testsupport::TempFolder root;
    std::unique_ptr<Started> library;
};
} // namespace

TEST_F (LibraryStateBranches, UnsavedMakesANewRecordFromTheState)
{
    (*library)->newPreset();
    // The name contains path separators. It is kept verbatim as the record's name and must never
    // be used to build a file path.
    auto element = stateOf ({}, "Evil/../../name", 0.7f);
    // This map names the attack parameter by type, kind, instance and param. Its "nan" minimum
    // must be restored as the full 0..1 range.
    auto* map = element->createNewChildElement ("map");
    map->setAttribute ("type", "Voice");
    map->setAttribute ("kind", "AdsrEnvelope");
    map->setAttribute ("instance", "1");
    map->setAttribute ("param", "Attack");
    map->setAttribute ("cc", "9");
    map->setAttribute ("min", "nan");
    // Attack is reset to 0 before the read, so a value of 0.7 afterwards proves the state's sound
    // was applied.
    library->library.set (attackParameter, 0.0f);

    CodeLog log (**library);
    (*library)->readStateXml (*element, true);
    auto* restored = (*library)->getCurrentPreset();
    EXPECT_TRUE ((*library)->isCurrentPresetNew());
    EXPECT_EQ (restored->name, "Evil/../../name");
    // A record restored from an unsaved state has no bank, so savePreset is refused and the folder
    // tree stays as it was.
    EXPECT_EQ (restored->bank, "");
    EXPECT_EQ (restored->version, "2.0");
    EXPECT_FALSE (restored->modified);
    ASSERT_EQ (restored->ccMappings.size(), 1);
    EXPECT_TRUE (restored->ccMappings[0] == (CCMappingEntry { 0.0f, 1.0f, attackParameter, 1, 9 }));
    EXPECT_FLOAT_EQ (library->attack(), 0.7f);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));

    // The name never reaches a path: the record cannot be saved in place.
    const auto tree = treeOf (root.getFile());
    EXPECT_EQ ((*library)->savePreset(), SaveResult::refused);
    EXPECT_EQ (treeOf (root.getFile()), tree);

    // Without a name: "untitled".
    auto unnamed = stateOf ({}, {}, 0.3f);
    (*library)->readStateXml (*unnamed, true);
    EXPECT_EQ (library->currentName(), "untitled");
    EXPECT_TRUE ((*library)->isCurrentPresetNew());
}

TEST_F (LibraryStateBranches, SavedFindsTheRecordByUidAndAppliesTheStatesSound)
{
    const auto uidB = (*library)->getPresets()[1]->uid.toString();
    // The state carries 0.9, which differs both from B's file (0.2) and from the 0 set below. A
    // result of 0.9 therefore comes only from the state.
    auto element = stateOf (uidB, {}, 0.9f);   // differs from B's file (0.2)
    library->library.set (attackParameter, 0.0f);

    (*library)->newPreset();
    CodeLog log (**library);
    (*library)->readStateXml (*element, false);
    EXPECT_EQ (library->currentName(), "B");
    EXPECT_FALSE ((*library)->isCurrentPresetNew());
    EXPECT_FALSE ((*library)->getCurrentPreset()->modified);
    EXPECT_FLOAT_EQ (library->attack(), 0.9f);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));

}

// Which record a saved state's sound comes back as: the one with its UID and
// name whose file is there, else a new record of the state's own. The
// state's sound is applied in every row and the library keeps its records
// and files.
namespace
{
// Each value picks how the saved state's UID, name or file is changed before the state is read
// back.
enum class StateLookup
{
    itsRecord,
    unknownUid,
    itsFileRemoved,
    aCopyWithItsUidSortsFirst,
    anotherName
};

struct LookupRow
{
    const char* name;
    StateLookup lookup;
    const char* expectedName;
    // expectedNew tells whether the state must come back as a new record rather than as B itself.
    bool expectedNew;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo (const LookupRow& row, std::ostream* out) { *out << row.name; }

const LookupRow lookupRows[] = {
    { "its_record", StateLookup::itsRecord, "B", false },
    { "a_uid_the_library_does_not_hold", StateLookup::unknownUid, "B", true },
    { "its_file_removed_since_the_scan", StateLookup::itsFileRemoved, "B", true },
    { "a_copy_with_its_uid_sorts_first", StateLookup::aCopyWithItsUidSortsFirst, "B", false },
    { "its_uid_under_another_name", StateLookup::anotherName, "Renamed", true },
};

// Parameterised over lookupRows, reusing the fixture's two presets.
class LibraryStateLookup : public LibraryStateBranches, public ::testing::WithParamInterface<LookupRow> {};
} // namespace

TEST_P (LibraryStateLookup, TheStatesSoundComesBackAsItsRecordOrAsANewOne)
{
    const auto& row = GetParam();
    if (row.lookup == StateLookup::aCopyWithItsUidSortsFirst)
    {
        // "A" (sorted first) becomes a copy of B's file, UID included.
        Preset copy;
        copy.uid = (*library)->getPresets()[1]->uid.toString();
        copy.attack = 0.3f;
        copy.fullSound = true;
        writePreset (root.getFile(), "User", "A.op2", copy);
        library = std::make_unique<Started> (root.getFile());
    }
    auto* b = (*library)->getPresets()[1];
    // uidFor ("nobody") supplies a UID that no record holds.
    const auto uid = row.lookup == StateLookup::unknownUid ? uidFor ("nobody") : b->uid.toString();
    auto element = stateOf (uid, row.lookup == StateLookup::anotherName ? "Renamed" : "B", 0.9f);
    // An author and a "pad" characteristic are added so that a new record can be shown to take its
    // info from the state.
    for (auto* info : element->getChildWithTagNameIterator ("info"))
    {
        info->setAttribute ("Author", "Someone");
        info->createNewChildElement ("characteristics")->setAttribute ("filter", "pad");
    }
    // B's file is deleted after the scan, so B's record stays in the list but its file is gone.
    if (row.lookup == StateLookup::itsFileRemoved)
    {
        ASSERT_TRUE (b->file.deleteFile());
    }

    library->library.set (attackParameter, 0.0f);
    (*library)->newPreset();
    // The snapshots of the tree and the record list must match afterwards. The read writes no
    // file, and a new record is not added to getPresets.
    const auto tree = treeOf (root.getFile());
    std::vector<ZEKPresetEntry*> records ((*library)->getPresets().begin(), (*library)->getPresets().end());

    CodeLog log (**library);
    (*library)->readStateXml (*element, false);
    auto* current = (*library)->getCurrentPreset();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->name, row.expectedName);
    EXPECT_EQ ((*library)->isCurrentPresetNew(), row.expectedNew);
    if (! row.expectedNew)
    {
        EXPECT_EQ (current, b);
    }
    else
    {
        EXPECT_EQ (current->author, "Someone");
        EXPECT_TRUE (current->tags.contains ("pad"));
        EXPECT_EQ (current->bank, "");
        // A new record restored this way has no bank, so a save is refused.
        EXPECT_EQ ((*library)->savePreset(), SaveResult::refused);
    }
    EXPECT_FLOAT_EQ (library->attack(), 0.9f);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));
    EXPECT_EQ (treeOf (root.getFile()), tree);
    EXPECT_EQ (std::vector<ZEKPresetEntry*> ((*library)->getPresets().begin(), (*library)->getPresets().end()), records);
}

INSTANTIATE_TEST_SUITE_P (Rows, LibraryStateLookup, ::testing::ValuesIn (lookupRows), testsupport::RowName());

TEST_F (LibraryStateBranches, HostileStatesChangeNothingOrApplySane)
{
    // Each hostile document is read both as unsaved and as saved. In the saved case an info child
    // carrying A's UID is added.
    for (const bool unsaved : { true, false })
        for (const auto& h : presettest::hostileDocuments())
        {
            auto element = juce::parseXML (h.document);
            ASSERT_NE (element, nullptr);
            if (! unsaved)
                element->createNewChildElement ("info")->setAttribute ("UID", (*library)->getPresets()[0]->uid.toString());

            const auto sound = presettest::capture (library->library);
            auto* current = (*library)->getCurrentPreset();
            (*library)->readStateXml (*element, unsaved);

            // Documents not marked as applied must leave both the captured sound and the current
            // record as they were.
            if (! h.applied)
            {
                EXPECT_TRUE (presettest::capture (library->library) == sound) << h.what;
                EXPECT_EQ ((*library)->getCurrentPreset(), current) << h.what;
                continue;
            }
            // Every one of the 650 values must be finite and non-negative. Each is capped at 1,
            // except index 637, which may reach 320.
            for (int i = 0; i < 650; ++i)
            {
                const float v = library->library.value (i);
                ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= (i == 637 ? 320.0f : 1.0f)) << h.what << ": " << i;
            }
            EXPECT_EQ ((*library)->isCurrentPresetNew(), unsaved) << h.what;
        }
}

TEST (LibraryState, TheProcessorStateCarriesTheCurrentPreset)
{
    testsupport::TempFolder root;
    Preset a;
    a.attack = 0.1f;
    a.fullSound = true;
    writePreset (root.getFile(), "User", "A.op2", a);
    Preset b;
    b.attack = 0.2f;
    b.fullSound = true;
    writePreset (root.getFile(), "User", "B.op2", b);
    RealProcessor processor (root.getFile());

    // A library preset, changed after loading.
    ASSERT_EQ (processor.library().loadPreset (1), LoadResult::loaded);
    processor->setParameterFromUI (attackParameter, 0.55f);
    deliverQueued();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto stored = readXmlBlob (state.getData(), (int) state.getSize());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("currentprogramunsaved"), "0");

    // Restored into a fresh processor, as the application does at start-up.
    processor.restart();
    ASSERT_EQ (currentName (processor), "A");
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (currentName (processor), "B");
    EXPECT_FLOAT_EQ (attackOf (*processor), 0.55f);
    EXPECT_FALSE (processor.library().getCurrentPreset()->modified);
    deliverQueued();
    EXPECT_FALSE (processor.library().getCurrentPreset()->modified);

    // A new preset travels as unsaved.
    processor.library().newPreset();
    // The change is made without deliverQueued, so the state must read the value straight from the
    // parameter store.
    processor->setParameterFromUI (attackParameter, 0.33f);
    processor->getStateInformation (state);
    processor.restart();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (processor.library().isCurrentPresetNew());
    EXPECT_EQ (currentName (processor), "untitled");
    EXPECT_FLOAT_EQ (attackOf (*processor), 0.33f);

    // "currentprogram" without a preset child.
    juce::XmlElement byUid ("stateinfo");
    byUid.setAttribute ("currentprogram", processor.library().getPresets()[1]->uid.toString());
    juce::MemoryBlock uidState;
    writeXmlBlob (byUid, uidState);
    processor->setStateInformation (uidState.getData(), (int) uidState.getSize());
    EXPECT_EQ (currentName (processor), "B");
}

//==============================================================================
TEST (LibraryTeardown, NothingQueuedReachesADeletedLibrary)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "User", "B.op2");
    RealProcessor processor (root.getFile());
    auto& midi = *processor->getMidiProcessorObject();
    midi.setLearning (true);
    midi.setLearnTarget (attackParameter);

    // Program change, learn and parameter messages on both routes, then the
    // processor (and its library) goes before they are delivered, and a new
    // one over the same folders takes its place, as when a host reloads it.
    processor.play ({ juce::MidiMessage::controllerEvent (1, 20, 3), juce::MidiMessage::programChange (1, 1) });
    processor->setParameterFromUI (attackParameter, 0.4f);
    processor.restart();
    const float attack = attackOf (*processor);
    // The fresh processor must not already hold 0.4, or the check after delivery could not tell
    // whether the old change arrived.
    ASSERT_NE (attack, 0.4f);
    deliverQueued();

    // The old messages reached neither library (the sanitizer build would
    // stop at the deleted one): the new one plays A, unchanged and unmapped.
    EXPECT_EQ (currentName (processor), "A");
    EXPECT_FLOAT_EQ (attackOf (*processor), attack);
    EXPECT_FALSE (processor.library().getCurrentPreset()->modified);
    EXPECT_TRUE (processor->getMidiProcessorObject()->getMappingList (20).isEmpty());
}
} // namespace library_processor_test
