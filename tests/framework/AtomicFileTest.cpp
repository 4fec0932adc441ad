// The one writer of every file of ours, its failures through the seam, the
// clean-up of temporary files left by interrupted saves, and long names.

#include "framework/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>

namespace atomic_file_test
{
namespace
{
using atomicfile::WriteStep;

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "<unreadable>";
    return data.toString().toStdString();
}

juce::Result write (const juce::File& target, const std::string& text)
{
    return atomicfile::replaceFileContent (target, text.data(), text.size());
}

std::vector<std::string> namesIn (const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.push_back (f.getFileName().toStdString());
    std::sort (names.begin(), names.end());
    return names;
}

WriteStep failingStep = WriteStep::open;

struct FailingStep
{
    explicit FailingStep (WriteStep step)
    {
        failingStep = step;
        atomicfile::setWriteFailureHook ([] (WriteStep s) { return s == failingStep; });
    }
    ~FailingStep() { atomicfile::setWriteFailureHook (nullptr); }
};

void age (const juce::File& file, int seconds)
{
    struct timeval times[2] {};
    ::gettimeofday (&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ (::utimes (file.getFullPathName().toRawUTF8(), times), 0);
}
} // namespace

TEST (AtomicFile, ReplacesTheWholeContentAndLeavesNoOtherFile)
{
    testsupport::TempFolder folder;
    const auto target = folder / "CCMapping.ccm";
    ASSERT_TRUE (write (target, "a much longer first content").wasOk());
    ASSERT_TRUE (write (target, "short").wasOk());
    EXPECT_EQ (contentOf (target), "short");
    EXPECT_EQ (namesIn (folder.getFile()), std::vector<std::string> { "CCMapping.ccm" });

    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0644u);
}

// A rename refused by the file system once made JUCE delete the target and
// copy, dropping the error of the copy's last flush: a truncated file and
// success. Now every failed step keeps the old bytes and says so.
TEST (AtomicFile, EveryFailedStepKeepsTheOldFileRemovesTheTemporaryAndFails)
{
    const struct
    {
        const char* name;
        WriteStep step;
    } steps[] = { { "open", WriteStep::open }, { "write", WriteStep::write },
                  { "flush", WriteStep::flush }, { "rename", WriteStep::rename } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        testsupport::TempFolder folder;
        const auto target = folder / "settings.xml";
        ASSERT_TRUE (write (target, "old content").wasOk());

        juce::Result result = juce::Result::ok();
        {
            const FailingStep failing (s.step);
            result = write (target, "new content that is longer");
        }
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("Input/output error")) << result.getErrorMessage();
        EXPECT_EQ (contentOf (target), "old content");
        EXPECT_EQ (namesIn (folder.getFile()), std::vector<std::string> { "settings.xml" });
    }
}

TEST (AtomicFile, RealFailuresKeepWhatIsThere)
{
    testsupport::TempFolder folder;

    // A folder in the target's place: rename refuses.
    const auto occupied = folder / "Taken.op2";
    ASSERT_TRUE (occupied.createDirectory().wasOk());
    EXPECT_TRUE (write (occupied, "x").failed());
    EXPECT_TRUE (occupied.isDirectory());

    // No folder to write in.
    EXPECT_TRUE (write (folder / "missing/File.op2", "x").failed());
    EXPECT_EQ (namesIn (folder.getFile()), std::vector<std::string> { "Taken.op2" });
}

// The temporary name is short, so any final name the file system takes fits.
TEST (AtomicFile, AFinalNameOf255BytesCanBeWritten)
{
    testsupport::TempFolder folder;
    const auto name = juce::String::repeatedString ("\xc3\xa9", 125) + "a.op2";   // 255 bytes
    ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
    const auto target = folder.getFile().getChildFile (name);
    ASSERT_TRUE (write (target, "content").wasOk());
    EXPECT_EQ (contentOf (target), "content");
}

TEST (AtomicFile, StaleTemporaryFilesOfOurPatternsAreRemoved)
{
    const struct
    {
        const char* name;
        bool ours;
    } names[] = {
        { ".tmpAbC123", true },
        { ".tmp0a9ZzY", true },
        { ".Soft Pad.op2.tmp0123456789abcdef", true },   // earlier preset writer
        { ".Soft.opf.tmp1f", true },
        { ".CCMapping.ccm.a1B2c3", true },               // earlier mapping writer
        { ".settings_temp1a2b3c4d.xml", true },          // JUCE's, for settings.xml
        { ".tmpAbC12", false },
        { ".tmpAbC1234", false },
        { ".tmp-bC123", false },
        { "tmpAbC123", false },
        { "Soft.op2", false },
        { ".Soft.op2.tmp", false },
        { ".Soft.op2.tmp0123456789abcdef0", false },
        { ".Soft.op2.tmpxyz", false },
        { ".settings_temp.xml", false },
        { ".hidden", false },
    };

    testsupport::TempFolder folder;
    std::vector<std::string> expected;
    for (const auto& n : names)
    {
        EXPECT_EQ (atomicfile::isTemporaryName (n.name), n.ours) << n.name;

        // Old ones of ours go; young ones (a save in progress) and others stay.
        const auto old = folder.getFile().getChildFile (n.name);
        ASSERT_TRUE (old.replaceWithText ("x"));
        age (old, 120);
        if (! n.ours)
            expected.push_back (n.name);
    }
    const auto young = folder / ".tmpYoung1";
    ASSERT_TRUE (young.replaceWithText ("x"));
    age (young, 30);
    expected.push_back (".tmpYoung1");
    const auto folderLikeOne = folder / ".tmpFolder";
    ASSERT_TRUE (folderLikeOne.createDirectory().wasOk());
    age (folderLikeOne, 120);
    expected.push_back (".tmpFolder");
    std::sort (expected.begin(), expected.end());

    EXPECT_EQ (atomicfile::removeStaleTemporaries (folder.getFile()), 6);
    EXPECT_EQ (namesIn (folder.getFile()), expected);
    EXPECT_EQ (atomicfile::removeStaleTemporaries (folder / "missing"), 0);
}
} // namespace atomic_file_test
