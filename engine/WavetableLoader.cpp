// Reads the wavetable files of the wavetables folder into the engine's list.
// Runs once, on the message thread, while the engine is built.

#include "engine/WavetableLoader.h"

#include "framework/FolderListing.h"
#include "framework/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

    // Only regular files are read: a pipe named *.wdf would block the engine
    // build, a device could be endless. A longer file gives its first table.
    juce::MemoryBlock data;
    if (regularfile::readStart (file, fileSize, data) != regularfile::Status::ok)
        return ReadResult::unreadable;

    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    bytesRead = static_cast<int64_t> (data.getSize());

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
    return bytesRead == fileSize ? ReadResult::complete : ReadResult::shortFile;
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

        // A short or unreadable file is still listed, so that the positions
        // presets store stay those of the folder's files; what it lacks is
        // silent.
        int64_t bytesRead = 0;
        const auto result = wavetablefiles::readSamples (file, *entry, bytesRead);
        if (result != wavetablefiles::ReadResult::complete)
        {
            if (result == wavetablefiles::ReadResult::unreadable)
                std::fprintf (stderr, "Wavetables: cannot read \"%s\"; its table is silent\n",
                              file.getFullPathName().toRawUTF8());
            else
                std::fprintf (stderr, "Wavetables: \"%s\" holds %lld of %lld bytes; the rest of its table is silent\n",
                              file.getFullPathName().toRawUTF8(), static_cast<long long> (bytesRead),
                              static_cast<long long> (wavetablefiles::fileSize));
        }

        const auto position = wavetablefiles::insertPosition (list, entry->number);
        list.insert (position, entry.release());
    }
}

void deleteWavetables (juce::Array<WavetableEntry*>& list)
{
    for (auto* entry : list)
        delete entry;
    list.clear();
}
