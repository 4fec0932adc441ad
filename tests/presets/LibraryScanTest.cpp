/*
 * Tests the library scan: which bank folders and files become records, what fields each record
 * takes from its info, how CC map children are parsed and checked, how records are numbered by
 * position, and how bad files, bad names and a missing presets folder are skipped. Each test
 * writes files under a temporary root, starts the library, then checks getPresets, getBankNames
 * and, where relevant, the lines captured from stderr.
 */
#include "framework/ModuleNames.h"
#include "framework/ParameterLayout.h"
#include "framework/XmlBlob.h"
#include "presets/PresetFiles.h"
#include "tests/presets/FuzzCorpus.h"
#include "tests/presets/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace library_scan_test
{
using namespace librarytest;

namespace
{
// Builds one map child for AdsrEnvelope instance 1 with the given param and cc; more is placed
// verbatim before the closing tag, so callers can add min and max.
juce::String map (const char* param, const char* cc, const juce::String& more = {})
{
    return juce::String ("<map type=\"Voice\" kind=\"AdsrEnvelope\" instance=\"1\" param=\"") + param + "\" cc=\"" + cc + "\" "
           + more + "/>";
}

// Returns null rather than asserting, so a test can check for absence with ASSERT_NE.
const ZEKPresetEntry* find (Started& library, const juce::String& bank, const juce::String& name)
{
    const int i = library.indexOf (bank, name);
    return i >= 0 ? library->getPresets()[i] : nullptr;
}

// One mapping case: the XML children written into a preset, and the mappings the scan must
// produce, in order.
struct MappingCase
{
    juce::String children;
    std::vector<CCMappingEntry> expected;   // {min, max, parameter, scope, controller}
};
} // namespace

TEST (LibraryScan, BanksRecordsAndTheirFields)
{
    testsupport::TempFolder root;
    const auto presets = root.getFile().getChildFile ("Presets");

    // The twins share one UID but differ in version and extension; both are listed, each keeping
    // its own file.
    Preset soft2;
    soft2.uid = uidFor ("soft");
    Preset soft1 = soft2;
    soft1.version = "1.0";
    writePreset (root.getFile(), "Pads", "Soft.op2", soft2);
    writePreset (root.getFile(), "Pads", "Soft.opf", soft1);
    // Together with "B", these check the expected order: case is ignored, and numbers compare by
    // value, so "Pad 9" comes before "Pad 10".
    for (const char* name : { "Pad 10.op2", "Pad 9.op2", "pad 2.op2" })
        writePreset (root.getFile(), "Pads", name);

    Preset named;
    // The info name differs from the file name; the record is listed and found as "Y", by its
    // file.
    named.infoName = "X";
    // The repeated "pad" appears only once in the record's tags.
    named.tags = { "pad", "1980", "pad" };
    named.author = "Ann";
    named.note = "warm";
    writePreset (root.getFile(), "Pads", "Y.op2", named);
    writePreset (root.getFile(), "Pads", "B.OP2");
    // A .txt file in a bank is not listed.
    writePreset (root.getFile(), "Pads", "notes.txt");

    Preset bare;
    bare.writeInfo = false;
    // Odd info cases in "Leads": no info at all, no UID, a UID of "error", and an empty version.
    writePreset (root.getFile(), "Leads", "Bare.op2", bare);
    Preset noUid;
    noUid.writeUid = false;
    writePreset (root.getFile(), "Leads", "NoUid.op2", noUid);
    Preset errorUid;
    errorUid.uid = "error";
    writePreset (root.getFile(), "Leads", "ErrorUid.op2", errorUid);
    Preset noVersion;
    noVersion.version = "";
    writePreset (root.getFile(), "Leads", "NoVersion.op2", noVersion);

    writePreset (root.getFile(), "Pads", "Sub/Deep.op2");        // two levels down: not scanned
    // Empty and dot-named folders still count as banks; a file placed directly in Presets does
    // not.
    ASSERT_TRUE (presets.getChildFile ("Empty").createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile (".hidden").createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("stray.op2").replaceWithText ("not a bank"));

    Started library (root.getFile());

    EXPECT_EQ (library->getBankNames(), (juce::StringArray { ".hidden", "Empty", "Leads", "Pads" }));
    // The order is by name across all banks, not bank by bank: "B" in Pads comes before "Bare" in
    // Leads.
    EXPECT_EQ (library.names(), (juce::StringArray { "B", "Bare", "ErrorUid", "NoUid", "NoVersion", "pad 2", "Pad 9",
                                                     "Pad 10", "Soft", "Soft", "Y" }));

    // Twins keep their own versions and files.
    const auto& list = library->getPresets();
    const int soft = library.names().indexOf ("Soft");
    // The twins' order is not fixed, so their versions are sorted before comparing.
    juce::StringArray twinVersions { list[soft]->version, list[soft + 1]->version };
    twinVersions.sort (false);
    EXPECT_EQ (twinVersions, (juce::StringArray { "1.0", "2.0" }));
    EXPECT_EQ (list[soft]->version == "1.0" ? list[soft]->file.getFileName() : list[soft + 1]->file.getFileName(), "Soft.opf");

    const auto* y = find (library, "Pads", "Y");
    ASSERT_NE (y, nullptr);
    EXPECT_EQ (y->tags, (juce::StringArray { "pad", "1980" }));
    EXPECT_EQ (y->author, "Ann");
    EXPECT_EQ (y->note, "warm");
    // A UID present in the file is kept as written.
    EXPECT_EQ (y->uid.toString(), uidFor ("Pads/Y.op2"));

    const auto* b = find (library, "Pads", "B");
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->file.getFileName(), "B.OP2");

    // Without info: the file's name, version "2.0".
    const auto* bareRecord = find (library, "Leads", "Bare");
    ASSERT_NE (bareRecord, nullptr);
    // With no info the version defaults to "2.0"; an info with an empty version keeps it empty.
    EXPECT_EQ (bareRecord->version, "2.0");
    EXPECT_EQ (find (library, "Leads", "NoVersion")->version, "");

    // A missing or "error" UID is made afresh at every scan.
    const auto noUidBefore = find (library, "Leads", "NoUid")->uid;
    const auto errorUidBefore = find (library, "Leads", "ErrorUid")->uid;
    // A full rescan gives new UIDs to the two records whose UID is missing or "error", while Y
    // keeps the one from its file.
    library->clearAndRescan();
    EXPECT_NE (find (library, "Leads", "NoUid")->uid, noUidBefore);
    EXPECT_NE (find (library, "Leads", "ErrorUid")->uid, errorUidBefore);
    EXPECT_EQ (find (library, "Pads", "Y")->uid.toString(), uidFor ("Pads/Y.op2"));

    // Positions and numbers.
    for (int i = 0; i < list.size(); ++i)
    {
        // With 11 records, all fall in MIDI bank 0 and the program number equals the position.
        EXPECT_EQ (list[i]->midiBank, 0);
        EXPECT_EQ (list[i]->midiProgram, i);
    }
}

