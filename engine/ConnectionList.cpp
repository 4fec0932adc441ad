/*
 * Keeps the modulation connections as owned records and carries each edit into the engine. add
 * remaps a source of another voice kind onto the bus channel that carries it, asks the engine to
 * connect, then fills in the record and announces it. The record keeps the source and output that
 * were asked for, while the wiring uses the remapped pair. remove and clear disconnect each record
 * and announce a copy of it, and the list deletes every record it holds.
 */
#include "engine/ConnectionList.h"

#include "engine/BusTable.h"
#include "engine/ZEKSynthesizer.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIds.h"
#include "framework/ModuleIdentifier.h"

#include <memory>

ConnectionList::~ConnectionList()
{
    for (auto* record : records)
        delete record;
}

void ConnectionList::remapSource (ModuleIdentifierBase*& source, int& sourceOutput,
                                  const ModuleIdentifierBase* destination) const
{
    // A source of the destination's own kind is read directly, so it is left as given.
    if (source == nullptr || destination == nullptr || source->programType == destination->programType)
        return;

    const int id = source->moduleId;
    int newId = -1;
    int newOutput = sourceOutput;

    const int type = getModuleTypeOfModuleId (id);
    const int instance = getInstanceOfModuleId (id);   // modulation channel or oscillator slot
    const bool isLfo = type == ModuleType::WavetableLfo;
    const bool isSequencer = type == ModuleType::Sequencer;
    const bool isNoise = id == ModuleId::noise;
    const bool isNoteKeyboardFollow = id == ModuleId::noteKeyboardFollow;
    const bool isEnvelope = type == ModuleType::AdsrEnvelope;
    const bool isOscillator = type == ModuleType::WavetableOscillator || type == ModuleType::AnalogOscillator
                              || type == ModuleType::VPSOscillator;

    // Each voice kind reads the other kinds' values at the bus channels its
    // input bus is pointed at (see OrvaneSynthesizer::pointInputBuses).
    switch (destination->programType)
    {
        case ProgramType::Voice:
            newId = ModuleId::noteInputBus;
            // A note voice can only read LFO, sequencer and noise values. Any other source resets
            // newId, so the source stays as it was and add then rejects it, because the kinds
            // still differ.
            if (isLfo)              newOutput = BusChannel::programLfoValue (instance);
            else if (isSequencer)   newOutput = BusChannel::programSequencerValue (instance);
            else if (isNoise)       newOutput = BusChannel::noise;
            else                    newId = -1;
            break;

        case ProgramType::ProgramVoice:
            newId = ModuleId::programInputBus;
            // The program voice has its own keyboard-follow module, so for it only the module
            // changes and the output number is kept.
            if (isNoteKeyboardFollow)   newId = ModuleId::programKeyboardFollow;
            else if (isEnvelope)        newOutput = BusChannel::noteEnvelopeLevel (instance);
            else if (isOscillator)      newOutput = BusChannel::noteOscillator (instance);
            else                        newId = -1;
            break;

        case ProgramType::ProgramEffect:
            newId = ModuleId::effectInputBus;
            if (isNoteKeyboardFollow)
                newOutput = BusChannel::effectKeyboardFollow + (sourceOutput == 3 ? 2 : (sourceOutput == 1 ? 1 : 0));
            else if (isEnvelope)    newOutput = BusChannel::noteEnvelopeLevel (instance);
            else if (isOscillator)  newOutput = BusChannel::noteOscillator (instance);
            else if (isLfo)         newOutput = BusChannel::programLfoValue (instance) + BusChannel::effectFromProgram;
            else if (isSequencer)   newOutput = BusChannel::programSequencerValue (instance) + BusChannel::effectFromProgram;
            else if (isNoise)       newOutput = BusChannel::effectNoise;
            else                    newId = -1;
            break;

        // Other destination kinds get no remapping.
        default:
            break;
    }

    if (newId >= 0)
    {
        // The source becomes the engine's identifier of the input bus module, and the output
        // becomes the channel picked above.
        source = engine.getModuleIdentifier (newId);
        sourceOutput = newOutput;
    }
}

ConnectionRecord* ConnectionList::add (ModuleIdentifierBase* source, int sourceOutput,
                                       ModuleIdentifierBase* destination, int destinationInput,
                                       int slot, float amount)
{
    if (source == nullptr || destination == nullptr)
        return nullptr;

    auto* wiredSource = source;
    int wiredOutput = sourceOutput;
    // The remapping works on copies, so the requested pair is still at hand for the record.
    remapSource (wiredSource, wiredOutput, destination);

    // A source that no bus carries into the destination's kind cannot be read there.
    if (wiredSource == nullptr || wiredSource->programType != destination->programType)
        return nullptr;

    // Allocated before the edit, so the engine lock is held for the wiring only.
    auto record = std::make_unique<ConnectionRecord>();
    records.ensureStorageAllocated (records.size() + 1);

    *record = engine.connect (wiredSource, wiredOutput, destination, destinationInput);
    // A negative id means the engine made no connection. The unique_ptr frees the record, and
    // nothing is listed or announced.
    if (record->connectionId < 0)
        return nullptr;

    record->requestedSourceIdentifier = source;
    record->requestedSourceOutput = sourceOutput;
    record->slot = slot;
    record->amount = amount;

    // From here the list owns the record, and remove, clear or the destructor deletes it.
    auto* added = record.release();
    records.add (added);
    engine.setConnectionAmount (*added, amount);
    announce (ZEKMessageType::msgConnectionAdded, added);
    return added;
}

void ConnectionList::remove (ConnectionRecord* record)
{
    // The pointer is looked up before anything reads it.
    const int index = records.indexOf (record);
    if (index < 0)
        return;

    // The record is deleted before the announcement, so listeners get the address of this copy,
    // which lives only until remove returns.
    ConnectionRecord copy = *record;
    engine.disconnect (copy);
    records.remove (index);
    delete record;
    announce (ZEKMessageType::msgConnectionRemoved, &copy);
}

void ConnectionList::clear()
{
    for (auto* record : records)
    {
        // Every record is disconnected and announced before any is deleted, so each announcement
        // uses a copy.
        engine.disconnect (*record);
        ConnectionRecord copy = *record;
        announce (ZEKMessageType::msgConnectionRemoved, &copy);
    }

    for (auto* record : records)
        delete record;
    records.clear();
}

void ConnectionList::announce (int messageType, ConnectionRecord* record)
{
    MessageData message;
    message.type = messageType;
    message.intParam2 = 0;
    message.pointerParam = record;
    engine.sendMessageData (message, SendMode::direct);
}
