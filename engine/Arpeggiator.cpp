/*
 * Sits between incoming keys and the synthesizer and keeps the arpeggiator's lists of notes.
 * noteOn and noteOff record keys in the held list; while Enabled is 0 they also pass each key
 * straight to the synthesizer, and while it is on they rebuild the pattern that processTick plays.
 * With Hold on, a release goes into the deferred list, and applyDeferredNoteOffs carries it out
 * later. reset and enabledChanged silence the held and sounding notes, announce their note-offs
 * and clear the lists. The methods that change the lists take the recursive lock, so nested calls
 * such as enabledChanged into reset into applyDeferredNoteOffs enter it again without blocking.
 */
#include "engine/Arpeggiator.h"

#include "dsp/DspHelpers.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ModuleConfig.h"
#include "framework/ZEKMessage.h"

#include <cmath>
#include <limits>

namespace
{
using ArpeggiatorLock = juce::GenericScopedLock<RecursivePriorityMutex>;
} // namespace

// The synthesizer may be null; every call into it below checks first.
Arpeggiator::Arpeggiator (ZEKSynthesizerInterface* owner) : synthesizer (owner)
{
}

Arpeggiator::~Arpeggiator() = default;

void Arpeggiator::initialise()
{
    const ArpeggiatorLock sl (lock);
    direction = 1;
    lastHold = -1;
    // Fills offsets from -48 to +48 semitones, with index 4 as 0; play reads them at octaveIndex +
    // 4.
    for (int i = 0; i < 9; ++i)
        octaveOffsets[i] = 12 * (i - 4);
    swingSign = 1.0;
    // -1 matches no real setting, so the first tick treats Enabled and Mode as changed and acts on
    // them.
    lastEnabled = -1.0f;
    lastMode = -1.0f;
}

void Arpeggiator::setParameterSource (ModuleConfig* source)
{
    const ArpeggiatorLock sl (lock);
    parameterSource = source;
}

float Arpeggiator::setting (int index) const noexcept
{
    // Without a source every setting reads 0, which the callers treat as off.
    if (parameterSource == nullptr)
        return 0.0f;
    const float value = parameterSource->getValue (index);
    return std::isnan (value) ? 0.0f : value;
}

float Arpeggiator::normalisedSetting (int index) const noexcept
{
    return parameterSource != nullptr ? parameterSource->getNormalisedValue (index) : 0.0f;
}

void Arpeggiator::setSampleRate (float rate)
{
    // A rate that is zero, negative, NaN or infinite is dropped, and the previous value stays.
    if (rate > 0.0f && std::isfinite (rate))
        sampleRate.store (rate, std::memory_order_relaxed);
}

void Arpeggiator::setTempo (float bpm)
{
    if (bpm > 0.0f && std::isfinite (bpm))
        tempo.store (bpm, std::memory_order_relaxed);
}

void Arpeggiator::announce (int32_t type, int channel, int note, float velocity)
{
    MessageData data;
    data.type = type;
    data.intParam1 = channel;
    data.intParam2 = note;
    data.floatParam1 = velocity;
    // Queued, so the message is sent through the real-time route rather than at once.
    sendMessageData (data, SendMode::queued);
}

void Arpeggiator::removeNoteEverywhere (int note) noexcept
{
    // Matches on the note number only, whatever the channel; notes already sounding are left to
    // end at their gate.
    held.removeNote (note);
    pattern.removeNote (note);
}

//==============================================================================
long Arpeggiator::noteOn (int channel, int note, float velocity)
{
    // Checked before the lock, so an out-of-range note never waits for it.
    if (note < 0 || note > 127)
        return 0;

    const ArpeggiatorLock sl (lock);

    // A key beyond the capacity is not tracked, so it is not played either.
    if (held.isFull())
        return 0;

    ArpeggiatorNote key;
    key.channel = channel;
    key.note = note;
    key.velocity = velocity;

    if (setting (enabledSetting) != 0.0f)
    {
        // The first key restarts the pattern. Further keys leave a restart
        // that is still pending alone: a chord arriving within one slice
        // starts from its first step and octave like a single key.
        if (held.isEmpty())
        {
            // The next tick sees restart and plays the first step at once through startPattern.
            restart = 1;
            stepPosition = 0;
        }

        held.add (key);
        rebuildPattern();
        return 0;
    }

    // While disabled the key is still added to held, so turning the arpeggiator on later finds the
    // keys already down.
    if (synthesizer != nullptr)
        synthesizer->noteOn (channel, note, velocity);
    held.add (key);
    return 0;
}

long Arpeggiator::noteOff (int channel, int note)
{
    const ArpeggiatorLock sl (lock);

    if (setting (enabledSetting) == 0.0f)
    {
        if (synthesizer != nullptr)
            synthesizer->noteOff (channel, note, true);
        // Drops the note from held, and from the pattern in case one was left from before.
        removeNoteEverywhere (note);
        return 0;
    }

    if (setting (holdSetting) != 0.0f)
    {
        ArpeggiatorNote release;
        release.channel = channel;
        release.note = note;

        // Beyond the capacity the release takes effect at once.
        if (! deferred.add (release))
            removeNoteEverywhere (note);
        return 0;
    }

    // The gate ends the notes already sounding.
    removeNoteEverywhere (note);
    return 0;
}

