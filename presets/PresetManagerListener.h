#pragma once

// The codes the preset library tells its listeners. Their values are fixed.
namespace PresetLibraryCode
{
enum : int
{
    filteredListRebuilt = 1,    // the filtered list was rebuilt: the first of two passes ...
    filteredListSecondPass = 0, // ... and the second, sent right after
    currentPresetChanged = 2,   // the current preset, its name, bank or modified state, or the bank list
    refreshAll = 3,             // never sent by the library; the editor refreshes every control on it
    snapshotChanged = 8,        // a module's snapshot state changed (argument: its ModuleId)
    soundApplied = 9            // a preset's sound is now in the engine
};
} // namespace PresetLibraryCode

// Told by the preset library of changes (a PresetLibraryCode and its
// argument, 0 unless the code says otherwise), on the message thread, in
// order of registration.
class PresetManagerListener
{
public:
    virtual ~PresetManagerListener() = default;
    virtual void presetManagerChanged (int code, int argument) = 0;
};

// Told synchronously, after the engine changed, which alternative a module
// slot holds and whether it is on.
class SlotListener
{
public:
    virtual ~SlotListener() = default;
    virtual void slotChanged (int slot, int alternative, bool on) = 0;
};
