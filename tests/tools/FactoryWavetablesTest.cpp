// The factory wavetable set: its files, their harmonics, the loader's view of
// them, the set-up's install rule, and a factory saw played by the wavetable
// oscillator. Everything is written into temporary folders.

#include "engine/WavetableLoader.h"
#include "framework/AtomicFile.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"
#include "tools/FactoryWavetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <complex>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace factory_wavetables_test
{
using namespace factorywavetables;

namespace
{
struct LoadedList
{
    juce::Array<WavetableEntry*> list;
    ~LoadedList() { deleteWavetables (list); }
};

// Runs the program; returns its exit code and standard output.
int runProgram (const juce::StringArray& arguments, juce::String& output)
{
    juce::ChildProcess process;
    juce::StringArray command { "/usr/bin/env" };
    command.addArray (arguments);
    if (! process.start (command))
        return -1;
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return static_cast<int> (process.getExitCode());
}

juce::StringArray wdfFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (item.getFile().getFileName());
    names.sort (false);
    return names;
}

// A whole table of the user's: any 16,376 bytes.
bool writeUsersTable (const juce::File& file)
{
    const juce::MemoryBlock bytes ((size_t) wholeFileSize, true);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

// The magnitudes of the harmonics of one level (a whole cycle: bin h is
// harmonic h), relative to the level's amplitude scale.
std::vector<double> harmonicMagnitudes (const std::vector<float>& level)
{
    std::vector<std::complex<double>> data (level.begin(), level.end());
    dspkit::fft (data);
    std::vector<double> m (level.size() / 2 + 1);
    for (size_t h = 0; h < m.size(); ++h)
        m[h] = std::abs (data[h]) * 2.0 / static_cast<double> (level.size());
    return m;
}
} // namespace

TEST (FactoryWavetables, SixtyFourFilesParsedByTheLoaderInOrder)
{
    testsupport::TempFolder temp;
    juce::String error;
    ASSERT_TRUE (writeSet (temp.getFile(), error)) << error;

    const auto names = wdfFiles (temp.getFile());
    ASSERT_EQ (names.size(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        const auto file = temp / fileNameOf (i);
        EXPECT_EQ (file.getSize(), 16376) << i;
        EXPECT_TRUE (fileNameOf (i).startsWith (juce::String (i + 1).paddedLeft ('0', 3) + " ")) << i;
    }
    EXPECT_EQ (fileNameOf (0), "001 Sine.wdf");
    EXPECT_EQ (fileNameOf (1), "002 Saw.wdf");
    EXPECT_EQ (fileNameOf (63), "064 Dark Formant.wdf");

    LoadedList loaded;
    loadWavetables (temp.getFile(), loaded.list);
    ASSERT_EQ (loaded.list.size(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        EXPECT_EQ (loaded.list[i]->number, i + 1);
        EXPECT_EQ (loaded.list[i]->displayName, nameOf (i));
        const auto made = makeTable (i);
        for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
            ASSERT_EQ (loaded.list[i]->levels[static_cast<size_t> (k)], made->levels[static_cast<size_t> (k)]) << i << " level " << k;
    }
}

TEST (FactoryWavetables, EveryRunWritesTheSameBytes)
{
    testsupport::TempFolder temp;
    juce::String output;
    ASSERT_EQ (runProgram ({ ORVANE_WAVETABLES_PROGRAM, "--write", (temp / "a").getFullPathName() }, output), 0);
    ASSERT_EQ (runProgram ({ ORVANE_WAVETABLES_PROGRAM, "--write", (temp / "b").getFullPathName() }, output), 0);
    for (int32_t i = 0; i < count; ++i)
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE ((temp / "a").getChildFile (fileNameOf (i)).loadFileAsData (a));
        ASSERT_TRUE ((temp / "b").getChildFile (fileNameOf (i)).loadFileAsData (b));
        EXPECT_EQ (a, b) << i;
        EXPECT_EQ (a, fileBytes (*makeTable (i))) << i;
    }
}

// Level k holds harmonics up to a quarter of its size and nothing above;
// every level has the same partials and the same gain; level 0 peaks at 1.
TEST (FactoryWavetables, LevelsAreBandLimitedCopiesOfOneSetOfPartials)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const auto table = makeTable (i);
        float peak0 = 0.0f;
        for (float v : table->levels[0])
            peak0 = std::max (peak0, std::fabs (v));
        EXPECT_NEAR (peak0, 1.0f, 1e-7f) << nameOf (i);

        const auto reference = harmonicMagnitudes (table->levels[0]);
        double strongest = 0.0;
        for (double m : reference)
            strongest = std::max (strongest, m);

        for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
        {
            const auto& level = table->levels[static_cast<size_t> (k)];
            for (float v : level)
                ASSERT_TRUE (std::isfinite (v)) << nameOf (i);
            if (k == WavetableEntry::numLevels - 1)
            {
                for (float v : level)
                    EXPECT_EQ (v, 0.0f) << nameOf (i);
                continue;
            }
            const auto m = harmonicMagnitudes (level);
            EXPECT_LT (m[0], strongest * 1e-5) << nameOf (i) << " level " << k << " DC";
            for (size_t h = 1; h < m.size(); ++h)
            {
                if (static_cast<int32_t> (h) > harmonicsOfLevel (k))
                    ASSERT_LT (m[h], strongest * 1e-5) << nameOf (i) << " level " << k << " harmonic " << h;   // -100 dB
                else
                    ASSERT_NEAR (m[h], reference[h], strongest * 1e-5) << nameOf (i) << " level " << k << " harmonic " << h;
            }
        }
    }
}

