/*
 * Replaces a file's bytes in stages. The target is first resolved through its links. The bytes
 * then go into an mkostemp file inside the target's folder, which is fsync'ed and renamed over the
 * target, and finally the folder is fsync'ed. moveAside renames a refused file to a free ".bad"
 * name without ever overwriting one. isTemporaryName recognises leftover temporary names, and
 * removeStaleTemporaries uses it to delete old ones. A process-wide hook, read before each step,
 * can force that step to fail so the failure paths run.
 */
#include "framework/AtomicFile.h"

#include "framework/ChildFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace atomicfile
{
namespace
{
// An atomic pointer lets setWriteFailureHook and a writer on another thread exchange it. Relaxed
// order is used because only the pointer value itself is shared.
std::atomic<WriteFailureHook> failureHook { nullptr };

// True when the seam fails this step; errno is then what a failing disk gives.
bool injectedFailure (WriteStep step)
{
    auto hook = failureHook.load (std::memory_order_relaxed);
    if (hook == nullptr || ! hook (step))
        return false;
    // Setting errno sends the forced failure down each caller's normal error path, so it is
    // reported with the system's EIO text like a real disk failure.
    errno = EIO;
    return true;
}

juce::Result failure (const char* step, int error)
{
    // For example, failure("the temporary file cannot be made", ENOENT) gives that step text, then
    // ": ", then the system's message for ENOENT.
    return juce::Result::fail (juce::String (step) + ": " + juce::String (std::strerror (error)));
}

bool isHexDigit (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isTemplateCharacter (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool allOf (const std::string& s, std::size_t from, std::size_t to, bool (*test) (char) noexcept)
{
    for (std::size_t k = from; k < to; ++k)
        if (! test (s[k]))
            return false;
    return true;
}

// With stem ".tmp", ".tmpa1B9zQ" passes: it is 10 characters with six alphanumerics after the
// stem. ".tmpa1B9z" is too short and ".tmp-1B9zQ" holds a dash, so both are refused.
bool endsWithTemplate (const std::string& name, const std::string& stem)
{
    // stem + six mkstemp characters
    return name.size() == stem.size() + 6 && name.compare (0, stem.size(), stem) == 0
           && allOf (name, stem.size(), name.size(), isTemplateCharacter);
}
} // namespace

std::optional<juce::File> followLinks (const juce::File& file)
{
    std::string path = file.getFullPathName().toStdString();
    // As the system's own limit on links in one path.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info {};
        // A path that does not exist also ends the walk, so a new target, or a dangling link's
        // destination, is returned unchanged.
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return juce::File (juce::CharPointer_UTF8 (path.c_str()));

        // readlink writes no terminating zero, so the text is cut to n. A result that fills the
        // whole buffer may be truncated and is refused.
        std::string destination (PATH_MAX, '\0');
        const auto n = ::readlink (path.c_str(), destination.data(), destination.size());
        if (n <= 0 || (std::size_t) n >= destination.size())
            return std::nullopt;
        destination.resize ((std::size_t) n);

        // A relative destination is read from the link's own folder: /a/b/link pointing to ../c
        // becomes /a/b/../c, left unnormalised.
        if (destination[0] != '/')
            destination = path.substr (0, path.rfind ('/') + 1) + destination;
        path = destination;
    }
    // Reached only after 40 hops, which a loop of links always causes.
    return std::nullopt;
}

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    // lstat is used, so a link is identified as the link itself rather than as the file it leads
    // to.
    return FileIdentity { (unsigned long long) info.st_dev, (unsigned long long) info.st_ino };
}

std::optional<juce::File> moveAside (const juce::File& file)
{
    const std::string from = file.getFullPathName().toStdString();
    // Tries "<name>.bad", then ".bad.1" up to ".bad.999", and gives up after 1000 names.
    for (int n = 0; n < 1000; ++n)
    {
        const std::string to = from + ".bad" + (n == 0 ? std::string() : "." + std::to_string (n));
        if (injectedFailure (WriteStep::moveAside))
            return std::nullopt;
        // With RENAME_NOREPLACE, an existing name fails with EEXIST instead of being overwritten,
        // so the next suffix is tried.
        if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return juce::File (juce::CharPointer_UTF8 (to.c_str()));
        if (errno == EEXIST)
            continue;
        // EINVAL or ENOSYS mean the no-replace flag is not supported here; every other error ends
        // the attempt.
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;

        // A file system without the no-replace rename: a hard link never
        // replaces a name either (it also moves a link as the link).
        if (::link (from.c_str(), to.c_str()) == 0)
        {
            // If the original name cannot be removed, the new link is removed again, so the file
            // is not left under two names.
            if (::unlink (from.c_str()) == 0)
                return juce::File (juce::CharPointer_UTF8 (to.c_str()));
            ::unlink (to.c_str());
            return std::nullopt;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

juce::Result replaceFileContent (const juce::File& requestedTarget, const void* data, std::size_t size,
                                 int* systemError)
{
    int ignored = 0;
    // error refers either to the caller's int or to a local one, so the code below can assign it
    // unconditionally.
    int& error = systemError != nullptr ? *systemError : ignored;
    error = 0;

    // A link is written through; the link itself stays.
    const auto resolved = followLinks (requestedTarget);
    if (! resolved.has_value())
        return juce::Result::fail ("the symbolic link cannot be followed");
    const auto& target = *resolved;
    // Only a target reached through a link is checked further: a link to a folder or a device is
    // refused.
    if (target != requestedTarget)
    {
        struct stat info {};
        // When stat fails because the destination does not exist yet, the write goes on and
        // creates it.
        if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
            return juce::Result::fail ("the symbolic link leads to something that is not a regular file");
    }

    // The temporary file is made, and removed on failure, only inside the
    // target's own folder.
    const auto folder = target.getParentDirectory();
    errno = 0;
    // The pattern is built by childfile, and liesWithin confirms it resolves inside the target's
    // folder before mkostemp creates anything.
    const auto pattern = childfile::entryFile (folder, ".tmpXXXXXX");
    if (! pattern.has_value() || ! childfile::liesWithin (folder, *pattern))
    {
        // ENOENT is reported when neither helper set errno.
        error = errno != 0 ? errno : ENOENT;
        return failure ("the temporary file cannot be made", error);
    }
    std::string temporary = pattern->getFullPathName().toStdString();

    // mkostemp replaces the six X's in place inside temporary, which is why a writable string
    // holds the name. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = injectedFailure (WriteStep::open) ? -1 : ::mkostemp (temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = errno;
        return failure ("the temporary file cannot be made", error);
    }

    // open tells the lambda whether fd still needs closing. The temporary name is unlinked in
    // every case.
    auto fail = [&] (const char* step, int stepError, bool open)
    {
        error = stepError;
        if (open)
            ::close (fd);
        ::unlink (temporary.c_str());
        return failure (step, stepError);
    };

    // mkstemp makes the file readable by its owner only.
    ::fchmod (fd, 0644);

    const char* bytes = static_cast<const char*> (data);
    std::size_t remaining = size;
    // write may accept fewer bytes than asked, so the loop advances by what was written and
    // retries on EINTR. A size of 0 skips the loop and still yields an empty file.
    while (remaining > 0)
    {
        const auto written = injectedFailure (WriteStep::write) ? -1 : ::write (fd, bytes, remaining);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return fail ("the temporary file cannot be written", errno, true);
        }
        bytes += written;
        remaining -= static_cast<std::size_t> (written);
    }

    // A full disk may only show here, when the data reaches it.
    if (injectedFailure (WriteStep::flush) || ::fsync (fd) != 0)
        return fail ("the temporary file cannot be flushed to disk", errno, true);

    // close can report a write error that surfaced late. The descriptor is released either way,
    // hence open is false.
    if (::close (fd) != 0)
        return fail ("the temporary file cannot be closed", errno, false);

    // rename swaps the name in one step, so readers of the target see either the old bytes or the
    // new ones.
    if (injectedFailure (WriteStep::rename) || ::rename (temporary.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return fail ("the temporary file cannot replace it", errno, false);

    // Makes the rename itself durable; nothing written is lost when this fails.
    const int folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, this step is skipped and the result stays ok.
    if (folderFd >= 0)
    {
        ::fsync (folderFd);
        ::close (folderFd);
    }

    return juce::Result::ok();
}

bool isTemporaryName (const juce::String& text)
{
    const std::string name = text.toStdString();

    // JUCE's temporary file of the preferences: "<name>_temp<hex>.settings"
    const std::string preferencesMarker = "_temp", preferencesEnd = ".settings";
    // For example, "x_temp3fa9.settings" passes: four hex digits sit between "_temp" and
    // ".settings". Up to 16 digits are allowed, and at > 0 requires a name before "_temp".
    if (name.size() > preferencesEnd.size() && name.compare (name.size() - preferencesEnd.size(), preferencesEnd.size(), preferencesEnd) == 0)
    {
        const auto digitsEnd = name.size() - preferencesEnd.size();
        // Searching back from digitsEnd finds the last "_temp" that starts before the suffix.
        const auto at = name.rfind (preferencesMarker, digitsEnd);
        if (at != std::string::npos && at > 0)
        {
            const auto digits = at + preferencesMarker.size();
            if (digitsEnd > digits && digitsEnd - digits <= 16 && allOf (name, digits, digitsEnd, isHexDigit))
                return true;
        }
    }

    // Each remaining form is a hidden name that starts with a dot.
    if (name.size() < 2 || name[0] != '.')
        return false;

    if (endsWithTemplate (name, ".tmp"))
        return true;

    // Earlier versions: ".<name>.op2.tmp<up to 16 hex>" (and .opf)
    for (const char* marker : { ".op2.tmp", ".opf.tmp" })
    {
        const auto at = name.rfind (marker);
        // at > 1 requires at least one character between the leading dot and the marker, as in
        // ".a.op2.tmp1f".
        if (at != std::string::npos && at > 1)
        {
            const auto digits = at + std::strlen (marker);
            if (name.size() > digits && name.size() - digits <= 16 && allOf (name, digits, name.size(), isHexDigit))
                return true;
        }
    }

    // ".<name>.ccm.XXXXXX"
    if (name.size() > 12 && name.compare (name.size() - 11, 5, ".ccm.") == 0
        && allOf (name, name.size() - 6, name.size(), isTemplateCharacter))
        return true;

    // JUCE's hidden temporary file of settings.xml: ".settings_temp<hex>.xml"
    const std::string juceStem = ".settings_temp", juceEnd = ".xml";
    // For example, ".settings_tempab12.xml" passes, while ".settings_temp.xml" fails the length
    // test.
    if (name.size() > juceStem.size() + juceEnd.size() && name.compare (0, juceStem.size(), juceStem) == 0
        && name.compare (name.size() - juceEnd.size(), juceEnd.size(), juceEnd) == 0
        && allOf (name, juceStem.size(), name.size() - juceEnd.size(), isHexDigit))
        return true;

    return false;
}

int removeStaleTemporaries (const juce::File& folder, juce::RelativeTime minimumAge)
{
    const std::string path = folder.getFullPathName().toStdString();
    // A folder that cannot be opened counts as nothing removed.
    DIR* dir = ::opendir (path.c_str());
    if (dir == nullptr)
        return 0;

    const auto now = ::time (nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir (dir))
    {
        // Only names that are ASCII pass isTemporaryName, so the bytes can
        // be made into a String safely.
        const char* name = entry->d_name;
        bool ascii = true;
        for (const char* p = name; *p != 0; ++p)
            ascii = ascii && (unsigned char) *p < 0x80;
        if (! ascii || ! isTemporaryName (juce::String (name)))
            continue;

        struct stat info {};
        // A failed stat, a link, a folder or any other non-regular entry is skipped.
        if (::fstatat (::dirfd (dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode))
            continue;
        // An entry exactly minimumAge old is kept. With the default one minute, a file changed 60
        // seconds ago stays and one changed 61 seconds ago goes.
        if ((double) (now - info.st_mtime) <= minimumAge.inSeconds())
            continue;

        // A failed delete is not counted, but the scan carries on.
        if (::unlinkat (::dirfd (dir), name, 0) == 0)
            ++removed;
    }
    ::closedir (dir);
    return removed;
}

void setWriteFailureHook (WriteFailureHook hook) noexcept
{
    failureHook.store (hook, std::memory_order_relaxed);
}
} // namespace atomicfile
