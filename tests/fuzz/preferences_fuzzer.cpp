// The standalone application's preferences file, checked as the application
// checks it before JUCE reads it: a refused file is moved aside unchanged,
// and whatever is then opened gives a set of values that saves, and the
// saved file reads back to the same values.
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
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
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    aside.deleteFile();
    FUZZ_CHECK (fuzz::writeRaw (file.getFullPathName().toStdString(), data, size), "the input is written");

    if (OrvaneStandaloneWindowApplication::setAsideUnreadablePreferences (file))
    {
        juce::MemoryBlock kept;
        FUZZ_CHECK (! file.exists(), "a refused file is moved away");
        FUZZ_CHECK (aside.loadFileAsData (kept) && kept.getSize() == size
                        && (size == 0 || std::memcmp (kept.getData(), data, size) == 0),
                    "a refused file is kept beside, unchanged");
    }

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
