// The controller-mapping file: whatever it holds, the mappings read are in
// range, and writing them and reading the file again gives the same list.
#include "catalogue/OrvaneParameterInfo.h"
#include "engine/CCMapping.h"
#include "framework/XmlBlob.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

// Each input becomes the bytes of the mapping file; whatever readFile makes of them must be in
// range, and must survive a write and a second read unchanged.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    // Static, so the catalogue is built once and shared by every input; createDocument needs it
    // alongside the entries.
    static const OrvaneParameterInfo catalogue;
    const auto file = fuzz::sandbox().getChildFile (CCMappingFile::fileName);
    // The copy sits in its own subfolder under the same file name, so the round trip never
    // overwrites the fuzzed file.
    const auto copy = fuzz::sandbox().getChildFile ("copy").getChildFile (CCMappingFile::fileName);

    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");
    const auto entries = CCMappingFile::readFile (file);

    for (const auto& e : entries)
    {
        FUZZ_CHECK (e.controller >= 0 && e.controller <= 127, juce::String (e.controller));
        FUZZ_CHECK (e.parameter >= 0 && e.parameter <= 649, juce::String (e.parameter));
        FUZZ_CHECK (e.scope == 0, juce::String (e.scope));
        FUZZ_CHECK (std::isfinite (e.min) && e.min >= 0.0f && e.min <= 1.0f, juce::String (e.min));
        FUZZ_CHECK (std::isfinite (e.max) && e.max >= 0.0f && e.max <= 1.0f, juce::String (e.max));
    }

    // Any entry readFile accepts must also be one createDocument can write and readFile can read
    // back equal.
    const auto document = CCMappingFile::createDocument (entries, catalogue);
    FUZZ_CHECK (document != nullptr, "the mappings make a document");
    juce::MemoryBlock block;
    writeXmlBlob (*document, block);
    FUZZ_CHECK (CCMappingFile::writeFile (copy, block), "the mappings are written");
    FUZZ_CHECK (CCMappingFile::readFile (copy) == entries, "the written file reads back the same mappings");
    return 0;
}
