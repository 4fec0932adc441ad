/*
 * Tests how the preset library saves, applies and removes module snapshots, and how it scans the
 * SubPresets folder for them. Each fixture test starts from a fresh library in its own folder,
 * with a listener that records every notification. A save is checked in four places: the .oxf file
 * on disk, the in-memory list for the module type, the alternative's usesSnapshot and
 * snapshotName, and the listener calls. The scan tests fill a folder with good and bad files and
 * check which entries a newly built library holds.
 */
#include "framework/ModuleNames.h"
#include "presets/PresetFiles.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace snapshot_test
{
using namespace presettest;

namespace
{
// Collects attribute names in document order, so comparing the result also checks the order in
// which the attributes were written.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

// Returns the entry names in list order and keeps duplicates, which the scan test relies on.
juce::StringArray namesIn (const SnapshotList& list)
{
    juce::StringArray names;
    for (auto* entry : list)
        names.add (entry->name);
    return names;
}

// fresh is declared before library, which refers into it; the listener is registered in the
// constructor body, after every member exists.
class Snapshots : public ::testing::Test
{
protected:
    Snapshots() { library->addListener (&listener); }

    // Returns the first alternative of slot 11 + k. Across these tests envelope(k) goes with
    // parameterOf (k + 2, ...) and with k + 2 as the second value of its listener call, e.g.
    // envelope (4) with 6.
    ModuleAlternative& envelope (int k = 0) { return *library->getSlotModel (11 + k)->alternatives[0]; }
    // Returns the second alternative of slot 11, a module type other than the envelope's, which
    // the cross-type name clash needs.
    ModuleAlternative& lfo() { return *library->getSlotModel (11)->alternatives[1]; }
    // Builds the path of a snapshot file; the caller passes the name with its extension.
    juce::File file (const char* name) { return fresh.root / (juce::String ("SubPresets/") + name); }

    FreshLibrary fresh;
    Library& library = fresh.library;
    RecordingPresetListener listener;
};
} // namespace

TEST_F (Snapshots, SavingWritesTheModuleAndMarksTheAlternative)
{
    // Parameters 3 to 7 become Attack, Decay, Sustain, Release and Snap of envelope(0), in that
    // order, as the checks below show.
    const float values[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
    for (int i = 0; i < 5; ++i)
        library.set (3 + i, values[i]);
    // This entry is added straight to the list without a file, which shows that saving appends to
    // the list rather than rebuilding it.
    library->getSnapshotList (ModuleType::AdsrEnvelope).add (new OrvaneSnapshotEntry ("Earlier", ModuleType::AdsrEnvelope, juce::XmlElement ("module")));

    EXPECT_EQ (library->saveSnapshot (envelope(), "Bright"), SnapshotResult::saved);

    const auto document = readDocument (file ("Bright.oxf"));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Orvane_Snapshot");
    // The root element carries no attributes; the module data sits in its one child.
    EXPECT_EQ (document->getNumAttributes(), 0);
    ASSERT_EQ (document->getNumChildElements(), 1);
    auto* module = document->getFirstChildElement();
    EXPECT_EQ (module->getTagName(), "module");
    EXPECT_EQ (attributeNames (*module), (juce::StringArray { "name", "Attack", "Decay", "Sustain", "Release", "Snap" }));
    EXPECT_EQ (module->getStringAttribute ("name"), "AdsrEnvelope");
    // Attack keeps every digit of the float nearest 0.1 written as a double, while 0.5 is exact
    // and comes out short.
    EXPECT_EQ (module->getStringAttribute ("Attack"), "0.10000000149011611938");
    EXPECT_EQ (module->getStringAttribute ("Snap"), "0.5");

    EXPECT_EQ (namesIn (library->getSnapshotList (ModuleType::AdsrEnvelope)), (juce::StringArray { "Earlier", "Bright" }));
    EXPECT_TRUE (envelope().usesSnapshot);
    EXPECT_EQ (envelope().snapshotName, "Bright");
    // There is exactly one notification for the save, carrying the index that goes with
    // envelope(0).
    EXPECT_EQ (listener.calls, (std::vector<std::pair<int, int>> { { PresetLibraryCode::snapshotChanged, 2 } }));
}

TEST_F (Snapshots, SavingTheSameNameAgainReplacesItsEntryAtTheEnd)
{
    ASSERT_EQ (library->saveSnapshot (envelope (0), "Bright"), SnapshotResult::saved);
    ASSERT_EQ (library->saveSnapshot (envelope (0), "Dark"), SnapshotResult::saved);
    library.set (parameterOf (3, "Attack"), 0.875f);
    // Saving from another slot under an existing name moves that entry to the end of the list and
    // overwrites its file with the new values.
    ASSERT_EQ (library->saveSnapshot (envelope (1), "Bright"), SnapshotResult::saved);

    const auto& list = library->getSnapshotList (ModuleType::AdsrEnvelope);
    EXPECT_EQ (namesIn (list), (juce::StringArray { "Dark", "Bright" }));
    EXPECT_EQ (list[1]->element.getStringAttribute ("Attack"), "0.875");
    EXPECT_EQ (readDocument (file ("Bright.oxf"))->getFirstChildElement()->getStringAttribute ("Attack"), "0.875");
    EXPECT_EQ (listener.calls.back(), std::make_pair (8, 3));
}

TEST_F (Snapshots, ANameOfAnotherModuleTypeIsRefused)
{
    ASSERT_EQ (library->saveSnapshot (envelope(), "Bright"), SnapshotResult::saved);
    const auto bytes = readBytes (file ("Bright.oxf"));
    listener.calls.clear();

    EXPECT_EQ (library->saveSnapshot (lfo(), "Bright"), SnapshotResult::nameInUse);
    // A refused save leaves the existing file byte for byte as it was and adds nothing to the
    // other type's list.
    EXPECT_EQ (readBytes (file ("Bright.oxf")), bytes);
    EXPECT_TRUE (library->getSnapshotList (ModuleType::WavetableLfo).isEmpty());
    EXPECT_FALSE (lfo().usesSnapshot);
    EXPECT_TRUE (listener.calls.empty());

    // A file of that name that is no snapshot of this type is not overwritten either.
    writeBlobFile (file ("Foreign.oxf"), "<Orvane_Snapshot><module name=\"Reverb\"/></Orvane_Snapshot>");
    // A file that is not XML at all counts as taken, just like a snapshot of another module type.
    ASSERT_TRUE (file ("Junk.oxf").replaceWithText ("not a snapshot"));
    for (const char* name : { "Foreign", "Junk" })
    {
        const auto before = readBytes (file ((juce::String (name) + ".oxf").toRawUTF8()));
        EXPECT_EQ (library->saveSnapshot (envelope(), name), SnapshotResult::nameInUse) << name;
        EXPECT_EQ (readBytes (file ((juce::String (name) + ".oxf").toRawUTF8())), before);
    }
    // The refused saves also leave the envelope's earlier snapshot mark alone.
    EXPECT_EQ (envelope().snapshotName, "Bright");
}

TEST_F (Snapshots, RefusedNamesAndFailedWritesChangeNothing)
{
    // Empty names, dot names, either path separator and a control character are all refused before
    // any file is touched.
    for (const char* name : { "", ".", "..", "a/b", "a\\b", "x\ty" })
        EXPECT_EQ (library->saveSnapshot (envelope(), name), SnapshotResult::nameRefused) << name;

    // A folder where the file goes.
    ASSERT_TRUE (file ("Taken.oxf").createDirectory().wasOk());
    // A directory in the file's place makes the write fail instead of being replaced.
    EXPECT_EQ (library->saveSnapshot (envelope(), "Taken"), SnapshotResult::notWritten);

    // A write that fails: the old file stays.
    ASSERT_EQ (library->saveSnapshot (envelope(), "Kept"), SnapshotResult::saved);
    const auto bytes = readBytes (file ("Kept.oxf"));
    library.set (3, 0.0625f);
    // The hook fails only the rename step, so the new content never takes the old file's place.
    presetfiles::setWriteFailureHook ([] (presetfiles::WriteStep step) { return step == presetfiles::WriteStep::rename; });
    const int result = library->saveSnapshot (envelope (1), "Kept");
    // The hook is removed right after the save so that later saves write normally.
    presetfiles::setWriteFailureHook (nullptr);
    EXPECT_EQ (result, SnapshotResult::notWritten);
    EXPECT_EQ (readBytes (file ("Kept.oxf")), bytes);
    // A failed write does not mark the alternative it came from.
    EXPECT_FALSE (envelope (1).usesSnapshot);

    EXPECT_EQ (namesIn (library->getSnapshotList (ModuleType::AdsrEnvelope)), (juce::StringArray { "Kept" }));
    EXPECT_EQ (listener.calls.size(), 1u);
    // Two entries remain, Kept.oxf and the Taken.oxf directory, so the failed write left no extra
    // file behind.
    EXPECT_EQ ((fresh.root / "SubPresets").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 2);
}

TEST_F (Snapshots, WithoutASoundNothingIsSaved)
{
    // With sound index 3 current, the save fails without writing a file, without notifying and
    // without creating a module config.
    library.engine().setCurrentSoundIndex (3);
    EXPECT_EQ (library->saveSnapshot (envelope(), "Bright"), SnapshotResult::notWritten);
    EXPECT_FALSE (file ("Bright.oxf").exists());
    EXPECT_FALSE (envelope().usesSnapshot);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (OrvanePresetManager::findModuleConfig (&library.processor, library.id (2)), nullptr);
}

TEST_F (Snapshots, ApplyingSetsTheModuleAndMarksIt)
{
    library.set (3, 0.75f);
    ASSERT_EQ (library->saveSnapshot (envelope (0), "Bright"), SnapshotResult::saved);
    listener.calls.clear();

    // Applies the entry saved from envelope(0) to envelope(4), whose Attack, parameterOf (6, ...),
    // takes the 0.75 set on parameter 3.
    library->applySnapshot (envelope (4), 0);
    EXPECT_EQ (library.value (parameterOf (6, "Attack")), 0.75f);
    EXPECT_TRUE (envelope (4).usesSnapshot);
    EXPECT_EQ (envelope (4).snapshotName, "Bright");
    EXPECT_EQ (listener.calls, (std::vector<std::pair<int, int>> { { PresetLibraryCode::snapshotChanged, 6 } }));

    // Outside the list: nothing.
    for (const int index : { -1, 1, 99 })
        library->applySnapshot (envelope (2), index);
    // Indices -1, 1 (one past the only entry) and 99 are all ignored, so there is no mark and no
    // further notification.
    EXPECT_FALSE (envelope (2).usesSnapshot);
    EXPECT_EQ (listener.calls.size(), 1u);
}

TEST_F (Snapshots, RemovingOutsideTheListChangesNothing)
{
    auto& list = library->getSnapshotList (ModuleType::Phaser);
    for (const char* name : { "a", "b", "c" })
        list.add (new OrvaneSnapshotEntry (name, ModuleType::Phaser, juce::XmlElement ("module")));

    // The indices 5, -1 and 3 (equal to the size) all lie outside the three entries; only index 1
    // below removes one.
    library->removeSnapshotAt (list, 5);
    library->removeSnapshotAt (list, -1);
    library->removeSnapshotAt (list, 3);
    EXPECT_EQ (namesIn (list), (juce::StringArray { "a", "b", "c" }));
    library->removeSnapshotAt (list, 1);
    EXPECT_EQ (namesIn (list), (juce::StringArray { "a", "c" }));
}

// Entries come in name order, so 'a First.OXF' is read before 'h Last.oxf'. An upper-case
// extension and a lower-case root tag are still accepted, and both modules of 'b Two' become
// entries with the same name.
TEST (SnapshotScan, ReadsEveryGoodFileInNameOrderAndSkipsTheRest)
{
    testsupport::TempFolder root;
    const auto folder = root / "SubPresets";
    writeBlobFile (folder.getChildFile ("b Two.oxf"),
                   "<Orvane_Snapshot><module name=\"AdsrEnvelope\" Attack=\"0.1\"/><module name=\"AdsrEnvelope\" Attack=\"0.2\"/></Orvane_Snapshot>");
    writeBlobFile (folder.getChildFile ("a First.OXF"), "<orvane_snapshot><module name=\"Reverb\"/></orvane_snapshot>");
    // These files are skipped: unknown and nameless modules, a preset root tag, the .op2 extension
    // and plain text.
    writeBlobFile (folder.getChildFile ("c Unknown.oxf"), "<Orvane_Snapshot><module name=\"NoSuchModule\"/><module/></Orvane_Snapshot>");
    writeBlobFile (folder.getChildFile ("d Preset.oxf"), "<Orvane_Preset><module name=\"Reverb\"/></Orvane_Preset>");
    writeBlobFile (folder.getChildFile ("e Other.op2"), "<Orvane_Snapshot><module name=\"Reverb\"/></Orvane_Snapshot>");
    ASSERT_TRUE (folder.getChildFile ("f Text.oxf").replaceWithText ("plain text"));
    writeBlobFile (folder.getChildFile ("h Last.oxf"), "<Orvane_Snapshot><module name=\"Reverb\" Size=\"0.5\"/></Orvane_Snapshot>");

    // Unreadable entries in the middle: a link to itself and a pipe.
    const auto loop = folder.getChildFile ("g Loop.oxf").getFullPathName();
    // A link to itself cannot be opened; the scan must skip it and still read the files whose
    // names sort after it.
    ASSERT_EQ (::symlink (loop.toRawUTF8(), loop.toRawUTF8()), 0);
    // Opening a FIFO for reading waits for a writer, so this test finishes only if the scan does
    // not wait on it.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("g Pipe.oxf").getFullPathName().toRawUTF8(), 0644), 0);

    // Too large to be a snapshot.
    juce::MemoryBlock large (OrvanePresetManager::maxSnapshotFileSize + 1, true);
    // The file is one byte over maxSnapshotFileSize and must not appear in any list.
    ASSERT_TRUE (folder.getChildFile ("i Large.oxf").replaceWithData (large.getData(), large.getSize()));

    Library library (root.getFile());
    EXPECT_EQ (namesIn (library->getSnapshotList (ModuleType::AdsrEnvelope)), (juce::StringArray { "b Two", "b Two" }));
    EXPECT_EQ (namesIn (library->getSnapshotList (ModuleType::Reverb)), (juce::StringArray { "a First", "h Last" }));
    EXPECT_EQ (library->getSnapshotList (ModuleType::Reverb)[1]->element.getStringAttribute ("Size"), "0.5");

    int total = 0;
    for (int type = 0; type < OrvanePresetManager::numSnapshotLists; ++type)
        total += library->getSnapshotList (type).size();
    // Four entries across all lists: two from 'b Two' and two Reverb snapshots, none from the
    // skipped files.
    EXPECT_EQ (total, 4);
}

TEST (SnapshotScan, AMissingFolderGivesEmptyLists)
{
    testsupport::TempFolder root;
    ZEKFolders folders (root.getFile());
    // Deleting the folder that the folders object set up leaves rescan with nothing to read.
    ASSERT_TRUE (folders.subPresetsFolder.deleteRecursively());
    TestProcessor processor;
    OrvanePresetManager manager (&processor, &folders);
    manager.rescan();
    for (int type = 0; type < OrvanePresetManager::numSnapshotLists; ++type)
        EXPECT_TRUE (manager.getSnapshotList (type).isEmpty());
}
} // namespace snapshot_test
