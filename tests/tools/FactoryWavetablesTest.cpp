// The factory wavetable set: its files, their harmonics, the loader's view of
// them, the set-up's install rule, and a factory saw played by the wavetable
// oscillator. Everything is written into temporary folders.

#include "engine/WavetableLoader.h"
#include "tests/dsp/SourceTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/support/TempFolder.h"
#include "tools/FactoryWavetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>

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
    ASSERT_TRUE (user.getChildFile ("My Table.WDF").replaceWithText ("mine"));
    EXPECT_EQ (install (user, message), InstallResult::leftAlone);
    EXPECT_EQ (wdfFiles (user), juce::StringArray ({ "My Table.WDF" }));
    EXPECT_EQ (user.getChildFile ("My Table.WDF").loadFileAsString(), "mine");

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
            ASSERT_TRUE (folder.getChildFile ("My Table.wdf").replaceWithText ("mine"));

        juce::String output;
        EXPECT_EQ (runProgram ({ "XDG_DATA_HOME=" + dataHome.getFullPathName(), ORVANE_WAVETABLES_PROGRAM, "--install" }, output), 0)
            << output;
        EXPECT_EQ (folder.getChildFile (fileNameOf (0)).existsAsFile(), ! withTable) << output;
    }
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
