#pragma once

#include "engine/CCMapping.h"

#include <juce_core/juce_core.h>

// The format version of every preset record the program creates, copies or
// saves. Records read from ".opf" files carry "1.0".
inline constexpr const char* kPresetFormatVersion = "2.0";

// One preset of the library: where it lives, who made it, its tags and its own
// controller mappings. The sound itself stays in the preset file.
class ZEKPresetEntry
{
public:
    // A new record: version kPresetFormatVersion, a fresh random UID, the
    // rest empty or 0.
    ZEKPresetEntry();

    // Copies every field except the version, which becomes
    // kPresetFormatVersion (a copy is always saved as a current preset), and
    // the file, which a copy does not have until it is saved.
    ZEKPresetEntry (const ZEKPresetEntry& other);
    ZEKPresetEntry& operator= (const ZEKPresetEntry&) = delete;
    ~ZEKPresetEntry() = default;

    // Appends {min, max, parameter, scope 1, controller} unless the record
    // already maps this controller to this parameter (its range then stays).
    void addCCMapping (int parameter, int controller, float min, float max);

    // Removes the mapping of this controller to this parameter; false when
    // there was none.
    bool removeCCMapping (int parameter, int controller);

    juce::Array<CCMappingEntry> ccMappings;
    juce::String version;
    juce::String bank;
    juce::String name;
    juce::Uuid uid;
    juce::StringArray tags;
    int midiBank = 0;
    int midiProgram = 0;
    bool modified = false;
    juce::String note;
    juce::String author;

    // The file the record was read from or last saved to; none for a record
    // that was never on disk. Loading, deleting and rewriting use this file,
    // never a path rebuilt from the name and version.
    juce::File file;

    JUCE_LEAK_DETECTOR (ZEKPresetEntry)
};
