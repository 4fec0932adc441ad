/*
 * Implements the note, program and master-effects voices that the engine renders each block. The
 * note and program voices share a template that keeps a copy of the note state (note, velocity,
 * gate, wheel) and writes each change into their keyboard-follow module, so the copy stays current
 * even when that module is missing. A note voice renders alone through renderBlock, or several at
 * once through processModulesTogether followed by each voice's publishBlock. publishBlock frees
 * the voice by setting note to -1, mixes its stereo output into the bus and copies its single
 * values. The program voice passes economy mode, host position and timeline sync on to its
 * modules; the effect voice only copies its stereo output.
 */
#include "engine/OrvaneVoices.h"

#include "dsp/GateCodes.h"
#include "engine/OrvaneConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleIds.h"

#include <cstring>

namespace
{
// Position of the keyboard follow among a voice's modules, in the note and the program voice alike.
constexpr int keyboardFollowIndex = ModuleId::noteKeyboardFollow - ModuleId::firstOfNoteVoice;
// getKeyboardFollow uses one constant for both voice types, so the module must sit at the same
// index in the note and the program tables.
static_assert (keyboardFollowIndex == ModuleId::programKeyboardFollow - ModuleId::firstOfProgramVoice);
// legatoNote casts its mode straight into the gate, which is only correct while these enum values
// equal the gate codes.
static_assert (LegatoMode::restart == GateCode::noteStart && LegatoMode::glide == GateCode::noteHeld,
               "a legato mode is the gate code the note voice sends");

// Out-of-range notes are pinned rather than rejected: -5 becomes 0 and 130 becomes 127.
int clampNote (int note) noexcept
{
    return note < 0 ? 0 : (note > 127 ? 127 : note);
}

// (v x 2^-14 x 2 - 1) / 48, rounded to single precision at each step.
float wheelPosition (int value14) noexcept
{
    // Worked values: 8192 gives 0.5 x 2 - 1 = 0, so a centred wheel reads 0; 0 gives -1, which
    // becomes about -0.020833; 16383 gives about 0.99988, which becomes about 0.020831.
    const auto centred = static_cast<float> (static_cast<double> (value14) * (1.0 / 16384.0) * 2.0 - 1.0);
    return static_cast<float> (static_cast<double> (centred) * 0.020833333333333);
}
} // namespace

//==============================================================================
template <typename Family>
KeyboardFollow* KeyboardFollowVoice<Family>::getKeyboardFollow() const noexcept
{
    // This may return null, and every caller checks for that before writing, so noteState is still
    // updated when the table holds no module at this index.
    return static_cast<KeyboardFollow*> (this->getModule (keyboardFollowIndex));
}

template <typename Family>
ConnectionManagerBase* KeyboardFollowVoice<Family>::buildConnectionManager()
{
    // The store is created before the manager is kept in connectionManager, and the pointer
    // returned is that same kept object.
    auto* manager = new OrvaneConnectionManager (this, this->engineLock);
    manager->createConnectionStore();
    this->connectionManager.reset (manager);
    return manager;
}

template <typename Family>
long KeyboardFollowVoice<Family>::startNote (int newNote, SynthesizerSoundBase*, float velocity)
{
    // The sound argument is ignored. noteState is set before the module is written so that
    // getKeyboardFollowState's fallback matches what the module received.
    noteState.noteNumber = clampNote (newNote);
    noteState.velocity = velocity;
    noteState.gate = GateCode::noteStart;
    if (auto* kf = getKeyboardFollow())
        keyboardfollow::writeNote (kf, noteState);
    keyDown = true;
    return 0;
}

template <typename Family>
long KeyboardFollowVoice<Family>::stopNote (bool allowTailOff)
{
    // With tail-off, noteReleased lets the envelopes finish; without it, kill is sent. Only the
    // gate changes, so note and velocity keep their last values.
    noteState.gate = allowTailOff ? GateCode::noteReleased : GateCode::kill;
    if (auto* kf = getKeyboardFollow())
        keyboardfollow::writeGate (kf, noteState.gate);
    keyDown = false;
    return 0;
}

template <typename Family>
long KeyboardFollowVoice<Family>::pitchWheelMoved (int value14)
{
    // The position is stored on the voice even when no module exists, so later reads still see it.
    noteState.pitchWheelPosition = wheelPosition (value14);
    if (auto* kf = getKeyboardFollow())
        keyboardfollow::writeWheel (kf, noteState.pitchWheelPosition);
    return 0;
}

template <typename Family>
KeyboardFollowState KeyboardFollowVoice<Family>::getKeyboardFollowState() const noexcept
{
    // With a module present, the module's view is returned and read also receives the voice's
    // copy; without one, the voice's own copy is returned.
    if (auto* kf = getKeyboardFollow())
        return keyboardfollow::read (kf, noteState);
    return noteState;
}

