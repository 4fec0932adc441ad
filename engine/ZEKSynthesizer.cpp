/*
 * Carries out the voice manager declared in ZEKSynthesizer.h. Parameter changes go to the current
 * sound first, and the synthesizer's own settings are then pushed to the voice lists. Connections
 * reach the voices through the list that matches the source's program type. Notes pass through
 * unison, sound matching, voice search and the mono stack. Most edits bump soundEdits and take the
 * engine lock, and edits that also reset the arpeggiator take its lock first. Until setModelConfig
 * stores a config, getSetting reads 0 for every setting, so polyphony is 0 and mono mode is off.
 */
#include "engine/ZEKSynthesizer.h"

#include "dsp/DspHelpers.h"
#include "engine/SynthesizerSound.h"
#include "engine/VoiceBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"

#include <algorithm>
#include <cmath>

namespace
{
using ArpeggiatorLock = juce::GenericScopedLock<RecursivePriorityMutex>;
} // namespace

ZEKSynthesizer::ZEKSynthesizer()
    : arpeggiator (std::make_unique<Arpeggiator> (this))
{
    // The arpeggiator exists from here until destroyEngine resets it; every later use checks it
    // for null.
    arpeggiator->initialise();
}

ZEKSynthesizer::~ZEKSynthesizer()
{
    destroyEngine();
}

void ZEKSynthesizer::destroyEngine()
{
    // With the arpeggiator gone, the polyphony path of setParameter, setSampleRate, prepareVoices,
    // setModelConfig, resetArpeggiator and the note messages all return without doing anything.
    arpeggiator.reset();
    monoStack.clear();

    // The config was looked up through a sound, so it is cleared before the sounds are deleted,
    // and getSetting then reads 0.
    synthesizerConfig.store (nullptr, std::memory_order_release);
    currentSound = nullptr;
    sounds.clear (true);

    // The synthesizer owns every voice that addVoice stored. The lists are emptied, so a second
    // call deletes nothing.
    for (auto* list : { &programVoices, &effectVoices, &noteVoices })
    {
        for (auto* voice : *list)
            delete voice;
        list->clear();
    }
}

const juce::Array<VoiceBase*>* ZEKSynthesizer::getVoicesOfProgramType (int programType) const noexcept
{
    switch (programType)
    {
        case ProgramType::Voice: return &noteVoices;
        case ProgramType::ProgramVoice: return &programVoices;
        case ProgramType::ProgramEffect: return &effectVoices;
        default: return nullptr;
    }
}

int ZEKSynthesizer::getLegatoMode() const noexcept
{
    // Any nonzero setting means glide. With no config the setting reads 0, which gives restart.
    return getSetting (monoModeLegato) != 0.0f ? LegatoMode::glide : LegatoMode::restart;
}

float ZEKSynthesizer::getSetting (int index) const noexcept
{
    // The acquire load pairs with the release store in setModelConfig, so the config's contents
    // are visible once the pointer is.
    auto* config = synthesizerConfig.load (std::memory_order_acquire);
    return config != nullptr ? config->getValue (index) : 0.0f;
}

//==============================================================================
long ZEKSynthesizer::setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain)
{
    // The sound is fetched once and used by both paths below, and it may be null.
    auto* sound = getCurrentSound();

    if (moduleId == synthesizerModuleId && indexInModule == voicePolyphony)
    {
        // A change of polyphony changes how notes are allocated: it is made
        // between slices, with the arpeggiator reset around it.
        if (arpeggiator == nullptr)
            return 0;

        const ArpeggiatorLock arpeggiatorLock (arpeggiator->getLock());
        const EngineLock::ScopedLockType lock (engineLock);
        arpeggiator->reset (0);
        if (sound != nullptr)
            sound->setParameter (moduleId, indexInModule, programType, normalised, plain);
        arpeggiator->enabledChanged();
        return 0;
    }

    // The sound's refusal is not passed on.
    if (sound != nullptr)
        sound->setParameter (moduleId, indexInModule, programType, normalised, plain);
    // Every call that is not a polyphony change counts as an edit, even with no sound or for
    // another module.
    noteSoundEdit();

    if (moduleId != synthesizerModuleId)
        return 0;

    switch (indexInModule)
    {
        case numUnisonVoices:
            // setNumUnisonVoices clamps the value to 0..32, so 40 stores 32 and -1 stores 0.
            setNumUnisonVoices (truncateToInt (plain));
            break;

        case globalDetuneSetting:
            // Detune takes the normalised value, while master tune takes the plain one.
            setGlobalDetune (normalised);
            break;

        case masterTuneSetting:
            setMasterTune (plain);
            break;

        case econMode:
        {
            // Econ mode reaches all three voice lists in one locked pass.
            const EngineLock::ScopedLockType lock (engineLock);
            const int econ = truncateToInt (plain);
            for (auto* list : { &noteVoices, &effectVoices, &programVoices })
                for (auto* voice : *list)
                    voice->setEconMode (econ);
            break;
        }

        case timelineSyncSetting:
            // Any nonzero plain value turns sync on.
            setTimelineSync (plain != 0.0f);
            break;

        default:
            break;
    }

    return 0;
}