// The closed forms agree with each other and with numerical integration of
// the waveforms they stand for.
TEST (FactoryWavetables, HarmonicsMatchTheirWaveforms)
{
    const auto sameTable = [] (int32_t a, int32_t b) {
        const auto x = makeTable (a), y = makeTable (b);
        double worst = 0.0;
        for (size_t i = 0; i < x->levels[0].size(); ++i)
            worst = std::max (worst, static_cast<double> (std::fabs (x->levels[0][i] - y->levels[0][i])));
        return worst;
    };
    EXPECT_LT (sameTable (1, 19), 1e-6);        // "Sine to Saw 8" is the saw
    EXPECT_LT (sameTable (1, 36), 1e-6);        // "Sync Saw 1": ratio 1 is a plain saw
    EXPECT_LT (sameTable (2, 27), 1e-6);        // "Saw to Square 8" is the square
    EXPECT_LT (sameTable (2, 28), 1e-6);        // "Pulse Width 1": 50 % is the square
    EXPECT_LT (sameTable (0, 12), 1e-6);        // "Sine to Saw 1" is the sine

    // A synced saw at ratio 2.5, integrated numerically.
    const auto partials = partialsOf (36 + 3);   // "Sync Saw 4"
    const double ratio = 2.5;
    const int points = 1 << 20;
    for (int h : { 1, 2, 3, 7, 40 })
    {
        std::complex<double> c (0.0, 0.0);
        for (int n = 0; n < points; ++n)
        {
            const double t = (n + 0.5) / points;
            const double slave = ratio * t - std::floor (ratio * t);
            c += (1.0 - 2.0 * slave) * std::polar (1.0, -2.0 * 3.14159265358979323846 * h * t);
        }
        c /= static_cast<double> (points);
        EXPECT_NEAR (partials.cosinePart[static_cast<size_t> (h)], 2.0 * c.real(), 1e-4) << h;
        EXPECT_NEAR (partials.sinePart[static_cast<size_t> (h)], -2.0 * c.imag(), 1e-4) << h;
    }
}

TEST (FactoryWavetables, SetUpInstallsOnlyWhereNoTablesAre)
{
    testsupport::TempFolder temp;
    juce::String message;

    // Missing, parents and all.
    const auto missing = temp / "root/ZEK/Orvane-2/Wavetables";
    EXPECT_EQ (install (missing, message), InstallResult::installed) << message;
    EXPECT_EQ (wdfFiles (missing).size(), count);
    EXPECT_EQ (wdfFiles (missing.getParentDirectory()), juce::StringArray ({ "Wavetables" }));   // no staging left

    // Empty, or holding other files only.
    const auto empty = temp / "empty";
    ASSERT_TRUE (empty.createDirectory().wasOk());
    ASSERT_TRUE (empty.getChildFile ("readme.txt").replaceWithText ("notes"));
    EXPECT_EQ (install (empty, message), InstallResult::installed) << message;
    EXPECT_EQ (wdfFiles (empty).size(), count + 1);

    // Holding one table of the user's (any letter case): untouched.
    const auto user = temp / "user";
    ASSERT_TRUE (user.createDirectory().wasOk());
    ASSERT_TRUE (writeUsersTable (user.getChildFile ("My Table.WDF")));
    EXPECT_EQ (install (user, message), InstallResult::leftAlone);
    EXPECT_EQ (wdfFiles (user), juce::StringArray ({ "My Table.WDF" }));
    EXPECT_EQ ((juce::int64) user.getChildFile ("My Table.WDF").getSize(), wholeFileSize);

    // A file where the folder should be.
    const auto blocked = temp / "blocked";
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    EXPECT_EQ (install (blocked, message), InstallResult::failed);
}

// The program as the set-up runs it: the user's folder from XDG_DATA_HOME.
TEST (FactoryWavetables, ProgramInstallsIntoTheUsersFolder)
{
    testsupport::TempFolder temp;
    const auto dataHome = temp / "data";
    const auto folder = dataHome.getChildFile ("ZEK/Orvane-2/Wavetables");
    juce::String output;
    ASSERT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome.getFullPathName(), ORVANE_WAVETABLES_PROGRAM, "--install" }, output), 0)
        << output;
    EXPECT_EQ (wdfFiles (folder).size(), count);

    // A second run leaves the folder as it is, even with a table missing.
    ASSERT_TRUE (folder.getChildFile (fileNameOf (5)).deleteFile());
    ASSERT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome.getFullPathName(), ORVANE_WAVETABLES_PROGRAM, "--install" }, output), 0);
    EXPECT_EQ (wdfFiles (folder).size(), count - 1);

    EXPECT_EQ (runProgram ({ ORVANE_WAVETABLES_PROGRAM, "--bogus" }, output), 2);
}

