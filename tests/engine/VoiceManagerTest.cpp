/*
 * Checks the generic voice manager in two ways. Table-driven scenarios feed note events into a
 * full engine and compare each note voice's note, start order and keyboard-follow state, the free
 * voices, the mono stack and the program voice's gate with expected rows. Separate tests cover the
 * pitch wheel, note clamping, the mono stack's capacity and extreme settings. A second group swaps
 * in recording voices and a recording arpeggiator that append each call to a shared log, so the
 * order and count of calls can be compared exactly.
 */
#include "tests/engine/EngineTestSupport.h"

#include "engine/Arpeggiator.h"
#include "engine/SynthesizerSound.h"
#include "engine/ZEKSynthesizer.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleNames.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voice_manager_test
{
using enginetest::Engine;

namespace
{
// Compared with != and exact equality, so only the gate, velocity and programGate columns may hold
// it; note, startOrder and kfNote are always checked.
constexpr float any = -99.0f;   // "not checked" in the tables below

struct Event
{
    // Each 'r' renders one 32-sample slice, so time passes only where a scenario places one.
    char kind;   // 'n' note on, 'f' note off with tail, 'k' note off without tail, 'a' all notes off, 'r' render a slice
    int note = 0;
    // Events that give no velocity play at 0.5, which is why many expected rows read 0.5.
    float velocity = 0.5f;
};

struct VoiceState
{
    int voice;
    int note;          // VoiceBase::note (-1 free)
    // Counts note starts across the engine: with polyphony 4 the six notes 60 to 65 get 1 to 6,
    // and 64 and 65 take voices 0 and 1, the two oldest.
    int startOrder;
    int kfNote;        // keyboard follow note number
    // Gate values seen in the table: 1 key down, 2 a legato glide, 3 stopped with tail-off, 4
    // stopped without.
    float gate;
    float velocity;
};

struct Scenario
{
    const char* name;
    float polyphony;
    int unison;
    float legato;
    std::vector<Event> events;
    std::vector<VoiceState> voices;
    // Voices from this index + 1 up to 31 must have note -1 and startOrder 0.
    int lastBusyVoice;             // voices above it must be free
    // Expected stack contents, oldest first, read by index from 0.
    std::vector<int> monoStack;
    float programGate;             // gate of the program voice's keyboard follow
};

// A kind outside the listed letters fails the test at once, so a typo in a table cannot pass
// silently.
void runEvents (Engine& engine, const std::vector<Event>& events)
{
    for (const auto& e : events)
    {
        switch (e.kind)
        {
            case 'n': engine->noteOn (1, e.note, e.velocity); break;
            case 'f': engine->noteOff (1, e.note, true); break;
            case 'k': engine->noteOff (1, e.note, false); break;
            // Sends all-notes-off for channel 0 with tail-off; the scenario using it expects the
            // mono stack and the program voice's gate to be kept.
            case 'a': engine->allNotesOff (0, true); break;
            case 'r': engine.render (32); break;
            default: FAIL() << "unknown event";
        }
    }
}

// Note voice search, stealing, unison and the mono stack, checked on the
// state each note voice and the program voice hold afterwards.
const std::vector<Scenario> scenarios = {
    { "polyphony 4, six notes steal the oldest voices", 4.0f, 1, 0.0f,
      { { 'n', 60 }, { 'n', 61 }, { 'n', 62 }, { 'n', 63 }, { 'n', 64, 0.9f }, { 'n', 65, 0.3f } },
      { { 0, 64, 5, 64, 1.0f, 0.9f }, { 1, 65, 6, 65, 1.0f, 0.3f }, { 2, 62, 3, 62, 1.0f, 0.5f }, { 3, 63, 4, 63, 1.0f, 0.5f } },
      3, {}, 1.0f },

    { "a freed voice is the lowest free index", 8.0f, 1, 0.0f,
      { { 'n', 60 }, { 'n', 61 }, { 'n', 62 }, { 'f', 61 }, { 'r' }, { 'n', 70 } },
      { { 0, 60, 1, 60, any, any }, { 1, 70, 4, 70, any, any }, { 2, 62, 3, 62, any, any } },
      2, {}, any },

    { "unison 3 starts three voices in a row", 8.0f, 3, 0.0f,
      { { 'n', 60, 0.7f } },
      { { 0, 60, 1, 60, 1.0f, 0.7f }, { 1, 60, 2, 60, 1.0f, 0.7f }, { 2, 60, 3, 60, 1.0f, 0.7f } },
      2, {}, 1.0f },

    { "unison 3 note-off stops all three", 8.0f, 3, 0.0f,
      { { 'n', 60 }, { 'f', 60 } },
      { { 0, 60, 1, 60, 3.0f, any }, { 1, 60, 2, 60, 3.0f, any }, { 2, 60, 3, 60, 3.0f, any } },
      2, {}, 3.0f },

    { "mono legato: first key starts voice 0", 1.0f, 1, 1.0f,
      { { 'n', 60, 0.8f } },
      { { 0, 60, 1, 60, 1.0f, 0.8f } }, 0, { 60 }, 1.0f },

    { "mono legato: second key glides", 1.0f, 1, 1.0f,
      { { 'n', 60, 0.8f }, { 'n', 62, 0.6f } },
      { { 0, 60, 1, 62, 2.0f, 1.0f } }, 0, { 60, 62 }, 1.0f },

    { "mono legato: releasing the top key glides back", 1.0f, 1, 1.0f,
      { { 'n', 60, 0.8f }, { 'n', 62, 0.6f }, { 'f', 62 } },
      { { 0, 60, 1, 60, 2.0f, 1.0f } }, 0, { 60 }, 1.0f },

    { "mono legato: releasing the last key stops voice 0", 1.0f, 1, 1.0f,
      { { 'n', 60, 0.8f }, { 'n', 62, 0.6f }, { 'f', 62 }, { 'f', 60 } },
      { { 0, 60, 1, 60, 3.0f, 1.0f } }, 0, {}, 1.0f },

    { "mono retrigger: second key restarts", 1.0f, 1, 0.0f,
      { { 'n', 60, 0.8f }, { 'n', 62, 0.6f } },
      { { 0, 60, 1, 62, 1.0f, 1.0f } }, 0, { 60, 62 }, 1.0f },

    { "mono retrigger: release restarts the held key", 1.0f, 1, 0.0f,
      { { 'n', 60, 0.8f }, { 'n', 62, 0.6f }, { 'f', 62 } },
      { { 0, 60, 1, 60, 1.0f, 1.0f } }, 0, { 60 }, 1.0f },

    { "mono: A released before B keeps B sounding", 1.0f, 1, 1.0f,
      { { 'n', 60 }, { 'n', 62 }, { 'f', 60 } },
      { { 0, 60, 1, 62, 2.0f, 1.0f } }, 0, { 62 }, 1.0f },

    { "mono: then releasing B stops voice 0", 1.0f, 1, 1.0f,
      { { 'n', 60 }, { 'n', 62 }, { 'f', 60 }, { 'k', 62 } },
      { { 0, 60, 1, 62, 4.0f, 1.0f } }, 0, {}, 1.0f },

    { "mono with unison 3 pushes the key once", 1.0f, 3, 0.0f,
      { { 'n', 60, 0.7f } },
      { { 0, 60, 3, 60, 1.0f, 0.7f } }, 0, { 60 }, 1.0f },

    { "mono with unison 3: the release stops the note", 1.0f, 3, 0.0f,
      { { 'n', 60, 0.7f }, { 'f', 60 } },
      { { 0, 60, 3, 60, 3.0f, 0.7f } }, 0, {}, 1.0f },

    { "mono: note-off of a key not held changes nothing", 1.0f, 1, 0.0f,
      { { 'n', 60 }, { 'f', 67 } },
      { { 0, 60, 1, 60, 1.0f, 0.5f } }, 0, { 60 }, 1.0f },

    { "poly: note-off of a stolen key stops nothing", 2.0f, 1, 0.0f,
      { { 'n', 60 }, { 'n', 61 }, { 'n', 62, 0.4f }, { 'f', 60 } },
      { { 0, 62, 3, 62, 1.0f, 0.4f }, { 1, 61, 2, 61, 1.0f, 0.5f } }, 1, {}, 1.0f },

    { "all notes off leaves the program voice and the mono stack", 1.0f, 1, 1.0f,
      { { 'n', 60 }, { 'n', 62 }, { 'a' } },
      { { 0, 60, 1, 62, 3.0f, 1.0f } }, 0, { 60, 62 }, 1.0f },

    { "stop with tail-off writes gate 3, without gate 4", 8.0f, 1, 0.0f,
      { { 'n', 60 }, { 'n', 61 }, { 'f', 60 }, { 'k', 61 } },
      { { 0, 60, 1, 60, 3.0f, any }, { 1, 61, 2, 61, 4.0f, any } }, 1, {}, 4.0f },
};
} // namespace

class VoiceManagerScenario : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (VoiceManagerScenario, VoicesEndInTheExpectedState)
{
    const auto& s = GetParam();
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, s.polyphony);
    engine.setting (ZEKSynthesizer::numUnisonVoices, static_cast<float> (s.unison));
    // Legato 1 glides in mono mode (gate 2) and 0 retriggers (gate 1); these are the only values
    // the table uses.
    engine.setting (ZEKSynthesizer::monoModeLegato, s.legato);

    runEvents (engine, s.events);

    for (const auto& expected : s.voices)
    {
        auto* voice = engine.voice (expected.voice);
        const auto kf = voice->getKeyboardFollowState();
        SCOPED_TRACE ("voice " + std::to_string (expected.voice));
        EXPECT_EQ (voice->note, expected.note);
        EXPECT_EQ (voice->startOrder, expected.startOrder);
        EXPECT_EQ (kf.noteNumber, expected.kfNote);
        if (expected.gate != any)
        {
            EXPECT_EQ (kf.gate, expected.gate);
        }
        if (expected.velocity != any)
        {
            EXPECT_FLOAT_EQ (kf.velocity, expected.velocity);
        }
    }

    // Assumes 32 note voices, the same count the other tests loop over.
    for (int v = s.lastBusyVoice + 1; v < 32; ++v)
    {
        EXPECT_EQ (engine.voice (v)->note, -1) << "voice " << v;
        EXPECT_EQ (engine.voice (v)->startOrder, 0) << "voice " << v;
    }

    // The size is asserted first so that the per-index reads below never go past the stack.
    ASSERT_EQ (engine->getMonoStackSize(), static_cast<int> (s.monoStack.size()));
    for (int i = 0; i < static_cast<int> (s.monoStack.size()); ++i)
        EXPECT_EQ (engine->getMonoStackNote (i), s.monoStack[static_cast<std::size_t> (i)]);

    if (s.programGate != any)
    {
        EXPECT_EQ (engine.programVoice()->getKeyboardFollowState().gate, s.programGate);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, VoiceManagerScenario, ::testing::ValuesIn (scenarios),
                          [] (const auto& info)
                          {
                              // Test names may only hold letters, digits and underscores, so
                              // spaces, colons and commas in the scenario names are replaced with
                              // underscores.
                              std::string name = info.param.name;
                              for (auto& c : name)
                                  if (! std::isalnum (static_cast<unsigned char> (c)))
                                      c = '_';
                              return name;
                          });

TEST (VoiceManager, PitchWheelReachesEveryVoiceInWheelUnits)
{
    // Positions are (value / 8192 - 1) / 48: 0 gives -1/48, 8192 gives 0, and 16383 gives about
    // 0.0208307, just below +1/48.
    const struct { int value; float position; } cases[] = {
        { 0, -1.0f / 48.0f },
        { 8192, 0.0f },
        { 16383, (16383.0f / 8192.0f - 1.0f) / 48.0f },
    };

    Engine engine;
    for (const auto& c : cases)
    {
        // The wheel is sent on channel 5 while notes use channel 1; every voice must still take
        // the position.
        engine->pitchWheel (5, c.value);
        for (int v = 0; v < 32; ++v)
            EXPECT_NEAR (engine.voice (v)->getKeyboardFollowState().pitchWheelPosition, c.position, 1e-7f)
                << "value " << c.value << " voice " << v;
        EXPECT_NEAR (engine.programVoice()->getKeyboardFollowState().pitchWheelPosition, c.position, 1e-7f);
    }
}

TEST (VoiceManager, NoteNumbersAreClampedAtTheVoice)
{
    const struct { int note; int expected; } cases[] = { { 200, 127 }, { -5, 0 }, { 64, 64 } };

    Engine engine;
    for (const auto& c : cases)
    {
        // 200 must clamp to 127 and -5 to 0, in a note voice with the engine's sound and in the
        // program voice with no sound at all.
        engine.voice (3)->startNote (c.note, engine->getCurrentSound(), 0.5f);
        EXPECT_EQ (engine.voice (3)->getKeyboardFollowState().noteNumber, c.expected);
        EXPECT_TRUE (engine.voice (3)->isKeyDown());
        engine.programVoice()->startNote (c.note, nullptr, 0.5f);
        EXPECT_EQ (engine.programVoice()->getKeyboardFollowState().noteNumber, c.expected);
    }

    // A legato note must leave the key held and set the gate to 2, the same legato gate the mono
    // scenarios expect.
    engine.voice (3)->legatoNote (70, 2, 1.0f);
    EXPECT_EQ (engine.voice (3)->getKeyboardFollowState().gate, 2.0f);
    EXPECT_TRUE (engine.voice (3)->isKeyDown());
}

TEST (VoiceManager, MonoStackHoldsAtMost256Keys)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, 1.0f);
    // 300 pushes cycle through all 128 keys; only the first 256 are kept.
    for (int i = 0; i < 300; ++i)
        engine->noteOn (1, i % 128, 0.5f);

    EXPECT_EQ (engine->getMonoStackSize(), ZEKSynthesizer::monoStackCapacity);
    // Index 255 holds the 256th key pushed, 255 % 128 = 127; the 44 pushes after it are ignored
    // rather than replacing older keys.
    EXPECT_EQ (engine->getMonoStackNote (255), 255 % 128);

    engine->clearMonoNoteStack();
    EXPECT_EQ (engine->getMonoStackSize(), 0);
}

