/*
 * File helpers for presets. childFile builds a path for a single plain name inside a folder.
 * writeFileAtomically creates a missing folder and replaces the file's content through atomicfile,
 * while readFile and the delete functions inspect links and folders before acting. An optional
 * hook can veto deletes, and failures report errno through optional out-parameters.
 */
#include "presets/PresetFiles.h"

#include "framework/AtomicFile.h"
#include "framework/FolderListing.h"
#include "framework/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace presetfiles
{
namespace
{
// Stored and read atomically; a hook that returns true keeps the file it is asked about.
std::atomic<DeleteFailureHook> deleteHook { nullptr };

bool keepOnDelete (const juce::File& file)
{
    auto hook = deleteHook.load (std::memory_order_relaxed);
    return hook != nullptr && hook (file);
}

bool isLink (const juce::File& file)
{
    struct stat info {};
    // lstat does not follow the link, so this sees the link itself.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

bool existsOrIsLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool reportFailure (const juce::File& target, const juce::String& reason)
{
    std::fprintf (stderr, "OrvanePresetManager: cannot write \"%s\": %s\n",
                  target.getFullPathName().toRawUTF8(), reason.toRawUTF8());
    return false;
}

bool isPlainName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
        return false;

    // A name from the file system (a dropped folder) may hold any bytes; the
    // scan skips what is not UTF-8, so nothing of that name is made.
    const auto* bytes = name.toRawUTF8();
    if (! folderlisting::isValidUtf8 (bytes, std::strlen (bytes)))
        return false;

    // Control characters, DEL and either slash are refused, so a name can never reach into another
    // folder.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}
} // namespace

std::optional<juce::File> childFile (const juce::File& folder, const juce::String& name,
                                     const juce::String& extension)
{
    // A default-constructed File is refused as the folder.
    if (! isPlainName (name) || folder == juce::File())
        return std::nullopt;

    // No file system takes a longer name; refused here, so nothing lists a
    // bank or record that could never be made.
    if ((name + extension).getNumBytesAsUTF8() > (size_t) maxNameBytes)
        return std::nullopt;

    const auto parentPath = folder.getFullPathName();
    const juce::File child (parentPath.endsWithChar ('/') ? parentPath + name + extension
                                                          : parentPath + "/" + name + extension);

    // The rebuilt File must sit directly in the folder with exactly this file name; any name that
    // path parsing changes is refused.
    if (child.getParentDirectory() != folder || child.getFileName() != name + extension)
        return std::nullopt;

    return child;
}

namespace
{
bool writeThroughTemporary (const juce::File& target, const juce::MemoryBlock& data, int& systemError)
{
    if (target.isDirectory())
    {
        systemError = EISDIR;
        return reportFailure (target, "a folder stands in its place");
    }

    const auto written = atomicfile::replaceFileContent (target, data.getData(), data.getSize(), &systemError);
    if (written.failed())
        return reportFailure (target, written.getErrorMessage());
    return true;
}
} // namespace

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data, int* systemError)
{
    int ignored = 0;
    // A null out-parameter is redirected to a local, so the code below can always write to error.
    int& error = systemError != nullptr ? *systemError : ignored;
    error = 0;

    const auto folder = target.getParentDirectory();
    bool madeFolder = false;
    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed() || ! folder.isDirectory())
        {
            // Falls back to ENOTDIR when creation reported no errno.
            error = errno != 0 ? errno : ENOTDIR;
            return reportFailure (target, created.failed() ? created.getErrorMessage()
                                                           : juce::String ("its folder cannot be created"));
        }
        madeFolder = true;
    }

    const bool written = writeThroughTemporary (target, data, error);

    // A failed write leaves no folder of its own behind (an empty one only).
    if (! written && madeFolder)
        folder.deleteFile();
    return written;
}

void setDeleteFailureHook (DeleteFailureHook hook) noexcept
{
    deleteHook.store (hook, std::memory_order_relaxed);
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

ReadResult readFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& data)
{
    // A pipe or device would block or never end: regular files only.
    switch (regularfile::read (file, maxSize, data))
    {
        case regularfile::Status::ok:          return ReadResult::ok;
        // A path that lstat still sees, such as a link whose target is gone, is reported as
        // unreadable rather than missing.
        case regularfile::Status::missing:     return existsOrIsLink (file) ? ReadResult::unreadable : ReadResult::missing;
        case regularfile::Status::tooLarge:    return ReadResult::tooLarge;
        case regularfile::Status::notRegular:
        case regularfile::Status::unreadable:  return ReadResult::unreadable;
    }
    return ReadResult::unreadable;
}

bool deleteFile (const juce::File& file, int* systemError)
{
    int ignored = 0;
    int& error = systemError != nullptr ? *systemError : ignored;
    error = 0;

    if (! existsOrIsLink (file))
    {
        error = ENOENT;
        return false;
    }
    // A real folder is refused with EISDIR, while a link to a folder is deleted as a link.
    if (file.isDirectory() && ! isLink (file))
    {
        error = EISDIR;
        return false;
    }
    // Kept by the hook: returns false with error left at 0.
    if (keepOnDelete (file))
        return false;
    // errno is reset so that the error reported comes from this delete only.
    errno = 0;
    if (! file.deleteFile())
    {
        error = errno;
        return false;
    }
    // Success also requires that nothing is left at the path afterwards.
    return ! existsOrIsLink (file);
}

juce::String describeFailure (int systemError, const juce::String& bank)
{
    switch (systemError)
    {
        case EACCES:
        case EPERM:
        case EROFS:
            return "the bank \"" + bank + "\" is read-only";
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case ENOENT:
            return "its file is gone";
        case 0:
            return "the system refused it";
        default:
            break;
    }
    // The system's own words, as a clause: "input/output error".
    const juce::String reason (std::strerror (systemError));
    // For example, "Input/output error" becomes "input/output error".
    return reason.substring (0, 1).toLowerCase() + reason.substring (1);
}

bool deleteFolder (const juce::File& folder, juce::Array<DeleteFailure>* failures)
{
    const auto failed = [&] (int error)
    {
        if (failures != nullptr)
            failures->add ({ folder, error });
        return false;
    };

    // Links and plain files are deleted without being followed, so a link to a folder never leads
    // into that folder's contents.
    if (isLink (folder) || ! folder.isDirectory())
    {
        int error = 0;
        return deleteFile (folder, &error) || failed (error);
    }

    bool allGone = true;
    // A name that is not UTF-8 is never made into a File: it stays, and so
    // does the folder.
    for (const auto& child : folderlisting::list (folder, folderlisting::Kind::both))
        allGone = deleteFolder (child, failures) && allGone;

    if (! allGone)
        return false;
    if (keepOnDelete (folder))
        return failed (0);
    errno = 0;
    // Fails if the delete is refused or if anything still exists at the path, recording errno as
    // it stands.
    if (! folder.deleteFile() || existsOrIsLink (folder))
        return failed (errno);
    return true;
}
} // namespace presetfiles
