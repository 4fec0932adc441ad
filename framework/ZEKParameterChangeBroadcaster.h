#pragma once

#include "framework/ZEKGUIParameterListener.h"

#include <juce_events/juce_events.h>

#include <map>

// Knows which controls show which parameter index and calls them, on the
// message thread. Entries are ordered by index; within an index they keep the
// order in which they were added. The same pair may stand more than once. The
// broadcaster never owns a listener.
//
// A walk (callListeners, callAllListeners) may add entries; an entry added
// behind the walk's position is reached by it. A removal asked for during a
// walk (a control destroyed by its own callback) only marks the entry: the
// walk skips marked entries and they are erased when the outermost walk ends.
class ZEKParameterChangeBroadcaster : public juce::MessageListener
{
public:
    ZEKParameterChangeBroadcaster() = default;
    ~ZEKParameterChangeBroadcaster() override = default;

    // Nothing is ever posted to the broadcaster: all its deliveries are direct.
    void handleMessage (const juce::Message&) override {}

    // Adds an entry behind all entries of that index. A null listener is ignored.
    void addListener (int parameterIndex, ZEKGUIParameterListener* listener);

    // Removes every entry with exactly that index and listener; the
    // listener's entries under other indexes stay.
    void removeListener (int parameterIndex, ZEKGUIParameterListener* listener);

    // Calls operation (listener&) on the entries of that index, in their order.
    template <typename Operation>
    void callListeners (int parameterIndex, Operation&& operation)
    {
        const WalkScope walk (*this);
        const auto end = parameterListeners.upper_bound (parameterIndex);

        for (auto it = parameterListeners.lower_bound (parameterIndex);
             it != end && it->first == parameterIndex; ++it)
        {
            if (! it->second.removed)
                operation (*it->second.listener);
        }
    }

    // Calls operation (listener&) on every entry, by ascending index and within
    // an index in order of addition; a listener is called once per entry.
    template <typename Operation>
    void callAllListeners (Operation&& operation)
    {
        const WalkScope walk (*this);

        for (auto it = parameterListeners.begin(); it != parameterListeners.end(); ++it)
            if (! it->second.removed)
                operation (*it->second.listener);
    }

    // The number of live entries, under one index or in all.
    int getNumListeners (int parameterIndex) const;
    int getNumListeners() const;

private:
    struct Entry
    {
        ZEKGUIParameterListener* listener = nullptr;
        bool removed = false;
    };

    struct WalkScope
    {
        explicit WalkScope (ZEKParameterChangeBroadcaster& b) noexcept : owner (b) { ++owner.walkDepth; }
        ~WalkScope() { if (--owner.walkDepth == 0) owner.erasePendingRemovals(); }
        ZEKParameterChangeBroadcaster& owner;
    };

    void erasePendingRemovals();

    // std::multimap inserts behind the equal keys and never moves an element,
    // so a walk keeps its place while entries are added.
    std::multimap<int, Entry> parameterListeners;
    int walkDepth = 0;
    bool removalsPending = false;

    JUCE_DECLARE_NON_COPYABLE (ZEKParameterChangeBroadcaster)
};