float ZEKSynthesizer::getParameterValue (const ParameterInfo& info)
{
    // When no sound is current, both read-outs give 0.
    const EngineLock::ScopedLockType lock (engineLock);
    auto* sound = getCurrentSound();
    return sound != nullptr ? sound->getParameterValue (info) : 0.0f;
}

float ZEKSynthesizer::getParameterNormalised (const ParameterInfo& info)
{
    const EngineLock::ScopedLockType lock (engineLock);
    auto* sound = getCurrentSound();
    return sound != nullptr ? sound->getParameterNormalised (info) : 0.0f;
}

//==============================================================================
ConnectionRecord ZEKSynthesizer::connect (ModuleIdentifierBase* source, int sourceOutput,
                                          ModuleIdentifierBase* destination, int destinationInput)
{
    ConnectionRecord record;
    record.sourceIdentifier = source;
    record.destinationIdentifier = destination;
    record.sourceOutput = sourceOutput;
    record.destinationInput = destinationInput;
    // The record is filled before the null check, so a null source still returns its endpoints
    // with id -1.
    record.connectionId = -1;   // stays -1 when no voice makes the connection

    if (source == nullptr)
        return record;

    const EngineLock::ScopedLockType lock (engineLock);
    noteSoundEdit();

    // The id kept is the one the last voice returned. disconnect and setConnectionAmount later
    // hand that single id to every voice of the same list. A program type with no list leaves -1.
    if (auto* voices = getVoicesOfProgramType (source->programType))
        for (auto* voice : *voices)
            record.connectionId = static_cast<int32_t> (voice->addConnection (source, sourceOutput, destination, destinationInput));

    return record;
}

long ZEKSynthesizer::disconnect (const ConnectionRecord& record)
{
    // A record that was never connected (id -1) changes nothing and is not counted as an edit.
    if (record.sourceIdentifier == nullptr || record.connectionId < 0)
        return 0;

    const EngineLock::ScopedLockType lock (engineLock);
    noteSoundEdit();

    if (auto* voices = getVoicesOfProgramType (record.sourceIdentifier->programType))
        for (auto* voice : *voices)
            voice->removeConnection (record.connectionId);

    return 0;
}

long ZEKSynthesizer::setConnectionAmount (const ConnectionRecord& record, float amount)
{
    if (record.sourceIdentifier == nullptr || record.connectionId < 0)
        return 0;

    noteSoundEdit();
    // The edit is counted before the voices take the new amount.
    if (auto* voices = getVoicesOfProgramType (record.sourceIdentifier->programType))
        for (auto* voice : *voices)
            voice->setConnectionAmount (record.connectionId, amount);

    return 0;
}

ModuleIdentifierBase* ZEKSynthesizer::getModuleIdentifier (int)
{
    // Always null here, whatever module id is passed.
    return nullptr;
}

//==============================================================================
float ZEKSynthesizer::getVoiceStartOrder (int voice)
{
    const EngineLock::ScopedLockType lock (engineLock);
    // juce::Array's operator[] gives null for an index out of range, so a bad voice number reads
    // 0.
    auto* v = noteVoices[voice];
    return v != nullptr ? static_cast<float> (v->startOrder) : 0.0f;
}

