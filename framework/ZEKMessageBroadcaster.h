#pragma once

#include "framework/ZEKMessage.h"
#include "framework/ZEKMessageListener.h"
#include "framework/ZEKResult.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

// How a send travels: to the direct list only, queued for the message-thread
// list only, or both. Sends take the mode as an int, so that a value outside
// these three reaches the bus and is refused (-10214) instead of being cast.
namespace SendMode
{
enum : int
{
    direct = 0,
    queued = 1,
    both = 2
};
} // namespace SendMode

// Publisher of bus messages. Direct listeners are called at once on the
// sender's thread; message-thread listeners are called later on the message
// thread, as the send mode says. With synchronous dispatch set, every send goes
// to the direct list and then, on the message thread, to the message-thread
// list before returning (from any other thread the message-thread part is
// queued instead).
//
// Real-time route: on a thread carrying an AudioThreadMarker, queued sends
// copy the message into a preallocated lock-free queue that is drained on the
// message thread, in send order, as soon as the message thread is woken (the
// first push after a drain wakes it without blocking). sendMessageData()
// allocates nothing on such a thread (nor for a direct send on any thread).
//
// Listener lists are changed only on the message thread. Listeners are
// borrowed: the broadcaster never deletes one.
class ZEKMessageBroadcaster : public juce::MessageListener
{
public:
    ZEKMessageBroadcaster();
    ~ZEKMessageBroadcaster() override;

    void handleMessage (const juce::Message& message) override;

    virtual long addDirectListener (ZEKMessageListener* listener);
    virtual long removeDirectListener (ZEKMessageListener* listener);
    virtual long addListener (ZEKMessageListener* listener);      // message-thread list
    virtual long removeListener (ZEKMessageListener* listener);   // message-thread list

    // Takes ownership of message unless the result is -10214 (bad mode) or
    // -10203 (null). Direct and synchronous sends delete it before returning;
    // queued ones hand it to the queue, which releases it after delivery.
    // `mode` is a SendMode.
    virtual long sendMessage (ZEKMessage* message, int mode);

    virtual void setSynchronousDispatch (bool shouldBeSynchronous);
    virtual bool isSynchronousDispatch() const;

    // Sends a copy of data with the same routing as sendMessage. Allocation-free
    // on a marked thread and for a direct send; elsewhere a queued send
    // allocates the queued copy.
    long sendMessageData (const MessageData& data, int mode);

    int getNumDirectListeners() const noexcept { return directListeners.size(); }
    int getNumListeners() const noexcept { return messageThreadListeners.size(); }

    // Delivers everything waiting on the real-time route (message thread only).
    // The message thread calls it when woken; tests call it to flush the route.
    static void drainRealtimeQueue();

    // Real-time entries dropped because the queue was full, since start-up.
    static uint64_t getNumRealtimeDropped() noexcept;

    // True on the message thread while drainRealtimeQueue delivers: a
    // listener can tell which route brought the message it handles.
    static bool isDeliveringRealtimeQueue() noexcept;

protected:
    // Sends data as if the synchronous flag were `synchronous`, leaving the
    // shared flag alone.
    long sendMessageData (const MessageData& data, int mode, bool synchronous);

private:
    static void deliver (const juce::Array<ZEKMessageListener*>& list, ZEKMessage& message);
    void pushRealtime (const MessageData& data) const noexcept;

    juce::Array<ZEKMessageListener*> messageThreadListeners;
    juce::Array<ZEKMessageListener*> directListeners;
    std::atomic<bool> synchronousDispatch { false };
    const uint64_t broadcasterId;

    JUCE_DECLARE_NON_COPYABLE (ZEKMessageBroadcaster)
};
