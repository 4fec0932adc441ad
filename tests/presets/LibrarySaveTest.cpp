/*
 * Tests the preset library's save paths (save, save as, save as with info) and its tag rewrite,
 * each against a temporary preset folder built with writePreset. A test starts a library over the
 * folder, changes a record or a parameter, calls a save, then checks the returned result, the
 * listener codes that CodeLog records, the in-memory record, and the bytes or info attributes read
 * back from disk. Failing writes (FailingWrites) and oversized presets are checked to leave the
 * folder tree, the list, the current record and the listeners untouched. The helpers locate files
 * under Presets/<bank>, read one info attribute, and strip characteristics so two documents can be
 * compared apart from their tags.
 */
#include "framework/XmlBlob.h"
#include "presets/ZEKPresetManagerBase.h"
#include "tests/presets/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace library_save_test
{
using namespace librarytest;

namespace
{
// Gives root/Presets/<bank>/<fileName>, the place writePreset and the library use; the file need
// not exist, so tests also use it to check that something was not created.
juce::File presetFile (const testsupport::TempFolder& root, const juce::String& bank, const juce::String& fileName)
{
    return root.getFile().getChildFile ("Presets").getChildFile (bank).getChildFile (fileName);
}

// Returns the attribute from the first "info" child; the two marker strings let a failed
// expectation show whether the file could not be read or had no info, instead of an empty value
// that could pass for a blank attribute.
juce::String infoAttribute (const juce::File& file, const char* name)
{
    const auto document = presettest::readDocument (file);
    if (document == nullptr)
        return "<unreadable>";
    for (auto* child : document->getChildIterator())
        if (child->hasTagName ("info"))
            return child->getStringAttribute (name);
    return "<no info>";
}

// The document with its "characteristics" taken out.
std::unique_ptr<juce::XmlElement> withoutTags (const juce::File& file)
{
    // Strips characteristics from every child, not only info, and returns null for an unreadable
    // file; comparing stripped documents from before and after a tag rewrite proves nothing but
    // the tags changed.
    auto document = presettest::readDocument (file);
    if (document != nullptr)
        for (auto* info : document->getChildIterator())
            info->deleteAllChildElementsWithTagName ("characteristics");
    return document;
}
} // namespace

// An edited .opf record is saved as a .op2 of the same name in the same bank: the record moves to
// the new file at version 2.0 and the .opf keeps its bytes.
TEST (LibrarySave, AnOpfRecordIsSavedAsOp2BesideIt)
{
    testsupport::TempFolder root;
    Preset soft;
    soft.version = "1.0";
    soft.attack = 0.2f;
    soft.fullSound = true;
    writePreset (root.getFile(), "Pads", "Soft.opf", soft);
    // A second record sorted after "Soft" keeps Soft at index 0 and gives the reload at the end a
    // record to switch to and back from.
    writePreset (root.getFile(), "Pads", "Z Other.op2");
    const auto opf = presetFile (root, "Pads", "Soft.opf");
    const auto opfBytes = presettest::readBytes (opf);

    Started library (root.getFile());
    ASSERT_EQ (library.currentName(), "Soft");
    // Attack is changed through the parameter, so the final reload proves the value went to disk
    // and not only into the live state.
    library.library.set (attackParameter, 0.7f);

    CodeLog log (*library);
    EXPECT_EQ (library->savePreset(), SaveResult::saved);
    // Saving an existing record raises only currentPresetChanged: the list keeps the same records,
    // so no refilter is announced.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));

    const auto op2 = presetFile (root, "Pads", "Soft.op2");
    auto* record = library->getCurrentPreset();
    EXPECT_EQ (record->version, "2.0");
    EXPECT_EQ (record->file, op2);
    EXPECT_FALSE (record->modified);
    EXPECT_EQ (infoAttribute (op2, "version"), "2.0");
    EXPECT_EQ (infoAttribute (op2, "UID"), record->uid.toString());
    // The .opf is compared byte for byte; the save writes only the new .op2 beside it.
    EXPECT_EQ (presettest::readBytes (opf), opfBytes);

    // The next load of the record reads what was saved.
    ASSERT_EQ (library->loadPreset (1), LoadResult::loaded);
    // Loading the other record first makes this load read the saved file again rather than keep
    // the parameter already set.
    ASSERT_EQ (library->loadPreset (0), LoadResult::loaded);
    EXPECT_FLOAT_EQ (library.attack(), 0.7f);
}

// Soft.opf saved beside its twin Soft.op2: the file keeps one record, the
// saved one, so no stale twin can delete or overwrite what was saved.
TEST (LibrarySave, SavingAnOpfOverItsOp2TwinKeepsOneRecordForTheFile)
{
    testsupport::TempFolder root;
    Preset soft;
    soft.version = "1.0";
    // The twins get different UIDs so the end of the test can tell which record's UID the saved
    // file carries.
    soft.uid = "0000000000000000000000000000000a";
    writePreset (root.getFile(), "Pads", "Soft.opf", soft);
    soft.version = "2.0";
    soft.uid = "0000000000000000000000000000000b";
    writePreset (root.getFile(), "Pads", "Soft.op2", soft);
    writePreset (root.getFile(), "Pads", "Z Other.op2");

    Started library (root.getFile());
    // Both twins list as "Soft" and their order is not fixed, so the .opf's index is found from
    // its file.
    ASSERT_EQ (library.names(), (juce::StringArray { "Soft", "Soft", "Z Other" }));
    const auto opf = presetFile (root, "Pads", "Soft.opf");
    const auto op2 = presetFile (root, "Pads", "Soft.op2");
    const int opfIndex = library->getPresets()[0]->file == opf ? 0 : 1;
    ASSERT_EQ (library->loadPreset (opfIndex), LoadResult::loaded);
    auto* record = library->getCurrentPreset();
    library.library.set (attackParameter, 0.7f);

    CodeLog log (*library);
    EXPECT_EQ (library->savePreset(), SaveResult::saved);
    // Dropping the stale .op2 twin changes the list, so the two refilter codes come before
    // currentPresetChanged.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged }));
    EXPECT_EQ (library.names(), (juce::StringArray { "Soft", "Z Other" }));
    // The record that was loaded from the .opf survives as the same object, now pointing at
    // Soft.op2.
    EXPECT_EQ (library->getCurrentPreset(), record);
    EXPECT_EQ (record->file, op2);
    // "Z Other" moves from position 2 to 1 and is renumbered with it.
    EXPECT_EQ (library->getPresets()[1]->midiProgram, 1);
    EXPECT_EQ (library->getNumFilteredPresets(), 2);
    // The .op2 now carries the UID of the .opf record that was saved, not the UID its twin had.
    EXPECT_EQ (infoAttribute (op2, "UID"), "0000000000000000000000000000000a");
    EXPECT_TRUE (opf.existsAsFile());

    // Deleting the saved preset takes its file and leaves the ".opf".
    EXPECT_EQ (library->deleteCurrentPreset(), DeletePresetResult::deleted);
    EXPECT_FALSE (op2.exists());
    EXPECT_TRUE (opf.existsAsFile());
}

TEST (LibrarySave, ARecordIsWrittenBackToItsOwnFile)
{
    testsupport::TempFolder root;
    // The upper-case extension is kept: the save writes Pad.OP2 itself, and the folder still holds
    // just that one file.
    writePreset (root.getFile(), "Pads", "Pad.OP2");
    Started library (root.getFile());
    // A change to the record's own field is enough for savePreset to write it; no parameter needs
    // to change.
    library->getCurrentPreset()->note = "changed";

    EXPECT_EQ (library->savePreset(), SaveResult::saved);
    EXPECT_EQ (infoAttribute (presetFile (root, "Pads", "Pad.OP2"), "Note"), "changed");
    EXPECT_FALSE (presetFile (root, "Pads", "Pad.op2").exists());
    EXPECT_EQ (presetFile (root, "Pads", "Pad.OP2").getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (LibrarySave, SaveAsCopiesALibraryRecord)
{
    testsupport::TempFolder root;
    Preset original;
    // A tag and one CC map on the original let the test check that the copy carries both.
    original.tags = { "pad" };
    original.extra = "<map type=\"Voice\" kind=\"AdsrEnvelope\" instance=\"1\" param=\"Attack\" cc=\"20\"/>";
    writePreset (root.getFile(), "User", "B Original.op2", original);
    // With 130 records, the last one sits at position 129, which is MIDI bank 1, program 1 (129 =
    // 128 + 1); the copy sorts first and pushes it to 130, which is bank 1, program 2.
    for (int i = 0; i < 129; ++i)
        writePreset (root.getFile(), "User", "C " + juce::String (i).paddedLeft ('0', 3) + ".op2");
    Started library (root.getFile());
    ASSERT_EQ (library.currentName(), "B Original");

    auto* old = library->getCurrentPreset();
    // The original is marked modified to show that save as leaves its flag, its UID and its file
    // alone.
    old->modified = true;
    const auto oldUid = old->uid;
    const auto oldBytes = presettest::readBytes (old->file);
    const auto* last = library->getPresets().getLast();
    ASSERT_EQ (last->midiProgram, 1);

    CodeLog log (*library);
    // Saving into "Leads", a bank that does not exist yet, also checks that the new bank is
    // created and listed.
    EXPECT_EQ (library->savePresetAsWithInfo ("A Copy", "Leads", "Me", "Notes"), SaveResult::saved);

    auto* copy = library->getCurrentPreset();
    ASSERT_NE (copy, old);
    EXPECT_EQ (copy->name, "A Copy");
    EXPECT_EQ (copy->bank, "Leads");
    EXPECT_EQ (copy->author, "Me");
    EXPECT_EQ (copy->note, "Notes");
    EXPECT_NE (copy->uid, oldUid);
    EXPECT_EQ (copy->version, "2.0");
    EXPECT_FALSE (copy->modified);
    EXPECT_EQ (copy->tags, juce::StringArray ("pad"));
    EXPECT_EQ (copy->ccMappings.size(), 1);
    EXPECT_EQ (copy->file, presetFile (root, "Leads", "A Copy.op2"));
    EXPECT_EQ (infoAttribute (copy->file, "UID"), copy->uid.toString());
    EXPECT_TRUE (library->getBankNames().contains ("Leads"));

    // The original stays as it was.
    EXPECT_EQ (old->uid, oldUid);
    EXPECT_TRUE (old->modified);
    EXPECT_EQ (presettest::readBytes (old->file), oldBytes);

    // Renumbered, refiltered while the original was current, then code 2.
    EXPECT_EQ (library->getPresets().indexOf (copy), 0);
    EXPECT_EQ (last->midiBank, 1);
    EXPECT_EQ (last->midiProgram, 2);
    ASSERT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass,
                                                PresetLibraryCode::currentPresetChanged }));
    // When the first code fires, the original is still current; the copy becomes current only with
    // currentPresetChanged.
    EXPECT_EQ (log.calls[0].current, "B Original");
    // The copy is first in the list and no filter is applied, so its filtered index is 0 too.
    EXPECT_EQ (library->getCurrentFilteredIndex(), 0);
}

