#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// How a second start of the program reaches the one already running (JUCE's
// own message for this does nothing on Linux): the running one listens on a
// local socket named after the program and the user; the second connects and
// asks it to come to the front.
namespace otherinstance
{
// The socket's name: "<channel>-<uid>-<lock>" in the abstract namespace (no
// file to clean up after a crash), <lock> naming the file of JUCE's
// single-instance lock for the channel's name ("none" while there is none).
juce::String socketNameFor (const juce::String& channel);

// Listens while it exists. Each request that reads as one runs `onRequest`
// on the message thread; anything else is dropped. When another process
// listens on the name already, this one stays deaf (isListening false).
// Destroying it waits for its thread to end, however late that is.
class Listener : private juce::Thread
{
public:
    Listener (const juce::String& channel, std::function<void()> onRequest);
    ~Listener() override;

    bool isListening() const noexcept { return socket >= 0; }

private:
    void run() override;
    void answer (int connection);

    int socket = -1;
    std::function<void()> onRequest;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

// Asks the process listening on the channel to come to the front; false when
// none listens or it does not take the request within a second.
bool askToComeForward (const juce::String& channel);

// Test seam: when set, a listener's thread calls it at the start of each
// round of its loop (it may hold the thread there). Never set outside tests.
using RoundHook = void (*)();
void setRoundHook (RoundHook hook) noexcept;
} // namespace otherinstance
