#pragma once

#include "engine/RecursivePriorityMutex.h"
#include "framework/ZEKMessageBroadcaster.h"

#include <array>
#include <atomic>
#include <cstdint>

class ModuleConfig;
class ZEKSynthesizerInterface;

// One note of the arpeggiator. In a sounding note `note` is the note played
// (octave shift included), `sourceNote` the pattern note it came from and
// `age` its gate clock in samples; elsewhere both are 0.
struct ArpeggiatorNote
{
    int32_t channel = 0;
    int32_t note = 0;
    int32_t sourceNote = 0;
    float velocity = 0.0f;
    float age = 0.0f;
};

// An ordered list of notes with its storage inside: adding, removing and
// clearing never allocate, so the lists can change on the audio thread.
template <int Capacity>
class ArpeggiatorNoteList
{
public:
    static constexpr int capacity = Capacity;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count == Capacity; }

    const ArpeggiatorNote& operator[] (int index) const noexcept { return notes[static_cast<std::size_t> (index)]; }
    ArpeggiatorNote& operator[] (int index) noexcept { return notes[static_cast<std::size_t> (index)]; }

    // False, with nothing added, when the list is full.
    bool add (const ArpeggiatorNote& note) noexcept
    {
        if (count == Capacity)
            return false;
        notes[static_cast<std::size_t> (count++)] = note;
        return true;
    }

    void remove (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index + 1; i < count; ++i)
            notes[static_cast<std::size_t> (i - 1)] = notes[static_cast<std::size_t> (i)];
        --count;
    }

    // Removes every entry with this note number, keeping the others' order.
    void removeNote (int noteNumber) noexcept
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (notes[static_cast<std::size_t> (i)].note != noteNumber)
                notes[static_cast<std::size_t> (kept++)] = notes[static_cast<std::size_t> (i)];
        count = kept;
    }

    void clear() noexcept { count = 0; }

private:
    std::array<ArpeggiatorNote, Capacity> notes {};
    int count = 0;
};

// Sits in front of the voice manager's note input. Off (Enabled 0) it passes
// every note straight on and keeps track of the keys held. On, it builds a
// pattern from the held keys (as played, up, down, up/down) and plays it one
// note per step on the render's tick, at a free or tempo-synced rate, with
// swing, a gate length, octave runs and hold. Its settings are the plain
// values of the Arpeggiator config (module 93), read every tick.
//
// Threads: the note entry points, reset, enabledChanged and
// applyDeferredNoteOffs hold the arpeggiator lock. processTick runs on the
// audio thread inside the slice guard, which holds the lock, so it never
// waits and the lists never change under it. All four lists have fixed
// capacities made at construction; nothing here allocates after that. The
// -20123/-20124 announcements (queued) go through the real-time route on the
// audio thread.
class Arpeggiator : public ZEKMessageBroadcaster
{
public:
    // Indexes of the settings in the Arpeggiator config.
    enum Setting
    {
        patternSetting = 0,
        rateSetting = 1,
        syncSetting = 2,
        centerSetting = 3,
        noteLengthSetting = 4,
        shiftSetting = 5,
        swingSetting = 6,
        pushDragSetting = 7,
        enabledSetting = 8,
        modeSetting = 9,
        holdSetting = 10
    };

    // Pattern orders (the plain Mode value); 3 and 5 play nothing.
    enum Mode
    {
        asPlayed = 1,
        up = 2,
        down = 4,
        upDown = 6
    };

    static constexpr int heldCapacity = 256;
    static constexpr int patternCapacity = 256;
    static constexpr int soundingCapacity = 64;
    static constexpr int deferredCapacity = 256;

    // The step clock and the gate ages advance by this much per tick.
    static constexpr int tickIncrement = 128;

    explicit Arpeggiator (ZEKSynthesizerInterface* synthesizer);
    ~Arpeggiator() override;

    virtual void initialise();
    virtual void setParameterSource (ModuleConfig* source);

    // Locked. A note outside 0..127 is ignored, and so is a note-on when the
    // held list is full.
    virtual long noteOn (int channel, int note, float velocity);
    virtual long noteOff (int channel, int note);

    virtual void enabledChanged();
    virtual void reset (int mode);
    virtual void applyDeferredNoteOffs();
    virtual void setSampleRate (float rate);
    virtual void rebuildPattern();

    // Tempos that are not a positive number are ignored.
    virtual void setTempo (float bpm);

    // Called by the render once per slice, inside the slice guard.
    virtual void processTick();

    // The arpeggiator lock; the slice guard takes it after the MIDI processor
    // lock and before the engine lock.
    const RecursivePriorityMutex& getLock() const noexcept { return lock; }

    float getTempo() const noexcept { return tempo.load (std::memory_order_relaxed); }
    float getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    ModuleConfig* getParameterSource() const noexcept { return parameterSource; }

    // Read-outs of the state, taken under the lock.
    int getNumHeldNotes() const;
    ArpeggiatorNote getHeldNote (int index) const;
    int getNumPatternNotes() const;
    ArpeggiatorNote getPatternNote (int index) const;
    int getNumSoundingNotes() const;
    ArpeggiatorNote getSoundingNote (int index) const;
    int getNumDeferredNoteOffs() const;
    int getStepPosition() const;
    int64_t getStepClock() const;

protected:
    ZEKSynthesizerInterface* synthesizer = nullptr;   // not owned
    ModuleConfig* parameterSource = nullptr;          // not owned
    RecursivePriorityMutex lock;
    std::atomic<float> tempo { 120.0f };
    std::atomic<float> sampleRate { 88200.0f };

private:
    // The plain value of a setting; 0 without a source or for a value that is
    // not a number.
    float setting (int index) const noexcept;
    float normalisedSetting (int index) const noexcept;

    // Seconds per step for the Sync value and the normalised Rate.
    double stepPeriod (float sync, float rate) const noexcept;

    // The tick's parts, in the order it runs them.
    void followHold (float hold);
    void followEnabled (float enabled);
    void followMode (float modeValue);
    void startPattern();
    void stepWhenDue (double samplesPerStep, float swing, int octaveCount, int octaveSign, int mode);
    void releaseElapsedNotes (double gate);

    void play (const ArpeggiatorNote& entry, int octaveIndex, bool announce);
    void stopSoundingNow();
    void endOfPass (int octaveCount, int mode) noexcept;
    void removeNoteEverywhere (int note) noexcept;
    void announce (int32_t type, int channel, int note, float velocity);

    ArpeggiatorNoteList<heldCapacity> held;
    ArpeggiatorNoteList<patternCapacity> pattern;
    ArpeggiatorNoteList<soundingCapacity> sounding;
    ArpeggiatorNoteList<deferredCapacity> deferred;

    int stepPosition = 0;
    int64_t stepClock = 0;
    int restart = 0;
    int octaveCounter = 0;
    int direction = 1;
    int lastHold = -1;
    int octaveOffsets[9] = { -48, -36, -24, -12, 0, 12, 24, 36, 48 };
    double swingSign = 1.0;
    float lastEnabled = -1.0f;
    float lastMode = -1.0f;

    JUCE_DECLARE_NON_COPYABLE (Arpeggiator)
};
