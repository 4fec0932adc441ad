#pragma once

#include "framework/ConnectionRecord.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKGUIConnectionListener.h"

#include <functional>
#include <memory>

namespace testsupport
{
// A drop zone of one modulation input: reacts only to news naming its own
// module id, input and slot, as the real drop targets do.
class DropTargetDouble : public ZEKGUIConnectionListener
{
public:
    DropTargetDouble (int ownModuleId, int ownInput, int ownSlot)
        : moduleId (ownModuleId), input (ownInput), slot (ownSlot)
    {
    }

    void connectionAdded (const ConnectionRecord* record, bool showAmountPopup) override
    {
        // The counters and lastShowAmountPopup change on every call, matching or not, and onAdded
        // runs before the match test, so it sees the target as it was before this record.
        ++addedCalls;
        lastShowAmountPopup = showAmountPopup;
        if (onAdded)
            onAdded (*this);
        // A null record or destination is counted but changes nothing else.
        if (record == nullptr || record->destinationIdentifier == nullptr)
            return;
        if (record->destinationIdentifier->moduleId == moduleId && record->destinationInput == input
            && record->slot == slot)
        {
            connection = record;
            amount = record->amount;
            // Once open, the popup stays open through later adds that pass false; only
            // hideAmountPopup closes it.
            popupOpen = popupOpen || showAmountPopup;
        }
    }

    void connectionRemoved (int removedModuleId, int removedInput, int removedSlot) override
    {
        ++removedCalls;
        // onRemoved also runs before the match, so it still sees the old connection pointer.
        if (onRemoved)
            onRemoved (*this);
        if (removedModuleId == moduleId && removedInput == input && removedSlot == slot)
            connection = nullptr;
    }

    void findConnection() override { ++findCalls; }

    void setDropHighlight (bool on) override
    {
        // While a connection is shown, highlight requests are ignored, so the flag keeps the value
        // it last had while the slot was empty.
        if (connection == nullptr)
            dropHighlight = on;
    }

    void hideAmountPopup() override { popupOpen = false; }

    bool showsConnection() const noexcept { return connection != nullptr; }

    const int moduleId, input, slot;
    const ConnectionRecord* connection = nullptr;
    float amount = 0.0f;
    bool popupOpen = false;
    bool dropHighlight = false;
    bool lastShowAmountPopup = false;
    int addedCalls = 0, removedCalls = 0, findCalls = 0;
    std::function<void (DropTargetDouble&)> onAdded, onRemoved;
};

// The dot of one output of one modulation source.
class ConnectionSourceDouble : public GUIConnectionSourceListener
{
public:
    ConnectionSourceDouble (const ModuleIdentifierBase* ownIdentifier, int ownOutput)
        : identifier (ownIdentifier), output (ownOutput)
    {
    }

    void highlight (const ModuleIdentifierBase* source, int sourceOutput) override
    {
        // The match is by identifier pointer, not by module id: another identifier object with
        // equal contents does not light the dot.
        if (source == identifier && sourceOutput == output)
            lit = true;
    }

    void unhighlight (const ModuleIdentifierBase* source, int sourceOutput) override
    {
        if (source == identifier && sourceOutput == output)
            lit = false;
    }

    void clearHighlight() override { lit = false; }

    const ModuleIdentifierBase* const identifier;
    const int output;
    bool lit = false;
};
} // namespace testsupport

#include "framework/ZEKMessage.h"
#include "framework/ZEKMessageBroadcaster.h"

namespace testsupport
{
// Sends the connection news the way the synthesizer does: directly (mode 0),
// the added record kept by the sender, the removed record a copy deleted as
// soon as the send returns.
class ConnectionNewsSender : public ZEKMessageBroadcaster
{
public:
    long sendAdded (const ConnectionRecord* record, int showAmountPopup = 0)
    {
        auto* message = new ZEKMessage();
        message->type = ZEKMessageType::msgConnectionAdded;
        message->intParam2 = showAmountPopup;
        // The const_cast only fits the record into the message's pointer field; the popup request
        // travels in intParam2.
        message->pointerParam = const_cast<ConnectionRecord*> (record);
        return sendMessage (message, SendMode::direct);
    }

    long sendRemoved (const ConnectionRecord& record)
    {
        // The copy is freed when this function returns, so a listener can read the removed record
        // only during the direct send.
        auto copy = std::make_unique<ConnectionRecord> (record);
        auto* message = new ZEKMessage();
        message->type = ZEKMessageType::msgConnectionRemoved;
        message->pointerParam = copy.get();
        return sendMessage (message, SendMode::direct);
    }
};
} // namespace testsupport