void Arpeggiator::applyDeferredNoteOffs()
{
    const ArpeggiatorLock sl (lock);
    for (int i = 0; i < deferred.size(); ++i)
        removeNoteEverywhere (deferred[i].note);
    deferred.clear();
}

void Arpeggiator::rebuildPattern()
{
    // Takes no lock of its own. Notes from the old pattern are stopped and announced, because
    // their indexes no longer match the new one.
    pattern.clear();

    for (int i = 0; i < sounding.size(); ++i)
    {
        if (synthesizer != nullptr)
            synthesizer->noteOff (sounding[i].channel, sounding[i].note, true);
        announce (ZEKMessageType::msgArpeggiatorNoteOff, sounding[i].channel, sounding[i].note, 0.0f);
    }
    sounding.clear();

    // A Mode outside the four orders leaves the pattern empty.
    const int mode = truncateToInt (setting (modeSetting));

    if (mode == asPlayed)
    {
        // Copies held in press order, duplicates included.
        for (int i = 0; i < held.size(); ++i)
            pattern.add (held[i]);
        return;
    }

    if (mode != up && mode != down && mode != upDown)
        return;

    // Each distinct note number once, ascending; among keys of the same
    // number the one pressed last.
    direction = 1;
    int last = std::numeric_limits<int>::min();
    // Each pass picks the lowest note above the last one taken; `<=` lets a later index win a tie.
    // Held 64, 60, 64 gives 60 and then the second 64.
    for (int pick = 0; pick < held.size(); ++pick)
    {
        int chosen = -1;
        for (int i = 0; i < held.size(); ++i)
        {
            if (held[i].note <= last)
                continue;
            if (chosen < 0 || held[i].note <= held[chosen].note)
                chosen = i;
        }

        // No note above `last` remains, so every distinct number is already in the pattern.
        if (chosen < 0)
            break;

        pattern.add (held[chosen]);
        last = held[chosen].note;
    }
}

void Arpeggiator::reset (int mode)
{
    const ArpeggiatorLock sl (lock);

    if (synthesizer != nullptr)
    {
        synthesizer->clearMonoNoteStack();
        synthesizer->allNotesOff (0, false);
    }

    // Carries out the deferred releases first, so those keys are gone before held is walked.
    applyDeferredNoteOffs();

    for (int i = 0; i < held.size(); ++i)
    {
        if (synthesizer != nullptr)
            synthesizer->noteOff (held[i].channel, held[i].note, false);
        announce (ZEKMessageType::msgArpeggiatorNoteOff, held[i].channel, held[i].note, 0.0f);
    }

    for (int i = 0; i < sounding.size(); ++i)
    {
        if (synthesizer != nullptr)
            synthesizer->noteOff (sounding[i].channel, sounding[i].note, true);
        announce (ZEKMessageType::msgArpeggiatorNoteOff, sounding[i].channel, sounding[i].note, 0.0f);
    }
    sounding.clear();
    deferred.clear();

    if (synthesizer != nullptr)
    {
        synthesizer->clearMonoNoteStack();
        for (int i = 0; i < held.size(); ++i)
            synthesizer->noteOff (held[i].channel, held[i].note, false);
    }

    pattern.clear();
    // Mode -2 keeps the held keys so the pattern can be rebuilt from them; any other mode forgets
    // them.
    if (mode != -2)
        held.clear();

    // The next enabled tick starts the pattern from its first step.
    restart = 1;
}

void Arpeggiator::enabledChanged()
{
    const ArpeggiatorLock sl (lock);

    if (synthesizer != nullptr)
        synthesizer->clearMonoNoteStack();
    applyDeferredNoteOffs();
    // Mode 0 also clears held, so the rebuild below starts from no keys.
    reset (0);

    if (setting (enabledSetting) != 0.0f)
        rebuildPattern();
}

//==============================================================================
int Arpeggiator::getNumHeldNotes() const
{
    const ArpeggiatorLock sl (lock);
    return held.size();
}

ArpeggiatorNote Arpeggiator::getHeldNote (int index) const
{
    const ArpeggiatorLock sl (lock);
    // An index out of range returns a note with all fields 0 rather than reading past the list.
    return (index >= 0 && index < held.size()) ? held[index] : ArpeggiatorNote();
}

int Arpeggiator::getNumPatternNotes() const
{
    const ArpeggiatorLock sl (lock);
    return pattern.size();
}

ArpeggiatorNote Arpeggiator::getPatternNote (int index) const
{
    const ArpeggiatorLock sl (lock);
    return (index >= 0 && index < pattern.size()) ? pattern[index] : ArpeggiatorNote();
}

int Arpeggiator::getNumSoundingNotes() const
{
    const ArpeggiatorLock sl (lock);
    return sounding.size();
}

ArpeggiatorNote Arpeggiator::getSoundingNote (int index) const
{
    const ArpeggiatorLock sl (lock);
    return (index >= 0 && index < sounding.size()) ? sounding[index] : ArpeggiatorNote();
}

int Arpeggiator::getNumDeferredNoteOffs() const
{
    const ArpeggiatorLock sl (lock);
    return deferred.size();
}

int Arpeggiator::getStepPosition() const
{
    const ArpeggiatorLock sl (lock);
    return stepPosition;
}

int64_t Arpeggiator::getStepClock() const
{
    const ArpeggiatorLock sl (lock);
    return stepClock;
}
