// The interface settings file: whatever it holds, the zoom read from it is
// usable; a file the store cannot use acts as a missing one; the
// settings written and read again are the same settings and the same file.
#include "app/ZEK_ModelManager.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
juce::StringPairArray valuesOf (ZEK_ModelManager& store)
{
    return store.settings.getAllProperties();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    const auto root = fuzz::sandbox().getChildFile ("settings-root");
    root.createDirectory();
    const auto file = root.getChildFile ("settings.xml");
    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");

    juce::StringPairArray first;
    bool saved = false;
    {
        ZEK_ModelManager store (root);
        const float zoom = store.getZoomFactor();
        FUZZ_CHECK (zoom >= 0.6f && zoom <= 4.0f, "zoom " + juce::String (zoom));
        first = valuesOf (store);
        saved = store.save();
    }

    if (! saved)
    {
        juce::MemoryBlock kept;
        FUZZ_CHECK (file.loadFileAsData (kept) && kept.getSize() == size
                        && (size == 0 || std::memcmp (kept.getData(), data, size) == 0),
                    "a settings file that is not saved over stays as it was");
        file.deleteFile();
        return 0;
    }

    juce::MemoryBlock written;
    FUZZ_CHECK (file.loadFileAsData (written), "the settings file is there");
    {
        ZEK_ModelManager store (root);
        FUZZ_CHECK (valuesOf (store) == first, "the written settings read back the same\nbefore: "
                                                   + first.getDescription() + "\nafter: " + valuesOf (store).getDescription());
    }
    juce::MemoryBlock again;
    FUZZ_CHECK (file.loadFileAsData (again) && again == written, "written again, the file is the same");
    return 0;
}
