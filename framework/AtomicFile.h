#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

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
// failure the result names the step and the system's reason.
juce::Result replaceFileContent (const juce::File& target, const void* data, std::size_t size);

// True for the names replaceFileContent gives its temporary files, and for
// those of earlier versions of this program: ".<name>.op2.tmp<hex>",
// ".<name>.opf.tmp<hex>", ".<name>.ccm.XXXXXX" and ".settings_temp<hex>.xml".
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
    rename
};

using WriteFailureHook = bool (*) (WriteStep step);
void setWriteFailureHook (WriteFailureHook hook) noexcept;
} // namespace atomicfile
