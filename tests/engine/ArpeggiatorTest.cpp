#include "tests/engine/EngineTestSupport.h"

#include "engine/Arpeggiator.h"
#include "engine/SynthesizerSound.h"
#include "framework/ModuleConfig.h"
#include "framework/ZEKMessage.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arpeggiator_test
{
using enginetest::Engine;

namespace
{
constexpr int arpeggiatorModule = 93;

// Records every call the arpeggiator makes on the synthesizer, with the tick
// it came in, and passes it on to the built engine.
class RecordingSynthesizer final : public ZEKSynthesizer
{
public:
    struct Call
    {
        char kind;   // 'n' note on, 'f' note off with tail, 'k' note off without, 'a' all notes off (kill), 'c' clear mono stack
        int channel;
        int note;
        float velocity;
        int tick;
    };

    explicit RecordingSynthesizer (OrvaneSynthesizer& target) : engine (target) {}

    long noteOn (int channel, int note, float velocity) override
    {
        calls.push_back ({ 'n', channel, note, velocity, tick });
        return engine.noteOn (channel, note, velocity);
    }

    long noteOff (int channel, int note, bool allowTailOff) override
    {
        calls.push_back ({ allowTailOff ? 'f' : 'k', channel, note, 0.0f, tick });
        return engine.noteOff (channel, note, allowTailOff);
    }

    long allNotesOff (int channel, bool allowTailOff) override
    {
        calls.push_back ({ allowTailOff ? 'A' : 'a', channel, -1, 0.0f, tick });
        return engine.allNotesOff (channel, allowTailOff);
    }

    long clearMonoNoteStack() override
    {
        calls.push_back ({ 'c', 0, -1, 0.0f, tick });
        return engine.clearMonoNoteStack();
    }

    std::vector<Call> calls;
    int tick = -1;

private:
    OrvaneSynthesizer& engine;
};

// An arpeggiator of its own in front of a built engine, reading the engine's
// Arpeggiator config; ticks are driven by the test.
class ArpFixture
{
public:
    explicit ArpFixture (float rate = 96000.0f)
    {
        arp.initialise();
        arp.setParameterSource (engine->getCurrentSound()->getModuleConfig (1, 3));
        arp.setSampleRate (rate);
        arp.setTempo (120.0f);
    }

    // A setting through the catalogue's curve, as the parameter store writes it.
    void set (const char* name, float normalised) const { engine.parameter (arpeggiatorModule, name, normalised); }
    // A plain value as it is (the normalised value reads 0).
    void plain (const char* name, float value) const { engine.plain (arpeggiatorModule, name, value); }

    float plainValue (const char* name) const
    {
        return engine->getCurrentSound()->getModuleConfig (1, 3)->getValue (enginetest::parameterIndex (arpeggiatorModule, name));
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            recorder.tick = ticks++;
            arp.processTick();
        }
    }

    // Fast steps: synced 1/64 at a tempo where a step is shorter than a tick,
    // so every tick plays one step.
    void everyTick()
    {
        set ("Sync", 1.0f);
        set ("Rate", 1.0f);
        plain ("NoteLength", 0.5f);
        arp.setTempo (999.0f);
    }

    // Switched on in `mode` (normalised), after the first tick.
    void switchOn (float modeNormalised)
    {
        set ("Mode", modeNormalised);
        set ("Enabled", 1.0f);
        tick();
        recorder.calls.clear();
    }

    std::vector<RecordingSynthesizer::Call> callsOf (char kind) const
    {
        std::vector<RecordingSynthesizer::Call> out;
        for (const auto& c : recorder.calls)
            if (c.kind == kind)
                out.push_back (c);
        return out;
    }

    std::vector<int> playedNotes() const
    {
        std::vector<int> notes;
        for (const auto& c : callsOf ('n'))
            notes.push_back (c.note);
        return notes;
    }

    std::vector<int> playedTicks() const
    {
        std::vector<int> t;
        for (const auto& c : callsOf ('n'))
            t.push_back (c.tick);
        return t;
    }

    Engine engine;
    RecordingSynthesizer recorder { *engine };
    Arpeggiator arp { &recorder };
    int ticks = 0;
};

std::string join (const std::vector<int>& v)
{
    std::string s;
    for (int x : v)
        s += std::to_string (x) + " ";
    return s;
}

std::vector<int> firstOf (const std::vector<int>& v, std::size_t n)
{
    return std::vector<int> (v.begin(), v.begin() + static_cast<std::ptrdiff_t> (std::min (n, v.size())));
}
} // namespace

