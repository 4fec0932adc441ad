// The one writer of every file of ours, its failures through the seam, the
// clean-up of temporary files left by interrupted saves, and long names.

#include "framework/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
        { "Orvane2_temp1a2b3c4d.settings", true },       // JUCE's, for the preferences
        { "Orvane2_tempF.settings", true },
        { ".tmpAbC12", false },
        { ".tmpAbC1234", false },
        { ".tmp-bC123", false },
        { "tmpAbC123", false },
        { "Soft.op2", false },
        { ".Soft.op2.tmp", false },
        { ".Soft.op2.tmp0123456789abcdef0", false },
        { ".Soft.op2.tmpxyz", false },
        { ".settings_temp.xml", false },
        { "Orvane2.settings", false },
        { "Orvane2_temp.settings", false },
        { "Orvane2_tempxyz.settings", false },
        { "Orvane2_temp1a2b3c4d0123456789.settings", false },
        { "Orvane2.settings.bad", false },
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

    EXPECT_EQ (atomicfile::removeStaleTemporaries (folder.getFile()), 8);
    EXPECT_EQ (namesIn (folder.getFile()), expected);
    EXPECT_EQ (atomicfile::removeStaleTemporaries (folder / "missing"), 0);
}

// Dotfile managers keep the real file elsewhere and leave a link: a save
// goes to the file the link leads to, and the link stays a link.
TEST (AtomicFile, ALinkIsWrittenThroughAndStaysALink)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE ((folder / "dotfiles").createDirectory().wasOk());
    ASSERT_TRUE ((folder / "config").createDirectory().wasOk());
    const auto real = folder / "dotfiles/real.settings";
    ASSERT_TRUE (real.replaceWithText ("old"));

    const struct
    {
        const char* what;
        const char* linkTo;   // relative to the link's folder, or absolute
    } rows[] = {
        { "a relative link", "../dotfiles/real.settings" },
        { "an absolute link", nullptr },
        { "a link to a link", "chained" },
    };
    ASSERT_EQ (::symlink ("../dotfiles/real.settings", (folder / "config/chained").getFullPathName().toRawUTF8()), 0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto link = folder / "config/prefs.settings";
        link.deleteFile();
        const std::string to = row.linkTo != nullptr ? row.linkTo : real.getFullPathName().toStdString();
        ASSERT_EQ (::symlink (to.c_str(), link.getFullPathName().toRawUTF8()), 0);

        const std::string text = std::string ("new through ") + row.what;
        ASSERT_TRUE (write (link, text).wasOk());
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (contentOf (real), text);
        EXPECT_EQ (namesIn (folder / "config"), (std::vector<std::string> { "chained", "prefs.settings" }));
        EXPECT_EQ (namesIn (folder / "dotfiles"), std::vector<std::string> { "real.settings" });
    }
}

TEST (AtomicFile, ALinkToWhatIsNoRegularFileIsNotWrittenThrough)
{
    testsupport::TempFolder folder;
    const auto link = folder / "settings.xml";
    for (const char* to : { "/dev/null", "/tmp" })
    {
        SCOPED_TRACE (to);
        link.deleteFile();
        ASSERT_EQ (::symlink (to, link.getFullPathName().toRawUTF8()), 0);
        EXPECT_TRUE (write (link, "text").failed());
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (namesIn (folder.getFile()), std::vector<std::string> { "settings.xml" });
    }

    // Links round in a circle lead nowhere.
    link.deleteFile();
    ASSERT_EQ (::symlink ("settings.xml", link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (write (link, "text").failed());
    EXPECT_FALSE (atomicfile::followLinks (link).has_value());

    // A dangling link makes the file it names.
    link.deleteFile();
    ASSERT_EQ (::symlink ("made.xml", link.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (write (link, "made").wasOk());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (contentOf (folder / "made.xml"), "made");
}

// A file the program refused is kept for the user: moving it aside never
// replaces one refused earlier.
TEST (AtomicFile, MovingAsideNeverReplacesAnEarlierRefusedFile)
{
    testsupport::TempFolder folder;
    const auto file = folder / "settings.xml";
    const char* expectedNames[] = { "settings.xml.bad", "settings.xml.bad.1", "settings.xml.bad.2" };
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (file.replaceWithText ("refused " + juce::String (round)));
        const auto aside = atomicfile::moveAside (file);
        ASSERT_TRUE (aside.has_value());
        EXPECT_EQ (aside->getFileName().toStdString(), expectedNames[round]);
        EXPECT_FALSE (file.exists());
    }
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ (contentOf (folder / expectedNames[round]), "refused " + std::to_string (round));

    // A link goes as the link; what it leads to stays where it is.
    ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0);
    const auto link = atomicfile::moveAside (file);
    ASSERT_TRUE (link.has_value());
    EXPECT_TRUE (link->isSymbolicLink());
    EXPECT_EQ (link->getLinkedTarget().getFullPathName(), "/dev/zero");

    // Nothing there, or a folder that cannot be written: nothing moves.
    EXPECT_FALSE (atomicfile::moveAside (folder / "missing").has_value());
    {
        FailingStep failing (WriteStep::moveAside);
        ASSERT_TRUE (file.replaceWithText ("kept"));
        EXPECT_FALSE (atomicfile::moveAside (file).has_value());
        EXPECT_EQ (contentOf (file), "kept");
    }
}

TEST (AtomicFile, AFileKeepsItsIdentityUntilItIsReplaced)
{
    testsupport::TempFolder folder;
    const auto file = folder / "CCMapping.ccm";
    EXPECT_FALSE (atomicfile::identityOf (file).has_value());
    ASSERT_TRUE (file.replaceWithText ("one"));
    const auto first = atomicfile::identityOf (file);
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (atomicfile::identityOf (file), first);
    ASSERT_TRUE (write (file, "two").wasOk());
    EXPECT_NE (atomicfile::identityOf (file), first);
}
} // namespace atomic_file_test