TEST (LibrarySave, SaveAsMovesTheNewRecordItselfIntoTheList)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());
    // newPreset makes a current record that is not yet in the list; save as has to move this very
    // object into the list.
    library->newPreset();
    auto* fresh = library->getCurrentPreset();

    // A listener that starts another preset as soon as the list is rebuilt
    // must not delete the record the list now owns.
    CodeLog log (*library);
    bool started = false;
    // Re-entrant listener: on the first rebuild it starts another new preset while the saved
    // record is already owned by the list.
    log.onCode = [&] (int code)
    {
        if (code == PresetLibraryCode::filteredListRebuilt && ! started)
        {
            started = true;
            library->newPreset();
        }
    };

    EXPECT_EQ (library->savePresetAs ("Mine", "User"), SaveResult::saved);
    // "Mine" sorts after "A", and the object in the list is the one newPreset made.
    EXPECT_EQ (library->getPresets().indexOf (fresh), 1);
    EXPECT_EQ (fresh->name, "Mine");
    EXPECT_EQ (fresh->file, presetFile (root, "User", "Mine.op2"));
    // By the first code the record is no longer flagged as new.
    EXPECT_FALSE (log.calls[0].currentIsNew);
    // After save as returns, the saved record is current and not new, even though the listener
    // called newPreset in between.
    EXPECT_EQ (library->getCurrentPreset(), fresh);
    EXPECT_FALSE (library->isCurrentPresetNew());
}