//==============================================================================
TEST (Arpeggiator, ModeSelectorValuesGiveTheFourPatternModes)
{
    ArpFixture f;
    const struct { float normalised; float mode; } cases[] = { { 0.0f, 1.0f }, { 1.0f / 3.0f, 2.0f }, { 2.0f / 3.0f, 4.0f }, { 1.0f, 6.0f } };
    for (const auto& c : cases)
    {
        f.set ("Mode", c.normalised);
        EXPECT_EQ (f.plainValue ("Mode"), c.mode) << c.normalised;
    }
}

namespace
{
struct SequenceRow
{
    const char* name;
    float mode;                // plain Mode
    float shift;               // plain Shift
    std::vector<int> keys;     // pressed in this order, channel 1
    std::vector<int> expected; // the first notes played
};

const std::vector<SequenceRow> sequenceRows = {
    { "as played", 1, 0, { 64, 60, 67 }, { 64, 60, 67, 64, 60, 67 } },
    { "up", 2, 0, { 64, 60, 67 }, { 60, 64, 67, 60, 64, 67 } },
    { "up/down turns with the top and bottom twice", 6, 0, { 64, 60, 67 }, { 60, 64, 67, 67, 64, 60, 60, 64, 67, 67 } },
    { "down plays up first, then down", 4, 0, { 64, 60, 67 }, { 60, 64, 67, 67, 64, 60, 67, 64, 60 } },
    { "up, Shift +2", 2, 2, { 60, 64 }, { 60, 64, 72, 76, 84, 88, 60, 64 } },
    { "up, Shift -1", 2, -1, { 60, 64 }, { 60, 64, 48, 52, 60, 64 } },
    { "down, Shift +1 falls from the top octave", 4, 1, { 60, 64 }, { 60, 64, 72, 76, 76, 72, 64, 60, 76, 72 } },
    { "mode 3 plays nothing", 3, 0, { 64, 60, 67 }, {} },
    { "mode 5 plays nothing", 5, 0, { 64, 60, 67 }, {} },
};
} // namespace

TEST (Arpeggiator, SequenceTable)
{
    for (const auto& row : sequenceRows)
    {
        SCOPED_TRACE (row.name);
        ArpFixture f;
        f.everyTick();
        f.set ("Enabled", 1.0f);
        f.plain ("Mode", row.mode);
        f.plain ("Shift", row.shift);
        f.tick();
        f.recorder.calls.clear();

        for (int key : row.keys)
            f.arp.noteOn (1, key, 0.8f);
        f.tick (static_cast<int> (row.expected.size()) + 4);

        EXPECT_EQ (firstOf (f.playedNotes(), row.expected.size()), row.expected) << join (f.playedNotes());
        if (row.expected.empty())
        {
            EXPECT_TRUE (f.playedNotes().empty()) << join (f.playedNotes());
        }
    }
}

TEST (Arpeggiator, ModeThreeFreezesTheStepClock)
{
    ArpFixture f;
    f.everyTick();
    f.switchOn (0.0f);
    f.arp.noteOn (1, 60, 0.8f);
    f.tick (3);
    ASSERT_FALSE (f.playedNotes().empty());

    // Entering mode 3 rebuilds the pattern (empty), which stops what sounds.
    f.plain ("Mode", 3.0f);
    f.tick();
    EXPECT_EQ (f.arp.getNumSoundingNotes(), 0);
    EXPECT_EQ (f.arp.getNumPatternNotes(), 0);

    const auto clock = f.arp.getStepClock();
    f.recorder.calls.clear();
    f.tick (50);
    EXPECT_EQ (f.arp.getStepClock(), clock);
    EXPECT_TRUE (f.recorder.calls.empty());

    // Mode 5 plays nothing either, but its clock runs.
    f.plain ("Mode", 5.0f);
    f.tick (50);
    EXPECT_GT (f.arp.getStepClock(), clock);
    EXPECT_TRUE (f.callsOf ('n').empty());
}