// File names that are not UTF-8 in the user's folder made the program abort
// ("malloc(): corrupted top size"): JUCE's directory listing wrote past the
// buffer of such a name. The program lists them, installs or leaves the
// folder alone, and ends normally.
TEST (FactoryWavetables, NamesThatAreNotUtf8DoNotStopTheProgram)
{
    const std::string tail (200, 'a');
    const std::string names[] = { "\xc0\xaf" + tail, "\x80" + tail, "\xf0\x80\x80\x41" + tail };
    for (const bool withTable : { false, true })
    {
        SCOPED_TRACE (withTable ? "beside a table of the user's" : "alone");
        testsupport::TempFolder temp;
        const auto dataHome = temp / "data";
        const auto folder = dataHome.getChildFile ("ZEK/Orvane-2/Wavetables");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (const auto& name : names)
        {
            const auto path = folder.getFullPathName().toStdString() + "/" + name;
            FILE* f = std::fopen (path.c_str(), "w");
            ASSERT_NE (f, nullptr);
            std::fclose (f);
        }
        if (withTable)
        {
            ASSERT_TRUE (writeUsersTable (folder.getChildFile ("My Table.wdf")));
        }

        juce::String output;
        EXPECT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome.getFullPathName(), ORVANE_WAVETABLES_PROGRAM, "--install" }, output), 0)
            << output;
        EXPECT_EQ (folder.getChildFile (fileNameOf (0)).existsAsFile(), ! withTable) << output;
    }
}

namespace
{
// Every entry of a folder, hidden ones too, with its bytes (folders: empty).
std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock bytes;
        if (item.getFile().existsAsFile())
            item.getFile().loadFileAsData (bytes);
        contents[item.getFile().getFileName()] = bytes;
    }
    return contents;
}

// The files of a folder that are shorter than a whole table.
juce::StringArray shortTables (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& [name, bytes] : contentsOf (folder))
        if (name.endsWithIgnoreCase (".wdf") && (juce::int64) bytes.getSize() < wholeFileSize)
            names.add (name);
    return names;
}

// A set of tables of other bytes under the factory names: an older set.
void writeOldSet (const juce::File& folder)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    juce::MemoryBlock old ((size_t) wholeFileSize, false);
    for (int32_t i = 0; i < count; ++i)
    {
        old.fillWith ((juce::uint8) i);
        ASSERT_TRUE (folder.getChildFile (fileNameOf (i)).replaceWithData (old.getData(), old.getSize()));
    }
}

// The atomic writer fails from the given table on, at the step where a full
// disk shows (the flush). Tables count from 1.
class FullDiskFrom
{
public:
    explicit FullDiskFrom (int table)
    {
        opened = 0;
        failFrom = table;
        atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep step)
        {
            if (step == atomicfile::WriteStep::open)
                ++opened;
            return step == atomicfile::WriteStep::flush && opened >= failFrom;
        });
    }
    ~FullDiskFrom() { atomicfile::setWriteFailureHook (nullptr); }

private:
    static inline std::atomic<int> opened { 0 }, failFrom { 0 };
};

struct FullDiskRow
{
    const char* name;
    const char* target;                                     // relative to the temporary folder
    std::function<void (const juce::File& target)> prepare;
    std::function<bool (const juce::File& target, juce::String& message)> run;
    int failingTable;
    const char* failingName;                                // the table the message names
};

void PrintTo (const FullDiskRow& row, std::ostream* os) { *os << row.name; }

bool runInstall (const juce::File& target, juce::String& message)
{
    return install (target, message) != InstallResult::failed;
}

bool runWrite (const juce::File& target, juce::String& message)
{
    return writeSet (target, message);
}

void cutShort (const juce::File& folder, int32_t index, off_t size)
{
    ASSERT_EQ (::truncate (folder.getChildFile (fileNameOf (index)).getFullPathName().toRawUTF8(), size), 0);
}

void factorySetWithThreeCutShort (const juce::File& folder)
{
    juce::String error;
    ASSERT_TRUE (writeSet (folder, error)) << error;
    cutShort (folder, 4, 0);
    cutShort (folder, 20, 100);
    cutShort (folder, 40, 8192);
}