TEST (LibrarySave, SavingOverAnExistingNameReplacesItsRecord)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    writePreset (root.getFile(), "User", "B.op2");
    Started library (root.getFile());

    // Over another record.
    EXPECT_EQ (library->savePresetAs ("B", "User"), SaveResult::saved);
    EXPECT_EQ (library.names(), (juce::StringArray { "A", "B" }));
    EXPECT_EQ (library.currentName(), "B");
    EXPECT_EQ (infoAttribute (presetFile (root, "User", "B.op2"), "UID"), library->getCurrentPreset()->uid.toString());

    // Over the current record itself.
    const auto before = library->getCurrentPreset()->uid;
    // Saving as the current record's own name replaces it with a fresh UID, and it stays at
    // filtered index 1.
    EXPECT_EQ (library->savePresetAs ("B", "User"), SaveResult::saved);
    EXPECT_EQ (library.names(), (juce::StringArray { "A", "B" }));
    EXPECT_NE (library->getCurrentPreset()->uid, before);
    EXPECT_EQ (library->getCurrentFilteredIndex(), 1);
}

TEST (LibrarySave, AFailedWriteChangesNothing)
{
    testsupport::TempFolder root;
    Preset opf;
    opf.version = "1.0";
    // The current record is a .opf, so a failed save must not turn it into a version 2.0 .op2.
    writePreset (root.getFile(), "User", "A.opf", opf);
    writePreset (root.getFile(), "User", "B.op2");
    Started library (root.getFile());
    library->getCurrentPreset()->modified = true;

    // The folder tree is captured so that any file created, renamed or removed by the failed saves
    // shows up.
    const auto tree = treeOf (root.getFile());
    auto* current = library->getCurrentPreset();
    const auto names = library.names();
    CodeLog log (*library);
    {
        // While FailingWrites is in scope every write fails, and each of the three save paths
        // reports notWritten.
        const FailingWrites failing;
        EXPECT_EQ (library->savePreset(), SaveResult::notWritten);
        EXPECT_EQ (library->savePresetAs ("C", "User"), SaveResult::notWritten);
        EXPECT_EQ (library->savePresetAsWithInfo ("D", "Leads", "a", "n"), SaveResult::notWritten);
    }
    EXPECT_EQ (treeOf (root.getFile()), tree);
    EXPECT_EQ (library->getCurrentPreset(), current);
    EXPECT_TRUE (current->modified);
    EXPECT_EQ (current->version, "1.0");
    EXPECT_EQ (current->file.getFileName(), "A.opf");
    EXPECT_EQ (library.names(), names);
    EXPECT_FALSE (library->getBankNames().contains ("Leads"));
    // No listener was called: a failed save announces nothing.
    EXPECT_TRUE (log.calls.empty());

    // The new record stays new and keeps its name.
    library->newPreset();
    auto* fresh = library->getCurrentPreset();
    {
        const FailingWrites failing;
        EXPECT_EQ (library->savePresetAs ("E", "User"), SaveResult::notWritten);
    }
    EXPECT_EQ (library->getCurrentPreset(), fresh);
    EXPECT_TRUE (library->isCurrentPresetNew());
    // A failed save as does not rename the new record; it keeps its default name and stays out of
    // the list.
    EXPECT_EQ (fresh->name, "untitled");
    EXPECT_EQ (library->getPresets().indexOf (fresh), -1);
}