TEST (Arpeggiator, ANoteHeldTwiceStandsOnceOrTwiceByModeAndOneReleaseRemovesBoth)
{
    const struct { float mode; int patternSize; } cases[] = { { 0.0f, 3 }, { 1.0f / 3.0f, 2 }, { 2.0f / 3.0f, 2 }, { 1.0f, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        ArpFixture f;
        f.switchOn (c.mode);
        f.arp.noteOn (1, 60, 0.5f);
        f.arp.noteOn (2, 60, 0.6f);
        f.arp.noteOn (1, 64, 0.7f);
        ASSERT_EQ (f.arp.getNumPatternNotes(), c.patternSize);

        // Among equal note numbers the key pressed last stands in the pattern.
        if (c.patternSize == 2)
        {
            EXPECT_EQ (f.arp.getPatternNote (0).channel, 2);
        }

        f.arp.noteOff (1, 60);
        EXPECT_EQ (f.arp.getNumHeldNotes(), 1);
        ASSERT_EQ (f.arp.getNumPatternNotes(), 1);
        EXPECT_EQ (f.arp.getPatternNote (0).note, 64);
    }
}

TEST (Arpeggiator, OffPassesNotesStraightThrough)
{
    ArpFixture f;
    f.set ("Enabled", 0.0f);
    f.tick();
    f.recorder.calls.clear();

    f.arp.noteOn (3, 60, 0.5f);
    EXPECT_EQ (f.arp.getNumHeldNotes(), 1);
    f.arp.noteOff (3, 60);
    EXPECT_EQ (f.arp.getNumHeldNotes(), 0);
    f.arp.noteOn (1, 128, 0.5f);   // outside 0..127: ignored
    f.arp.noteOn (1, -1, 0.5f);
    f.tick (20);

    ASSERT_EQ (f.recorder.calls.size(), 2u);
    EXPECT_EQ (f.recorder.calls[0].kind, 'n');
    EXPECT_EQ (f.recorder.calls[0].channel, 3);
    EXPECT_EQ (f.recorder.calls[0].note, 60);
    EXPECT_EQ (f.recorder.calls[0].velocity, 0.5f);
    EXPECT_EQ (f.recorder.calls[1].kind, 'f');
    EXPECT_EQ (f.recorder.calls[1].note, 60);
}

TEST (Arpeggiator, FirstTickAfterInitialiseRunsTheEnableChange)
{
    ArpFixture f;
    f.set ("Enabled", 0.0f);
    f.arp.noteOn (1, 60, 0.5f);   // passes straight through, then the first tick forgets it
    f.tick();

    bool killedAll = false;
    for (const auto& c : f.recorder.calls)
        killedAll = killedAll || c.kind == 'a';
    EXPECT_TRUE (killedAll);
    EXPECT_EQ (f.arp.getNumHeldNotes(), 0);
}

TEST (Arpeggiator, SwitchingOnWithKeysHeldStopsThemAndStartsThePatternInTheSameTick)
{
    ArpFixture f;
    f.everyTick();
    f.set ("Enabled", 0.0f);
    f.set ("Mode", 0.0f);
    f.tick();
    f.arp.noteOn (1, 60, 0.5f);
    f.arp.noteOn (1, 64, 0.5f);
    f.recorder.calls.clear();

    f.set ("Enabled", 1.0f);
    f.tick();

    // The plain notes are stopped at once, then the pattern's first note starts.
    const auto& calls = f.recorder.calls;
    const auto started = f.callsOf ('n');
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started[0].note, 60);
    bool killed60 = false, killed64 = false, killedAll = false;
    for (const auto& call : calls)
    {
        if (call.kind == 'n')
            break;
        killedAll = killedAll || call.kind == 'a';
        killed60 = killed60 || (call.kind == 'k' && call.note == 60);
        killed64 = killed64 || (call.kind == 'k' && call.note == 64);
    }
    EXPECT_TRUE (killedAll && killed60 && killed64);
    EXPECT_EQ (f.arp.getNumHeldNotes(), 2);

    // Switching off stops everything at once and forgets the keys.
    f.tick (3);
    f.recorder.calls.clear();
    f.set ("Enabled", 0.0f);
    f.tick();
    EXPECT_FALSE (f.callsOf ('a').empty());
    EXPECT_TRUE (f.callsOf ('n').empty());
    EXPECT_EQ (f.arp.getNumHeldNotes(), 0);
    EXPECT_EQ (f.arp.getNumSoundingNotes(), 0);
    f.tick (20);
    EXPECT_TRUE (f.callsOf ('n').empty());
}

