// The wavetable files: names, order, levels, and files that are short,
// unreadable or hold garbage. Every folder is a temporary one.

#include "engine/OrvaneSynthesizer.h"
#include "engine/SynthesizerSound.h"
#include "engine/WavetableLoader.h"
#include "framework/ModuleConfig.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wavetable_loader_test
{
namespace
{
// The bytes of a table whose sample s (over all levels) is f (s).
template <typename Function>
juce::MemoryBlock tableBytes (Function f, int64_t bytes = wavetablefiles::fileSize)
{
    juce::MemoryBlock block;
    for (int32_t s = 0; s < WavetableEntry::totalSamples; ++s)
    {
        const float value = f (s);
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        const unsigned char le[4] = { static_cast<unsigned char> (bits), static_cast<unsigned char> (bits >> 8),
                                      static_cast<unsigned char> (bits >> 16), static_cast<unsigned char> (bits >> 24) };
        block.append (le, 4);
    }
    block.setSize (static_cast<size_t> (bytes), true);
    return block;
}

void writeTable (const juce::File& file, float value = 0.5f)
{
    ASSERT_TRUE (file.replaceWithData (tableBytes ([value] (int32_t) { return value; }).getData(),
                                       static_cast<size_t> (wavetablefiles::fileSize)));
}

struct LoadedList
{
    juce::Array<WavetableEntry*> list;
    ~LoadedList() { deleteWavetables (list); }

    std::vector<int32_t> numbers() const
    {
        std::vector<int32_t> n;
        for (auto* e : list)
            n.push_back (e->number);
        return n;
    }
};

// Captures standard error while alive.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush (stderr);
        saved = ::dup (2);
        file = std::tmpfile();
        ::dup2 (::fileno (file), 2);
    }

    std::string finish()
    {
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        std::rewind (file);
        std::string text;
        char buffer[512];
        size_t n;
        while ((n = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
            text.append (buffer, n);
        std::fclose (file);
        return text;
    }

private:
    int saved = -1;
    FILE* file = nullptr;
};

int countLines (const std::string& text)
{
    return static_cast<int> (std::count (text.begin(), text.end(), '\n'));
}

// The bytes this process has read so far (every read call counts).
long long bytesReadByProcess()
{
    std::ifstream io ("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}
} // namespace

TEST (WavetableFiles, FileNamesGiveNumberAndDisplayName)
{
    struct Case
    {
        const char* fileName;
        int32_t number;
        const char* displayName;
        const char* numberText;
    };
    const Case cases[] = {
        { "001 Saw.wdf", 1, "Saw", "001" },
        { "001 Saw.WDF", 1, "Saw", "001" },
        { "044 Sync Saw 8.wdf", 44, "Sync Saw 8", "044" },
        { "Sine.wdf", 0, "ine", "" },
        { "7.wdf", 7, "", "7" },
        { "7x.wdf", 7, "", "7" },
        { "12_Bright Pad.Wdf", 12, "Bright Pad", "12" },
        { "42-a.b.wdf", 42, "a.b", "42" },
        { "999999999999 Big.wdf", 2147483647, "Big", "999999999999" },
        { "2147483648 Edge.wdf", 2147483647, "Edge", "2147483648" },
        { "0000000000005 Zeros.wdf", 5, "Zeros", "0000000000005" },
        { ".wdf", 0, "", "" },
        { "3\xc3\xa9t\xc3\xa9.wdf", 3, "t\xc3\xa9", "3" },   // the separator is one character, not one byte
    };
    for (const auto& c : cases)
    {
        int32_t number = -1;
        juce::String name, text;
        wavetablefiles::parseFileName (juce::String::fromUTF8 (c.fileName), number, name, &text);
        EXPECT_EQ (number, c.number) << c.fileName;
        EXPECT_EQ (name, juce::String::fromUTF8 (c.displayName)) << c.fileName;
        EXPECT_EQ (text, c.numberText) << c.fileName;
    }
    EXPECT_TRUE (wavetablefiles::isWavetableFileName ("a.WdF"));
    EXPECT_FALSE (wavetablefiles::isWavetableFileName ("a.wdf.txt"));
    EXPECT_FALSE (wavetablefiles::isWavetableFileName ("wdf"));
}

TEST (WavetableFiles, FolderIsListedInOrderOfNumber)
{
    testsupport::TempFolder temp;
    const char* names[] = { "10 Ten.wdf", "2 Two.wdf", "7 Seven A.wdf", "Zero.WDF", "7 Seven B.wdf", ".3 hidden.wdf",
                            "7 Seven C.wdf", "readme.txt", "1 One.wdf" };
    for (const char* n : names)
        writeTable (temp / n);
    // A sub-folder named like a table, and a table inside a sub-folder.
    ASSERT_TRUE ((temp / "5 Folder.wdf").createDirectory());
    writeTable (temp / "5 Folder.wdf/4 Inside.wdf");

    LoadedList loaded;
    loadWavetables (temp.getFile(), loaded.list);
    EXPECT_EQ (loaded.numbers(), (std::vector<int32_t> { 0, 0, 1, 2, 7, 7, 7, 10 }));

    // Equal numbers side by side, all of them kept.
    juce::StringArray sevens;
    for (auto* e : loaded.list)
        if (e->number == 7)
            sevens.add (e->displayName);
    sevens.sort (false);
    EXPECT_EQ (sevens, juce::StringArray ({ "Seven A", "Seven B", "Seven C" }));
}

// The chooser shows a table's number as its file writes it, not its position.
TEST (WavetableFiles, EachEntryKeepsTheNumberAsItsFileWritesIt)
{
    testsupport::TempFolder temp;
    for (const char* n : { "044 Sync Saw 8.wdf", "7 Seven.wdf", "100 Hundred.wdf", "Plain.wdf" })
        writeTable (temp / n);

    LoadedList loaded;
    loadWavetables (temp.getFile(), loaded.list);
    juce::StringArray texts;
    for (auto* e : loaded.list)
        texts.add (e->numberText + "|" + e->displayName);
    EXPECT_EQ (texts, juce::StringArray ({ "|lain", "7|Seven", "044|Sync Saw 8", "100|Hundred" }));
}

TEST (WavetableFiles, InsertionKeepsEqualNumbersTogetherForAnyArrivalOrder)
{
    const std::vector<int32_t> arrivals[] = { { 5, 3, 5, 1, 5, 9, 3, 0 }, { 1, 1, 1, 1 }, { 9, 8, 7, 6, 5, 5, 4 },
                                              { 2, 10, 2, 10, 2, 10 } };
    for (const auto& numbers : arrivals)
    {
        juce::Array<WavetableEntry*> list;
        std::vector<std::unique_ptr<WavetableEntry>> owned;
        for (int32_t n : numbers)
        {
            owned.push_back (std::make_unique<WavetableEntry>());
            owned.back()->number = n;
            list.insert (wavetablefiles::insertPosition (list, n), owned.back().get());
        }
        for (int32_t i = 1; i < list.size(); ++i)
            EXPECT_LE (list[i - 1]->number, list[i]->number);
        EXPECT_EQ (list.size(), static_cast<int> (numbers.size()));
    }
}

TEST (WavetableFiles, LevelsAreReadInOrderFromOneFile)
{
    testsupport::TempFolder temp;
    const auto block = tableBytes ([] (int32_t s) { return static_cast<float> (s) / 4096.0f; });
    // Longer files are read only up to the table's size.
    juce::MemoryBlock longer (block);
    longer.append ("trailing garbage", 16);
    ASSERT_TRUE ((temp / "1 Ramp.wdf").replaceWithData (longer.getData(), longer.getSize()));

    LoadedList loaded;
    loadWavetables (temp.getFile(), loaded.list);
    ASSERT_EQ (loaded.list.size(), 1);
    const auto* e = loaded.list[0];
    for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
    {
        ASSERT_EQ (e->levels[static_cast<size_t> (k)].size(), static_cast<size_t> (2048 >> k));
        EXPECT_EQ (e->levels[static_cast<size_t> (k)].front(), static_cast<float> (WavetableEntry::levelOffset (k)) / 4096.0f) << k;
        EXPECT_EQ (e->levels[static_cast<size_t> (k)].back(),
                   static_cast<float> (WavetableEntry::levelOffset (k) + (2048 >> k) - 1) / 4096.0f) << k;
    }
    EXPECT_EQ (WavetableEntry::levelOffset (10) * 4, 16368);
}

TEST (WavetableFiles, GarbageSamplesAreLimited)
{
    testsupport::TempFolder temp;
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.25f };
    const auto block = tableBytes ([&] (int32_t s) { return values[s % 6]; });
    ASSERT_TRUE ((temp / "1 Garbage.wdf").replaceWithData (block.getData(), block.getSize()));

    LoadedList loaded;
    loadWavetables (temp.getFile(), loaded.list);
    ASSERT_EQ (loaded.list.size(), 1);
    const auto& level0 = loaded.list[0]->levels[0];
    const float expected[] = { 0.0f, 0.0f, 0.0f, 16.0f, -16.0f, 0.25f };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ (level0[i], expected[i % 6]) << i;
    for (const auto& level : loaded.list[0]->levels)
        for (float v : level)
            ASSERT_TRUE (std::isfinite (v) && std::fabs (v) <= 16.0f);
}

// Short and unreadable files keep their place in the list (the positions that
// presets store), with silence where they supply nothing, and one line on
// standard error each.
TEST (WavetableFiles, ShortAndUnreadableFilesAreListedSilent)
{
    testsupport::TempFolder temp;
    writeTable (temp / "1 Good.wdf");
    const auto shortBlock = tableBytes ([] (int32_t) { return 0.5f; }, 100);
    ASSERT_TRUE ((temp / "2 Short.wdf").replaceWithData (shortBlock.getData(), shortBlock.getSize()));
    ASSERT_TRUE ((temp / "3 Empty.wdf").create().wasOk());
    // A link to nothing cannot be opened, a pipe must not be (it would block).
    ASSERT_EQ (::symlink ((temp / "missing").getFullPathName().toRawUTF8(), (temp / "4 Dangling.wdf").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo ((temp / "5 Pipe.wdf").getFullPathName().toRawUTF8(), 0600), 0);
    writeTable (temp / "6 Good.wdf");

    LoadedList loaded;
    StderrCapture capture;
    loadWavetables (temp.getFile(), loaded.list);
    const auto errors = capture.finish();

    EXPECT_EQ (loaded.numbers(), (std::vector<int32_t> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (countLines (errors), 4) << errors;
    EXPECT_NE (errors.find ("2 Short.wdf"), std::string::npos);
    EXPECT_NE (errors.find ("4 Dangling.wdf"), std::string::npos);
    EXPECT_NE (errors.find ("5 Pipe.wdf"), std::string::npos);

    // The short file supplies its first 25 samples.
    const auto& shortLevel0 = loaded.list[1]->levels[0];
    for (size_t i = 0; i < shortLevel0.size(); ++i)
        ASSERT_EQ (shortLevel0[i], i < 25 ? 0.5f : 0.0f) << i;
    for (int i : { 2, 3, 4 })
        for (const auto& level : loaded.list[i]->levels)
            for (float v : level)
                ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (loaded.list[5]->levels[10][1], 0.5f);
}

// JUCE's getChildFile and File (String) read a name that starts with "~" as
// a home folder ("~root" is /root): such a table was looked for there, and
// played silence. Each is read from its folder with its own samples.
TEST (WavetableFiles, NamesStartingWithATildeAreReadFromTheirFolder)
{
    testsupport::TempFolder temp;
    const std::pair<const char*, float> tables[] = { { "1 Plain.wdf", 0.1f }, { "~1 Tilde.wdf", 0.2f }, { "~root.wdf", 0.3f },
                                                     { "~.wdf", 0.4f }, { "~~2.wdf", 0.5f } };
    for (const auto& [name, value] : tables)
        writeTable (temp / name, value);

    LoadedList loaded;
    loadWavetables (temp.getFile(), loaded.list);
    ASSERT_EQ (loaded.list.size(), 5);
    for (const auto& [name, value] : tables)
    {
        int32_t number = 0;
        juce::String displayName;
        wavetablefiles::parseFileName (name, number, displayName);
        const auto* entry = [&, n = displayName]() -> const WavetableEntry* {
            for (auto* e : loaded.list)
                if (e->displayName == n)
                    return e;
            return nullptr;
        }();
        ASSERT_NE (entry, nullptr) << name;
        for (const auto& level : entry->levels)
            for (float v : level)
                ASSERT_EQ (v, value) << name;
    }
}

namespace
{
// A table file that gives no whole table, made by `make` at `file`; `skip`
// is set when it cannot be made so here.
struct NotWholeRow
{
    const char* name;
    std::function<void (const juce::File& file, std::string& skip)> make;
    const char* problem;        // what the entry says of it
    int samplesOfHalf;          // the samples it supplies (0.5 each), from the start
};

void PrintTo (const NotWholeRow& row, std::ostream* os) { *os << row.name; }

const NotWholeRow notWholeRows[] = {
    { "empty_file", [] (const juce::File& f, std::string&) { ASSERT_TRUE (f.create().wasOk()); },
      "holds 0 of 16376 bytes", 0 },
    { "short_file",
      [] (const juce::File& f, std::string&) {
          const auto block = tableBytes ([] (int32_t) { return 0.5f; }, 100);
          ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize()));
      },
      "holds 100 of 16376 bytes", 25 },
    { "sparse_2_GB_file",
      [] (const juce::File& f, std::string&) {
          writeTable (f, 0.5f);
          ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 2LL << 30), 0) << std::strerror (errno);
      },
      "holds more than the 16376 bytes of a table", WavetableEntry::totalSamples },
    { "no_read_permission",
      [] (const juce::File& f, std::string& skip) {
          writeTable (f, 0.5f);
          ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0), 0);
          if (::geteuid() == 0)
              skip = "root reads past permissions";
      },
      "cannot be read", 0 },
    { "named_pipe",
      [] (const juce::File& f, std::string&) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); },
      "is not a regular file", 0 },
};
} // namespace

