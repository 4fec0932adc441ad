#include "framework/ZEKMessageBroadcaster.h"

#include "framework/AudioThreadMarker.h"
#include "framework/RealtimeMessageQueue.h"

#include <mutex>
#include <unordered_map>

namespace
{
constexpr int drainIntervalMs = 4;         // where no wake-up can be watched
constexpr int backstopIntervalMs = 100;

bool onMessageThread() noexcept
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

// Broadcasters by id, so the drain never follows a pointer to a broadcaster
// that was destroyed while its entries waited. Ids are never reused.
class BroadcasterRegistry
{
public:
    static BroadcasterRegistry& get()
    {
        static auto* registry = instance = new BroadcasterRegistry(); // outlives static destructors
        return *registry;
    }

    // At the end of the program or when a plug-in host unloads the module:
    // freed once no broadcaster is left to unregister itself, kept otherwise.
    static void releaseIfEmpty()
    {
        if (instance == nullptr)
            return;
        {
            std::lock_guard<std::mutex> guard (instance->lock);
            if (! instance->broadcasters.empty())
                return;
        }
        delete instance;
        instance = nullptr;
    }

    uint64_t add (ZEKMessageBroadcaster* b)
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto id = nextId++;
        broadcasters.emplace (id, b);
        return id;
    }

    void remove (uint64_t id)
    {
        std::lock_guard<std::mutex> guard (lock);
        broadcasters.erase (id);
    }

    ZEKMessageBroadcaster* find (uint64_t id)
    {
        std::lock_guard<std::mutex> guard (lock);
        auto it = broadcasters.find (id);
        return it != broadcasters.end() ? it->second : nullptr;
    }

private:
    static inline BroadcasterRegistry* instance = nullptr;

    std::mutex lock;
    std::unordered_map<uint64_t, ZEKMessageBroadcaster*> broadcasters;
    uint64_t nextId = 1;
};

// Built before any first use, so destroyed after every static made later.
struct RegistryRelease
{
    ~RegistryRelease() { BroadcasterRegistry::releaseIfEmpty(); }
} registryRelease;

// Drains the real-time queue on the message thread. Created by the first
// broadcaster built or wired while a message manager exists, on whatever
// thread: a plug-in host builds the processor on a thread of its own, while
// the plug-in's messages may run on another. JUCE deletes it at shutdown.
//
// A push wakes the message thread through the queue's eventfd, which JUCE's
// run loop watches; nothing polls while the queue is empty. A slow timer
// stays as a backstop for a run loop that does not watch it (a host's).
class RealtimeDrainTimer : private juce::Timer,
                           private juce::DeletedAtShutdown
{
public:
    static void ensureRunning()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;
        const std::lock_guard<std::mutex> guard (instanceLock());
        if (instance == nullptr)
            instance = new RealtimeDrainTimer();
    }

    ~RealtimeDrainTimer() override
    {
        stopTimer();
#if JUCE_LINUX
        if (watchedFd >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (watchedFd);
#endif
        const std::lock_guard<std::mutex> guard (instanceLock());
        instance = nullptr;
    }

private:
    RealtimeDrainTimer()
    {
#if JUCE_LINUX
        watchedFd = RealtimeMessageQueue::getInstance().getWakeFd();
        if (watchedFd >= 0)
            juce::LinuxEventLoop::registerFdCallback (watchedFd, [] (int) { drainOnWake(); });
#endif
        startTimer (watchedFd >= 0 ? backstopIntervalMs : drainIntervalMs);
    }

    static void drainOnWake()
    {
        auto& queue = RealtimeMessageQueue::getInstance();
        queue.takeWake();
        ZEKMessageBroadcaster::drainRealtimeQueue();
        // A bounded drain leaves the rest for the next turn of the loop.
        if (queue.getNumPending() > 0)
            queue.wake();
    }

    void timerCallback() override
    {
        if (RealtimeMessageQueue::getInstance().getNumPending() > 0)
            ZEKMessageBroadcaster::drainRealtimeQueue();
    }

    static std::mutex& instanceLock()
    {
        static std::mutex lock;
        return lock;
    }

    static RealtimeDrainTimer* instance;
    int watchedFd = -1;
};

RealtimeDrainTimer* RealtimeDrainTimer::instance = nullptr;

// Drains in progress (message thread only; a listener may drain again).
int realtimeDeliveryDepth = 0;
} // namespace

ZEKMessageBroadcaster::ZEKMessageBroadcaster()
    : broadcasterId (BroadcasterRegistry::get().add (this))
{
    RealtimeMessageQueue::getInstance();   // build the queue here, never on the audio thread
    RealtimeDrainTimer::ensureRunning();
}

ZEKMessageBroadcaster::~ZEKMessageBroadcaster()
{
    BroadcasterRegistry::get().remove (broadcasterId);
}

void ZEKMessageBroadcaster::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const ZEKMessage*> (&message))
        deliver (messageThreadListeners, *const_cast<ZEKMessage*> (m));
}

long ZEKMessageBroadcaster::addDirectListener (ZEKMessageListener* listener)
{
    jassert (onMessageThread());
    if (listener == nullptr)
        return ZEKResult::nullListener;

    directListeners.add (listener);
    RealtimeDrainTimer::ensureRunning();
    return ZEKResult::ok;
}

long ZEKMessageBroadcaster::removeDirectListener (ZEKMessageListener* listener)
{
    jassert (onMessageThread());
    if (listener == nullptr)
        return ZEKResult::nullListener;

    directListeners.removeFirstMatchingValue (listener);
    return ZEKResult::ok;
}

