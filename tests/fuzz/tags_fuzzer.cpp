// The texts a user gives a preset, as any text the tag editor and the save
// dialog may be given: one tag per line of the input, and the whole input as
// the note of a "save as". The tags' rewrite of the file either keeps it a
// preset the library reads back with exactly those tags (in that order,
// without repeats), or is refused and leaves the file as it was; the save
// either writes a preset the next scan lists with that note, or is refused
// as too large and writes nothing.
#include "framework/XmlBlob.h"
#include "presets/ZEKPresetEntry.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
int positionOf (OrvanePresetManager& library, const juce::File& file)
{
    for (int i = 0; i < library.getNumFilteredPresets(); ++i)
        if (auto* record = library.getFilteredPreset (i); record != nullptr && record->file == file)
            return i;
    return -1;
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Tags are text: what is not UTF-8 never becomes one.
    if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
        return 0;

    auto& rig = fuzz::rig();
    auto& library = rig.library();
    const auto file = rig.root().getChildFile ("Presets/Tags/Tagged.op2");
    file.getParentDirectory().createDirectory();
    {
        ZEKPresetEntry record;
        record.name = "Tagged";
        record.bank = "Tags";
        FUZZ_CHECK (library.writePresetFileTo (record, file), "the preset is written");
    }
    library.rescan();
    fuzz::deliverQueued();

    const int position = positionOf (library, file);
    FUZZ_CHECK (position >= 0, "the preset is listed");
    auto* record = library.getFilteredPreset (position);

    juce::StringArray tags;
    tags.addLines (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    tags.removeEmptyStrings (false);
    tags.removeDuplicates (false);
    record->tags = tags;

    const auto before = bytesOf (file);
    if (! library.writePresetTags (position))
    {
        FUZZ_CHECK (bytesOf (file) == before, "a refused rewrite leaves the file as it was");
    }
    else
    {
        library.rescan();
        fuzz::deliverQueued();
        const int again = positionOf (library, file);
        FUZZ_CHECK (again >= 0, "the rewritten preset is listed");
        FUZZ_CHECK (library.getFilteredPreset (again)->tags == tags,
                    "the tags read back the same\nwritten: " + tags.joinIntoString ("|") + "\nread: "
                        + library.getFilteredPreset (again)->tags.joinIntoString ("|"));
    }

    // The whole input as the note of a new preset.
    const auto note = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto noted = file.getSiblingFile ("Noted.op2");
    noted.deleteFile();
    const int saved = library.savePresetAsWithInfo ("Noted", "Tags", "Fuzz", note);
    fuzz::deliverQueued();
    if (saved != 0)
    {
        FUZZ_CHECK (saved == SaveResult::tooLarge, "a save fails only as too large: " + juce::String (saved));
        FUZZ_CHECK (! noted.exists(), "a refused save writes nothing");
        return 0;
    }
    library.rescan();
    fuzz::deliverQueued();
    const int listed = positionOf (library, noted);
    FUZZ_CHECK (listed >= 0, "a saved preset is listed by the next scan");
    FUZZ_CHECK (library.getFilteredPreset (listed)->note == note, "the note reads back the same");
    return 0;
}