// These explicit instantiations match the extern declarations in the header, so the template
// members defined in this file are emitted once here for both families.
template class KeyboardFollowVoice<SynthesizerVoice>;
template class KeyboardFollowVoice<EffectVoice>;

//==============================================================================
OrvaneSynthesizerVoice::OrvaneSynthesizerVoice()
{
    // The arrays start out null. Registering them with the base lets it fill the modules, and
    // deleteModules frees them in the destructor.
    voiceKind = VoiceKind::note;
    setModuleTable (moduleArray, identifierArray, numModules);
}

OrvaneSynthesizerVoice::~OrvaneSynthesizerVoice()
{
    deleteModules();
}

long OrvaneSynthesizerVoice::setModuleActive (const ModuleIdentifierBase* identifier, int state)
{
    // The mutex is recursive, so a thread that already holds voiceLock can call this without
    // deadlocking.
    const juce::GenericScopedLock<RecursivePriorityMutex> lock (voiceLock);
    return VoiceBase::setModuleActive (identifier, state);
}

long OrvaneSynthesizerVoice::legatoNote (int newNote, int mode, float velocity)
{
    noteState.noteNumber = clampNote (newNote);
    noteState.velocity = velocity;
    // The mode is written straight into the gate as a float. keyDown is left unchanged, so a
    // legato change neither presses nor releases the key.
    noteState.gate = static_cast<float> (mode);
    if (auto* kf = getKeyboardFollow())
        keyboardfollow::writeNote (kf, noteState);
    return 0;
}

long OrvaneSynthesizerVoice::renderBlock (BusTable& bus, BusTable*)
{
    // A free voice returns before writing to the bus, so it adds nothing to the mix.
    if (note < 0)
        return 0;

    processModules();
    publishBlock (bus);
    return 0;
}

void OrvaneSynthesizerVoice::processModulesTogether (OrvaneSynthesizerVoice* const* voices, int count,
                                                     const ModuleGroupProcess* groups)
{
    // The count is clamped to moduleGroupSize because the members array below has that many slots;
    // a count of zero or less does nothing.
    count = count < moduleGroupSize ? count : moduleGroupSize;
    if (count <= 0)
        return;

    // The voices share their switches: the first voice's table says which
    // modules run, once for the group. A module that is off is skipped, as
    // in processModules.
    const int32_t* flags = voices[0]->activeFlags;
    // jassert is compiled out of release builds, so mismatched switches are caught only in debug
    // builds; release builds use voice 0's flags for every voice.
    jassert ([&]
             {
                 for (int v = 1; v < count; ++v)
                     if (std::memcmp (voices[v]->activeFlags, flags, sizeof (int32_t) * numModules) != 0)
                         return false;
                 return true;
             }());

    // The modules between two group renderers run voice by voice, so that a
    // block goes on to the next module of its voice while it is still in cache.
    int start = 0;
    // Each pass covers the modules start..end-1 that have no group renderer, then the
    // group-rendered module at end. For example, with renderers only at index 3, indexes 0..2 run
    // voice by voice, module 3 runs once for all voices, and the next pass starts at 4. With
    // groups null, one pass covers every module.
    while (start < numModules)
    {
        int end = start;
        while (end < numModules && (groups == nullptr || groups[end] == nullptr))
            ++end;

        // Because the flags are shared, the list of active indexes is built once per segment and
        // then reused for every voice.
        int run[numModules];
        int runLength = 0;
        for (int i = start; i < end; ++i)
            if (flags[i] != 0)
                run[runLength++] = i;

        if (runLength > 0)
            for (int v = 0; v < count; ++v)
            {
                auto* const* modules = voices[v]->moduleArray;
                for (int k = 0; k < runLength; ++k)
                    if (auto* module = modules[run[k]])
                        module->process();
            }

        // The end < numModules test keeps flags[end] in range when the segment reached the end of
        // the table; an inactive group module is skipped for every voice.
        if (end < numModules && flags[end] != 0)
        {
            ModuleBase* members[moduleGroupSize];
            int numMembers = 0;
            for (int v = 0; v < count; ++v)
                if (auto* module = voices[v]->moduleArray[end])
                    members[numMembers++] = module;
            // Voices with no module at this index are left out, so the renderer receives only the
            // non-null modules, never more than moduleGroupSize.
            if (numMembers > 0)
                groups[end] (members, numMembers);
        }

        // Starting at end + 1 skips the group module that was just handled; when end equals
        // numModules the outer loop ends.
        start = end + 1;
    }
}