TEST (VoiceManager, FreshEngineStartsNoNoteVoice)
{
    // Every config value is 0 after the build, "VoicePolyphony" included: a
    // note reaches the program voice only.
    Engine engine;
    engine->noteOn (1, 60, 0.5f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ (engine.voice (v)->note, -1);
    EXPECT_EQ (engine.programVoice()->getKeyboardFollowState().noteNumber, 60);
    EXPECT_EQ (engine.programVoice()->getKeyboardFollowState().gate, 1.0f);
}

TEST (VoiceManager, ExtremeSettingsStayWithinTheVoices)
{
    Engine engine;
    engine.setting (ZEKSynthesizer::voicePolyphony, 1.0e9f);
    engine.setting (ZEKSynthesizer::numUnisonVoices, 1.0e9f);
    // 1e9 unison voices clamps to the 32 note voices, so one note fills every voice below.
    EXPECT_EQ (engine->getNumUnisonVoices(), 32);

    engine->noteOn (1, 60, 0.5f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ (engine.voice (v)->note, 60);

    // NaN must give 0 unison voices, not a value taken from an undefined conversion.
    engine.setting (ZEKSynthesizer::numUnisonVoices, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (engine->getNumUnisonVoices(), 0);
}

//==============================================================================
// The call order and count of the voice manager, seen through voices that
// record every call made on them.
namespace
{
// Null outside the VoiceManagerCalls fixture, so recording voices used without it log nothing.
std::vector<std::string>* callLog = nullptr;

void logCall (const std::string& entry)
{
    if (callLog != nullptr)
        callLog->push_back (entry);
}

// Its role depends on the name: a leading 'v' marks a note voice, anything else (here "p") the
// program voice. The key-down flag follows start and stop only; legato leaves it unchanged.
class RecordingVoice final : public VoiceBase
{
public:
    RecordingVoice (int kind, std::string voiceName) : name (std::move (voiceName)) { voiceKind = kind; }

    bool isKeyDown() const override { return keyDown; }
    // Only note voices accept a sound, and only a non-null one, so the program voice is never a
    // candidate when a note voice is searched for.
    bool canPlaySound (SynthesizerSoundBase* s) override { return isNote() && s != nullptr; }

    long startNote (int n, SynthesizerSoundBase*, float) override
    {
        keyDown = true;
        logCall (name + " start " + std::to_string (n));
        return 0;
    }

    long stopNote (bool tail) override
    {
        keyDown = false;
        logCall (name + (tail ? " stop" : " kill"));
        return 0;
    }

    long legatoNote (int n, int mode, float) override
    {
        logCall (name + " legato " + std::to_string (n) + " " + std::to_string (mode));
        return 0;
    }

    long pitchWheelMoved (int) override
    {
        logCall (name + " wheel");
        return 0;
    }

    // Renders nothing; these tests look only at the calls the voice manager makes.
    long renderBlock (BusTable&, BusTable*) override { return 0; }

protected:
    int getProgramType() const noexcept override { return isNote() ? 0 : 1; }

private:
    bool isNote() const noexcept { return name[0] == 'v'; }

    std::string name;
    bool keyDown = false;
};

// Reads polyphony through the callback at the moment of each call, so the log shows whether a
// reset came before or after the new value was stored.
class RecordingArpeggiator final : public Arpeggiator
{
public:
    RecordingArpeggiator (ZEKSynthesizerInterface* s, std::function<float()> readPolyphony)
        : Arpeggiator (s), polyphony (std::move (readPolyphony))
    {
    }

    void reset (int mode) override { logCall ("arp reset " + std::to_string (mode) + " at " + std::to_string (polyphony())); }
    void enabledChanged() override { logCall ("arp enabled at " + std::to_string (polyphony())); }

private:
    std::function<float()> polyphony;
};

// The generic voice manager with 32 recording note voices, a recording
// program voice, the product sound's global configs and a recording arpeggiator.
class RecordingSynthesizer final : public ZEKSynthesizer
{
public:
    // Builds configs for module ids 92 and 93 as program type 3, at indices 0 and 1, and adds them
    // to the sound; the identifiers stay in the owned array so they live as long as the
    // synthesizer. The program voice is added before the 32 note voices.
    RecordingSynthesizer()
    {
        auto* sound = new OrvaneSynthesizerSound();
        for (int id : { 92, 93 })
        {
            auto identifier = std::unique_ptr<ModuleIdentifierBase> (createModuleIdentifier (getModuleTypeOfModuleId (id)));
            identifier->moduleId = id;
            identifier->programType = 3;
            identifier->indexInProgram = id - 92;
            sound->addModuleConfig (createModuleConfig (identifier->moduleType, identifier.get()), 3);
            identifiers.add (identifier.release());
        }
        sounds.add (sound);

        // The lambda captures this, so the arpeggiator reads the setting from this synthesizer
        // each time it logs.
        arpeggiator = std::make_unique<RecordingArpeggiator> (this, [this] { return getSetting (voicePolyphony); });

        addVoice (new RecordingVoice (VoiceKind::program, "p"));
        for (int v = 0; v < 32; ++v)
            addVoice (new RecordingVoice (VoiceKind::note, "v" + std::to_string (v)));

        setModelConfig (sound);
    }

    // Calls destroyEngine while the derived members, including the identifiers, still exist.
    ~RecordingSynthesizer() override { destroyEngine(); }

    juce::OwnedArray<ModuleIdentifierBase> identifiers;
};

class VoiceManagerCalls : public ::testing::Test
{
protected:
    // Logging only runs between SetUp and TearDown, so each test's log is its own.
    void SetUp() override { callLog = &log; }
    void TearDown() override { callLog = nullptr; }

    std::vector<std::string> log;
};
} // namespace

TEST_F (VoiceManagerCalls, ProgramVoiceStartsFirstAndStealingDoesNotStop)
{
    RecordingSynthesizer synth;
    synth.setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.0f, 2.0f);
    // Clears the calls made while the settings were applied, so only the note calls are compared.
    log.clear();

    synth.noteOn (1, 60, 0.5f);
    synth.noteOn (1, 61, 0.5f);
    synth.noteOn (1, 62, 0.5f);   // steals voice 0

    // The program voice starts before the note voice each time; with polyphony 2 the third note
    // takes voice 0 with a plain start, and no stop call comes first.
    const std::vector<std::string> expected = { "p start 60", "v0 start 60", "p start 61", "v1 start 61",
                                                "p start 62", "v0 start 62" };
    EXPECT_EQ (log, expected);
}

TEST_F (VoiceManagerCalls, UnisonNoteOffStopsTheProgramVoiceOncePerVoice)
{
    RecordingSynthesizer synth;
    synth.setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.0f, 8.0f);
    synth.setNumUnisonVoices (3);
    synth.noteOn (1, 60, 0.5f);
    log.clear();

    synth.noteOff (1, 60, true);

    // Each unison voice is stopped and then the program voice, so three note voices give three
    // program stops.
    const std::vector<std::string> expected = { "v0 stop", "p stop", "v1 stop", "p stop", "v2 stop", "p stop" };
    EXPECT_EQ (log, expected);
}

TEST_F (VoiceManagerCalls, PitchWheelCallsEveryVoiceOnceLastFirst)
{
    RecordingSynthesizer synth;
    log.clear();
    synth.pitchWheel (3, 100);

    // 33 calls: note voices from 31 down to 0, then the program voice last.
    ASSERT_EQ (log.size(), 33u);
    EXPECT_EQ (log.front(), "v31 wheel");
    EXPECT_EQ (log[31], "v0 wheel");
    EXPECT_EQ (log.back(), "p wheel");
}

TEST_F (VoiceManagerCalls, PolyphonyChangeResetsTheArpeggiatorAroundTheStore)
{
    RecordingSynthesizer synth;
    synth.setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.0f, 4.0f);
    log.clear();

    synth.setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.2f, 7.0f);
    // The reset logs polyphony 4 and the enabled call logs 7: the reset comes before the store and
    // the enabled call after it.
    const std::vector<std::string> expected = { "arp reset 0 at 4.000000", "arp enabled at 7.000000" };
    EXPECT_EQ (log, expected);

    log.clear();
    synth.resetArpeggiator();
    // A direct reset gives the same pair of calls, both at the stored 7.
    const std::vector<std::string> reset = { "arp reset 0 at 7.000000", "arp enabled at 7.000000" };
    EXPECT_EQ (log, reset);
}

TEST_F (VoiceManagerCalls, NotesReachTheVoicesThroughTheArpeggiator)
{
    RecordingSynthesizer synth;
    synth.setParameter (92, ZEKSynthesizer::voicePolyphony, 3, 0.0f, 8.0f);
    log.clear();

    ZEKMessage on;
    on.type = ZEKMessageType::msgNoteOn;
    on.intParam1 = 2;
    // The note number is carried in intParam2, as the logged "start 64" shows.
    on.intParam2 = 64;
    on.floatParam1 = 0.9f;
    EXPECT_EQ (synth.handleZEKMessage (&on), 0);

    ZEKMessage off;
    off.type = ZEKMessageType::msgNoteOff;
    off.intParam1 = 2;
    off.intParam2 = 64;
    EXPECT_EQ (synth.handleZEKMessage (&off), 0);

    // The switched-off arpeggiator passes both on at once, the release with tail-off.
    const std::vector<std::string> expected = { "p start 64", "v0 start 64", "v0 stop", "p stop" };
    EXPECT_EQ (log, expected);
}
} // namespace voice_manager_test
