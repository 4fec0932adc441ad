// The arpeggiator's tick: once per slice on the audio thread, inside the
// slice guard. It follows the Hold, Enabled and Mode settings, plays the next
// step when it is due and releases the notes whose gate has passed.

#include "engine/Arpeggiator.h"

#include "dsp/DspHelpers.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ZEKMessage.h"

#include <cmath>

namespace
{
bool playsPattern (int mode) noexcept
{
    return mode == Arpeggiator::asPlayed || mode == Arpeggiator::up
        || mode == Arpeggiator::down || mode == Arpeggiator::upDown;
}

// The free rate's curve from the normalised Rate to 0..1, twelve points read
// with linear interpolation.
double freeRateCurve (float rate) noexcept
{
    // Rate 0.5 gives position 5.5 and index 5, so 0.1 + (0.2 - 0.1) × 0.5 = 0.15.
    static constexpr float points[12] = { 0.0f, 0.001f, 0.005f, 0.01f, 0.05f, 0.1f,
                                          0.2f, 0.35f, 0.5f, 0.7f, 0.9f, 1.0f };
    if (std::isnan (rate))
        rate = 0.0f;
    // Returning early at 1 keeps index + 1 at most 11, and the clamp holds index at 10 or below.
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
    // x falls into a band of width 1/15. With rate 0.5, x is 0.5, which is below 8/15 but not
    // 7/15, so row 7 gives 1/7 beat. Any x from 14/15 upward gives 2 beats.
    for (int row = 0; row < 14; ++row)
        if (x < static_cast<float> (row + 1) / 15.0f)
            return divisions[row];
    return 2.0f;
}
} // namespace

double Arpeggiator::stepPeriod (float sync, float rate) const noexcept
{
    if (sync != 0.0f)
    {
        const float beats = syncDivision (1.0f - rate);
        // Seconds per beat times beats per step: at 120 bpm a quarter beat lasts 0.5 × 0.25 =
        // 0.125 s.
        return static_cast<double> (60.0f / getTempo() * beats);
    }

    // Free rate runs from 0.1 to 20 steps per second: rate 0 gives 10 s, rate 1 gives 0.05 s.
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
        // Copied before remove shifts the list down.
        const auto oldest = sounding[0];
        if (synthesizer != nullptr)
            synthesizer->noteOff (oldest.channel, oldest.note, true);
        announce (ZEKMessageType::msgArpeggiatorNoteOff, oldest.channel, oldest.note, 0.0f);
        sounding.remove (0);
    }

    ArpeggiatorNote note;
    note.channel = entry.channel;
    // The octave index is clamped to -4..4, so the offset index stays within 0..8. Note 60 at
    // octave -2 plays 36.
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

    // With octaveCount 2 the passes run at counters 0, 1 and 2, and only the third pass wraps.
    if (octaveCounter < octaveCount)
    {
        ++octaveCounter;
        return;
    }

    // For a mode that plays nothing, the counter stays at octaveCount.
    if (! playsPattern (mode))
        return;

    octaveCounter = 0;
    // Down is fixed to reverse; up/down flips direction after each full octave run.
    if (mode == down)
        direction = -1;
    else if (mode == upDown)
        direction = -direction;
}