TEST (Arpeggiator, HoldKeepsThePatternUntilItIsReleased)
{
    // Any non-zero Hold holds, and its return to 0 applies the releases at
    // that tick, 0.7 as well as 1.
    for (float hold : { 1.0f, 0.7f })
    {
        SCOPED_TRACE (hold);
        ArpFixture f;
        f.everyTick();
        f.set ("Hold", hold);
        f.switchOn (1.0f / 3.0f);

        f.arp.noteOn (1, 60, 0.5f);
        f.arp.noteOn (1, 64, 0.5f);
        f.tick (2);
        f.arp.noteOff (1, 60);
        f.arp.noteOff (1, 64);
        EXPECT_EQ (f.arp.getNumDeferredNoteOffs(), 2);
        EXPECT_EQ (f.arp.getNumPatternNotes(), 2);

        f.recorder.calls.clear();
        f.tick (4);
        EXPECT_EQ (f.callsOf ('n').size(), 4u);   // still playing

        f.set ("Hold", 0.0f);
        f.recorder.calls.clear();
        f.tick();
        EXPECT_EQ (f.arp.getNumHeldNotes(), 0);
        EXPECT_EQ (f.arp.getNumPatternNotes(), 0);
        EXPECT_EQ (f.arp.getNumDeferredNoteOffs(), 0);
        EXPECT_TRUE (f.callsOf ('n').empty());
        f.tick (10);
        EXPECT_TRUE (f.callsOf ('n').empty());
    }
}

TEST (Arpeggiator, AReleasedKeyEndsThePassInsteadOfReadingBeyondThePattern)
{
    // Keys 60, 64, 67; 67 goes while the step position points at it. The
    // list keeps a stale 67 behind its end: it must never sound.
    const struct { float mode; int expected; } cases[] = { { 1.0f / 3.0f, 60 }, { 2.0f / 3.0f, 64 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        ArpFixture f;
        f.everyTick();
        f.switchOn (c.mode);

        f.arp.noteOn (1, 60, 0.5f);
        f.arp.noteOn (1, 64, 0.5f);
        f.tick();                       // restart: 60
        f.arp.noteOn (1, 67, 0.5f);
        f.tick();                       // 64, step position 2
        ASSERT_EQ (f.playedNotes(), (std::vector<int> { 60, 64 }));
        ASSERT_EQ (f.arp.getStepPosition(), 2);

        f.arp.noteOff (1, 67);
        f.tick();
        EXPECT_EQ (f.playedNotes().back(), c.expected);

        f.tick (10);
        for (int note : f.playedNotes())
            EXPECT_NE (note, 67);
    }
}

TEST (Arpeggiator, CapacityLimits)
{
    {
        SCOPED_TRACE ("held");
        ArpFixture f;
        f.set ("Enabled", 0.0f);
        f.tick();
        f.recorder.calls.clear();
        for (int i = 0; i < Arpeggiator::heldCapacity; ++i)
            f.arp.noteOn (1 + i / 128, i % 128, 0.5f);
        f.arp.noteOn (5, 1, 0.5f);   // beyond the capacity: ignored
        EXPECT_EQ (f.arp.getNumHeldNotes(), Arpeggiator::heldCapacity);
        EXPECT_EQ (f.callsOf ('n').size(), static_cast<std::size_t> (Arpeggiator::heldCapacity));
    }

    {
        SCOPED_TRACE ("sounding");
        ArpFixture f;
        f.everyTick();
        f.plain ("NoteLength", 1000.0f);   // the gate never ends a note here
        f.switchOn (1.0f / 3.0f);
        for (int key = 0; key < 100; ++key)
            f.arp.noteOn (1, key, 0.5f);
        f.tick (Arpeggiator::soundingCapacity + 6);

        EXPECT_EQ (f.arp.getNumSoundingNotes(), Arpeggiator::soundingCapacity);
        const auto played = f.playedNotes();
        const auto released = f.callsOf ('f');
        ASSERT_EQ (released.size(), 6u);
        for (std::size_t i = 0; i < released.size(); ++i)
            EXPECT_EQ (released[i].note, played[i]);   // the oldest goes first

        // Each release comes right before the note that needed the room.
        const auto& calls = f.recorder.calls;
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].kind == 'f')
            {
                ASSERT_TRUE (i + 1 < calls.size() && calls[i + 1].kind == 'n');
            }
        }
    }

    {
        SCOPED_TRACE ("deferred");
        ArpFixture f;
        f.set ("Hold", 1.0f);
        f.switchOn (1.0f / 3.0f);
        for (int key = 0; key < 10; ++key)
            f.arp.noteOn (1, key, 0.5f);
        for (int i = 0; i < Arpeggiator::deferredCapacity; ++i)
            f.arp.noteOff (1, 100);
        EXPECT_EQ (f.arp.getNumDeferredNoteOffs(), Arpeggiator::deferredCapacity);

        f.arp.noteOff (1, 5);   // no room: takes effect at once
        EXPECT_EQ (f.arp.getNumHeldNotes(), 9);
        EXPECT_EQ (f.arp.getNumPatternNotes(), 9);
        EXPECT_EQ (f.arp.getNumDeferredNoteOffs(), Arpeggiator::deferredCapacity);
    }
}

