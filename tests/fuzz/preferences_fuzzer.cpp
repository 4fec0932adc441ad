// The standalone application's preferences file, read and written as the
// application does: a refused file is moved aside unchanged, every value
// kept is one JUCE's parser can take, and whatever is then opened gives a
// set of values that saves, and the saved file reads back to the same values.
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/PreferencesStore.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
// As the application opens its preferences, saved only when asked.
juce::PropertiesFile::Options preferenceOptions()
{
    auto options = OrvaneStandaloneWindowApplication::getPreferencesOptions();
    options.millisecondsBeforeSaving = -1;
    return options;
}

bool holds (const juce::File& file, const uint8_t* data, size_t size)
{
    juce::MemoryBlock kept;
    return file.loadFileAsData (kept) && kept.getSize() == size && (size == 0 || std::memcmp (kept.getData(), data, size) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    const auto options = preferenceOptions();
    const auto file = options.getDefaultFile();
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    file.getParentDirectory().createDirectory();
    aside.deleteFile();
    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");

    juce::StringPairArray first;
    {
        PreferencesStore preferences (options);
        if (! file.exists())
            FUZZ_CHECK (holds (aside, data, size), "a refused file is kept beside, unchanged");

        auto* values = preferences.getUserSettings();
        const auto& all = values->getAllProperties();
        for (int i = 0; i < all.size(); ++i)
            FUZZ_CHECK (! PreferencesStore::looksLikeXml (all.getAllValues()[i]) || PreferencesStore::isSafeXml (all.getAllValues()[i]),
                        "a value JUCE would parse passes the checks: " + all.getAllKeys()[i]);

        values->setValue ("windowX", 120);
        first = values->getAllProperties();
        FUZZ_CHECK (preferences.save(), "the preferences are written");
    }
    {
        PreferencesStore preferences (options);
        const auto& again = preferences.getUserSettings()->getAllProperties();
        FUZZ_CHECK (again == first, "the written preferences read back the same\nbefore: " + first.getDescription()
                                        + "\nafter: " + again.getDescription());
    }
    return 0;
}
