/*
 * Turns a dropped folder into a bank in two stages. First the dropped path itself is checked (from
 * the root, UTF-8, a directory that is not a link) and a bank folder of the same name is found or
 * made under the presets folder. Any failure there returns at once with accepted false. Once the
 * bank folder exists, accepted is true and each entry directly inside is checked and copied on its
 * own, so one bad file does not stop the rest. Every skip adds one to skipped and one reason.
 */
#include "presets/BankFolderImport.h"

#include "framework/FolderListing.h"
#include "presets/PresetFiles.h"
#include "presets/ZEKPresetManagerBase.h"

#include <cstring>

namespace bankfolderimport
{
namespace
{
// `shown` is what the window names: the dropped path, or a file's name.
void skip (Result& result, const juce::String& what, const juce::String& why, const juce::String& shown = {})
{
    // The reason line uses the short shown name when there is one, while standard output always
    // gets the full path.
    ++result.skipped;
    result.reasons.add ("\"" + (shown.isEmpty() ? what : shown) + "\": " + why);
    ZEKPresetManagerBase::printDiagnostic ("folder drop: skipped \"" + what + "\": " + why);
}

bool isPresetExtension (const juce::String& extension)
{
    // The comparison ignores case, so ".OP2" also counts.
    return extension.equalsIgnoreCase (".op2") || extension.equalsIgnoreCase (".opf");
}
} // namespace

Result importFolder (const juce::File& presetsFolder, const juce::String& droppedPath)
{
    Result result;
    // Only a path from the root: JUCE would take "~x" for a home folder.
    if (! droppedPath.startsWithChar ('/'))
    {
        skip (result, droppedPath, "not a folder");
        return result;
    }

    // JUCE reads its own meaning into bytes that are not UTF-8 (an
    // over-long slash is a slash to it), so such a path is not taken at all.
    if (const auto* bytes = droppedPath.toRawUTF8(); ! folderlisting::isValidUtf8 (bytes, std::strlen (bytes)))
    {
        skip (result, droppedPath, "its name is not UTF-8");
        return result;
    }

    const juce::File dropped (droppedPath);
    // The link test comes before isDirectory, which would otherwise accept a link that points at a
    // folder.
    if (dropped.isSymbolicLink())
    {
        skip (result, droppedPath, "a link is not taken as a bank");
        return result;
    }
    if (! dropped.isDirectory())
    {
        skip (result, droppedPath, "not a folder");
        return result;
    }

    const auto name = dropped.getFileName();
    const auto bankFolder = presetfiles::childFile (presetsFolder, name);
    // An empty result from childFile stops here, and so does a presets folder that is a
    // default-constructed File.
    if (! bankFolder.has_value() || presetsFolder == juce::File())
    {
        skip (result, droppedPath, "its name cannot be a bank name");
        return result;
    }
    // A link or a plain file that already has the bank's name is refused, not replaced. An
    // existing folder is reused, and copies overwrite files of the same name in it.
    if (bankFolder->isSymbolicLink() || (bankFolder->exists() && ! bankFolder->isDirectory()))
    {
        skip (result, droppedPath, "something else than a bank folder holds its name");
        return result;
    }
    // The folder is only created when it does not exist yet.
    if (! bankFolder->isDirectory() && ! bankFolder->createDirectory().wasOk())
    {
        skip (result, droppedPath, "the bank folder could not be made");
        return result;
    }

    // Accepted holds even when nothing is copied: an empty dropped folder gives accepted with
    // copied 0.
    result.accepted = true;
    result.bankName = name;

    // Entries are tested in order: folder, extension, plain file. So a sub-folder named "x.op2" is
    // reported as a sub-folder.
    for (const auto& file : folderlisting::list (dropped, folderlisting::Kind::both))
    {
        if (file.isDirectory())
        {
            skip (result, file.getFullPathName(), "sub-folders are not copied", file.getFileName());
            continue;
        }
        if (! isPresetExtension (file.getFileExtension()))
        {
            skip (result, file.getFullPathName(), "not a preset file", file.getFileName());
            continue;
        }
        // Links and special files are refused even when they carry a preset extension.
        if (file.isSymbolicLink() || ! presetfiles::isRegularFile (file))
        {
            skip (result, file.getFullPathName(), "not a plain file", file.getFileName());
            continue;
        }
        const auto target = presetfiles::childFile (*bankFolder, file.getFileName());
        if (! target.has_value())
        {
            skip (result, file.getFullPathName(), "its name cannot be a preset name", file.getFileName());
            continue;
        }
        // Dropping a bank's own folder from inside the presets folder makes each target the source
        // file itself. Those are skipped, so no file is read and rewritten over itself.
        if (*target == file)
        {
            skip (result, file.getFullPathName(), "it is already in the bank", file.getFileName());
            continue;
        }

        juce::MemoryBlock data;
        // The read is bounded by the preset size limit, and an oversized file is told apart from
        // an unreadable one.
        const auto read = presetfiles::readFile (file, ZEKPresetManagerBase::maxPresetFileSize, data);
        if (read != presetfiles::ReadResult::ok)
        {
            skip (result, file.getFullPathName(),
                  read == presetfiles::ReadResult::tooLarge ? "larger than a preset file may be" : "cannot be read",
                  file.getFileName());
            continue;
        }
        // The writer prints its own line when it fails.
        int error = 0;
        if (presetfiles::writeFileAtomically (*target, data, &error))
            ++result.copied;
        else
        {
            // The result is updated directly instead of through skip, because skip would print a
            // second line for the same failure.
            ++result.skipped;
            result.reasons.add ("\"" + file.getFileName() + "\": " + presetfiles::describeFailure (error, name));
        }
    }
    return result;
}
} // namespace bankfolderimport