// A preset the next scan would skip ("too large for a preset") was written
// and reported saved: the sound was lost at the next start. Every save
// refuses what the scan refuses, says why and changes nothing.
TEST (LibrarySave, APresetLargerThanTheScanReadsIsRefusedAndChangesNothing)
{
    testsupport::TempFolder root;
    writePreset (root.getFile(), "User", "A.op2");
    Started library (root.getFile());
    // The note is 100 KiB longer than maxPresetFileSize, so the file exceeds the limit whatever
    // else it holds.
    const juce::String bigNote = juce::String::repeatedString ("n", (int) ZEKPresetManagerBase::maxPresetFileSize + 100 * 1024);

    const auto tree = treeOf (root.getFile());
    const auto names = library.names();
    auto* current = library->getCurrentPreset();
    CodeLog log (*library);
    {
        // Stderr is captured so the test can check that the refusal prints its reason.
        testsupport::StderrCapture diagnostics;
        EXPECT_EQ (library->savePresetAsWithInfo ("Big", "User", "me", bigNote), SaveResult::tooLarge);
        EXPECT_NE (diagnostics.text().find ("the preset is too large to save"), std::string::npos) << diagnostics.text();

        // The same oversized note on the current record makes savePreset refuse; it is cleared
        // afterwards so the later steps start from the record as it was.
        current->note = bigNote;
        EXPECT_EQ (library->savePreset(), SaveResult::tooLarge);
        current->note = {};

        // Tags that would carry the file past the limit.
        const int position = library.filteredNames().indexOf ("A");
        ASSERT_GE (position, 0);
        auto* record = library->getFilteredPreset (position);
        const auto tags = record->tags;
        record->tags = { bigNote };
        EXPECT_FALSE (library->writePresetTags (position));
        record->tags = tags;
    }
    EXPECT_EQ (treeOf (root.getFile()), tree);
    EXPECT_EQ (library.names(), names);
    EXPECT_EQ (library->getCurrentPreset(), current);
    EXPECT_TRUE (log.calls.empty());

    // Within the limit it is saved, and the scan lists it.
    const auto fits = bigNote.substring (0, (int) ZEKPresetManagerBase::maxPresetFileSize / 2);
    EXPECT_EQ (library->savePresetAsWithInfo ("Fits", "User", "me", fits), SaveResult::saved);
    library->rescan();
    EXPECT_TRUE (library.names().contains ("Fits"));
}

