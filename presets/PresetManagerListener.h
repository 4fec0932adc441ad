#pragma once

// Told by the preset library of changes, on the message thread, in order of
// registration. Codes: 1 then 0 the filtered list was rebuilt; 2 the current
// preset, its name, bank or modified state, or the bank list changed; 8 a
// module's snapshot state changed (argument: its ModuleId); 9 a preset's
// sound is now in the engine.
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