int ZEKSynthesizer::getPolyphony()
{
    // The polyphony setting is truncated to an int, and it is 0 before a config exists.
    return truncateToInt (getSetting (voicePolyphony));
}

long ZEKSynthesizer::setNumUnisonVoices (int count)
{
    // More repetitions than voices only restart the same voices again.
    unisonCount.store (juce::jlimit (0, maxUnisonVoices, count), std::memory_order_relaxed);
    return 0;
}

int ZEKSynthesizer::getNumUnisonVoices()
{
    // A relaxed load is enough here because the count is a single value with no other data tied to
    // it.
    return unisonCount.load (std::memory_order_relaxed);
}

long ZEKSynthesizer::setGlobalDetune (float detune)
{
    const EngineLock::ScopedLockType lock (engineLock);
    globalDetune = detune;
    for (auto* voice : noteVoices)
        voice->setGlobalDetune (detune);
    return 0;
}

float ZEKSynthesizer::getGlobalDetune()
{
    // Read without the engine lock.
    return globalDetune;
}

long ZEKSynthesizer::setMasterTune (float ratio)
{
    const EngineLock::ScopedLockType lock (engineLock);
    masterTune = ratio;
    for (auto* voice : noteVoices)
        voice->setMasterTune (ratio);
    return 0;
}

long ZEKSynthesizer::setTimelineSync (bool shouldSync)
{
    const EngineLock::ScopedLockType lock (engineLock);
    for (auto* voice : programVoices)
        voice->setTimelineSync (shouldSync);
    return 0;
}

long ZEKSynthesizer::setSampleRate (double rate)
{
    // A rate that is not a positive number would make every period infinite.
    if (! (rate > 0.0) || ! std::isfinite (rate) || arpeggiator == nullptr)
        return 0;

    // The arpeggiator gets every valid rate, even one equal to the stored rate.
    arpeggiator->setSampleRate (static_cast<float> (rate));

    // A repeat of the stored rate returns here, without stopping notes or taking locks.
    if (rate == sampleRate)
        return 0;

    // Arpeggiator lock first, then engine lock, the nesting order the header sets.
    const ArpeggiatorLock arpeggiatorLock (arpeggiator->getLock());
    const EngineLock::ScopedLockType lock (engineLock);

    // allNotesOff takes the engine lock again while it is held here, so EngineLock must let the
    // holding thread enter twice. Notes stop with no tail.
    allNotesOff (0, false);
    noteSoundEdit();
    sampleRate = rate;
    publishedSampleRate.store (rate, std::memory_order_relaxed);
    arpeggiator->setSampleRate (static_cast<float> (rate));

    for (auto* voice : noteVoices)
        voice->setSampleRate (rate);
    // Effect voices run at half the rate, so 48000 gives them 24000.
    for (auto* voice : effectVoices)
        voice->setSampleRate (rate * 0.5);
    for (auto* voice : programVoices)
        voice->setSampleRate (rate);

    return 0;
}

long ZEKSynthesizer::setCurrentSoundIndex (int index)
{
    // Any index is stored. getCurrentSound then returns null for one outside sounds.
    currentSoundIndex = index;
    return 0;
}

int ZEKSynthesizer::getCurrentSoundIndex()
{
    return currentSoundIndex;
}

SynthesizerSoundBase* ZEKSynthesizer::getCurrentSound()
{
    // OwnedArray's operator[] returns null out of range. This index is kept apart from
    // currentSound, which only setModelConfig sets.
    return sounds[currentSoundIndex];
}

long ZEKSynthesizer::getLevelMeters (float* left, float* right)
{
    // A null pointer skips that channel.
    if (left != nullptr)
        *left = levelMeterLeft.load (std::memory_order_relaxed);
    if (right != nullptr)
        *right = levelMeterRight.load (std::memory_order_relaxed);
    return 0;
}

float ZEKSynthesizer::getPublishedValue (int, int)
{
    // Always 0 here.
    return 0.0f;
}

long ZEKSynthesizer::setModuleActive (ModuleIdentifierBase* identifier, int state)
{
    const EngineLock::ScopedLockType lock (engineLock);
    noteSoundEdit();
    // Only note voices take module switching, and the change counts as an edit.
    for (auto* voice : noteVoices)
        voice->setModuleActive (identifier, state);
    return 0;
}