void OrvaneSynthesizerVoice::publishBlock (BusTable& bus)
{
    // Entries 2..6 carry the stages of the five envelopes.
    if (! keyDown
        && outputPointers[2][0] == 0.0f && outputPointers[3][0] == 0.0f && outputPointers[4][0] == 0.0f
        && outputPointers[5][0] == 0.0f && outputPointers[6][0] == 0.0f)
        note = -1;

    // The last block of a voice that just freed itself is still heard.
    float* left = bus.channels[0];
    float* right = bus.channels[1];
    const float* voiceLeft = outputPointers[0];
    const float* voiceRight = outputPointers[1];
    for (int i = 0; i < blockLength; ++i)
    {
        left[i] += voiceLeft[i];
        right[i] += voiceRight[i];
    }

    // Entries 2..18 are single values: only their first sample is copied, into the first slot of
    // the matching channel.
    for (int k = 2; k <= 18; ++k)
        *bus.channels[k] = outputPointers[k][0];
}

void OrvaneSynthesizerVoice::setEconMode (int)
{
    // The argument is ignored: every module is reset to full rate, a 64-sample block and econMode
    // 0, whatever the requested mode.
    for (int i = 0; i < numModules; ++i)
        if (auto* module = moduleArray[i])
        {
            module->rateFactor = 1.0;
            module->effectiveSampleRate = module->sampleRate;
            module->samplePeriod = 1.0 / module->sampleRate;
            module->blockLength = 64;
            module->econMode = 0;
        }
    blockLength = 64;
}

void OrvaneSynthesizerVoice::setMasterTune (float ratio)
{
    // The ratio is stored on each module without being checked.
    for (int i = 0; i < numModules; ++i)
        if (auto* module = moduleArray[i])
            module->masterTune = ratio;
}

//==============================================================================
OrvaneProgramVoice::OrvaneProgramVoice()
{
    voiceKind = VoiceKind::program;
    setModuleTable (moduleArray, identifierArray, numModules);
}

OrvaneProgramVoice::~OrvaneProgramVoice()
{
    deleteModules();
}

long OrvaneProgramVoice::renderBlock (BusTable& bus, BusTable*)
{
    // The program voice is never freed or skipped here, so it processes every block whether or not
    // a note is held.
    processModules();

    // Only entry 0 is copied into a block, so bus channel 1 keeps whatever was already in it.
    std::memcpy (bus.channels[0], outputPointers[0], sizeof (float) * static_cast<size_t> (blockLength));

    for (int k = 2; k <= 24; ++k)
        *bus.channels[k] = outputPointers[k][0];

    return 0;
}

void OrvaneProgramVoice::setEconMode (int econ)
{
    // Only the value 1 selects economy; every other value, including 2 or -1, gives full rate. For
    // example, a module at 48000 Hz in economy runs at 24000 Hz with a period of 1/24000.
    const bool economy = econ == 1;
    for (int i = 0; i < numModules; ++i)
        if (auto* module = moduleArray[i])
        {
            module->rateFactor = economy ? 0.5 : 1.0;
            module->effectiveSampleRate = module->sampleRate * module->rateFactor;
            module->samplePeriod = 1.0 / module->effectiveSampleRate;
            module->blockLength = economy ? 32 : 64;
            module->econMode = economy ? 1 : 0;
        }
    blockLength = economy ? 32 : 64;
}

void OrvaneProgramVoice::setHostPosition (int64_t samples, bool playing)
{
    // The base is updated first, then the copy for the modules is made.
    VoiceBase::setHostPosition (samples, playing);

    // The position goes through single precision, doubled to the engine rate.
    const auto position = static_cast<double> (static_cast<float> (samples)) * 2.0;
    // The float step loses precision above 2^24: 16777217 samples becomes 16777216, giving
    // 33554432. The range test keeps the conversion to int64 defined, and a value outside that
    // range gives 0.
    const auto transport = (position >= -9.0e18 && position <= 9.0e18) ? static_cast<int64_t> (position) : int64_t { 0 };

    for (int i = 2; i <= 11; ++i)
        if (auto* module = moduleArray[i])
        {
            module->transportPosition = transport;
            module->transportPlaying = playing;
        }
}

void OrvaneProgramVoice::setTimelineSync (bool shouldSync)
{
    VoiceBase::setTimelineSync (shouldSync);
    // Sync is applied to the same indexes 2..11 as the host position, with null slots skipped.
    for (int i = 2; i <= 11; ++i)
        if (auto* module = moduleArray[i])
            module->timelineSync = shouldSync;
}

//==============================================================================
OrvaneEffectVoice::OrvaneEffectVoice()
{
    voiceKind = VoiceKind::masterEffects;
    setModuleTable (moduleArray, identifierArray, numModules);
}

OrvaneEffectVoice::~OrvaneEffectVoice()
{
    deleteModules();
}

long OrvaneEffectVoice::renderBlock (BusTable& bus, BusTable*)
{
    processModules();

    const auto bytes = sizeof (float) * static_cast<size_t> (blockLength);
    // Both stereo entries are copied as whole blocks of blockLength samples; nothing is mixed in,
    // so the bus blocks are overwritten.
    std::memcpy (bus.channels[0], outputPointers[0], bytes);
    std::memcpy (bus.channels[1], outputPointers[1], bytes);
    return 0;
}
