/*
 * Drives every client from one shared timer on the message thread. A client joins on startTicking
 * and leaves on stopTicking or when it is destroyed, and the timer runs only while the list is not
 * empty. Each tick counts down a client's ticksLeft and calls displayTick when it reaches zero.
 */
#include "framework/DisplayClock.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<uint64_t> numTicks { 0 };
} // namespace

DisplayClock::Client::Client() = default;

DisplayClock::Client::~Client()
{
    stopTicking();
}

void DisplayClock::Client::startTicking (int requestedPeriodMs)
{
    // Rounds to the nearest whole period, with at least one: with periodMs 25, 60 ms gives (60 +
    // 12) / 25 = 2 ticks, and 10 ms gives 0, raised to 1.
    ticksPerCall = juce::jmax (1, (requestedPeriodMs + DisplayClock::periodMs / 2) / DisplayClock::periodMs);
    ticksLeft = ticksPerCall;
    // Restarting a client that already ticks only resets its count and period; it is not added
    // twice.
    if (! ticking)
    {
        ticking = true;
        clock->add (this);
    }
}

void DisplayClock::Client::stopTicking()
{
    if (ticking)
    {
        ticking = false;
        clock->remove (this);
    }
}

DisplayClock::DisplayClock() = default;

DisplayClock::~DisplayClock()
{
    stopTimer();
}

uint64_t DisplayClock::getNumTicks() noexcept
{
    return numTicks.load (std::memory_order_relaxed);
}

void DisplayClock::add (Client* client)
{
    clients.push_back (client);
    if (! isTimerRunning())
        startTimer (periodMs);
}

void DisplayClock::remove (Client* client)
{
    clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());
    if (clients.empty())
        stopTimer();
}

void DisplayClock::timerCallback()
{
    numTicks.fetch_add (1, std::memory_order_relaxed);

    // A client may stop itself or others, or delete them, while it ticks:
    // each is looked up again before its call.
    calling = clients;
    for (auto* client : calling)
    {
        if (std::find (clients.begin(), clients.end(), client) == clients.end())
            continue;
        // A client with ticksPerCall 2 is called on every second tick, and its count is reset
        // before the call.
        if (--client->ticksLeft > 0)
            continue;
        client->ticksLeft = client->ticksPerCall;
        client->displayTick();
    }
}
