#include "engine/DefaultConnections.h"

#include "engine/BusTable.h"
#include "framework/ModuleIds.h"

namespace
{
// Note-voice module ids.
constexpr int noteInputBus = ModuleId::noteInputBus;
constexpr int noteKeyboardFollow = ModuleId::noteKeyboardFollow;
constexpr int envelope (int n) { return ModuleId::envelope (n); }                           // AdsrEnvelope 1..5
constexpr int wavetableOscillator (int n) { return ModuleId::wavetableOscillator (n); }     // OSC slot 1..4
constexpr int analogOscillator (int n) { return ModuleId::analogOscillator (n); }
constexpr int vpsOscillator (int n) { return ModuleId::vpsOscillator (n); }
constexpr int mixer = ModuleId::mixer;
constexpr int insertSet1First = ModuleId::firstInsertEffect (1);   // numInsertEffects in a row
constexpr int monoBypass1 = ModuleId::insertBypass1;
constexpr int singleFilter = ModuleId::singleFilter;
constexpr int dualFilter = ModuleId::dualFilter;
constexpr int monoBypass2 = ModuleId::filterBypass;
constexpr int insertSet2First = ModuleId::firstInsertEffect (2);
constexpr int monoBypass3 = ModuleId::insertBypass2;
constexpr int vca = ModuleId::vca;
constexpr int feedback = ModuleId::feedback;
constexpr int noteOutputBus = ModuleId::noteOutputBus;

// Master-effects module ids.
constexpr int effectInputBus = ModuleId::effectInputBus;
constexpr int effectSetFirst[numMasterEffectSets] = { ModuleId::firstMasterEffect (1), ModuleId::firstMasterEffect (2),
                                                      ModuleId::firstMasterEffect (3) };   // numMasterEffects each
constexpr int stereoBypass[numMasterEffectSets] = { ModuleId::stereoBypass (1), ModuleId::stereoBypass (2),
                                                    ModuleId::stereoBypass (3) };
constexpr int stereoMixer1 = ModuleId::stereoMixer (1);
constexpr int stereoMixer2 = ModuleId::stereoMixer (2);
constexpr int effectOutputBus = ModuleId::effectOutputBus;
constexpr int chorus1 = ModuleId::masterEffect (1, ModuleType::Chorus);
// Position of the bucket delay within a set.
constexpr int bucketDelayOffset = ModuleId::masterEffect (1, ModuleType::BucketDelay) - effectSetFirst[0];

// Program-voice module ids.
constexpr int programKeyboardFollow = ModuleId::programKeyboardFollow;
constexpr int lfo (int n) { return ModuleId::lfo (n); }                 // WavetableLfo 1..5
constexpr int sequencer (int n) { return ModuleId::sequencer (n); }     // Sequencer 1..5
constexpr int noise = ModuleId::noise;
constexpr int programOutputBus = ModuleId::programOutputBus;

// The sync inputs: input 3 of the analog oscillator, input 2 of the others.
constexpr int syncInput (int oscillatorId)
{
    return getModuleTypeOfModuleId (oscillatorId) == ModuleType::AnalogOscillator ? 3 : 2;
}

// The key gate to the envelopes, the oscillators' sync, and every source
// of the mixer.
void addNoteSources (std::vector<DefaultConnection>& c)
{
    // Key gate to the five envelopes.
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ noteKeyboardFollow, 2, envelope (n), 0 });

    // Sync of OSC slot 2 into slot 1, every source to every destination but
    // the analog oscillator into the VPS oscillator.
    {
        const int sources[] = { analogOscillator (2), wavetableOscillator (2), vpsOscillator (2) };
        const int destinations[] = { analogOscillator (1), wavetableOscillator (1), vpsOscillator (1) };
        for (int source : sources)
            for (int destination : destinations)
                if (! (source == analogOscillator (2) && destination == vpsOscillator (1)))
                    c.push_back ({ source, 1, destination, syncInput (destination) });
    }

    // Sync of OSC slot 4 into slot 3; the VPS oscillator of slot 4 syncs nothing.
    {
        const int sources[] = { analogOscillator (4), wavetableOscillator (4) };
        const int destinations[] = { analogOscillator (3), wavetableOscillator (3), vpsOscillator (3) };
        for (int source : sources)
            for (int destination : destinations)
                c.push_back ({ source, 1, destination, syncInput (destination) });
    }

    // The oscillators of slot n into mixer input n - 1, then noise and feedback.
    for (int n = 1; n <= 4; ++n)
    {
        c.push_back ({ analogOscillator (n), 0, mixer, n - 1 });
        c.push_back ({ wavetableOscillator (n), 0, mixer, n - 1 });
        c.push_back ({ vpsOscillator (n), 0, mixer, n - 1 });
    }
    c.push_back ({ noteInputBus, 0, mixer, 4 });
    c.push_back ({ feedback, 0, mixer, 5 });
}

// The audio path: mixer -> insert stage 1 -> filter stage -> insert stage 2
// -> VCA -> output and feedback.
void addNoteChain (std::vector<DefaultConnection>& c)
{
    for (int i = 0; i < numInsertEffects; ++i)
        c.push_back ({ mixer, 0, insertSet1First + i, 0 });
    c.push_back ({ mixer, 0, monoBypass1, 0 });

    {
        const int filters[] = { singleFilter, dualFilter, monoBypass2 };
        for (int i = 0; i <= numInsertEffects; ++i)
        {
            const int source = i < numInsertEffects ? insertSet1First + i : monoBypass1;
            for (int filter : filters)
                c.push_back ({ source, 0, filter, 0 });
        }

        for (int filter : filters)
        {
            for (int i = 0; i < numInsertEffects; ++i)
                c.push_back ({ filter, 0, insertSet2First + i, 0 });
            c.push_back ({ filter, 0, monoBypass3, 0 });
        }
    }

    for (int i = 0; i < numInsertEffects; ++i)
        c.push_back ({ insertSet2First + i, 0, vca, 0 });
    c.push_back ({ monoBypass3, 0, vca, 0 });

    c.push_back ({ vca, 0, noteOutputBus, 0 });
    c.push_back ({ vca, 0, feedback, 2 });
}

