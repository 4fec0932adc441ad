// A snapshot file in the snapshot folder, through the library's scan and
// every module it names: applied on the real engine, the engine stays sane
// and finite, and the resulting sound written and applied again is unchanged.
#include "framework/ModuleIdTable.h"
#include "presets/PresetDocument.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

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
    const auto file = library.getSubPresetsFolder().getChildFile (juce::String ("Fuzzed") + presetdocument::snapshotExtension);
    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");

    library.rescan();
    fuzz::deliverQueued();

    int applied = 0;
    for (int moduleId = 0; moduleId < numModuleIds; ++moduleId)
    {
        auto* alternative = library.findAlternative (moduleId);
        if (alternative == nullptr)
            continue;
        auto& list = library.getSnapshotList (ModuleIdTable[moduleId].moduleType);
        for (int i = 0; i < list.size() && i < 4; ++i, ++applied)
            library.applySnapshot (*alternative, i);
    }
    fuzz::deliverQueued();

    if (applied > 0)
    {
        rig.expectSaneEngine ("applying the snapshots");
        rig.expectRecapturable ("applying the snapshots");
    }
    return 0;
}
