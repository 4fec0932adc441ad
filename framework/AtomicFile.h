#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The one way every file of ours is replaced: the bytes go to a temporary file
// in the target's folder (".tmpXXXXXX", short so that any final name the file
// system allows can be saved, hidden so no scan lists it), are written and
// fsync'ed, the temporary file is renamed over the target with ::rename and the
// folder is fsync'ed. There is no copying fallback: when any step fails the
// target keeps its old bytes, the temporary file is removed and the caller is
// told. Interrupted writes leave temporary files that removeStaleTemporaries
// clears at the next start.
namespace atomicfile
{
// Replaces the whole content of `target`, whose folder must exist. On
// failure the result names the step and the system's reason, and
// `systemError`, when given, gets the step's errno (0 when the system gave
// none), so that callers can say the cause in words of their own. A target
// that is a symbolic link (as dotfile managers make) is written through: the
// file it leads to is replaced and the link stays. A link to something that
// is not a regular file is not written through.
juce::Result replaceFileContent (const juce::File& target, const void* data, std::size_t size,
                                 int* systemError = nullptr);

// The path a link leads to, link after link (relative links from their own
// folder); the path itself when it is no link. Nothing when the links go
// round in a circle or a link cannot be read.
std::optional<juce::File> followLinks (const juce::File& file);

// What is at a path, as the file system tells files apart (the link itself
// for a link): a refused file is moved aside only while it is still the one
// that was refused, not a new file another instance wrote meanwhile.
struct FileIdentity
{
    unsigned long long device = 0, inode = 0;
    bool operator== (const FileIdentity& other) const noexcept { return device == other.device && inode == other.inode; }
    bool operator!= (const FileIdentity& other) const noexcept { return ! (*this == other); }
};
std::optional<FileIdentity> identityOf (const juce::File& file);

// Moves a file the program refused to read out of the way of the new file
// it is about to write, under "<name>.bad", or "<name>.bad.1", ".bad.2", ...
// when that is taken: an earlier refused file is never replaced. A link is
// moved as the link. The new place, or nothing when it could not be moved.
std::optional<juce::File> moveAside (const juce::File& file);

// True for the names replaceFileContent gives its temporary files, and for
// those of earlier versions of this program and of JUCE's writers:
// ".<name>.op2.tmp<hex>", ".<name>.opf.tmp<hex>", ".<name>.ccm.XXXXXX",
// ".settings_temp<hex>.xml" and "<name>_temp<hex>.settings" (the preferences).
bool isTemporaryName (const juce::String& name);

// Removes the regular files of `folder` (not its subfolders) that
// isTemporaryName accepts and that were last changed more than `minimumAge`
// ago; a younger one may belong to a save in progress. Returns how many went.
int removeStaleTemporaries (const juce::File& folder, juce::RelativeTime minimumAge = juce::RelativeTime::minutes (1));

// Test seam: when set, the writer asks it before each step and fails that
// step (as with EIO) when it answers true. Never set outside tests.
enum class WriteStep
{
    open,
    write,
    flush,
    rename,
    moveAside
};

using WriteFailureHook = bool (*) (WriteStep step);
void setWriteFailureHook (WriteFailureHook hook) noexcept;
} // namespace atomicfile