const FullDiskRow fullDiskRows[] = {
    { "install_into_an_empty_folder", "Wavetables", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); },
      runInstall, 10, "010 " },
    { "install_into_a_missing_folder_through_staging", "data/ZEK/Orvane-2/Wavetables", [] (const juce::File&) {},
      runInstall, 10, "010 " },
    { "install_repairing_tables_cut_short", "Wavetables", factorySetWithThreeCutShort, runInstall, 2, "021 " },
    { "write_into_a_missing_folder", "Wavetables", [] (const juce::File&) {}, runWrite, 30, "030 " },
    { "write_over_an_older_set", "Wavetables", writeOldSet, runWrite, 64, "064 " },
    { "write_into_an_empty_folder", "Wavetables", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); },
      runWrite, 1, "001 " },
};
} // namespace

class FactoryWavetablesOnAFullDisk : public ::testing::TestWithParam<FullDiskRow> {};

// A table that cannot be written leaves no table cut short and no part of a
// set: the folder is as it was (or still missing), no staging folder stays,
// and the failure names the table and the cause.
TEST_P (FactoryWavetablesOnAFullDisk, NothingIsHalfWrittenAndTheTableIsNamed)
{
    const auto& row = GetParam();
    testsupport::TempFolder temp;
    const auto target = temp / row.target;
    row.prepare (target);
    const bool existed = target.exists();
    const auto before = contentsOf (target);
    const auto parentBefore = contentsOf (target.getParentDirectory());

    juce::String message;
    {
        FullDiskFrom fullDisk (row.failingTable);
        EXPECT_FALSE (row.run (target, message));
    }

    EXPECT_TRUE (message.contains (row.failingName)) << message;
    EXPECT_TRUE (message.contains ("cannot be flushed to disk")) << message;
    EXPECT_EQ (target.exists(), existed);
    EXPECT_TRUE (contentsOf (target) == before) << message;
    EXPECT_TRUE (contentsOf (target.getParentDirectory()) == parentBefore) << "a staging folder is left";

    // Room again: the same call completes the set.
    juce::String again;
    EXPECT_TRUE (row.run (target, again)) << again;
    EXPECT_TRUE (shortTables (target).isEmpty());
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ ((juce::int64) target.getChildFile (fileNameOf (i)).getSize(), wholeFileSize) << fileNameOf (i);
}

INSTANTIATE_TEST_SUITE_P (Cases, FactoryWavetablesOnAFullDisk, ::testing::ValuesIn (fullDiskRows), testsupport::RowName());

// A file system with no room for a whole table: the program (each file is
// limited to 8 KiB, as a nearly full disk cuts a table short) says which
// table failed and why, exits 1 and leaves nothing; the next run with room
// installs the set.
TEST (FactoryWavetables, TheProgramOnAFullDiskSaysSoAndLeavesNothing)
{
    testsupport::TempFolder temp;
    const auto dataHome = temp / "data";
    const auto folder = dataHome.getChildFile ("ZEK/Orvane-2/Wavetables");
    const auto command = "trap '' XFSZ; ulimit -f 8; exec \"$0\" --install";
    juce::String output;
    EXPECT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome.getFullPathName(), "bash", "-c", command, ORVANE_WAVETABLES_PROGRAM }, output), 1)
        << output;
    EXPECT_TRUE (output.contains ("\"001 Sine.wdf\" cannot be written")) << output;
    EXPECT_TRUE (output.contains (std::strerror (EFBIG))) << output;
    EXPECT_FALSE (output.contains ("Installed")) << output;
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (contentsOf (folder.getParentDirectory()).size(), 0u) << "a staging folder is left";

    ASSERT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome.getFullPathName(), ORVANE_WAVETABLES_PROGRAM, "--install" }, output), 0)
        << output;
    EXPECT_EQ (wdfFiles (folder).size(), count);
    EXPECT_TRUE (shortTables (folder).isEmpty());

    // --write the same.
    const auto written = temp / "written";
    EXPECT_EQ (runProgram ({ "bash", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" --write \"$1\"", ORVANE_WAVETABLES_PROGRAM,
                             written.getFullPathName() }, output), 1) << output;
    EXPECT_TRUE (output.contains ("\"001 Sine.wdf\" cannot be written")) << output;
    EXPECT_FALSE (written.exists());
}

