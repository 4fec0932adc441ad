// The one way the program opens a file it reads: every kind of thing that
// can stand at a path, through links or not, and the limits of a kind.

#include "framework/RegularFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace regular_file_test
{
namespace
{
using regularfile::Status;

// Copies exactly getSize() bytes, so the block needs no terminating zero and an empty read gives
// an empty string, which equals the table's "" entry.
std::string bytesOf (const juce::MemoryBlock& data)
{
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

// One row of the table: make builds the thing to be read inside the given fresh folder and returns
// the path handed to read, along with that kind's byte limit and the status read must give.
struct Kind
{
    const char* what;
    std::function<juce::File (const testsupport::TempFolder&)> make;
    juce::int64 limit;
    Status expected;
    // Null means the bytes differ from run to run, so only their count is checked.
    const char* content;   // what an ok read gives
};

// Makes folder/link.xml a symbolic link to the given target; a relative target such as "file.xml"
// or "pipe" is resolved from the link's own folder, so "link.xml" points the link at itself.
juce::File link (const testsupport::TempFolder& folder, const char* to)
{
    const auto file = folder / "link.xml";
    ::symlink (to, file.getFullPathName().toRawUTF8());
    return file;
}

// Always writes file.xml, the name the "link to a regular file" row points its link at, so that
// row calls this before making the link.
juce::File regular (const testsupport::TempFolder& folder, const char* text)
{
    const auto file = folder / "file.xml";
    file.replaceWithText (text);
    return file;
}
} // namespace

// Each read runs in a child with a time limit: a named pipe once blocked the
// open for ever, a link to /dev/zero read without end.
TEST (RegularFile, OnlyARegularFileWithinTheLimitOfItsKindIsRead)
{
    // Limits are inclusive: with limit 5, "12345" (5 bytes) reads ok and "123456" (6 bytes) is
    // tooLarge. Mode 0 does not keep root out, so under geteuid() == 0 the unopenable row expects
    // ok and "x" instead.
    const Kind kinds[] = {
        { "a regular file", [] (auto& f) { return regular (f, "<a/>"); }, 100, Status::ok, "<a/>" },
        { "an empty file", [] (auto& f) { return regular (f, ""); }, 100, Status::ok, "" },
        { "a file at the limit", [] (auto& f) { return regular (f, "12345"); }, 5, Status::ok, "12345" },
        { "a file one byte past the limit", [] (auto& f) { return regular (f, "123456"); }, 5, Status::tooLarge, nullptr },
        { "nothing", [] (auto& f) { return f / "missing.xml"; }, 100, Status::missing, nullptr },
        { "a folder", [] (auto& f) { (f / "folder").createDirectory(); return f / "folder"; }, 100, Status::notRegular, nullptr },
        { "a named pipe", [] (auto& f) { ::mkfifo ((f / "pipe").getFullPathName().toRawUTF8(), 0600); return f / "pipe"; },
          100, Status::notRegular, nullptr },
        { "a link to a regular file", [] (auto& f) { regular (f, "<b/>"); return link (f, "file.xml"); }, 100, Status::ok, "<b/>" },
        { "a link to /dev/zero", [] (auto& f) { return link (f, "/dev/zero"); }, 100, Status::notRegular, nullptr },
        { "a link to a named pipe", [] (auto& f) { ::mkfifo ((f / "pipe").getFullPathName().toRawUTF8(), 0600); return link (f, "pipe"); },
          100, Status::notRegular, nullptr },
        { "a dangling link", [] (auto& f) { return link (f, "gone.xml"); }, 100, Status::missing, nullptr },
        { "a link to itself", [] (auto& f) { return link (f, "link.xml"); }, 100, Status::unreadable, nullptr },
        { "a file that cannot be opened", [] (auto& f) { auto file = regular (f, "x"); ::chmod (file.getFullPathName().toRawUTF8(), 0); return file; },
          100, geteuid() == 0 ? Status::ok : Status::unreadable, geteuid() == 0 ? "x" : nullptr },
        // The kernel says 0 bytes; the bytes are counted as they come.
        { "a file whose size says 0, within the limit", [] (auto&) { return juce::File ("/proc/self/status"); }, 1 << 20, Status::ok, nullptr },
        { "a file whose size says 0, past the limit", [] (auto&) { return juce::File ("/proc/self/status"); }, 16, Status::tooLarge, nullptr },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        // A fresh folder for each row, so file.xml, link.xml and pipe from one row never meet
        // another row's.
        testsupport::TempFolder folder;
        const auto file = kind.make (folder);

        // The status comes back as the child's exit code, which keeps only its low 8 bits, so
        // every Status value must lie in 0 to 255; 10000 is the child's time limit.
        const auto status = testsupport::runInChild ([&] {
            juce::MemoryBlock data;
            return (int) regularfile::read (file, kind.limit, data);
        }, 10000);
        // An empty result is taken to mean a read that did not end within the limit.
        ASSERT_TRUE (status.has_value()) << "the read does not end";
        // A child killed by a signal, as by a crash inside read, has no exit status and fails
        // here.
        ASSERT_TRUE (WIFEXITED (*status));
        // describe names the status the child actually gave, so a mismatch shows words rather than
        // a bare number.
        EXPECT_EQ (WEXITSTATUS (*status), (int) kind.expected) << regularfile::describe ((Status) WEXITSTATUS (*status));

        // Only ok rows are read again in this process, because the exit code carries the status
        // but not the bytes.
        if (kind.expected != Status::ok)
            continue;
        juce::MemoryBlock data;
        // This read in the test process runs only after the child has shown that the same read
        // ends in time.
        ASSERT_EQ (regularfile::read (file, kind.limit, data), Status::ok);
        // The /proc rows have no fixed content: the row with limit 16 is tooLarge, so the read
        // that fits within its limit must return more than 16 bytes.
        if (kind.content != nullptr)
            EXPECT_EQ (bytesOf (data), kind.content);
        else
            EXPECT_GT (data.getSize(), 16u);
    }
}

TEST (RegularFile, ARefusedReadLeavesNothingBehind)
{
    testsupport::TempFolder folder;
    const auto file = regular (folder, "123456");
    juce::MemoryBlock data;
    // Five bytes go in first, so a refused read that left the block as it was would show size 5,
    // not 0.
    data.append ("stale", 5);
    EXPECT_EQ (regularfile::read (file, 5, data), Status::tooLarge);
    EXPECT_EQ (data.getSize(), 0u);
    EXPECT_EQ (regularfile::read (folder / "missing", 5, data), Status::missing);
    EXPECT_EQ (data.getSize(), 0u);
}

// Wavetable files: a fixed length is read, a longer file is not refused.
TEST (RegularFile, TheStartOfALongerFileCanBeRead)
{
    testsupport::TempFolder folder;
    const auto file = regular (folder, "0123456789");
    juce::MemoryBlock data;
    // With length 4, the 10-byte file gives its first 4 bytes and ok, where read with a limit of 4
    // would refuse it.
    EXPECT_EQ (regularfile::readStart (file, 4, data), Status::ok);
    EXPECT_EQ (bytesOf (data), "0123");
    // A length past the end gives all 10 bytes and ok, and the block then holds only those bytes,
    // so each call replaces the block's contents rather than appending.
    EXPECT_EQ (regularfile::readStart (file, 40, data), Status::ok);
    EXPECT_EQ (bytesOf (data), "0123456789");
    // /dev/zero is refused as notRegular even though only 4 bytes are asked for.
    EXPECT_EQ (regularfile::readStart (juce::File ("/dev/zero"), 4, data), Status::notRegular);
}
} // namespace regular_file_test
