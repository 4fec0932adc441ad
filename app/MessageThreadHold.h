#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// Holds JUCE's message thread still while it lives, so nothing is delivered
// to an object being taken apart on another thread (a plug-in host deleting
// an instance on a thread of its own). On the message thread itself, or not
// `wanted`, it does nothing. A message thread that does not answer within the
// time (stopped, or waiting for this thread) is not held: taking the object
// apart goes on rather than hanging the host.
class MessageThreadHold
{
public:
    explicit MessageThreadHold (bool wanted, int timeoutMs = 2000)
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (! wanted || messages == nullptr || messages->isThisTheMessageThread())
            return;

        auto state = std::make_shared<State>();
        const bool posted = juce::MessageManager::callAsync ([state]
        {
            state->reached.signal();
            state->released.wait (-1);
        });
        if (posted && state->reached.wait (timeoutMs))
            held = state;
        else
            state->released.signal();   // a late call passes straight through
    }

    ~MessageThreadHold()
    {
        if (held != nullptr)
            held->released.signal();
    }

    bool isHeld() const noexcept { return held != nullptr; }

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

private:
    struct State
    {
        juce::WaitableEvent reached { true }, released { true };
    };
    std::shared_ptr<State> held;
};
