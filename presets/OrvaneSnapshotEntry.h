#pragma once

#include <juce_core/juce_core.h>

// One snapshot in memory: the values of one module, saved under a name, that
// can be recalled into any module of the same module type.
struct OrvaneSnapshotEntry
{
    OrvaneSnapshotEntry (const juce::String& snapshotName, int type, const juce::XmlElement& moduleElement)
        : name (snapshotName), moduleType (type), element (moduleElement)
    {
    }

    juce::String name;       // the file name without its extension
    int moduleType = 0;      // ModuleType 0..50
    juce::XmlElement element;   // a copy of the stored "module" element

    JUCE_LEAK_DETECTOR (OrvaneSnapshotEntry)
};

using SnapshotList = juce::OwnedArray<OrvaneSnapshotEntry>;

// Results of saving a snapshot.
namespace SnapshotResult
{
enum : int
{
    saved = 0,
    nameRefused = -1,        // the name is no plain file name
    nameInUse = -2,          // the name belongs to a snapshot of another module type
    notWritten = -3          // nothing to save, or the file could not be written
};
} // namespace SnapshotResult
