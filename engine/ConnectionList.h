#pragma once

#include "framework/ConnectionRecord.h"

#include <juce_core/juce_core.h>

class ModuleIdentifierBase;
class ZEKSynthesizer;

// The modulation connections made through the interface and presets, one
// record each, in the order they were made. Every edit is wired into the
// voices through the engine and announced to its direct listeners (messages
// -20115 and -20116). Message thread only.
class ConnectionList
{
public:
    explicit ConnectionList (ZEKSynthesizer& engine) noexcept : engine (engine) {}
    ~ConnectionList();   // deletes the records, wiring nothing

    // Adds a modulation connection to every voice of the destination's kind,
    // first replacing a source of another kind by the bus channel that carries
    // it, and appends a record (message -20115). Null, with nothing recorded
    // or announced, when the connection cannot exist.
    ConnectionRecord* add (ModuleIdentifierBase* source, int sourceOutput,
                           ModuleIdentifierBase* destination, int destinationInput,
                           int slot, float amount);

    // Removes a record from the voices and the list (message -20116 with a
    // copy). A pointer that is not in the list changes nothing.
    void remove (ConnectionRecord* record);

    // Removes every record, in order (one -20116 each).
    void clear();

    const juce::Array<ConnectionRecord*>& getRecords() const noexcept { return records; }

private:
    // The source and output a connection into `destination` is wired from.
    void remapSource (ModuleIdentifierBase*& source, int& sourceOutput, const ModuleIdentifierBase* destination) const;

    // Tells the engine's direct listeners about an added or removed record.
    void announce (int messageType, ConnectionRecord* record);

    ZEKSynthesizer& engine;
    juce::Array<ConnectionRecord*> records;

    JUCE_DECLARE_NON_COPYABLE (ConnectionList)
};
