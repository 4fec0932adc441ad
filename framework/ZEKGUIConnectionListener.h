#pragma once

class ModuleIdentifierBase;
struct ConnectionRecord;

// A drop zone (slot 0..2) of one modulation input of one module. It reacts
// only to news that names its own module id, input and slot. Never deleted
// through this interface.
class ZEKGUIConnectionListener
{
public:
    virtual void connectionAdded (const ConnectionRecord* record, bool showAmountPopup) = 0;
    virtual void connectionRemoved (int moduleId, int input, int slot) = 0;

    // Looks its own connection up in the synthesizer's list again.
    virtual void findConnection() = 0;

    // Shows or hides the drop highlight, unless it shows a connection.
    virtual void setDropHighlight (bool on) = 0;

    virtual void hideAmountPopup() = 0;

protected:
    ~ZEKGUIConnectionListener() = default;
};

// The draggable dot of one output of one modulation source module. Never
// deleted through this interface.
class GUIConnectionSourceListener
{
public:
    // Lights the dot when both the identifier and the output are its own.
    virtual void highlight (const ModuleIdentifierBase* source, int output) = 0;

    // Unlights it on the same match.
    virtual void unhighlight (const ModuleIdentifierBase* source, int output) = 0;

    virtual void clearHighlight() = 0;

protected:
    ~GUIConnectionSourceListener() = default;
};
