/*
 * Keeps the entry list of the parameter-change broadcaster: adding, removing and counting entries.
 * Removal checks walkDepth, which WalkScope raises for each running walk. While a walk runs, a
 * matching entry is only flagged and removalsPending is set. When the outermost walk ends,
 * erasePendingRemovals erases the flagged entries in one pass. Counts skip flagged entries, so
 * they match what a walk would call.
 */
#include "framework/ZEKParameterChangeBroadcaster.h"

void ZEKParameterChangeBroadcaster::addListener (int parameterIndex, ZEKGUIParameterListener* listener)
{
    if (listener == nullptr)
        return;

    parameterListeners.insert ({ parameterIndex, Entry { listener, false } });
}

void ZEKParameterChangeBroadcaster::removeListener (int parameterIndex, ZEKGUIParameterListener* listener)
{
    if (listener == nullptr)
        return;

    const auto range = parameterListeners.equal_range (parameterIndex);

    for (auto it = range.first; it != range.second;)
    {
        // Entries of another listener, and entries already flagged by an earlier removal in this
        // walk, stay as they are.
        if (it->second.listener != listener || it->second.removed)
        {
            ++it;
        }
        else if (walkDepth > 0)
        {
            // A walk may stand on this entry: mark it, erase it when the walk ends.
            it->second.removed = true;
            removalsPending = true;
            ++it;
        }
        else
        {
            // erase returns the next iterator, so the loop continues past the erased node without
            // using it.
            it = parameterListeners.erase (it);
        }
    }
}

int ZEKParameterChangeBroadcaster::getNumListeners (int parameterIndex) const
{
    int count = 0;
    const auto range = parameterListeners.equal_range (parameterIndex);
    for (auto it = range.first; it != range.second; ++it)
        if (! it->second.removed)
            ++count;
    return count;
}

int ZEKParameterChangeBroadcaster::getNumListeners() const
{
    int count = 0;
    for (const auto& entry : parameterListeners)
        if (! entry.second.removed)
            ++count;
    return count;
}

void ZEKParameterChangeBroadcaster::erasePendingRemovals()
{
    if (! removalsPending)
        return;

    removalsPending = false;

    // One pass over all indexes: a callback may remove a pair under any index, not only the one
    // being walked.
    for (auto it = parameterListeners.begin(); it != parameterListeners.end();)
        it = it->second.removed ? parameterListeners.erase (it) : std::next (it);
}
