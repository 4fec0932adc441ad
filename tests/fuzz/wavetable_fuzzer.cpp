// The wavetable folder: one file (or folder) whose name and bytes come from
// the input, beside a well-formed table. Whatever it is called and holds, the
// list is ordered by number, every sample is finite and within the limit,
// and the well-formed table is still there.
//
// Input: byte 0 flags (bit 0: no ".wdf" appended, bit 1: a folder, not a
// file), byte 1 the name's length, the name's raw bytes, then the content.
#include "dsp/WavetableEntry.h"
#include "engine/WavetableList.h"
#include "engine/WavetableLoader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr const char* neighbour = "7 Neighbour.wdf";

juce::File folder()
{
    return fuzz::sandbox().getChildFile ("Wavetables");
}

void writeNeighbour()
{
    std::vector<float> samples ((size_t) WavetableEntry::totalSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) std::sin ((double) i * 0.01);
    FUZZ_CHECK (fuzz::writeRaw (folder().getChildFile (neighbour).getFullPathName().toStdString(), samples.data(),
                                samples.size() * sizeof (float)),
                "the neighbour table is written");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    static const bool made = [] { folder().createDirectory(); writeNeighbour(); return true; }();
    (void) made;

    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const size_t nameLength = std::min<size_t> (data[1], size - 2);
    std::string name (reinterpret_cast<const char*> (data + 2), nameLength);
    for (auto& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if ((flags & 1) == 0)
        name += ".wdf";
    if (name.empty() || name == "." || name == ".." || name == neighbour)
        return 0;

    const auto path = folder().getFullPathName().toStdString() + "/" + name;
    const bool isFolder = (flags & 2) != 0;
    const bool created = isFolder ? ::mkdir (path.c_str(), 0755) == 0
                                : fuzz::writeRaw (path, data + 2 + nameLength, size - 2 - nameLength);
    if (! created)
        return 0;   // too long for the file system

    juce::Array<WavetableEntry*> list;
    loadWavetables (folder(), list);

    bool neighbourListed = false;
    for (int i = 0; i < list.size(); ++i)
    {
        const auto* entry = list[i];
        FUZZ_CHECK (entry->number >= 0, juce::String (entry->number));
        if (i > 0)
            FUZZ_CHECK (list[i - 1]->number <= entry->number, "the list is ordered by number");
        if (entry->number == 7 && entry->displayName == "Neighbour")
            neighbourListed = true;
        for (const auto& level : entry->levels)
            for (float s : level)
                FUZZ_CHECK (std::isfinite (s) && std::abs (s) <= wavetablefiles::sampleLimit, "sample " + juce::String (s));
    }
    FUZZ_CHECK (neighbourListed, "the well-formed table beside it is listed");
    deleteWavetables (list);

    if (isFolder)
        ::rmdir (path.c_str());
    else
        ::unlink (path.c_str());
    return 0;
}
