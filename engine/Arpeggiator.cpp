#include "engine/Arpeggiator.h"

#include "engine/ZEKSynthesizerInterface.h"

Arpeggiator::Arpeggiator (ZEKSynthesizerInterface* owner) : synthesizer (owner)
{
}

Arpeggiator::~Arpeggiator() = default;

void Arpeggiator::initialise()
{
}

void Arpeggiator::setParameterSource (ModuleConfig* source)
{
    const juce::GenericScopedLock<RecursivePriorityMutex> sl (lock);
    parameterSource = source;
}

long Arpeggiator::noteOn (int channel, int note, float velocity)
{
    const juce::GenericScopedLock<RecursivePriorityMutex> sl (lock);
    if (synthesizer != nullptr)
        synthesizer->noteOn (channel, note, velocity);
    return 0;
}

long Arpeggiator::noteOff (int channel, int note)
{
    const juce::GenericScopedLock<RecursivePriorityMutex> sl (lock);
    if (synthesizer != nullptr)
        synthesizer->noteOff (channel, note, true);
    return 0;
}

void Arpeggiator::enabledChanged()
{
}

void Arpeggiator::reset (int)
{
}

void Arpeggiator::applyDeferredNoteOffs()
{
}

void Arpeggiator::setSampleRate (float rate)
{
    sampleRate = rate;
}

void Arpeggiator::rebuildPattern()
{
}

void Arpeggiator::setTempo (float bpm)
{
    tempo = bpm;
}

void Arpeggiator::processTick()
{
}
