#include "framework/ZEKGUIConnectionManager.h"

#include "framework/ConnectionRecord.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKMessage.h"

long ZEKGUIConnectionManager::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

    const auto* record = static_cast<const ConnectionRecord*> (message->pointerParam);

    // Both relays go by position and read the count before each call: a
    // target added during the relay is reached, and a change of the list
    // never makes the relay read past its end.
    if (message->type == ZEKMessageType::msgConnectionAdded)
    {
        if (record == nullptr)
            return 0;

        const bool showAmountPopup = message->intParam2 == 1;
        for (int i = 0; i < connectionListeners.size(); ++i)
            connectionListeners.getUnchecked (i)->connectionAdded (record, showAmountPopup);
    }
    else if (message->type == ZEKMessageType::msgConnectionRemoved)
    {
        if (connectionListeners.isEmpty() || record == nullptr || record->destinationIdentifier == nullptr)
            return 0;

        // The record is the sender's and dies right after the send: copy what is needed.
        const int moduleId = record->destinationIdentifier->moduleId;
        const int input = record->destinationInput;
        const int slot = record->slot;

        for (int i = 0; i < connectionListeners.size(); ++i)
            connectionListeners.getUnchecked (i)->connectionRemoved (moduleId, input, slot);
    }

    return 0;
}

void ZEKGUIConnectionManager::addListener (ZEKGUIConnectionListener* listener)
{
    if (listener != nullptr)
        connectionListeners.addIfNotAlreadyThere (listener);
}

void ZEKGUIConnectionManager::removeListener (ZEKGUIConnectionListener* listener)
{
    const int index = connectionListeners.indexOf (listener);
    if (index >= 0)
        connectionListeners.remove (index);
}

void ZEKGUIConnectionManager::addSource (GUIConnectionSourceListener* source)
{
    if (source != nullptr)
        connectionSources.addIfNotAlreadyThere (source);
}

void ZEKGUIConnectionManager::removeSource (GUIConnectionSourceListener* source)
{
    const int index = connectionSources.indexOf (source);
    if (index >= 0)
        connectionSources.remove (index);
}