TEST (LibraryScan, MappingsAreResolvedChecked)
{
    // Decay's index is taken to be the one right after Attack's.
    const int attack = attackParameter;
    const int decay = attack + 1;
    // Cases in order: the default range 0 to 1; a given range; an unknown param, cc 128 and cc -1
    // dropped; a second map for the same param and cc ignored, first kept; one cc driving two
    // params; out-of-range and NaN bounds reset to 0 and 1; infinities clamped to 1 and 0 without
    // swapping; a padded instance read as 2; an upper-case tag with ProgramVoice; an unknown kind
    // dropped.
    const MappingCase cases[] = {
        { map ("Attack", "20"), { { 0.0f, 1.0f, attack, 1, 20 } } },
        { map ("Attack", "20", "min=\"0.25\" max=\"0.75\""), { { 0.25f, 0.75f, attack, 1, 20 } } },
        { map ("Nope", "20"), {} },
        { map ("Attack", "128"), {} },
        { map ("Attack", "-1"), {} },
        { map ("Attack", "20", "min=\"0.1\" max=\"0.2\"") + map ("Attack", "20", "min=\"0.3\" max=\"0.4\""),
          { { 0.1f, 0.2f, attack, 1, 20 } } },
        { map ("Attack", "20") + map ("Decay", "20"), { { 0.0f, 1.0f, attack, 1, 20 }, { 0.0f, 1.0f, decay, 1, 20 } } },
        { map ("Attack", "20", "min=\"-3\" max=\"7\""), { { 0.0f, 1.0f, attack, 1, 20 } } },
        { map ("Attack", "20", "min=\"nan\" max=\"nan\""), { { 0.0f, 1.0f, attack, 1, 20 } } },
        { map ("Attack", "20", "min=\"inf\" max=\"-inf\""), { { 1.0f, 0.0f, attack, 1, 20 } } },
        { "<map type=\"Voice\" kind=\"AdsrEnvelope\" instance=\" +2x\" param=\"Attack\" cc=\"7\"/>",
          { { 0.0f, 1.0f, getGlobalParameterIndex (0, ModuleType::AdsrEnvelope, 2, "Attack"), 1, 7 } } },
        { "<MAP type=\"ProgramVoice\" kind=\"WavetableLfo\" instance=\"3\" param=\"Rate1\" cc=\"127\"/>",
          { { 0.0f, 1.0f, getGlobalParameterIndex (1, ModuleType::WavetableLfo, 3, "Rate1"), 1, 127 } } },
        { "<map type=\"Voice\" kind=\"Nonsense\" instance=\"1\" param=\"Attack\" cc=\"7\"/>", {} },
    };

    testsupport::TempFolder root;
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        Preset preset;
        preset.extra = cases[i].children;
        // Each case has its own file in one bank, so the record for a case is found by name.
        writePreset (root.getFile(), "Maps", "Case " + juce::String (i) + ".op2", preset);
    }

    Started library (root.getFile());
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto* record = find (library, "Maps", "Case " + juce::String (i));
        ASSERT_NE (record, nullptr) << i;
        const auto& expected = cases[i].expected;
        // The count is checked before comparing, so a missing or extra mapping fails with the
        // case's XML shown.
        ASSERT_EQ (record->ccMappings.size(), (int) expected.size()) << cases[i].children;
        for (int k = 0; k < (int) expected.size(); ++k)
            EXPECT_TRUE (record->ccMappings[k] == expected[(size_t) k]) << cases[i].children << " mapping " << k;
    }
}

