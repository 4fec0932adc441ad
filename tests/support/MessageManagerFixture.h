#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{
// Dispatches queued messages and timers on the calling (message) thread until
// `until` holds or `timeoutMs` has passed. Returns the final value of `until`.
// The default deadline holds on a machine at a load average of 20, where a
// thread's end took over 2 s to show; a wait ends as soon as `until` holds.
constexpr int settleTimeoutMs = 30000;
bool pumpMessages (const std::function<bool()>& until, int timeoutMs = settleTimeoutMs);

// Dispatches for a fixed time, for tests that check nothing arrives.
void pumpFor (int milliseconds);

// Delivers everything queued so far: posts a marker and pumps until it arrives.
// Hooks added with addDrainHook run first (for queues of our own).
void drainMessages();
void addDrainHook (std::function<void()> hook);

// True when called on the thread that owns the message manager.
bool isMessageThread();
} // namespace testsupport