namespace
{
// The program on a small tmpfs of the test's own (mounted in a mount
// namespace that ends with the shell). `prepare` runs in the mounted folder
// first ($P is the program); then the program runs with `arguments` between
// two listings of every entry of the file system and two sums of every
// table's bytes.
struct SmallDiskRow
{
    const char* name;
    const char* size;         // of the file system
    const char* prepare;
    const char* arguments;
};

void PrintTo (const SmallDiskRow& row, std::ostream* os) { *os << row.name; }

// Leaves no room at all on the file system.
#define ORVANE_FILL_THE_DISK "{ head -c 100M /dev/zero > filler; } 2>/dev/null || true"

const SmallDiskRow smallDiskRows[] = {
    { "install_into_an_empty_folder", "200k", "mkdir W", "--install W" },
    { "install_into_a_missing_folder_through_staging", "200k", "mkdir data", "--install data/W" },
    { "write_into_a_missing_folder", "200k", "true", "--write W" },
    { "write_over_an_older_set", "1300k", "\"$P\" --write W", "--write W" },
    { "install_repairing_tables_cut_short", "1300k",
      "\"$P\" --write W && truncate -s 0 \"W/$(ls W | sed -n 4p)\" && truncate -s 100 \"W/$(ls W | sed -n 20p)\" && "
      ORVANE_FILL_THE_DISK,
      "--install W" },
};
#undef ORVANE_FILL_THE_DISK

const char* const smallDiskScript = R"(
mount -t tmpfs -o "size=$1" tmpfs "$2" || exit 97
cd "$2" && P="$3"
eval "$4" > /dev/null || exit 98
state() { echo "--- $1"; find . -mindepth 1 -printf '%y %s %P\n' | sort; find . -name '*.wdf' -exec md5sum {} + | sort; }
state before
echo "--- program"
eval "\"\$P\" $5"
echo "exit=$?"
state after
)";
} // namespace

class FactoryWavetablesOnASmallFileSystem : public ::testing::TestWithParam<SmallDiskRow> {};

// A file system too small for the set: the program says which table failed
// and why, exits 1, and every entry of the file system is as it was (no
// table cut short, no staging folder, an older set untouched).
TEST_P (FactoryWavetablesOnASmallFileSystem, TheProgramFailsAndChangesNothing)
{
    const auto& row = GetParam();
    juce::String output;
    if (runProgram ({ "unshare", "-m", "-r", "true" }, output) != 0)
        GTEST_SKIP() << "no mount namespace of our own here: " << output;

    testsupport::TempFolder temp;
    const auto mountPoint = temp / "disk";
    ASSERT_TRUE (mountPoint.createDirectory().wasOk());
    const int status = runProgram ({ "unshare", "-m", "-r", "bash", "-c", smallDiskScript, "bash", row.size,
                                     mountPoint.getFullPathName(), ORVANE_WAVETABLES_PROGRAM, row.prepare, row.arguments },
                                   output);
    ASSERT_EQ (status, 0) << output;
    ASSERT_TRUE (output.contains ("exit=")) << output;

    EXPECT_TRUE (output.contains ("exit=1\n")) << output;
    EXPECT_TRUE (output.contains (".wdf\" cannot be written (")) << output;
    EXPECT_TRUE (output.contains (std::strerror (ENOSPC))) << output;
    EXPECT_FALSE (output.contains ("Installed")) << output;
    const auto before = output.fromFirstOccurrenceOf ("--- before\n", false, false).upToFirstOccurrenceOf ("--- program\n", false, false);
    const auto after = output.fromFirstOccurrenceOf ("--- after\n", false, false);
    if (juce::String (row.prepare).contains ("--write"))
    {
        EXPECT_TRUE (before.contains (".wdf")) << "no older set was written: " << output;
    }
    EXPECT_EQ (before, after) << output;
}

INSTANTIATE_TEST_SUITE_P (Cases, FactoryWavetablesOnASmallFileSystem, ::testing::ValuesIn (smallDiskRows), testsupport::RowName());

// An install that a full disk cut short left tables of 0 bytes or part of
// one, which a later install took for the user's. Factory tables cut short
// are written again whole; a table the user deleted stays deleted, and the
// user's own tables are untouched.
TEST (FactoryWavetables, AnInstallRepairsFactoryTablesCutShort)
{
    testsupport::TempFolder temp;
    const auto folder = temp / "Wavetables";
    factorySetWithThreeCutShort (folder);
    ASSERT_TRUE (folder.getChildFile (fileNameOf (7)).deleteFile());
    ASSERT_TRUE (folder.getChildFile ("Mine.wdf").replaceWithData (fileBytes (*makeTable (9)).getData(), (size_t) wholeFileSize));
    const auto mine = contentsOf (folder)["Mine.wdf"];

    juce::String message;
    EXPECT_EQ (install (folder, message), InstallResult::repaired) << message;
    EXPECT_EQ (message, "Repaired 3 factory wavetables that were cut short in " + folder.getFullPathName());
    const auto after = contentsOf (folder);
    for (const int32_t i : { 4, 20, 40 })
        EXPECT_TRUE (after.at (fileNameOf (i)) == fileBytes (*makeTable (i))) << fileNameOf (i);
    EXPECT_EQ (after.count (fileNameOf (7)), 0u);
    EXPECT_TRUE (after.at ("Mine.wdf") == mine);
    EXPECT_EQ (after.size(), (size_t) count);   // 63 factory tables and Mine.wdf: no staging left

    EXPECT_EQ (install (folder, message), InstallResult::leftAlone) << message;
}

