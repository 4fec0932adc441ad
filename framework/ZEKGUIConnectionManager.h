#pragma once

#include "framework/ZEKGUIConnectionListener.h"
#include "framework/ZEKMessageListener.h"

#include <juce_core/juce_core.h>

// Relays the synthesizer's connection news (sent directly, on the thread that
// edits connections) to every modulation drop target, and keeps the list of
// modulation sources the drop targets light up. Lists nothing it owns; each
// target and source appears at most once.
class ZEKGUIConnectionManager : public ZEKMessageListener
{
public:
    ZEKGUIConnectionManager() = default;
    ~ZEKGUIConnectionManager() override = default;

    // msgConnectionAdded -> connectionAdded (record, intParam2 == 1) on every
    // target; msgConnectionRemoved -> connectionRemoved (destination module id,
    // destination input, slot) on every target. Any other code is ignored.
    // Returns 0 for every message.
    long handleZEKMessage (ZEKMessage* message) override;

    // Appends unless already listed; null is ignored.
    void addListener (ZEKGUIConnectionListener* listener);

    // Removes the first occurrence; an absent one changes nothing.
    void removeListener (ZEKGUIConnectionListener* listener);

    void addSource (GUIConnectionSourceListener* source);
    void removeSource (GUIConnectionSourceListener* source);

    // Read by the drop targets and controls: they walk these directly.
    juce::Array<ZEKGUIConnectionListener*> connectionListeners;
    juce::Array<GUIConnectionSourceListener*> connectionSources;

    JUCE_DECLARE_NON_COPYABLE (ZEKGUIConnectionManager)
};
