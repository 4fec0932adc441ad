// The standalone application's preferences file: whatever it holds, opening
// it gives a set of values that saves, and the saved file reads back to the
// same values.
#include "tests/fuzz/FuzzSupport.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
// As the application opens its preferences (XML, keys with case).
juce::PropertiesFile::Options preferenceOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvane2";
    options.filenameSuffix = "settings";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    const auto file = fuzz::sandbox().getChildFile ("Orvane2.settings");
    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");

    juce::StringPairArray first;
    {
        juce::PropertiesFile preferences (file, preferenceOptions());
        preferences.setValue ("windowX", 120);
        first = preferences.getAllProperties();
        FUZZ_CHECK (preferences.save(), "the preferences are written");
    }
    {
        juce::PropertiesFile preferences (file, preferenceOptions());
        FUZZ_CHECK (preferences.getAllProperties() == first, "the written preferences read back the same\nbefore: "
                                                                 + first.getDescription() + "\nafter: "
                                                                 + preferences.getAllProperties().getDescription());
    }
    return 0;
}