// A table of the user's that is not whole cannot be repaired: the install
// names it and fails, after repairing the factory tables.
TEST (FactoryWavetables, AnInstallNamesAUsersTableThatIsNotWholeAndFails)
{
    testsupport::TempFolder temp;
    const auto folder = temp / "Wavetables";
    factorySetWithThreeCutShort (folder);
    ASSERT_TRUE (folder.getChildFile ("Mine.wdf").replaceWithText ("mine"));

    juce::String message;
    EXPECT_EQ (install (folder, message), InstallResult::failed);
    EXPECT_TRUE (message.contains ("Repaired 3 factory wavetables")) << message;
    EXPECT_TRUE (message.contains (folder.getChildFile ("Mine.wdf").getFullPathName() + " holds 4 of 16376 bytes")) << message;
    EXPECT_EQ (folder.getChildFile ("Mine.wdf").loadFileAsString(), "mine");
    EXPECT_EQ (shortTables (folder), juce::StringArray ({ "Mine.wdf" }));

    juce::String output;
    EXPECT_EQ (runProgram ({ ORVANE_WAVETABLES_PROGRAM, "--install", folder.getFullPathName() }, output), 1) << output;
    EXPECT_TRUE (output.contains ("Mine.wdf holds 4 of 16376 bytes")) << output;
}

// A data folder whose path is not UTF-8 (a home named in Latin-1).
TEST (FactoryWavetables, TheProgramInstallsUnderAFolderNameThatIsNotUtf8)
{
    testsupport::TempFolder temp;
    const std::string latin1 = temp.getFile().getFullPathName().toStdString() + "/lat\xe9";
    const juce::String dataHome (juce::CharPointer_UTF8 (latin1.c_str()));
    juce::String output;
    ASSERT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome, ORVANE_WAVETABLES_PROGRAM, "--install" }, output), 0) << output;

    const auto table = latin1 + "/ZEK/Orvane-2/Wavetables/" + fileNameOf (0).toStdString();
    struct stat info {};
    ASSERT_EQ (::stat (table.c_str(), &info), 0) << output;
    EXPECT_EQ ((juce::int64) info.st_size, wholeFileSize);

    const auto written = latin1 + "/W";
    ASSERT_EQ (runProgram ({ ORVANE_WAVETABLES_PROGRAM, "--write", juce::String (juce::CharPointer_UTF8 (written.c_str())) }, output), 0)
        << output;
    ASSERT_EQ (::stat ((written + "/" + fileNameOf (63).toStdString()).c_str(), &info), 0) << output;
}

namespace
{
// Fails steps of the move of a staged set into the folder while alive: the
// row's step of one table, and the undo of the tables listed.
class MoveFailures
{
public:
    MoveFailures (MoveStep step, int32_t table, std::vector<int32_t> undoFailing)
    {
        failStep = step;
        failTable = table;
        undoFails = std::move (undoFailing);
        setMoveFailureHook ([] (MoveStep s, int32_t i)
        {
            if (s == MoveStep::undo)
                return std::find (undoFails.begin(), undoFails.end(), i) != undoFails.end();
            return s == failStep && i == failTable;
        });
    }
    ~MoveFailures() { setMoveFailureHook (nullptr); }

private:
    static inline MoveStep failStep = MoveStep::moveIn;
    static inline int32_t failTable = -1;
    static inline std::vector<int32_t> undoFails;
};

struct MoveFailureRow
{
    const char* name;
    std::function<void (const juce::File& folder)> prepare;
    std::function<bool (const juce::File& target, juce::String& message)> run;
    MoveStep step;
    int32_t table;                      // whose step fails
    std::vector<int32_t> undoFails;     // the tables the undo cannot put back
};

void PrintTo (const MoveFailureRow& row, std::ostream* os) { *os << row.name; }

void makeFolder (const juce::File& folder) { ASSERT_TRUE (folder.createDirectory().wasOk()); }

const MoveFailureRow moveFailureRows[] = {
    { "write_over_an_older_set_a_move_fails", writeOldSet, runWrite, MoveStep::moveIn, 10, {} },
    { "write_over_an_older_set_keeping_an_old_table_fails", writeOldSet, runWrite, MoveStep::keepOld, 10, {} },
    { "install_repairing_tables_cut_short_a_move_fails", factorySetWithThreeCutShort, runInstall, MoveStep::moveIn, 40, {} },
    { "install_into_an_empty_folder_a_move_fails", makeFolder, runInstall, MoveStep::moveIn, 30, {} },
    { "write_over_an_older_set_the_undo_fails_twice", writeOldSet, runWrite, MoveStep::moveIn, 10, { 3, 5 } },
    { "install_repairing_tables_cut_short_the_undo_fails", factorySetWithThreeCutShort, runInstall, MoveStep::moveIn, 40, { 20 } },
    { "install_into_an_empty_folder_the_undo_fails", makeFolder, runInstall, MoveStep::moveIn, 30, { 0 } },
};
} // namespace

class FactoryWavetablesMoveFails : public ::testing::TestWithParam<MoveFailureRow> {};