// Names P000 to P299 sort so that position equals number whatever the bank; there are 128 programs
// per MIDI bank, so 299 is bank 2, program 43 (2 × 128 + 43), and 128 is bank 1, program 0.
TEST (LibraryScan, ThreeHundredRecordsAreNumberedByPosition)
{
    testsupport::TempFolder root;
    for (int i = 0; i < 300; ++i)
        writePreset (root.getFile(), "Bank " + juce::String (i % 3), "P" + juce::String (i).paddedLeft ('0', 3) + ".op2");

    Started library (root.getFile());
    const auto& list = library->getPresets();
    ASSERT_EQ (list.size(), 300);
    EXPECT_EQ (list[299]->name, "P299");
    EXPECT_EQ (list[299]->midiBank, 2);
    EXPECT_EQ (list[299]->midiProgram, 43);
    EXPECT_EQ (list[128]->midiBank, 1);
    EXPECT_EQ (list[128]->midiProgram, 0);
}

TEST (LibraryScan, BadFilesAndNamesAreSkippedWithOneLineEach)
{
    testsupport::TempFolder root;
    const auto presets = root.getFile().getChildFile ("Presets");
    const auto bad = presets.getChildFile ("Bad");
    ASSERT_TRUE (bad.createDirectory().wasOk());

    // The bytes of a valid full preset are the seed from which the corpus builds its damaged
    // variants.
    juce::MemoryBlock valid;
    {
        Preset full;
        full.fullSound = true;
        const auto file = writePreset (root.getFile(), "Good", "Full.op2", full);
        ASSERT_TRUE (file.loadFileAsData (valid));
    }
    writePreset (root.getFile(), "Good", "Plain.op2");

    // Each corpus file either lists (a preset document, however odd) or is
    // refused; refused ones must each leave one line.
    struct Written
    {
        juce::File file;
        bool decodes;
    };
    std::vector<Written> written;
    const auto corpus = presettest::fileCorpus (valid);
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        const auto file = bad.getChildFile ("c" + juce::String ((int) i).paddedLeft ('0', 3) + ".op2");
        // (replaceWithData deletes the file for no data)
        ASSERT_TRUE (corpus[i].bytes.isEmpty() ? file.create().wasOk()
                                                : file.replaceWithData (corpus[i].bytes.getData(), corpus[i].bytes.getSize()));
        const auto document = readXmlBlob (corpus[i].bytes.getData(), (int) corpus[i].bytes.getSize());
        // A file is expected to list only when its bytes decode to a document whose root is
        // Orvane_Preset, ignoring case.
        written.push_back ({ file, document != nullptr && document->getTagName().equalsIgnoreCase ("Orvane_Preset") });
    }

    // 2 MiB of zeros, written under a .op2 name, is expected to be skipped.
    juce::MemoryBlock large (2 << 20, true);
    ASSERT_TRUE (bad.getChildFile ("Large.op2").replaceWithData (large.getData(), large.getSize()));
    written.push_back ({ bad.getChildFile ("Large.op2"), false });

    // Names a record could not be saved or deleted by; a folder named with a tab.
    for (const char* name : { "a\x01" "b.op2", "c\x7f" "d.op2", ".op2" })
    {
        const auto file = bad.getChildFile (name);
        ASSERT_TRUE (file.replaceWithData (valid.getData(), valid.getSize()));
        written.push_back ({ file, false });
    }
    // The bank named with a tab is left out of the bank list but named in the output; Fine.OP2
    // shows that an upper-case extension in the bad folder still lists.
    writePreset (root.getFile(), "x\ty", "Hidden.op2");
    writePreset (root.getFile(), "Bad", "Fine.OP2");

    std::unique_ptr<Started> started;
    juce::String text;
    {
        // Only what the scan at startup prints is captured.
        StderrCapture output;
        started = std::make_unique<Started> (root.getFile());
        text = juce::String (output.text());
    }
    auto& library = *started;

    EXPECT_FALSE (library->getBankNames().contains ("x\ty"));
    EXPECT_TRUE (text.contains ("x\ty")) << text;
    EXPECT_GE (library.indexOf ("Good", "Full"), 0);
    EXPECT_GE (library.indexOf ("Good", "Plain"), 0);
    EXPECT_GE (library.indexOf ("Bad", "Fine"), 0);

    for (const auto& w : written)
    {
        // A skipped file must be named exactly once, quoted, on a line from the manager beginning
        // "OrvanePresetManager: skipped"; a listed file must not be named at all.
        const auto listed = library.indexOf ("Bad", w.file.getFileNameWithoutExtension()) >= 0;
        const auto quoted = "\"" + w.file.getFullPathName() + "\"";
        int mentions = 0;
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.startsWith ("OrvanePresetManager: skipped") && line.contains (quoted))
                ++mentions;
        if (w.decodes)
        {
            EXPECT_TRUE (listed) << w.file.getFileName();
            EXPECT_EQ (mentions, 0) << w.file.getFileName();
        }
        else
        {
            EXPECT_FALSE (listed) << w.file.getFileName();
            EXPECT_EQ (mentions, 1) << w.file.getFileName() << "\n" << text;
        }
    }

    // Every listed record loads (4) or is refused as a load refuses (5): none
    // crashes, none has a name that could leave its bank.
    for (int i = 0; i < library->getPresets().size(); ++i)
    {
        const auto* record = library->getPresets()[i];
        // Every listed name must map to a file inside its own bank folder.
        EXPECT_TRUE (presetfiles::childFile (presets.getChildFile (record->bank), record->name, ".op2").has_value())
            << record->name;
        const int result = library->loadPreset (i);
        EXPECT_TRUE (result == 4 || result == 5 || result == 7) << record->name << ": " << result;
    }
}