long ZEKSynthesizer::getModuleActive (ModuleIdentifierBase* identifier, int* out)
{
    // Every note voice is asked with the same out pointer, and the engine lock is not taken.
    for (auto* voice : noteVoices)
        voice->getModuleActive (identifier, out);
    return 0;
}

long ZEKSynthesizer::setUsePresetTempo (bool shouldUsePresetTempo)
{
    usePresetTempo.store (shouldUsePresetTempo, std::memory_order_relaxed);
    return 0;
}

void ZEKSynthesizer::setHostPosition (int64_t samples, bool playing)
{
    // The loop walks from the last program voice down to index 0.
    for (int i = programVoices.size(); --i >= 0;)
        programVoices.getUnchecked (i)->setHostPosition (samples, playing);
}

void ZEKSynthesizer::applyTempo (double bpm)
{
    // NaN never compares equal, so it always passes this check.
    if (engineTempo.load (std::memory_order_relaxed) == bpm)
        return;

    // std::max keeps its first argument when the host sends not-a-number.
    const double tempo = std::max (5.0, bpm);
    // The edit is counted only when the stored value changes. Sending 3 and then 4 stores 5 both
    // times. The second call passes the first check because 5 differs from 4, but exchange returns
    // 5, so no edit is counted, though the voices are sent 5 again.
    if (engineTempo.exchange (tempo, std::memory_order_relaxed) != tempo)
        noteSoundEdit();

    for (int i = noteVoices.size(); --i >= 0;)
        noteVoices.getUnchecked (i)->setTempo (tempo);
    for (int i = effectVoices.size(); --i >= 0;)
        effectVoices.getUnchecked (i)->setTempo (tempo);
    for (int i = programVoices.size(); --i >= 0;)
        programVoices.getUnchecked (i)->setTempo (tempo);
    if (arpeggiator != nullptr)
        arpeggiator->setTempo (static_cast<float> (tempo));
}

//==============================================================================
long ZEKSynthesizer::initialise()
{
    return 0;
}

long ZEKSynthesizer::connectOutput (ModuleIdentifierBase* identifier, int output, int index)
{
    if (identifier == nullptr)
        return 0;

    const EngineLock::ScopedLockType lock (engineLock);
    // The output goes to the voices of the identifier's program type. This is not counted as an
    // edit.
    if (auto* voices = getVoicesOfProgramType (identifier->programType))
        for (auto* voice : *voices)
            voice->connectOutput (identifier, output, index);
    return 0;
}

long ZEKSynthesizer::prepareVoices()
{
    if (arpeggiator == nullptr)
        return 0;

    // setModelConfig hands the arpeggiator its config: its lock comes first.
    const ArpeggiatorLock arpeggiatorLock (arpeggiator->getLock());
    const EngineLock::ScopedLockType lock (engineLock);

    auto* sound = getCurrentSound();

    for (auto* voice : noteVoices)
    {
        voice->setSound (sound);
        voice->setBlockSize (64);
    }
    for (auto* voice : effectVoices)
    {
        voice->setSound (sound);
        // At half the rate, 32 samples last as long as 64 samples do for the note and program
        // voices.
        voice->setBlockSize (32);
    }
    for (auto* voice : programVoices)
    {
        voice->setSound (sound);
        voice->setBlockSize (64);
    }

    // Runs last, so every voice already holds the sound when the config and arpeggiator source
    // change.
    setModelConfig (sound);
    return 0;
}

long ZEKSynthesizer::setModelConfig (SynthesizerSoundBase* sound)
{
    if (arpeggiator == nullptr)
        return 0;

    const ArpeggiatorLock arpeggiatorLock (arpeggiator->getLock());
    const EngineLock::ScopedLockType lock (engineLock);
    noteSoundEdit();

    // A null sound leaves both configs null, so afterwards every setting reads 0.
    currentSound = sound;
    // Configs are numbered within their program type.
    auto globalConfig = [sound] (int moduleId) {
        // Module ids are turned into indexes within the Synthesizer program type by subtracting
        // firstGlobal.
        return sound != nullptr ? sound->getModuleConfig (moduleId - ModuleId::firstGlobal, ProgramType::Synthesizer)
                                : nullptr;
    };
    synthesizerConfig.store (globalConfig (ModuleId::synthesizer), std::memory_order_release);
    arpeggiator->setParameterSource (globalConfig (ModuleId::arpeggiator));
    return 0;
}

