#pragma once

#include "tests/support/RecordingListener.h"
#include "tests/support/gui/InputDriver.h"

#include <functional>
#include <string>
#include <vector>

class ModuleIdentifierBase;
class OrvaneSynthesizer;
struct ConnectionRecord;

// Modulation drags with real mouse events, and what they did to the engine.
namespace guitest
{
// One connection as the tests compare them: destination key, requested
// source and pin, amount.
struct ConnectionKey
{
    int module = -1, input = -1, slot = -1, source = -1, pin = -1;
    float amount = 0.0f;

    static ConnectionKey of (const ConnectionRecord& r);
    std::string text() const;
    bool operator== (const ConnectionKey& other) const;
};

// The synthesizer's list now, in order.
std::vector<ConnectionKey> connectionsOf (OrvaneSynthesizer& synth);

// The synthesizer's list now, only the records into one module's input.
std::vector<ConnectionKey> connectionsInto (OrvaneSynthesizer& synth, int module, int input);

// A second direct listener of the synthesizer: every add (-20115) and
// remove (-20116) as "add <source>/<pin> -> <module>.<input>#<slot> @<amount>"
// or "remove ...", copied while the record is alive.
class ConnectionLog
{
public:
    explicit ConnectionLog (OrvaneSynthesizer& synth);
    ~ConnectionLog();

    std::vector<std::string> entries;
    void clear() { entries.clear(); }

    static std::string describe (const char* verb, const ConnectionRecord& r);

private:
    OrvaneSynthesizer& synth;
    testsupport::RecordingListener listener;
};

// Pumps until no drag is active in the container (JUCE deletes the image on
// a timer after the release); false after the time-out.
bool waitForDragEnd (juce::DragAndDropContainer& container, int timeoutMs = 3000);

// Cancels the drag in progress the way Escape does: through the window's key
// handling when the drag image holds the focus, directly to the image
// otherwise (a display whose window manager withholds the focus).
void pressEscapeDuringDrag (juce::Component& container, InputDriver& driver);

// Runs its steps one message-loop turn apart, from the queue, so that they
// run inside whatever blocking call (a modal pop-up, a synchronous menu) the
// test makes next. Steps queued after `start` are run too.
class StepScript
{
public:
    StepScript();
    ~StepScript();

    StepScript& then (std::function<void()> step);

    // A step that itself blocks (a press that opens a modal pop-up): the
    // steps after it are queued before it runs, so they run inside it.
    StepScript& thenBlocking (std::function<void()> step);

    // Queues the first step; the test then makes its blocking call.
    void start();

    // Pumps until every step ran (time-out: false).
    bool finish (int timeoutMs = 5000);

    bool done() const noexcept { return next >= steps.size(); }
    std::size_t stepsRun() const noexcept { return next; }

private:
    void runNext();

    void queueNext();

    std::vector<std::function<void()>> steps;
    std::vector<bool> blocking;
    std::size_t next = 0;
    bool started = false;
    std::shared_ptr<bool> alive;
};
} // namespace guitest