void Arpeggiator::processTick()
{
    // Every setting is read once, so the whole tick works from the same values.
    const float sync = setting (syncSetting);
    const float noteLength = setting (noteLengthSetting);
    const float shift = setting (shiftSetting);
    const float swing = setting (swingSetting);
    const float modeValue = setting (modeSetting);
    const float enabled = setting (enabledSetting);
    const float hold = setting (holdSetting);
    const float rate = normalisedSetting (rateSetting);
    const float rateOfSamples = getSampleRate();

    // The follow steps run before any stepping, so a change to Hold, Enabled or Mode takes effect
    // in this same slice.
    followHold (hold);
    const double period = stepPeriod (sync, rate);
    followEnabled (enabled);
    followMode (modeValue);

    const int shiftSteps = truncateToInt (shift);
    // Shift -2.7 truncates to -2, giving octaveCount 2 and octaveSign -1.
    const int octaveCount = juce::jlimit (0, 4, std::abs (juce::jlimit (-4, 4, shiftSteps)));
    const int octaveSign = shift < 0.0f ? -1 : 1;
    const int mode = truncateToInt (modeValue);

    // When disabled or in mode 3 the step clock stands still, but lastEnabled is still updated
    // below.
    if (mode != 3 && enabled != 0.0f)
    {
        if (restart == 1)
            startPattern();
        else
            stepWhenDue (period * static_cast<double> (rateOfSamples), swing, octaveCount, octaveSign, mode);

        // The gate in samples is period × Note length × sample rate; for example 0.125 s × 0.5 ×
        // 88200 gives 5512.5.
        releaseElapsedNotes (period * static_cast<double> (noteLength * rateOfSamples));

        // Wraps once the last step has been played, ready for the next pass.
        if (stepPosition >= pattern.size())
            endOfPass (octaveCount, mode);

        stepClock += tickIncrement;
    }

    // Set here, not in followEnabled, so followEnabled compares against the value from the
    // previous tick.
    lastEnabled = enabled;
}

void Arpeggiator::followHold (float hold)
{
    // Hold counts as on when non-zero; its release applies the deferred
    // note-offs.
    const int holdOn = hold != 0.0f ? 1 : 0;
    // Only a change acts. Starting from -1, the first tick just records the state, because
    // applying the deferred note-offs needs a change from 1 to 0.
    if (holdOn == lastHold)
        return;
    if (holdOn == 0 && lastHold == 1)
        applyDeferredNoteOffs();
    lastHold = holdOn;
}

void Arpeggiator::followEnabled (float enabled)
{
    if (enabled == lastEnabled)
        return;

    // Value 2 keeps the held keys and rebuilds the pattern at once; any other change goes through
    // enabledChanged, which clears held.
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

void Arpeggiator::followMode (float modeValue)
{
    if (modeValue == lastMode)
        return;
    lastMode = modeValue;
    rebuildPattern();
}

void Arpeggiator::startPattern()
{
    // An empty pattern still clears restart below, so stepping resumes when keys arrive.
    if (! pattern.isEmpty())
    {
        octaveCounter = 0;
        stepPosition = 0;
        play (pattern[0], 0, false);
    }

    // The first note has already played, so the next due step reads pattern[1], and the step
    // timing starts from this moment.
    stepPosition = 1;
    stepClock = 0;
    restart = 0;
    swingSign = 1.0;
    direction = 1;
}

void Arpeggiator::stepWhenDue (double samplesPerStep, float swing, int octaveCount, int octaveSign, int mode)
{
    // Every second step waits longer by the swing.
    double due = samplesPerStep;
    // Swing delays only the step made while swingSign is -1; with swing 1 it waits 1.75 steps.
    if (swingSign == -1.0)
        due = samplesPerStep * (1.0 + 0.75 * static_cast<double> (swing));

    if (static_cast<double> (stepClock) < static_cast<double> (static_cast<float> (due)))
        return;

    if (! pattern.isEmpty())
    {
        // A pattern shortened by released keys ends its pass here, so
        // nothing beyond it is read.
        if (stepPosition >= pattern.size())
            endOfPass (octaveCount, mode);

        if (direction >= 0)
            play (pattern[stepPosition], octaveCounter * octaveSign, true);
        else
            play (pattern[pattern.size() - 1 - stepPosition], (octaveCount - octaveCounter) * octaveSign, true);
    }

    ++stepPosition;
    swingSign = -swingSign;
    // Subtracting one plain step carries the remainder. With swing 1, the swung step fires at 1.75
    // steps and leaves 0.75, so the next step follows after 0.25 and the pair still spans two
    // steps.
    stepClock -= static_cast<int64_t> (static_cast<float> (samplesPerStep));
}

void Arpeggiator::releaseElapsedNotes (double gate)
{
    // i advances only when the note is kept, because remove shifts the next note into slot i.
    for (int i = 0; i < sounding.size();)
    {
        auto& note = sounding[i];
        // Age is compared before it is advanced, so a gate of 0 ends a note on its first tick.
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
}