class WavetableFileNotWhole : public ::testing::TestWithParam<NotWholeRow> {};

// A file that gives no whole table keeps its place in the list (the
// positions presets store) and says why, for the chooser; only the bytes of
// one table (and one more) are ever read from it.
TEST_P (WavetableFileNotWhole, KeepsItsPlaceAndSaysWhy)
{
    const auto& row = GetParam();
    testsupport::TempFolder temp;
    writeTable (temp / "1 Good.wdf");
    std::string skip;
    row.make (temp / "2 Odd.wdf", skip);
    if (! skip.empty())
        GTEST_SKIP() << skip;
    writeTable (temp / "3 Good.wdf");

    LoadedList loaded;
    StderrCapture capture;
    const auto before = bytesReadByProcess();
    loadWavetables (temp.getFile(), loaded.list);
    const auto read = bytesReadByProcess() - before;
    const auto errors = capture.finish();

    ASSERT_EQ (loaded.numbers(), (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ (loaded.list[0]->readProblem, "");
    EXPECT_EQ (loaded.list[2]->readProblem, "");
    EXPECT_EQ (loaded.list[1]->readProblem, row.problem);
    EXPECT_NE (errors.find ("2 Odd.wdf\" " + std::string (row.problem)), std::string::npos) << errors;
    EXPECT_LT (read, 1 << 20) << "bytes read";

    int32_t s = 0;
    for (const auto& level : loaded.list[1]->levels)
        for (float v : level)
            ASSERT_EQ (v, s++ < row.samplesOfHalf ? 0.5f : 0.0f) << s;
}

INSTANTIATE_TEST_SUITE_P (Table, WavetableFileNotWhole, ::testing::ValuesIn (notWholeRows), testsupport::RowName());

TEST (WavetableFiles, MissingFolderGivesAnEmptyListAndIsNotCreated)
{
    testsupport::TempFolder temp;
    LoadedList loaded;
    loadWavetables (temp / "Wavetables", loaded.list);
    EXPECT_TRUE (loaded.list.isEmpty());
    EXPECT_FALSE ((temp / "Wavetables").exists());

    // A file standing where the folder should be, and an empty path.
    writeTable (temp / "Wavetables");
    loadWavetables (temp / "Wavetables", loaded.list);
    EXPECT_TRUE (loaded.list.isEmpty());
    loadWavetables (juce::File(), loaded.list);
    EXPECT_TRUE (loaded.list.isEmpty());
}

// An empty list says why, for the chooser: what the build found at the
// folder, or the failure of the install the application met before it.
TEST (WavetableFiles, AnEmptyListSaysWhy)
{
    testsupport::TempFolder temp;
    const auto folder = temp / "Wavetables";
    const auto noticeFor = [&] (const juce::String& installFailure)
    {
        OrvaneSynthesizer synth;
        synth.setWavetablesFolder (folder);
        if (installFailure.isNotEmpty())
            synth.setWavetablesInstallFailure (installFailure);
        synth.initialise();
        return synth.getWavetablesNotice();
    };

    EXPECT_EQ (noticeFor ({}), folder.getFullPathName() + " does not exist");
    EXPECT_EQ (noticeFor ("Factory wavetables not installed: the disk is full"), "Factory wavetables not installed: the disk is full");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE ((folder.getChildFile ("readme.txt")).replaceWithText ("notes"));
    EXPECT_EQ (noticeFor ({}), folder.getFullPathName() + " holds no wavetable file (*.wdf)");
    writeTable (folder.getChildFile ("1 One.wdf"));
    EXPECT_EQ (noticeFor ("an earlier failure"), "");
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("x"));
    EXPECT_EQ (noticeFor ({}), folder.getFullPathName() + " is not a folder");
}

// The engine build lists the folder's tables and hands the same list, in
// the same order, to the four wavetable oscillators' configs.
TEST (WavetableFiles, EngineBuildSharesTheListWithTheOscillators)
{
    testsupport::TempFolder temp;
    writeTable (temp / "3 C.wdf", 0.3f);
    writeTable (temp / "1 A.wdf", 0.1f);
    writeTable (temp / "2 B.wdf", 0.2f);

    OrvaneSynthesizer synth;
    synth.setWavetablesFolder (temp.getFile());
    ASSERT_EQ (synth.initialise(), 0);
    const auto& tables = synth.getWavetables();
    ASSERT_EQ (tables.size(), 3);
    EXPECT_EQ (tables[0]->displayName, "A");
    EXPECT_EQ (tables[2]->levels[0][7], 0.3f);
    for (int id = 7; id <= 10; ++id)
    {
        auto* config = dynamic_cast<WavetableOscillatorConfig*> (synth.getCurrentSound()->getModuleConfig (id, 0));
        ASSERT_NE (config, nullptr);
        ASSERT_EQ (config->wavetables.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (config->wavetables[i], tables[i]) << id;
    }
}

// Names that are not UTF-8 are never made into strings (JUCE's iterator
// overflowed its buffer on an over-long sequence, and the name parser read
// past the end of a cut one): they are skipped with one line for the folder.
TEST (WavetableFiles, NamesThatAreNotUtf8AreSkipped)
{
    testsupport::TempFolder folder;
    writeTable (folder / "2 Good.wdf");
    std::string overlong = "1 x\xC0\x80", cut;
    overlong.append (40, 'y');
    overlong += ".wdf";
    for (int i = 0; i < 10; ++i)
        cut += "\xE8" "ab";
    cut += ".wdf";
    for (const auto& name : { overlong, cut })
    {
        const auto path = folder.getFile().getFullPathName().toStdString() + "/" + name;
        FILE* f = std::fopen (path.c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fputs ("short", f);
        std::fclose (f);
    }

    LoadedList loaded;
    StderrCapture capture;
    loadWavetables (folder.getFile(), loaded.list);
    const auto text = capture.finish();

    EXPECT_EQ (loaded.numbers(), (std::vector<int32_t> { 2 }));
    EXPECT_EQ (countLines (text), 1) << text;
    EXPECT_NE (text.find ("file name is not UTF-8"), std::string::npos) << text;
}
} // namespace wavetable_loader_test