// A table that cannot be moved into place midway: every table moved in so
// far is put back and the message says the folder is as it was. When the
// undo fails too, the message names the tables it could not put back (they
// hold the new set's bytes) and says nothing of the folder being as it was.
// Either way no staging folder stays.
TEST_P (FactoryWavetablesMoveFails, TheFolderIsAsItWasOrTheTablesLeftNewAreNamed)
{
    const auto& row = GetParam();
    testsupport::TempFolder temp;
    const auto target = temp / "Wavetables";
    row.prepare (target);
    const auto before = contentsOf (target);
    const auto parentBefore = contentsOf (temp.getFile());

    juce::String message;
    {
        MoveFailures failures (row.step, row.table, row.undoFails);
        EXPECT_FALSE (row.run (target, message));
    }

    const juce::String reason (std::strerror (EIO));
    EXPECT_TRUE (message.contains ("\"" + fileNameOf (row.table) + "\" cannot be "
                                   + (row.step == MoveStep::keepOld ? "replaced (" : "moved into place (") + reason + ")"))
        << message;
    auto expected = before;
    for (const auto i : row.undoFails)
    {
        EXPECT_TRUE (message.contains ("\"" + fileNameOf (i) + "\" (" + reason + ")")) << message;
        expected[fileNameOf (i)] = fileBytes (*makeTable (i));
    }
    EXPECT_EQ (message.contains ("the folder is as it was"), row.undoFails.empty()) << message;
    EXPECT_TRUE (contentsOf (target) == expected) << message;
    EXPECT_TRUE (contentsOf (temp.getFile()) == parentBefore) << "a staging folder is left";
}

INSTANTIATE_TEST_SUITE_P (Cases, FactoryWavetablesMoveFails, ::testing::ValuesIn (moveFailureRows), testsupport::RowName());

namespace
{
// The entries of the folder and its parent whose names staging folders take.
juce::StringArray stagingFolders (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : { folder, folder.getParentDirectory() })
        for (const auto& [name, bytes] : contentsOf (f))
            if (name.startsWith (".factory-wavetables"))
                names.add (name);
    return names;
}

// How many tables (".wdf" files) the folder holds.
size_t tablesIn (const juce::File& folder)
{
    const auto contents = contentsOf (folder);
    return (size_t) std::count_if (contents.begin(), contents.end(),
                                   [] (const auto& entry) { return entry.first.endsWithIgnoreCase (".wdf"); });
}

// The process is killed (as by a crash or a power cut) at the given step.
void killAtMoveOf (int32_t table)
{
    static int32_t at = 0;
    at = table;
    setMoveFailureHook ([] (MoveStep step, int32_t i)
    {
        if (step == MoveStep::moveIn && i == at)
            std::raise (SIGKILL);
        return false;
    });
}

void killAtWriteOf (int table)
{
    static int at = 0, opened = 0;
    at = table;
    atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep step)
    {
        if (step == atomicfile::WriteStep::open && ++opened == at)
            std::raise (SIGKILL);
        return false;
    });
}

struct CrashRow
{
    const char* name;
    const char* target;                                     // relative to the temporary folder
    std::function<void (const juce::File& target)> prepare;
    std::function<void()> arm;                              // in the process that is killed
    int tablesLeft;                                         // in the folder after the crash
    InstallResult next;
    const char* nextMessage;
};

void PrintTo (const CrashRow& row, std::ostream* os) { *os << row.name; }

const CrashRow crashRows[] = {
    { "install_into_an_empty_folder_killed_while_tables_move_in", "Wavetables", makeFolder, [] { killAtMoveOf (30); }, 30,
      InstallResult::repaired, "Completed an install that was cut off: 34 factory wavetables moved into" },
    { "install_repairing_tables_cut_short_killed_while_tables_move_in", "Wavetables", factorySetWithThreeCutShort,
      [] { killAtMoveOf (20); }, count, InstallResult::repaired, "Completed an install that was cut off: 2 factory wavetables" },
    { "install_into_an_empty_folder_killed_while_the_set_is_staged", "Wavetables", makeFolder, [] { killAtWriteOf (10); }, 0,
      InstallResult::installed, "Installed 64 factory wavetables" },
    { "install_into_a_missing_folder_killed_while_the_set_is_staged", "data/Wavetables",
      [] (const juce::File& f) { makeFolder (f.getParentDirectory()); }, [] { killAtWriteOf (10); }, 0,
      InstallResult::installed, "Installed 64 factory wavetables" },
};
} // namespace

class FactoryWavetablesAfterACrash : public ::testing::TestWithParam<CrashRow> {};

