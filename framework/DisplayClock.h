#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <vector>

// One clock for everything the interface animates or polls: a single timer
// at the display rate, shared by every client on the message thread, and
// running only while at least one client ticks. Separate timers each wake
// the timer and message threads at their own phase; here one wake serves
// them all.
class DisplayClock : private juce::Timer
{
public:
    static constexpr int rateHz = 40;
    static constexpr int periodMs = 1000 / rateHz;

    // Something driven by the clock. It ticks every `periodMs` rounded to a
    // whole number of the clock's periods (at least one), from startTicking()
    // until stopTicking(); on the message thread only.
    class Client
    {
    public:
        Client();
        virtual ~Client();

        void startTicking (int periodMs = DisplayClock::periodMs);
        void stopTicking();
        bool isTicking() const noexcept { return ticking; }
        int getTickPeriodMs() const noexcept { return ticksPerCall * DisplayClock::periodMs; }

        virtual void displayTick() = 0;

    private:
        friend class DisplayClock;
        juce::SharedResourcePointer<DisplayClock> clock;
        bool ticking = false;
        int ticksPerCall = 1;
        int ticksLeft = 1;

        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    DisplayClock();
    ~DisplayClock() override;

    int getNumTickingClients() const noexcept { return (int) clients.size(); }

    // Clock ticks in this process so far (every clock), for tests that count
    // the wake-ups an idle interface causes.
    static uint64_t getNumTicks() noexcept;

private:
    void add (Client*);
    void remove (Client*);
    void timerCallback() override;

    std::vector<Client*> clients;
    std::vector<Client*> calling;   // this tick's clients, kept to reuse its storage

    JUCE_DECLARE_NON_COPYABLE (DisplayClock)
};