long ZEKMessageBroadcaster::addListener (ZEKMessageListener* listener)
{
    jassert (onMessageThread());
    if (listener == nullptr)
        return ZEKResult::nullListener;

    messageThreadListeners.add (listener);
    RealtimeDrainTimer::ensureRunning();
    return ZEKResult::ok;
}

long ZEKMessageBroadcaster::removeListener (ZEKMessageListener* listener)
{
    jassert (onMessageThread());
    if (listener == nullptr)
        return ZEKResult::nullListener;

    messageThreadListeners.removeFirstMatchingValue (listener);
    return ZEKResult::ok;
}

void ZEKMessageBroadcaster::setSynchronousDispatch (bool shouldBeSynchronous)
{
    synchronousDispatch.store (shouldBeSynchronous, std::memory_order_relaxed);
}

bool ZEKMessageBroadcaster::isSynchronousDispatch() const
{
    return synchronousDispatch.load (std::memory_order_relaxed);
}

void ZEKMessageBroadcaster::deliver (const juce::Array<ZEKMessageListener*>& list, ZEKMessage& message)
{
    // The count is read afresh each step: a listener may remove itself or
    // others while it handles the message.
    for (int i = 0; i < list.size(); ++i)
    {
        auto* listener = list.getUnchecked (i);
        if (listener->isListening())
            listener->handleZEKMessage (&message);
    }
}

void ZEKMessageBroadcaster::pushRealtime (const MessageData& data) const noexcept
{
    RealtimeMessageQueue::getInstance().push (data, broadcasterId);
}

long ZEKMessageBroadcaster::sendMessage (ZEKMessage* message, int mode)
{
    if (message == nullptr)
        return ZEKResult::nullMessage;

    const bool synchronous = isSynchronousDispatch();
    if (! synchronous && (mode < SendMode::direct || mode > SendMode::both))
        return ZEKResult::invalidSendMode;

    const bool marked = AudioThreadMarker::isCurrentThreadMarked();

    if (synchronous)
    {
        deliver (directListeners, *message);

        // Message-thread listeners are interface objects: they run here only
        // when this is the message thread; otherwise their part is queued.
        if (onMessageThread())
            deliver (messageThreadListeners, *message);
        else if (marked)
            pushRealtime (*message);
        else
        {
            postMessage (message);   // the queue owns it now, even if it refuses it
            return ZEKResult::ok;
        }

        delete message;
        return ZEKResult::ok;
    }

    switch (mode)
    {
        case SendMode::direct:
            deliver (directListeners, *message);
            delete message;
            break;

        case SendMode::queued:
            if (marked)
            {
                pushRealtime (*message);
                delete message;
            }
            else
            {
                // A refused post (shutdown) has already freed the message:
                // it is not touched again.
                postMessage (message);
            }
            break;

        default: // SendMode::both
            if (marked)
            {
                pushRealtime (*message);
                deliver (directListeners, *message);
                delete message;
            }
            else
            {
                // The reference keeps the message alive through the direct
                // deliveries even if the message thread delivers and releases
                // it first, or the post is refused and releases it at once.
                juce::Message::Ptr keepAlive (message);
                postMessage (message);
                deliver (directListeners, *message);
            }
            break;
    }

    return ZEKResult::ok;
}

long ZEKMessageBroadcaster::sendMessageData (const MessageData& data, int mode)
{
    return sendMessageData (data, mode, isSynchronousDispatch());
}

long ZEKMessageBroadcaster::sendMessageData (const MessageData& data, int mode, bool synchronous)
{
    if (! synchronous && (mode < SendMode::direct || mode > SendMode::both))
        return ZEKResult::invalidSendMode;

    const bool marked = AudioThreadMarker::isCurrentThreadMarked();

    if (synchronous)
    {
        ZEKMessage message (data);
        deliver (directListeners, message);

        if (onMessageThread())
            deliver (messageThreadListeners, message);
        else if (marked)
            pushRealtime (data);
        else
            postMessage (new ZEKMessage (data));

        return ZEKResult::ok;
    }

    if (mode == SendMode::direct)
    {
        ZEKMessage message (data);
        deliver (directListeners, message);
        return ZEKResult::ok;
    }

    if (marked)
    {
        pushRealtime (data);
        if (mode == SendMode::both)
        {
            ZEKMessage message (data);
            deliver (directListeners, message);
        }
        return ZEKResult::ok;
    }

    auto* message = new ZEKMessage (data);
    if (mode == SendMode::queued)
    {
        postMessage (message);
        return ZEKResult::ok;
    }

    juce::Message::Ptr keepAlive (message);
    postMessage (message);
    deliver (directListeners, *message);
    return ZEKResult::ok;
}

void ZEKMessageBroadcaster::drainRealtimeQueue()
{
    jassert (onMessageThread());

    struct Delivering
    {
        Delivering() noexcept { ++realtimeDeliveryDepth; }
        ~Delivering() { --realtimeDeliveryDepth; }
    } const delivering;

    auto& queue = RealtimeMessageQueue::getInstance();
    RealtimeMessageQueue::Entry entry;

    // Bounded, so producers that never pause cannot hold the message thread here.
    for (std::size_t n = 0; n < RealtimeMessageQueue::capacity && queue.pop (entry); ++n)
    {
        if (auto* broadcaster = BroadcasterRegistry::get().find (entry.broadcasterId))
        {
            ZEKMessage message (entry.data);
            deliver (broadcaster->messageThreadListeners, message);
        }
    }
}

bool ZEKMessageBroadcaster::isDeliveringRealtimeQueue() noexcept
{
    return realtimeDeliveryDepth > 0;
}

uint64_t ZEKMessageBroadcaster::getNumRealtimeDropped() noexcept
{
    return RealtimeMessageQueue::getInstance().getNumDropped();
}
