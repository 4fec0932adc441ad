/*
 * Makes folder entries that trouble path handling: tilde names, looping or escaping links, line
 * breaks and bytes that are not UTF-8. treeBytes reads a folder tree back as sorted text lines, so
 * a test can compare the tree before and after an operation. SandboxHome sets HOME to a temporary
 * folder holding a canary file; the canary's survival shows the home was not emptied.
 */
#include "tests/support/HostileEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
void writeBytes (const std::string& path, const std::string& bytes)
{
    const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // ASSERT in a void helper returns only from writeBytes, and the failure is still recorded for
    // the test.
    ASSERT_GE (fd, 0) << path;
    EXPECT_EQ (::write (fd, bytes.data(), bytes.size()), (ssize_t) bytes.size()) << path;
    ::close (fd);
}
} // namespace

std::string currentUserName()
{
    const auto* entry = ::getpwuid (::getuid());
    // A user with no password entry falls back to "root".
    return entry != nullptr && entry->pw_name != nullptr ? std::string (entry->pw_name) : std::string ("root");
}

const std::vector<HostileEntry>& hostileEntries()
{
    using Kind = HostileEntry::Kind;
    // Built on the first call, so currentUserName runs once per process.
    static const std::vector<HostileEntry> rows {
        { "tilde file", { { "~", Kind::file, {} } } },
        { "tilde folder", { { "~", Kind::folder, {} } } },
        { "tilde preset file", { { "~x.op2", Kind::file, {} } } },
        { "tilde root file", { { "~root", Kind::file, {} } } },
        { "tilde root folder", { { "~root", Kind::folder, {} } } },
        { "tilde user file", { { "~" + currentUserName(), Kind::file, {} } } },
        { "tilde user folder", { { "~" + currentUserName(), Kind::folder, {} } } },
        { "link to itself", { { "Self", Kind::link, "Self" } } },
        { "two links to each other", { { "A", Kind::link, "B" }, { "B", Kind::link, "A" } } },
        { "link to dot", { { "Dot", Kind::link, "." } } },
        { "link to the folder above", { { "Up", Kind::link, ".." } } },
        { "link named tilde to the folder above", { { "~", Kind::link, ".." } } },
        { "line break", { { "line\nbreak.op2", Kind::file, {} } } },
        { "not UTF-8", { { "~\xff.op2", Kind::file, {} } }, false },
    };
    return rows;
}

void PrintTo (const HostileEntry& row, std::ostream* os)
{
    *os << row.name;
}

void makeEntries (const juce::File& folder, const HostileEntry& row)
{
    const auto base = folder.getFullPathName().toStdString() + "/";
    for (const auto& entry : row.entries)
    {
        const auto path = base + entry.name;
        switch (entry.kind)
        {
            case HostileEntry::Kind::file:
                writeBytes (path, "entry");
                break;
            case HostileEntry::Kind::folder:
                // Each folder gets an inner file, so removing the folder needs a recursive delete.
                ASSERT_EQ (::mkdir (path.c_str(), 0755), 0) << path;
                writeBytes (path + "/inner", "inner");
                break;
            case HostileEntry::Kind::link:
                // A link target is stored as given and resolves relative to the link's own folder;
                // "Self" and the A/B pair form loops.
                ASSERT_EQ (::symlink (entry.target.c_str(), path.c_str()), 0) << path;
                break;
        }
    }
}

std::vector<std::string> treeBytes (const juce::File& folder)
{
    // std::filesystem, not JUCE: names need not be UTF-8, links lead anywhere.
    namespace fs = std::filesystem;
    const fs::path root (folder.getFullPathName().toStdString());
    std::vector<std::string> lines;
    std::error_code error;
    // An iteration error ends the walk quietly and returns the lines gathered so far.
    for (fs::recursive_directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
    {
        auto line = it->path().lexically_relative (root).string();
        std::error_code ignored;
        // Links are listed with their target and are not followed; regular files get their size,
        // and folders get their bare relative path.
        if (it->is_symlink (ignored))
            line += " -> " + fs::read_symlink (it->path(), ignored).string();
        else if (it->is_regular_file (ignored))
            line += " " + std::to_string (it->file_size (ignored));
        lines.push_back (line);
    }
    // Sorting makes the result independent of directory read order, so two readings compare line
    // for line.
    std::sort (lines.begin(), lines.end());
    return lines;
}

SandboxHome::SandboxHome()
    : home ("HOME", folder.getFile().getFullPathName().toRawUTF8())
{
    writeBytes (folder.getFile().getFullPathName().toStdString() + "/canary", "alive");
}

bool SandboxHome::canaryIsThere() const
{
    // The canary is compared by content, so a missing file and a changed file both count as gone.
    return (folder / "canary").loadFileAsString() == "alive";
}
} // namespace testsupport
