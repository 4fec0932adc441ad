// Reads the wavetable files of the wavetables folder into the engine's list.
// Runs once, on the message thread, while the engine is built.

#include "engine/WavetableLoader.h"

#include "framework/FolderListing.h"
#include "framework/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <memory>

namespace wavetablefiles
{
bool isWavetableFileName (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (".wdf");
}

void parseFileName (const juce::String& fileName, int32_t& number, juce::String& displayName,
                    juce::String* numberText)
{
    // The name without its extension: before the last "." (there is one).
    const auto name = fileName.upToLastOccurrenceOf (".", false, false);

    // Leading digits, counted in characters; the value saturates rather
    // than wrapping for names with more than nine digits.
    int64_t value = 0;
    int digits = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            break;
        value = std::min<int64_t> (value * 10 + static_cast<int64_t> (c - '0'), std::numeric_limits<int32_t>::max());
        ++digits;
    }

    number = static_cast<int32_t> (value);
    if (numberText != nullptr)
        *numberText = name.substring (0, digits);
    // The one character after the digits is the separator (with no digits,
    // the first character).
    displayName = name.length() > digits + 1 ? name.substring (digits + 1) : juce::String();
}

ReadResult readSamples (const juce::File& file, WavetableEntry& entry, int64_t& bytesRead)
{
    bytesRead = 0;
    entry.readProblem.clear();

    // Only regular files are read: a pipe named *.wdf would block the engine
    // build, a device could be endless. A longer file gives its first table.
    juce::MemoryBlock data;
    const auto status = regularfile::readStart (file, fileSize + 1, data);
    if (status != regularfile::Status::ok)
    {
        entry.readProblem = status == regularfile::Status::notRegular ? "is not a regular file" : "cannot be read";
        return ReadResult::unreadable;
    }

    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const bool longer = static_cast<int64_t> (data.getSize()) > fileSize;
    bytesRead = std::min (static_cast<int64_t> (data.getSize()), fileSize);

    const auto samples = static_cast<int32_t> (bytesRead / 4);
    for (int32_t s = 0; s < samples; ++s)
    {
        const auto* b = bytes + 4 * s;
        const uint32_t bits = static_cast<uint32_t> (b[0]) | (static_cast<uint32_t> (b[1]) << 8)
                              | (static_cast<uint32_t> (b[2]) << 16) | (static_cast<uint32_t> (b[3]) << 24);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        value = std::isfinite (value) ? std::clamp (value, -sampleLimit, sampleLimit) : 0.0f;

        int32_t level = 0;
        while (level + 1 < WavetableEntry::numLevels && s >= WavetableEntry::levelOffset (level + 1))
            ++level;
        entry.levels[static_cast<size_t> (level)][static_cast<size_t> (s - WavetableEntry::levelOffset (level))] = value;
    }

    if (longer)
    {
        entry.readProblem = "holds more than the " + juce::String (fileSize) + " bytes of a table";
        return ReadResult::longFile;
    }
    if (bytesRead < fileSize)
    {
        entry.readProblem = "holds " + juce::String (bytesRead) + " of " + juce::String (fileSize) + " bytes";
        return ReadResult::shortFile;
    }
    return ReadResult::complete;
}

int32_t insertPosition (const juce::Array<WavetableEntry*>& list, int32_t number)
{
    int32_t first = 0, last = list.size();
    while (first < last)
    {
        if (list.getUnchecked (first)->number == number)
            return first + 1;
        const int32_t half = (first + last) / 2;
        if (half == first)
            return number >= list.getUnchecked (half)->number ? first + 1 : first;
        if (number >= list.getUnchecked (half)->number)
            first = half;
        else
            last = half;
    }
    return first;
}
} // namespace wavetablefiles

//==============================================================================
void loadWavetables (const juce::File& folder, juce::Array<WavetableEntry*>& list)
{
    deleteWavetables (list);

    // Never created here: a missing folder is an empty list.
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    // Hidden files count; sub-folders are neither listed nor searched. The
    // files come in the order the file system lists them.
    for (const auto& file : folderlisting::list (folder, folderlisting::Kind::files))
    {
        const auto fileName = file.getFileName();
        if (! wavetablefiles::isWavetableFileName (fileName))
            continue;

        auto entry = std::make_unique<WavetableEntry>();
        wavetablefiles::parseFileName (fileName, entry->number, entry->displayName, &entry->numberText);

        // A short, long or unreadable file is still listed, so that the
        // positions presets store stay those of the folder's files; what it
        // lacks is silent, and the chooser says why.
        int64_t bytesRead = 0;
        const auto result = wavetablefiles::readSamples (file, *entry, bytesRead);
        if (result != wavetablefiles::ReadResult::complete)
            std::fprintf (stderr, "Wavetables: \"%s\" %s; %s\n", file.getFullPathName().toRawUTF8(),
                          entry->readProblem.toRawUTF8(),
                          result == wavetablefiles::ReadResult::unreadable ? "its table is silent"
                          : result == wavetablefiles::ReadResult::shortFile ? "the rest of its table is silent"
                                                                            : "only its first table is read");

        const auto position = wavetablefiles::insertPosition (list, entry->number);
        list.insert (position, entry.release());
    }
}

juce::String describeEmptyFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return "No wavetable folder is set";
    const auto path = folder.getFullPathName();
    if (! folder.exists())
        return path + " does not exist";
    if (! folder.isDirectory())
        return path + " is not a folder";
    if (DIR* dir = ::opendir (path.toRawUTF8()))
        ::closedir (dir);
    else
        return path + " cannot be read (" + juce::String (std::strerror (errno)) + ")";
    return path + " holds no wavetable file (*.wdf)";
}

void deleteWavetables (juce::Array<WavetableEntry*>& list)
{
    for (auto* entry : list)
        delete entry;
    list.clear();
}
