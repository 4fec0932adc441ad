/*
 * Drives the JUCE message loop from tests in 1 ms slices. pumpMessages runs it until a condition
 * holds or a deadline passes, and pumpFor runs it for a fixed time. drainMessages first runs the
 * registered hooks, then posts a marker through callAsync and pumps until the marker arrives. The
 * hooks sit in one list that only grows.
 */
#include "tests/support/MessageManagerFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace testsupport
{
namespace
{
std::vector<std::function<void()>>& drainHooks()
{
    // A function-local static, built on first use; hooks are never removed, so each one added runs
    // on every later drain.
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

bool pumpMessages (const std::function<bool()>& until, int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! until())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return until();
        mm->runDispatchLoopUntil (1);
    }
    return true;
}

void pumpFor (int milliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
        mm->runDispatchLoopUntil (1);
}

void addDrainHook (std::function<void()> hook)
{
    drainHooks().push_back (std::move (hook));
}

void drainMessages()
{
    for (auto& hook : drainHooks())
        hook();

    // Shared, so the flag outlives this call if the marker is delivered after pumpMessages has
    // timed out.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    if (juce::MessageManager::callAsync ([delivered] { delivered->store (true); }))
        pumpMessages ([delivered] { return delivered->load(); });
}

bool isMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}
} // namespace testsupport
