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

bool playsPattern (int mode) noexcept
{
    return mode == Arpeggiator::asPlayed || mode == Arpeggiator::up
        || mode == Arpeggiator::down || mode == Arpeggiator::upDown;
}

// The free rate's curve from the normalised Rate to 0..1, twelve points read
// with linear interpolation.
double freeRateCurve (float rate) noexcept
{
    static constexpr float points[12] = { 0.0f, 0.001f, 0.005f, 0.01f, 0.05f, 0.1f,
                                          0.2f, 0.35f, 0.5f, 0.7f, 0.9f, 1.0f };
    if (std::isnan (rate))
        rate = 0.0f;
    if (rate >= 1.0f)
        return 1.0;
    if (rate < 0.0f)
        return 0.0;

    const float position = rate * 11.0f;
    const int index = juce::jlimit (0, 10, static_cast<int> (position));
    const float fraction = position - static_cast<float> (index);
    return static_cast<double> (points[index] + (points[index + 1] - points[index]) * fraction);
}

// Beats per step for the synced rate, by x = 1 - normalised Rate.
float syncDivision (float x) noexcept
{
    static constexpr float divisions[14] = { 1.0f / 64.0f, 1.0f / 48.0f, 1.0f / 32.0f, 1.0f / 24.0f,
                                             1.0f / 16.0f, 1.0f / 12.0f, 1.0f / 8.0f, 1.0f / 7.0f,
                                             1.0f / 6.0f, 1.0f / 5.0f, 1.0f / 4.0f, 1.0f / 3.0f,
                                             1.0f / 2.0f, 1.0f };
    for (int row = 0; row < 14; ++row)
        if (x < static_cast<float> (row + 1) / 15.0f)
            return divisions[row];
    return 2.0f;
}
} // namespace

Arpeggiator::Arpeggiator (ZEKSynthesizerInterface* owner) : synthesizer (owner)
{
}

Arpeggiator::~Arpeggiator() = default;

void Arpeggiator::initialise()
{
    const ArpeggiatorLock sl (lock);
    direction = 1;
    lastHold = -1;
    for (int i = 0; i < 9; ++i)
        octaveOffsets[i] = 12 * (i - 4);
    swingSign = 1.0;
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
    ZEKMessageData data;
    data.type = type;
    data.intParam1 = channel;
    data.intParam2 = note;
    data.floatParam1 = velocity;
    sendMessageData (data, SendMode::queued);
}

void Arpeggiator::removeNoteEverywhere (int note) noexcept
{
    held.removeNote (note);
    pattern.removeNote (note);
}

//==============================================================================
long Arpeggiator::noteOn (int channel, int note, float velocity)
{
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
            restart = 1;
            stepPosition = 0;
        }

        held.add (key);
        rebuildPattern();
        return 0;
    }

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
    pattern.clear();

    for (int i = 0; i < sounding.size(); ++i)
    {
        if (synthesizer != nullptr)
            synthesizer->noteOff (sounding[i].channel, sounding[i].note, true);
        announce (ZEKMessageType::msgArpeggiatorNoteOff, sounding[i].channel, sounding[i].note, 0.0f);
    }
    sounding.clear();

    const int mode = truncateToInt (setting (modeSetting));

    if (mode == asPlayed)
    {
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
    if (mode != -2)
        held.clear();

    restart = 1;
}

void Arpeggiator::enabledChanged()
{
    const ArpeggiatorLock sl (lock);

    if (synthesizer != nullptr)
        synthesizer->clearMonoNoteStack();
    applyDeferredNoteOffs();
    reset (0);

    if (setting (enabledSetting) != 0.0f)
        rebuildPattern();
}

//==============================================================================
double Arpeggiator::stepPeriod (float sync, float rate) const noexcept
{
    if (sync != 0.0f)
    {
        const float beats = syncDivision (1.0f - rate);
        return static_cast<double> (60.0f / getTempo() * beats);
    }

    return 1.0 / (0.1 + 19.9 * freeRateCurve (rate));
}

void Arpeggiator::stopSoundingNow()
{
    if (synthesizer != nullptr)
        for (int i = 0; i < sounding.size(); ++i)
            synthesizer->noteOff (sounding[i].channel, sounding[i].note, false);
    sounding.clear();
}