TEST (LibrarySave, WithoutACurrentRecordOrABankNothingIsSaved)
{
    testsupport::TempFolder root;
    // The manager is built directly and never scanned, so it has no list, no current record and no
    // bank; both saves are refused and the tree stays unchanged.
    presettest::TestProcessor processor;
    ZEKFolders folders (root.getFile());
    OrvanePresetManager empty (&processor, &folders);
    const auto tree = treeOf (root.getFile());
    EXPECT_EQ (empty.savePreset(), SaveResult::refused);
    EXPECT_EQ (empty.savePresetAs ("A", "User"), SaveResult::refused);
    EXPECT_EQ (treeOf (root.getFile()), tree);
}

//==============================================================================
// A document read from a file may hold text (JUCE's single-line writer
// crashed on text before an element with long attributes); the rewrite
// leaves the text out and keeps every element.
TEST (LibraryTags, TextBeforeInfoIsLeftOutOfTheRewrite)
{
    testsupport::TempFolder root;
    // A 120-character note makes the info element's attributes long.
    const std::string longNote (120, 'n');
    const std::string text = "<Orvane_Preset>stray text<info name=\"T\" UID=\"" + uidFor ("User/T.op2").toStdString()
                             + "\" version=\"2.0\" Author=\"someone\" Note=\"" + longNote + "\"/>"
                             + "<module name=\"AdsrEnvelope\" type=\"Voice\" number=\"1\" usesubpreset=\"0\" Attack=\"0.5\"/>"
                             + "more text</Orvane_Preset>";
    juce::MemoryBlock block;
    // The blob is built by hand: two 32-bit words, each written least-significant byte first (a
    // fixed value, then the text length), then the XML text and two zero bytes.
    const uint32_t header[2] = { 0x21324356u, (uint32_t) text.size() };
    for (auto word : header)
        for (int b = 0; b < 4; ++b)
        {
            const char byte = (char) (word >> (8 * b));
            block.append (&byte, 1);
        }
    block.append (text.data(), text.size());
    block.append ("\0\0", 2);
    const auto file = presetFile (root, "User", "T.op2");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));

    Started library (root.getFile());
    const int position = library.filteredNames().indexOf ("T");
    ASSERT_GE (position, 0);
    // Setting tags and writing them forces the library to read, edit and rewrite this document.
    library->getFilteredPreset (position)->tags = { "pad" };
    ASSERT_TRUE (library->writePresetTags (position));

    const auto document = presettest::readDocument (file);
    ASSERT_NE (document, nullptr);
    // After the rewrite no text is left anywhere, while the note, the module and its Attack value
    // survive and the new characteristics are added.
    EXPECT_EQ (document->getAllSubText(), "");
    EXPECT_EQ (infoAttribute (file, "Note"), juce::String (longNote));
    ASSERT_NE (document->getChildByName ("module"), nullptr);
    EXPECT_EQ (document->getChildByName ("module")->getStringAttribute ("Attack"), "0.5");
    ASSERT_NE (document->getChildByName ("info")->getChildByName ("characteristics"), nullptr);
}