// What the voice publishes: envelope stages and levels, oscillator values.
void addNotePublished (std::vector<DefaultConnection>& c)
{
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ envelope (n), 1, noteOutputBus, BusChannel::noteEnvelopeStage (n) });
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ envelope (n), 0, noteOutputBus, BusChannel::noteEnvelopeLevel (n) });
    for (int n = 1; n <= 4; ++n)
    {
        c.push_back ({ wavetableOscillator (n), 0, noteOutputBus, BusChannel::noteOscillator (n) });
        c.push_back ({ analogOscillator (n), 0, noteOutputBus, BusChannel::noteOscillator (n) });
    }
}
} // namespace

std::vector<DefaultConnection> makeNoteVoiceDefaultConnections()
{
    std::vector<DefaultConnection> c;
    c.reserve (125);
    addNoteSources (c);
    addNoteChain (c);
    addNotePublished (c);
    return c;
}

std::vector<DefaultConnection> makeEffectVoiceDefaultConnections()
{
    std::vector<DefaultConnection> c;
    c.reserve (120);

    // The modules of stage s: its effects, then the stage's bypass.
    constexpr int stageSize = numMasterEffects + 1;
    auto stageModule = [] (int s, int i) { return i < numMasterEffects ? effectSetFirst[s] + i : stereoBypass[s]; };

    // Stage 1 takes the note mix on both inputs (the chorus's right input
    // from bus output 1, which carries the same samples).
    for (int i = 0; i < stageSize; ++i)
    {
        const int module = stageModule (0, i);
        c.push_back ({ effectInputBus, 0, module, 0 });
        c.push_back ({ effectInputBus, module == chorus1 ? 1 : 0, module, 1 });
    }

    for (int i = 0; i < stageSize; ++i)
    {
        c.push_back ({ stageModule (0, i), 0, stereoMixer1, 0 });
        c.push_back ({ stageModule (0, i), 1, stereoMixer1, 1 });
    }

    // Stage 2. Every effect stays stereo into the next stage, the bucket
    // delay included (made after the others).
    for (int i = 0; i < stageSize; ++i)
    {
        c.push_back ({ stereoMixer1, 0, stageModule (1, i), 0 });
        c.push_back ({ stereoMixer1, 1, stageModule (1, i), 1 });
    }
    for (int i = 0; i < stageSize; ++i)
    {
        if (i == bucketDelayOffset)
            continue;
        c.push_back ({ stageModule (1, i), 0, stereoMixer2, 0 });
        c.push_back ({ stageModule (1, i), 1, stereoMixer2, 1 });
    }
    c.push_back ({ stageModule (1, bucketDelayOffset), 0, stereoMixer2, 0 });
    c.push_back ({ stageModule (1, bucketDelayOffset), 1, stereoMixer2, 1 });

    // Stage 3 into the output bus, likewise.
    for (int i = 0; i < stageSize; ++i)
    {
        c.push_back ({ stereoMixer2, 0, stageModule (2, i), 0 });
        c.push_back ({ stereoMixer2, 1, stageModule (2, i), 1 });
    }
    for (int i = 0; i < stageSize; ++i)
    {
        if (i == bucketDelayOffset)
            continue;
        c.push_back ({ stageModule (2, i), 0, effectOutputBus, 0 });
        c.push_back ({ stageModule (2, i), 1, effectOutputBus, 1 });
    }
    c.push_back ({ stageModule (2, bucketDelayOffset), 0, effectOutputBus, 0 });
    c.push_back ({ stageModule (2, bucketDelayOffset), 1, effectOutputBus, 1 });

    return c;
}

std::vector<DefaultConnection> makeProgramVoiceDefaultConnections()
{
    std::vector<DefaultConnection> c;
    c.reserve (35);

    for (int n = 1; n <= 5; ++n)
        c.push_back ({ programKeyboardFollow, 2, sequencer (n), 0 });
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ programKeyboardFollow, 2, lfo (n), 0 });

    c.push_back ({ noise, 0, programOutputBus, BusChannel::noise });
    c.push_back ({ noise, 0, programOutputBus, BusChannel::noise + 1 });

    for (int n = 1; n <= 5; ++n)
        c.push_back ({ sequencer (n), 0, programOutputBus, BusChannel::programSequencerValue (n) });
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ lfo (n), 0, programOutputBus, BusChannel::programLfoValue (n) });
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ lfo (n), 1, programOutputBus, BusChannel::programLfoPhase (n) });
    for (int n = 1; n <= 5; ++n)
        c.push_back ({ sequencer (n), 1, programOutputBus, BusChannel::programSequencerStep (n) });

    c.push_back ({ programKeyboardFollow, 0, programOutputBus, BusChannel::programKeyboardFollow });
    c.push_back ({ programKeyboardFollow, 1, programOutputBus, BusChannel::programKeyboardFollow + 1 });
    c.push_back ({ programKeyboardFollow, 3, programOutputBus, BusChannel::programKeyboardFollow + 2 });

    return c;
}
