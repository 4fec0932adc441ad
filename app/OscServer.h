#pragma once

#include "app/OscServerInterface.h"
#include "framework/ZEKMessageBroadcaster.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class OscServerThread;

// The OSC remote-control input. Every parameter has the address "/" + its
// identifier; a message there with one float 0..1 is queued as
// msgOscParameterValue {parameter index, 0, value} to the message-thread
// listeners (the processor). Receiving runs on the thread "ZEK OSC Server Thread".
class OscServer : public ZEKMessageBroadcaster,
                  public OscServerInterface
{
public:
    OscServer();
    ~OscServer() override;

    // Start, stop and the rest run on the message thread only.
    long start (const juce::String& portText) override;
    void stop() override;
    long restart (const juce::String& portText) override;
    bool isRunning() const override;
    juce::String getPort() const override;

    // Appends one record to the address list, in parameter-index order. The
    // addresses ("/" + identifier) are built at the next start: identifiers
    // that are empty or hold any of " #*,?[]{}" get none, and a repeated
    // identifier keeps its first index.
    void addAddress (int parameterIndex, const juce::String& identifier);
    int getNumAddresses() const noexcept { return (int) addresses.size(); }

    // Messages that reached the server and were refused.
    enum class DropReason
    {
        unknownAddress,     // no parameter has this address (wildcards included)
        wrongTypes,         // the type string is not exactly "f"
        valueOutOfRange,    // not finite or outside 0..1 (normalisedValueOutOfRange)
        malformedDatagram   // not laid out as OSC 1.0 (OSC::isWellFormedDatagram); liblo never sees it
    };

    int64_t getDropCount (DropReason reason) const noexcept;
    int64_t getDropCount() const noexcept;

    // The receive thread object, or null (Idle); for diagnostics and tests.
    const juce::Thread* getServerThread() const noexcept;

    // True when the receive loop of the current thread object returned by
    // itself (after a stop); a thread that was killed never gets there.
    bool hasReceiveLoopEnded() const noexcept;

    static constexpr const char* threadName = "ZEK OSC Server Thread";

private:
    friend class OscServerThread;

    struct AddressRecord
    {
        int parameterIndex;
        juce::String identifier;
    };

    void deliver (int parameterIndex, float value);
    void countDrop (DropReason reason) noexcept;
    void deleteThread();

    std::vector<AddressRecord> addresses;
    juce::String port { "5123" };
    std::unique_ptr<OscServerThread> serverThread;
    std::atomic<int64_t> dropCounts[4] {};

    JUCE_DECLARE_NON_COPYABLE (OscServer)
};