TEST (LibraryTags, OnlyTheCharacteristicsAreRewritten)
{
    testsupport::TempFolder root;
    Preset tagged;
    // A and B start with the same tags; B is a version 1.0 .opf, so the tag rewrite is tested on
    // both formats.
    tagged.tags = { "pad", "1980" };
    tagged.fullSound = true;
    writePreset (root.getFile(), "User", "A.op2", tagged);
    tagged.version = "1.0";
    writePreset (root.getFile(), "User", "B.opf", tagged);
    Preset bare;
    // C has no info element, so there is no place to put tags.
    bare.writeInfo = false;
    writePreset (root.getFile(), "User", "C.op2", bare);
    Started library (root.getFile());

    for (const char* name : { "A.op2", "B.opf" })
    {
        const auto file = presetFile (root, "User", name);
        const auto before = withoutTags (file);
        auto* record = library->getFilteredPreset (library.filteredNames().indexOf (file.getFileNameWithoutExtension()));
        ASSERT_NE (record, nullptr);
        // The tags are replaced with a different set, so the rewrite has to remove the old
        // characteristics as well as add new ones.
        record->tags = { "favorites", "pad" };

        CodeLog log (*library);
        EXPECT_TRUE (library->writePresetTags (library.filteredNames().indexOf (record->name))) << name;
        // A tag rewrite notifies no listener.
        EXPECT_TRUE (log.calls.empty());
        EXPECT_TRUE (file.existsAsFile());
        // The stripped documents must still match with attributes in the same order, so only the
        // characteristics changed.
        EXPECT_TRUE (withoutTags (file)->isEquivalentTo (before.get(), false)) << name;

        const auto document = presettest::readDocument (file);
        juce::StringArray written;
        for (auto* info : document->getChildIterator())
            for (auto* tag : info->getChildWithTagNameIterator ("characteristics"))
                written.add (tag->getStringAttribute ("filter"));
        EXPECT_EQ (written, (juce::StringArray { "favorites", "pad" })) << name;
    }
    // Writing tags into the .opf does not convert it; its version stays 1.0.
    EXPECT_EQ (infoAttribute (presetFile (root, "User", "B.opf"), "version"), "1.0");

    // A document without info keeps its bytes.
    const auto bareFile = presetFile (root, "User", "C.op2");
    const auto bytes = presettest::readBytes (bareFile);
    // C is third in the list; writing its tags reports true but leaves its bytes as they were,
    // since it has no info.
    library->getFilteredPreset (2)->tags = { "pad" };
    EXPECT_TRUE (library->writePresetTags (2));
    EXPECT_EQ (presettest::readBytes (bareFile), bytes);

    // Outside the list, or a file that is gone or unreadable: false, and the
    // file is never deleted.
    EXPECT_FALSE (library->writePresetTags (-1));
    EXPECT_FALSE (library->writePresetTags (3));
    ASSERT_TRUE (bareFile.replaceWithText ("garbage"));
    EXPECT_FALSE (library->writePresetTags (2));
    EXPECT_EQ (bareFile.loadFileAsString(), "garbage");
    ASSERT_TRUE (bareFile.deleteFile());
    EXPECT_FALSE (library->writePresetTags (2));

    // With writes failing, the rewrite of A reports false.
    const FailingWrites failing;
    EXPECT_FALSE (library->writePresetTags (0));
}
} // namespace library_save_test