long ZEKSynthesizer::addVoice (VoiceBase* voice)
{
    if (voice == nullptr)
        return 0;

    const EngineLock::ScopedLockType lock (engineLock);

    switch (voice->voiceKind)
    {
        case VoiceKind::masterEffects:
            effectVoices.add (voice);
            break;
        case VoiceKind::program:
            programVoices.add (voice);
            break;
        case VoiceKind::note:
            // noteIndex is the voice's position when added, so the third note voice gets 2.
            voice->noteIndex = noteVoices.size();
            noteVoices.add (voice);
            break;
        // A voice of any other kind is not stored, so destroyEngine does not delete it.
        default:
            break;
    }
    return 0;
}

long ZEKSynthesizer::resetArpeggiator()
{
    if (arpeggiator == nullptr)
        return 0;

    const ArpeggiatorLock arpeggiatorLock (arpeggiator->getLock());
    const EngineLock::ScopedLockType lock (engineLock);
    // The same reset as a polyphony change, with no parameter forwarded.
    arpeggiator->reset (0);
    arpeggiator->enabledChanged();
    return 0;
}

//==============================================================================
int ZEKSynthesizer::getMonoStackSize() const
{
    const EngineLock::ScopedLockType lock (engineLock);
    // Locked, because noteOn and noteOff change the stack under the same lock.
    return monoStack.getSize();
}

int ZEKSynthesizer::getMonoStackNote (int position) const
{
    const EngineLock::ScopedLockType lock (engineLock);
    return monoStack.getNote (position);
}

long ZEKSynthesizer::noteOn (int channel, int note, float velocity)
{
    const EngineLock::ScopedLockType lock (engineLock);

    // The program voice gets every press once, with no sound, before unison and sound matching. It
    // runs even when unison is 0 and no note voice starts.
    if (auto* programVoice = programVoices.getFirst())
        programVoice->startNote (note, nullptr, velocity);

    // One press is one key on the mono stack, whatever the unison count.
    bool pushed = false;
    const int repetitions = unisonCount.load (std::memory_order_relaxed);

    // In poly mode with unison 3 and one matching sound, this makes three findVoice calls and
    // three starts, and startOrderCounter rises by 3.
    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        for (auto* sound : sounds)
        {
            if (! sound->appliesToNote (note) || ! sound->appliesToChannel (channel))
                continue;

            auto* voice = findVoice (sound, stealAllowed, note);
            if (voice == nullptr)
                continue;

            if (isMonoMode())
            {
                // The key goes on the stack only after a voice is found. With keys 60 then 64
                // held, 60 starts a voice normally, then 64 makes the stack size 2, the first note
                // voice changes to 64 by legato, and no new voice starts.
                if (! pushed)
                {
                    monoStack.push (note);
                    pushed = true;

                    if (monoStack.getSize() >= 2)
                    {
                        if (auto* first = noteVoices.getFirst())
                            first->legatoNote (monoStack.getFromNewest (0), getLegatoMode(), 1.0f);
                        return 0;
                    }
                }
            }

            // note, startOrder and sound are set after startNote. noteOff later matches voices on
            // note and sound.
            voice->startNote (note, sound, velocity);
            voice->note = note;
            voice->startOrder = ++startOrderCounter;
            voice->sound = sound;
        }
    }

    return 0;
}

VoiceBase* ZEKSynthesizer::findVoice (SynthesizerSoundBase* sound, bool canSteal, int)
{
    // The polyphony changes only under the engine lock, so one read serves the search.
    const EngineLock::ScopedLockType lock (engineLock);
    // The note argument is not used, and the polyphony passes to findNoteVoice as a float.
    return findNoteVoice (noteVoices, getSetting (voicePolyphony), sound, canSteal);
}

