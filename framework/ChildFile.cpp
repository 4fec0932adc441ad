#include "framework/ChildFile.h"

#include "framework/FolderListing.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace childfile
{
namespace
{
bool isPlainName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    // A name from the file system (a dropped folder) may hold any bytes; the
    // listing skips what is not UTF-8, so nothing of that name is made.
    const auto* bytes = name.toRawUTF8();
    if (! folderlisting::isValidUtf8 (bytes, std::strlen (bytes)))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

// The path as the system resolves it, every link followed; empty when it cannot.
std::string resolved (const juce::File& folder)
{
    const std::unique_ptr<char, decltype (&std::free)> path (::realpath (folder.getFullPathName().toRawUTF8(), nullptr),
                                                             &std::free);
    return path != nullptr ? std::string (path.get()) : std::string();
}
} // namespace

std::optional<juce::File> entryFile (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return std::nullopt;

    // No parsing: the bytes are the name, a "~" is no home folder.
    const auto parentPath = folder.getFullPathName();
    const auto child = juce::File::createFileWithoutCheckingPath (parentPath.endsWithChar ('/') ? parentPath + name
                                                                                                : parentPath + "/" + name);
    if (child.getParentDirectory() != folder || child.getFileName() != name)
        return std::nullopt;
    return child;
}

std::optional<juce::File> childFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    if (! isPlainName (name))
        return std::nullopt;

    // No file system takes a longer name; refused here, so nothing lists a
    // bank or record that could never be made.
    if ((name + extension).getNumBytesAsUTF8() > (size_t) maxNameBytes)
        return std::nullopt;

    return entryFile (folder, name + extension);
}

bool liesWithin (const juce::File& folder, const juce::File& path)
{
    const auto name = path.getFileName();
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    auto top = resolved (folder);
    auto parent = resolved (path.getParentDirectory());
    if (top.empty() || parent.empty())
        return false;

    if (top.back() != '/')
        top += '/';
    parent += '/';
    return parent.compare (0, top.size(), top) == 0;
}
} // namespace childfile
