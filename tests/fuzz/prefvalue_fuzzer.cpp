// One value of the standalone application's preferences, as any text a hand
// or a tool may leave there: stored as the device state and as another key,
// it is written and read back without hanging JUCE's parser (which parses
// the device state at start and every value it takes for XML); a value the
// checks refuse is dropped at the next start, every other one comes back
// unchanged, a value that is not UTF-8 is refused when set, and the device
// state the window would parse is a checked one.
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/PreferencesStore.h"
#include "framework/FolderListing.h"
#include "framework/XmlBlob.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::startUp();
    auto options = OrvaneStandaloneWindowApplication::getPreferencesOptions();
    options.millisecondsBeforeSaving = -1;
    const auto file = options.getDefaultFile();
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    // Any bytes up to a zero: a JUCE string keeps them as they are. Only
    // UTF-8 can be written as it is; anything else is refused when set.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const std::string raw (bytes, ::strnlen (bytes, size));
    const juce::String value (juce::CharPointer_UTF8 (raw.c_str()));
    FUZZ_CHECK (raw == value.toRawUTF8(), "the string holds the bytes");
    const bool isText = folderlisting::isValidUtf8 (raw.data(), raw.size());

    {
        PreferencesStore preferences (options);
        auto* values = preferences.getUserSettings();
        values->setValue ("audioDeviceState", value);
        values->setValue ("windowY", value);
        values->setValue ("windowX", 7);
        if (! isText)
            FUZZ_CHECK (! values->containsKey ("audioDeviceState") && ! values->containsKey ("windowY"),
                        "a value that is not UTF-8 is refused when set");
        FUZZ_CHECK (preferences.save(), "the preferences are written");
    }

    const bool kept = isText && (! PreferencesStore::looksLikeXml (value) || PreferencesStore::isSafeXml (value));
    PreferencesStore preferences (options);
    auto* values = preferences.getUserSettings();
    FUZZ_CHECK (values->getValue ("windowX") == "7", "the other values stay");
    for (const char* key : { "audioDeviceState", "windowY" })
    {
        if (! kept)
        {
            FUZZ_CHECK (! values->containsKey (key), juce::String ("a refused value is dropped: ") + key);
            continue;
        }
        // An XML value comes back as JUCE writes the element (one line);
        // text comes back byte for byte.
        const auto back = values->getValue (key);
        if (PreferencesStore::looksLikeXml (value))
            FUZZ_CHECK (PreferencesStore::isSafeXml (back), juce::String ("the value read back passes: ") + key);
        else
            FUZZ_CHECK (std::strcmp (back.toRawUTF8(), value.toRawUTF8()) == 0,
                        juce::String ("the text value reads back the same: ") + key);
    }

    // What the window parses at start.
    const auto state = values->getValue ("audioDeviceState");
    if (state.isNotEmpty())
        readXmlText (state.toRawUTF8(), std::strlen (state.toRawUTF8()));
    return 0;
}