//==============================================================================
// Timing: the step clock and the gate ages grow by 128 per tick of 32 device
// samples (64 engine samples), so a step lasts P/2 and a gate G/(2R) of real
// time. Stored sounds rely on it.

namespace
{
std::vector<int> intervals (const std::vector<int>& ticks)
{
    std::vector<int> out;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        out.push_back (ticks[i] - ticks[i - 1]);
    return out;
}
} // namespace

TEST (ArpeggiatorTiming, SyncedSixteenthAt120BpmStepsEvery15_625Milliseconds)
{
    ArpFixture f (96000.0f);
    f.set ("Sync", 1.0f);
    f.set ("Rate", 0.7f);
    f.switchOn (0.0f);
    f.arp.noteOn (1, 60, 0.5f);
    f.tick (1501);

    const auto ticks = f.playedTicks();
    ASSERT_GE (ticks.size(), 65u);
    for (int gap : intervals (ticks))
        EXPECT_TRUE (gap == 23 || gap == 24) << gap;

    // 64 steps of 3000 engine samples: 1500 ticks, 23.4375 ticks a step.
    const double meanTicks = (ticks[64] - ticks[0]) / 64.0;
    EXPECT_DOUBLE_EQ (meanTicks, 23.4375);
    EXPECT_DOUBLE_EQ (meanTicks * 32.0 / 48000.0, 0.015625);
}

TEST (ArpeggiatorTiming, FreeRateRunsFromFiftyMillisecondsToTenSeconds)
{
    {
        ArpFixture f (96000.0f);
        f.set ("Sync", 0.0f);
        f.set ("Rate", 1.0f);
        f.switchOn (0.0f);
        f.arp.noteOn (1, 60, 0.5f);
        f.tick (2401);

        const auto ticks = f.playedTicks();
        ASSERT_GE (ticks.size(), 65u);
        for (int gap : intervals (ticks))
            EXPECT_TRUE (gap == 37 || gap == 38) << gap;
        EXPECT_DOUBLE_EQ ((ticks[64] - ticks[0]) / 64.0, 37.5);   // 25 ms
    }
    {
        ArpFixture f (96000.0f);
        f.set ("Sync", 0.0f);
        f.set ("Rate", 0.0f);
        f.switchOn (0.0f);
        f.arp.noteOn (1, 60, 0.5f);
        f.tick (15001);

        // P = 10 s: 960000 engine samples, 7500 ticks (5 s of real time).
        EXPECT_EQ (intervals (f.playedTicks()), (std::vector<int> { 7500, 7500 }));
    }
}

