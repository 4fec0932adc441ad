#pragma once

#include "engine/RecursivePriorityMutex.h"
#include "framework/ZEKMessageBroadcaster.h"

class ModuleConfig;
class ZEKSynthesizerInterface;

// Sits in front of the voice manager's note input. This is its switched-off
// form: every note goes straight on to the synthesizer, and the pattern
// operations do nothing. The synthesizer owns it and calls it through the
// operations below, so a pattern-playing arpeggiator can take its place.
class Arpeggiator : public ZEKMessageBroadcaster
{
public:
    explicit Arpeggiator (ZEKSynthesizerInterface* synthesizer);
    ~Arpeggiator() override;

    virtual void initialise();
    virtual void setParameterSource (ModuleConfig* source);

    // Note entry points (locked): straight to ZEKSynthesizer::noteOn and
    // noteOff (with release).
    virtual long noteOn (int channel, int note, float velocity);
    virtual long noteOff (int channel, int note);

    virtual void enabledChanged();
    virtual void reset (int mode);
    virtual void applyDeferredNoteOffs();
    virtual void setSampleRate (float rate);
    virtual void rebuildPattern();
    virtual void setTempo (float bpm);

    // Called by the render once per slice, inside the slice guard.
    virtual void processTick();

    // The arpeggiator lock; the slice guard takes it after the MIDI processor
    // lock and before the engine lock.
    const RecursivePriorityMutex& getLock() const noexcept { return lock; }

    float getTempo() const noexcept { return tempo; }
    float getSampleRate() const noexcept { return sampleRate; }
    ModuleConfig* getParameterSource() const noexcept { return parameterSource; }

protected:
    ZEKSynthesizerInterface* synthesizer = nullptr;   // not owned
    ModuleConfig* parameterSource = nullptr;          // not owned
    RecursivePriorityMutex lock;
    float tempo = 120.0f;                             // written and read on the audio thread
    float sampleRate = 88200.0f;

    JUCE_DECLARE_NON_COPYABLE (Arpeggiator)
};