// An install killed midway leaves its staging folder, and part of a set
// when it was killed while the tables moved in. The next install removes
// the staging folder and moves in what was left out, so no part of a set
// is taken for a whole one.
TEST_P (FactoryWavetablesAfterACrash, TheNextInstallRemovesTheStagingFolderAndCompletesTheSet)
{
    const auto& row = GetParam();
    testsupport::TempFolder temp;
    const auto target = temp / row.target;
    row.prepare (target);

    EXPECT_EXIT (
        {
            row.arm();
            juce::String ignored;
            install (target, ignored);
            std::_Exit (0);
        },
        ::testing::KilledBySignal (SIGKILL), "");

    EXPECT_EQ (stagingFolders (target).size(), 1) << "the crash left no staging folder";
    EXPECT_EQ (tablesIn (target), (size_t) row.tablesLeft);

    juce::String message;
    EXPECT_EQ (install (target, message), row.next) << message;
    EXPECT_TRUE (message.contains (row.nextMessage)) << message;
    EXPECT_TRUE (stagingFolders (target).isEmpty()) << stagingFolders (target).joinIntoString (", ");
    const auto after = contentsOf (target);
    EXPECT_EQ (after.size(), (size_t) count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE (after.count (fileNameOf (i)) == 1 && after.at (fileNameOf (i)) == fileBytes (*makeTable (i))) << fileNameOf (i);
}

INSTANTIATE_TEST_SUITE_P (Cases, FactoryWavetablesAfterACrash, ::testing::ValuesIn (crashRows), testsupport::RowName());

// Instances that start together install into the same missing folder one at
// a time: one installs, the others find the set, and no staging folder is
// removed under another's feet.
TEST (FactoryWavetables, InstallsAtOnceEndWithOneWholeSet)
{
    testsupport::TempFolder temp;
    const auto folder = temp / "data/Wavetables";
    makeFolder (folder.getParentDirectory());

    constexpr int instances = 4;
    std::vector<InstallResult> results (instances);
    std::vector<juce::String> messages (instances);
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i)
        threads.emplace_back ([&, i] { results[(size_t) i] = install (folder, messages[(size_t) i]); });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (std::count (results.begin(), results.end(), InstallResult::installed), 1);
    EXPECT_EQ (std::count (results.begin(), results.end(), InstallResult::leftAlone), instances - 1)
        << juce::StringArray (messages.data(), instances).joinIntoString ("\n");
    EXPECT_EQ (wdfFiles (folder).size(), count);
    EXPECT_EQ (wdfFiles (folder.getParentDirectory()), juce::StringArray ({ "Wavetables" }));
}

// Names from disk and from the command line that start with "~" stay in
// their folder (JUCE's getChildFile reads them as home folders): a user's
// table "~..." is measured where it is, and "--write '~/w'" writes into the
// folder "~" of the working folder, not into the home folder.
TEST (FactoryWavetables, NamesStartingWithATildeStayInTheirFolder)
{
    testsupport::TempFolder temp;
    const auto folder = temp / "Wavetables";
    makeFolder (folder);
    ASSERT_TRUE (writeUsersTable (temp / "Wavetables/~1 Tilde.wdf"));
    juce::String message;
    EXPECT_EQ (install (folder, message), InstallResult::leftAlone) << message;

    ASSERT_TRUE ((temp / "Wavetables/~root.wdf").replaceWithText ("mine"));
    EXPECT_EQ (install (folder, message), InstallResult::failed);
    EXPECT_TRUE (message.contains ((temp / "Wavetables/~root.wdf").getFullPathName() + " holds 4 of 16376 bytes")) << message;
    EXPECT_EQ (wdfFiles (folder), juce::StringArray ({ "~1 Tilde.wdf", "~root.wdf" }));

    const auto home = temp / "home";
    makeFolder (home);
    juce::String output;
    ASSERT_EQ (runProgram ({ "HOME=" + home.getFullPathName(), "bash", "-c", "cd \"$1\" && exec \"$0\" --write '~/w'",
                             ORVANE_WAVETABLES_PROGRAM, temp.getFile().getFullPathName() }, output), 0) << output;
    EXPECT_EQ (wdfFiles (temp / "~/w").size(), count);
    EXPECT_FALSE ((home.getChildFile ("w")).exists());
}

// A factory saw played by the wavetable oscillator at 88.2 kHz.
TEST (FactoryWavetables, SawTableAliasesLittle)
{
    using namespace dspkit;
    const auto saw = makeTable (1);
    const double rate = 88200.0;
    const std::pair<double, double> cases[] = { { 1000.0, -45.0 }, { 5000.0, -45.0 }, { 8000.0, -35.0 } };
    for (const auto& [frequency, limit] : cases)
    {
        auto h = sourcetest::make (ModuleType::WavetableOscillator, rate,
                                   { { 0, 0.0f }, { 1, 0.0f }, { 2, 1.0f }, { 3, 1.0f }, { 4, 1.0f }, { 5, 0.0f }, { 6, 0.0f } },
                                   [&] (ModuleHarness& m) { sourcetest::attachTables (m, { saw.get() }); });
        h->setSampleRate (rate);
        const float fm = sourcetest::fmFor (frequency);
        h->connectControl (1).hold (fm);
        h->run ((65536 + 8192) / 64 + 1);
        EXPECT_LE (aliasRatioDb (h->output (0), rate, sourcetest::frequencyOf (fm), 8192), limit) << frequency;
    }
}
} // namespace factory_wavetables_test