TEST (ArpeggiatorTiming, GateOfHalfAQuarterSecondStepEndsAfter87Ticks)
{
    ArpFixture f (88200.0f);
    f.set ("Sync", 1.0f);
    f.set ("Rate", 0.15f);   // 1/2 beat: P = 0.25 s at 120 BPM
    f.plain ("NoteLength", 0.5f);
    f.switchOn (0.0f);
    f.arp.noteOn (1, 60, 0.5f);
    f.tick (120);

    const auto on = f.callsOf ('n');
    const auto off = f.callsOf ('f');
    ASSERT_EQ (on.size(), 1u);
    ASSERT_EQ (off.size(), 1u);
    EXPECT_EQ (off[0].note, 60);
    EXPECT_EQ (off[0].tick - on[0].tick, 87);
}

TEST (ArpeggiatorTiming, AtMostOneStepPerTick)
{
    ArpFixture f;
    f.everyTick();   // a step is 90 samples, shorter than a tick's 128
    f.switchOn (1.0f / 3.0f);
    f.arp.noteOn (1, 60, 0.5f);
    f.arp.noteOn (1, 64, 0.5f);
    f.arp.noteOn (1, 67, 0.5f);
    f.tick (200);

    std::vector<int> perTick (static_cast<std::size_t> (f.ticks), 0);
    for (int t : f.playedTicks())
        ++perTick[static_cast<std::size_t> (t)];
    for (std::size_t t = 2; t < perTick.size(); ++t)
        EXPECT_EQ (perTick[t], 1) << "tick " << t;
}

TEST (ArpeggiatorTiming, SwingMovesEverySecondStepAndTheRestartIsNotAnnounced)
{
    for (float swing : { 0.5f, -0.5f, 0.0f })
    {
        SCOPED_TRACE (swing);
        ArpFixture f (96000.0f);
        testsupport::RecordingListener announcements;
        f.arp.addListener (&announcements);

        f.set ("Sync", 1.0f);
        f.set ("Rate", 0.7f);   // S = 3000 engine samples
        f.plain ("Swing", swing);
        f.switchOn (0.0f);
        f.arp.noteOn (1, 60, 0.8f);
        const int pressed = f.ticks;
        f.tick (300);

        const auto ticks = f.playedTicks();
        ASSERT_GE (ticks.size(), 10u);
        EXPECT_EQ (ticks[0], pressed);   // at once
        for (std::size_t j = 1; j < 10; ++j)
        {
            const double late = (j % 2 == 0) ? 0.75 * swing * 3000.0 : 0.0;
            const int expected = pressed + static_cast<int> (std::ceil ((3000.0 * static_cast<double> (j) + late) / 128.0));
            EXPECT_EQ (ticks[j], expected) << "step " << j;
        }

        testsupport::drainMessages();
        const auto received = announcements.received();
        std::size_t ons = 0;
        for (const auto& r : received)
        {
            if (r.data.type != ZEKMessageType::msgArpeggiatorNoteOn)
                continue;
            ++ons;
            EXPECT_EQ (r.data.intParam1, 1);
            EXPECT_EQ (r.data.intParam2, 60);
            EXPECT_FLOAT_EQ (r.data.floatParam1, 0.8f);
        }
        EXPECT_EQ (ons, ticks.size() - 1);
        f.arp.removeListener (&announcements);
    }
}

TEST (Arpeggiator, AChordWithinOneSliceStartsFromItsFirstStepAndOctave)
{
    // While no key is held the octave counter and the step clock run on; the
    // chord's first keys arrive before the next tick and must restart both.
    ArpFixture f;
    f.everyTick();
    f.plain ("Shift", 2.0f);
    f.switchOn (1.0f / 3.0f);
    f.tick (7);

    testsupport::RecordingListener announcements;
    f.arp.addListener (&announcements);
    f.arp.noteOn (1, 64, 0.5f);
    f.arp.noteOn (1, 60, 0.5f);
    f.arp.noteOn (1, 67, 0.5f);
    f.tick (6);

    EXPECT_EQ (f.playedNotes(), (std::vector<int> { 60, 64, 67, 72, 76, 79 }));
    testsupport::drainMessages();
    std::size_t ons = 0;
    for (const auto& r : announcements.received())
        ons += r.data.type == ZEKMessageType::msgArpeggiatorNoteOn ? 1 : 0;
    EXPECT_EQ (ons, 5u);   // the restart's note is not announced
    f.arp.removeListener (&announcements);
}
} // namespace arpeggiator_test
