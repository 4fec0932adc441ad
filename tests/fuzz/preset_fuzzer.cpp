// A preset file in a bank folder, through the library's scan and a load on
// the real engine: the engine stays sane and finite, the loaded sound written
// and applied again is unchanged, a rewrite of the file's tags keeps it a
// stored preset document, and a file the library refuses is left as it was.
#include "framework/XmlBlob.h"
#include "presets/ZEKPresetEntry.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
constexpr const char* bank = "Fuzz";

int filteredPositionOf (OrvanePresetManager& library, const juce::File& file)
{
    for (int i = 0; i < library.getNumFilteredPresets(); ++i)
        if (auto* record = library.getFilteredPreset (i); record != nullptr && record->file == file)
            return i;
    return -1;
}

int indexOf (OrvanePresetManager& library, const juce::File& file)
{
    const auto& presets = library.getPresets();
    for (int i = 0; i < presets.size(); ++i)
        if (presets[i]->file == file)
            return i;
    return -1;
}
} // namespace

// The processor starts once, before the first input and outside its time limit.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = fuzz::rig();
    auto& library = rig.library();
    const auto file = rig.root().getChildFile ("Presets").getChildFile (bank).getChildFile ("Fuzzed.op2");
    file.getParentDirectory().createDirectory();
    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");

    library.rescan();
    fuzz::deliverQueued();

    const int index = indexOf (library, file);
    if (index < 0)
    {
        juce::MemoryBlock after;
        FUZZ_CHECK (file.loadFileAsData (after) && after.getSize() == size
                        && (size == 0 || std::memcmp (after.getData(), data, size) == 0),
                    "a refused preset is left as it was");
        rig.expectSaneEngine ("a refused preset");
        return 0;
    }

    library.loadPreset (index);
    fuzz::deliverQueued();
    rig.expectSaneEngine ("loading the preset");
    rig.expectRecapturable ("loading the preset");

    // The tag editor's rewrite of the same file.
    const int position = filteredPositionOf (library, file);
    if (position >= 0 && library.writePresetTags (position))
    {
        juce::MemoryBlock rewritten;
        FUZZ_CHECK (file.loadFileAsData (rewritten), "the rewritten preset is there");
        const auto document = readXmlBlob (rewritten.getData(), (int) rewritten.getSize());
        FUZZ_CHECK (document != nullptr && document->hasTagName ("Orvane_Preset"),
                    "the rewritten preset is a stored preset document");
    }
    return 0;
}