void Arpeggiator::play (const ArpeggiatorNote& entry, int octaveIndex, bool announceStep)
{
    // A full sounding list makes room by releasing its oldest note.
    if (sounding.isFull())
    {
        const auto oldest = sounding[0];
        if (synthesizer != nullptr)
            synthesizer->noteOff (oldest.channel, oldest.note, true);
        announce (ZEKMessageType::msgArpeggiatorNoteOff, oldest.channel, oldest.note, 0.0f);
        sounding.remove (0);
    }

    ArpeggiatorNote note;
    note.channel = entry.channel;
    note.note = entry.note + octaveOffsets[juce::jlimit (-4, 4, octaveIndex) + 4];
    note.sourceNote = entry.note;
    note.velocity = entry.velocity;
    note.age = 0.0f;
    sounding.add (note);

    if (synthesizer != nullptr)
        synthesizer->noteOn (note.channel, note.note, note.velocity);

    if (announceStep)
        announce (ZEKMessageType::msgArpeggiatorNoteOn, note.channel, note.note, note.velocity);
}

void Arpeggiator::endOfPass (int octaveCount, int mode) noexcept
{
    stepPosition = 0;

    if (octaveCounter < octaveCount)
    {
        ++octaveCounter;
        return;
    }

    if (! playsPattern (mode))
        return;

    octaveCounter = 0;
    if (mode == down)
        direction = -1;
    else if (mode == upDown)
        direction = -direction;
}

void Arpeggiator::processTick()
{
    const float sync = setting (syncSetting);
    const float noteLength = setting (noteLengthSetting);
    const float shift = setting (shiftSetting);
    const float swing = setting (swingSetting);
    const float modeValue = setting (modeSetting);
    const float enabled = setting (enabledSetting);
    const float hold = setting (holdSetting);
    const float rate = normalisedSetting (rateSetting);
    const float rateOfSamples = getSampleRate();

    // Hold counts as on when non-zero; its release applies the deferred
    // note-offs.
    const int holdOn = hold != 0.0f ? 1 : 0;
    if (holdOn != lastHold)
    {
        if (holdOn == 0 && lastHold == 1)
            applyDeferredNoteOffs();
        lastHold = holdOn;
    }

    const double period = stepPeriod (sync, rate);

    if (enabled != lastEnabled)
    {
        if (truncateToInt (enabled) == 2)
        {
            stopSoundingNow();
            reset (-2);
            rebuildPattern();
        }
        else
        {
            pattern.clear();
            stopSoundingNow();
            applyDeferredNoteOffs();
            reset (-2);
            enabledChanged();
        }
    }

    if (modeValue != lastMode)
    {
        lastMode = modeValue;
        rebuildPattern();
    }

    const int shiftSteps = truncateToInt (shift);
    const int octaveCount = juce::jlimit (0, 4, std::abs (juce::jlimit (-4, 4, shiftSteps)));
    const int octaveSign = shift < 0.0f ? -1 : 1;
    const int mode = truncateToInt (modeValue);

    if (mode != 3 && enabled != 0.0f)
    {
        if (restart == 1)
        {
            if (! pattern.isEmpty())
            {
                octaveCounter = 0;
                stepPosition = 0;
                play (pattern[0], 0, false);
            }

            stepPosition = 1;
            stepClock = 0;
            restart = 0;
            swingSign = 1.0;
            direction = 1;
        }
        else
        {
            const double samplesPerStep = period * static_cast<double> (rateOfSamples);
            double due = samplesPerStep;
            if (swingSign == -1.0)
                due = samplesPerStep * (1.0 + 0.75 * static_cast<double> (swing));

            if (static_cast<double> (stepClock) >= static_cast<double> (static_cast<float> (due)))
            {
                if (! pattern.isEmpty())
                {
                    // A pattern shortened by released keys ends its pass here,
                    // so nothing beyond it is read.
                    if (stepPosition >= pattern.size())
                        endOfPass (octaveCount, mode);

                    if (direction >= 0)
                        play (pattern[stepPosition], octaveCounter * octaveSign, true);
                    else
                        play (pattern[pattern.size() - 1 - stepPosition], (octaveCount - octaveCounter) * octaveSign, true);
                }

                ++stepPosition;
                swingSign = -swingSign;
                stepClock -= static_cast<int64_t> (static_cast<float> (samplesPerStep));
            }
        }

        const double gate = period * static_cast<double> (noteLength * rateOfSamples);
        for (int i = 0; i < sounding.size();)
        {
            auto& note = sounding[i];
            if (static_cast<double> (note.age) >= gate)
            {
                if (synthesizer != nullptr)
                    synthesizer->noteOff (note.channel, note.note, true);
                announce (ZEKMessageType::msgArpeggiatorNoteOff, note.channel, note.note, 0.0f);
                sounding.remove (i);
            }
            else
            {
                note.age += static_cast<float> (tickIncrement);
                ++i;
            }
        }

        if (stepPosition >= pattern.size())
            endOfPass (octaveCount, mode);

        stepClock += tickIncrement;
    }

    lastEnabled = enabled;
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