long ZEKSynthesizer::noteOff (int channel, int note, bool allowTailOff)
{
    const EngineLock::ScopedLockType lock (engineLock);

    // In poly mode every held voice on this key whose sound matches is stopped, and the program
    // voice is stopped once for each such voice.
    if (! isMonoMode())
    {
        auto* programVoice = programVoices.getFirst();

        for (auto* voice : noteVoices)
        {
            if (voice->note != note || ! voice->isKeyDown() || voice->sound == nullptr)
                continue;
            if (! voice->sound->appliesToNote (note) || ! voice->sound->appliesToChannel (channel))
                continue;

            voice->stopNote (allowTailOff);
            if (programVoice != nullptr)
                programVoice->stopNote (allowTailOff);
        }
        return 0;
    }

    // Mono mode. A key that is not on the stack changes nothing.
    if (! monoStack.contains (note))
        return 0;

    auto* first = noteVoices.getFirst();

    if (monoStack.getSize() == 1)
    {
        monoStack.remove (note);
        if (first != nullptr)
            first->stopNote (allowTailOff);
        return 0;
    }

    // Releasing the newest key moves the first note voice to the next newest. With the stack 60,
    // 64, 67, releasing 67 goes to 64. Releasing 64 instead leaves 60, 67 and the voice stays on
    // 67.
    if (monoStack.getFromNewest (0) == note)
    {
        if (first != nullptr)
            first->legatoNote (monoStack.getFromNewest (1), getLegatoMode(), 1.0f);
    }

    monoStack.remove (note);
    return 0;
}

long ZEKSynthesizer::allNotesOff (int, bool allowTailOff)
{
    const EngineLock::ScopedLockType lock (engineLock);
    // Channel is ignored, and the program voice is not stopped.
    for (auto* voice : noteVoices)
        voice->stopNote (allowTailOff);
    return 0;
}

long ZEKSynthesizer::pitchWheel (int, int value14)
{
    const EngineLock::ScopedLockType lock (engineLock);
    // Channel is ignored. Note voices get the raw 14-bit value, last first, then the program
    // voice.
    for (int i = noteVoices.size(); --i >= 0;)
        noteVoices.getUnchecked (i)->pitchWheelMoved (value14);
    if (auto* programVoice = programVoices.getFirst())
        programVoice->pitchWheelMoved (value14);
    return 0;
}

long ZEKSynthesizer::clearMonoNoteStack()
{
    const EngineLock::ScopedLockType lock (engineLock);
    // The stack is emptied without stopping any voice.
    monoStack.clear();
    return 0;
}

long ZEKSynthesizer::render (float**, int)
{
    // Renders nothing here and reports 0.
    return 0;
}

long ZEKSynthesizer::fadeOutput()
{
    return 0;
}

//==============================================================================
long ZEKSynthesizer::handleZEKMessage (ZEKMessage* message)
{
    // Only voice parameter messages return setParameter's result. Note on and off go to the
    // arpeggiator rather than straight to noteOn, and they are dropped when it is null. Pitch
    // wheel goes straight to the voices.
    if (message == nullptr)
        return ZEKResult::nullMessage;

    switch (message->type)
    {
        case ZEKMessageType::msgVoiceParameterValue:
            return setParameter (message->intParam1, message->intParam2, 0, message->floatParam1, message->floatParam2);
        case ZEKMessageType::msgProgramEffectParameterValue:
            setParameter (message->intParam1, message->intParam2, 2, message->floatParam1, message->floatParam2);
            return 0;
        case ZEKMessageType::msgProgramVoiceParameterValue:
            setParameter (message->intParam1, message->intParam2, 1, message->floatParam1, message->floatParam2);
            return 0;
        case ZEKMessageType::msgSynthesizerParameterValue:
            setParameter (message->intParam1, message->intParam2, 3, message->floatParam1, message->floatParam2);
            return 0;
        case ZEKMessageType::msgNoteOn:
            if (arpeggiator != nullptr)
                arpeggiator->noteOn (message->intParam1, message->intParam2, message->floatParam1);
            return 0;
        case ZEKMessageType::msgNoteOff:
            if (arpeggiator != nullptr)
                arpeggiator->noteOff (message->intParam1, message->intParam2);
            return 0;
        case ZEKMessageType::msgPitchWheel:
            pitchWheel (message->intParam1, message->intParam2);
            return 0;
        default:
            // Any other type is reported as not handled.
            return ZEKResult::messageNotHandled;
    }
}