// Names that are not UTF-8 never become strings (JUCE's iterator overflowed
// its buffer on an over-long sequence): preset files, bank folders and
// snapshot files with such names are skipped, one line per folder.
TEST (LibraryScan, NamesThatAreNotUtf8AreSkippedOneLinePerFolder)
{
    testsupport::TempFolder root;
    const auto good = writePreset (root.getFile(), "Good", "Fine.op2");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));

    // Two names that are not valid UTF-8: one with an over-long sequence followed by 40 'y's, one
    // with ten lead bytes each cut short by ASCII letters.
    std::string overlong = "1 x\xC0\x80", cut;
    overlong.append (40, 'y');
    for (int i = 0; i < 10; ++i)
        cut += "\xE8" "ab";

    // The raw name goes straight to fopen, so its bytes reach the file system unchanged, without
    // passing through a juce::String.
    auto writeRaw = [&bytes] (const juce::File& folder, const std::string& name)
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto path = folder.getFullPathName().toStdString() + "/" + name;
        FILE* f = std::fopen (path.c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fwrite (bytes.getData(), 1, bytes.getSize(), f);
        std::fclose (f);
    };

    const auto presets = root.getFile().getChildFile ("Presets");
    for (const auto& name : { overlong, cut })
    {
        // Each bad name appears as a preset in Good, as an .oxf snapshot, and as a bank folder
        // holding an empty Inside.op2; Plain.op2 in User is rewritten on both passes.
        writeRaw (good.getParentDirectory(), name + ".op2");
        writeRaw (root.getFile().getChildFile ("SubPresets"), name + ".oxf");
        const auto bank = presets.getFullPathName().toStdString() + "/" + name;
        ASSERT_EQ (::mkdir (bank.c_str(), 0755), 0);
        writeRaw (presets.getChildFile ("User"), "Plain.op2");
        FILE* f = std::fopen ((bank + "/Inside.op2").c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fclose (f);
    }

    std::unique_ptr<Started> started;
    std::string errors;
    {
        testsupport::StderrCapture capture;
        started = std::make_unique<Started> (root.getFile());
        errors = capture.text();
    }
    auto& library = *started;

    // Neither bad bank folder is listed, nor are the files inside them, nor the bad preset files.
    EXPECT_EQ (library->getBankNames(), (juce::StringArray { "Good", "User" }));
    EXPECT_EQ (library.names(), (juce::StringArray { "Fine", "Plain" }));

    // The presets folder, the bank "Good" and the snapshots folder each say
    // so (once per listing), and only these.
    const auto lines = juce::StringArray::fromLines (juce::String (errors));
    for (const auto& folder : { presets, good.getParentDirectory(), root.getFile().getChildFile ("SubPresets") })
    {
        // Each folder reports both bad names on one line ("2 entries skipped"), not one line per
        // entry.
        const auto quoted = "\"" + folder.getFullPathName() + "\": 2 entries skipped: file name is not UTF-8";
        EXPECT_TRUE (lines.contains (quoted)) << quoted << "\n" << errors;
    }
    for (const auto& line : lines)
    {
        // Every line about bad UTF-8 is such a per-folder summary.
        if (line.contains ("not UTF-8"))
        {
            EXPECT_TRUE (line.endsWith ("2 entries skipped: file name is not UTF-8")) << line;
        }
    }
}

TEST (LibraryScan, AMissingPresetsFolderGivesAnEmptyLibrary)
{
    testsupport::TempFolder root;
    ZEKFolders folders (root.getFile());
    // Only the presets folder is removed; the scan then yields no records and no banks.
    ASSERT_TRUE (folders.presetsFolder.deleteRecursively());

    presettest::TestProcessor processor;
    OrvanePresetManager manager (&processor, &folders);
    manager.scanPresetFolders();
    EXPECT_TRUE (manager.getPresets().isEmpty());
    EXPECT_TRUE (manager.getBankNames().isEmpty());
}
} // namespace library_scan_test
