#pragma once

#include "engine/Arpeggiator.h"
#include "engine/VoiceAllocation.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/EngineLock.h"
#include "framework/ModuleParameters.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/ZEKMessageListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

class ModuleConfig;

// The voice manager: voice lists by kind, the sound, note start and stop with
// voice search and stealing, unison, the mono note stack with legato (the
// search and the stack themselves in VoiceAllocation.h), pitch wheel,
// parameter values and the engine settings they drive, sample rate and
// connections. OrvaneSynthesizer adds the product's engine and render.
//
// Locking: structural edits (notes, connections, module switching, rates,
// settings that touch the voices) hold the engine lock for the edit only. The
// render holds the arpeggiator and engine locks for each slice it renders, so
// an edit never meets a slice in progress. Read-outs the interface polls take
// no lock. Lock order when nested: MIDI processor, arpeggiator, engine.
class ZEKSynthesizer : public ZEKSynthesizerInterface,
                       public ZEKMessageListener,
                       public ZEKMessageBroadcaster
{
public:
    static constexpr int monoStackCapacity = MonoNoteStack::capacity;
    static constexpr int maxUnisonVoices = 32;

    // Indexes of the engine settings in the SynthesizerModule config.
    enum Setting
    {
        voicePolyphony = SynthesizerModuleParameter::VoicePolyphony,
        unisonOn = SynthesizerModuleParameter::UnisonOn,
        numUnisonVoices = SynthesizerModuleParameter::NumUnisonVoices,
        globalDetuneSetting = SynthesizerModuleParameter::GlobalDetune,
        monoModeLegato = SynthesizerModuleParameter::MonoModeLegato,
        noteStealingAlgo = SynthesizerModuleParameter::NoteStealingAlgo,
        presetBpm = SynthesizerModuleParameter::PresetBpm,
        externHostSync = SynthesizerModuleParameter::ExternHostSync,
        masterTuneSetting = SynthesizerModuleParameter::MasterTune,
        masterVolume = SynthesizerModuleParameter::MasterVolume,
        econMode = SynthesizerModuleParameter::EconMode,
        timelineSyncSetting = SynthesizerModuleParameter::TimelineSync
    };

    static constexpr int synthesizerModuleId = ModuleId::synthesizer;

    ZEKSynthesizer();
    ~ZEKSynthesizer() override;

    long setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain) override;
    float getParameterValue (const ParameterInfo& info) override;
    float getParameterNormalised (const ParameterInfo& info) override;

    ConnectionRecord connect (ModuleIdentifierBase* source, int sourceOutput,
                              ModuleIdentifierBase* destination, int destinationInput) override;
    long disconnect (const ConnectionRecord& record) override;

    // Re-weights a connection in every voice of its kind: an atomic store per
    // voice, no engine lock. Call it from the thread that edits connections.
    long setConnectionAmount (const ConnectionRecord& record, float amount) override;

    ModuleIdentifierBase* getModuleIdentifier (int moduleId) override;
    float getVoiceStartOrder (int voice) override;
    int getPolyphony() override;
    long setNumUnisonVoices (int count) override;
    int getNumUnisonVoices() override;
    long setGlobalDetune (float detune) override;
    float getGlobalDetune() override;
    long setSampleRate (double rate) override;
    long setCurrentSoundIndex (int index) override;
    int getCurrentSoundIndex() override;
    SynthesizerSoundBase* getCurrentSound() override;
    long getLevelMeters (float* left, float* right) override;
    float getPublishedValue (int index, int kind) override;
    long setModuleActive (ModuleIdentifierBase* identifier, int state) override;
    long getModuleActive (ModuleIdentifierBase* identifier, int* out) override;
    long setUsePresetTempo (bool shouldUsePresetTempo) override;

    long initialise() override;
    long connectOutput (ModuleIdentifierBase* identifier, int output, int index) override;
    long prepareVoices() override;
    long setModelConfig (SynthesizerSoundBase* sound) override;
    long addVoice (VoiceBase* voice) override;
    long resetArpeggiator() override;
    long noteOn (int channel, int note, float velocity) override;
    long noteOff (int channel, int note, bool allowTailOff) override;
    long allNotesOff (int channel, bool allowTailOff) override;
    long pitchWheel (int channel, int value14) override;
    long render (float** outputs, int numSamples) override;
    long handleZEKMessage (ZEKMessage* message) override;
    long clearMonoNoteStack() override;
    long setMasterTune (float ratio) override;
    long setTimelineSync (bool shouldSync) override;
    long fadeOutput() override;
    VoiceBase* findVoice (SynthesizerSoundBase* sound, bool stealAllowed, int note) override;

    //==============================================================================
    // The host's timing, handed in by the audio processor on the audio thread
    // inside its slice guard. Neither allocates nor waits.
    //
    // Every program voice, last first, gets the position (samples) and the
    // playing state.
    void setHostPosition (int64_t samples, bool playing);

    // The host's tempo, applied as applyTempo does.
    void setHostTempo (double bpm) { applyTempo (bpm); }

    //==============================================================================
    const EngineLock& getEngineLock() const noexcept { return engineLock; }
    Arpeggiator* getArpeggiator() const noexcept { return arpeggiator.get(); }

    int getNumNoteVoices() const noexcept { return noteVoices.size(); }
    VoiceBase* getNoteVoice (int index) const noexcept { return noteVoices[index]; }
    VoiceBase* getProgramVoice() const noexcept { return programVoices.getFirst(); }
    VoiceBase* getEffectVoice() const noexcept { return effectVoices.getFirst(); }

    // The note voices' rate; lock-free, so the interface may read it while the
    // audio thread renders (a copy stored by setSampleRate).
    double getSampleRate() const noexcept { return publishedSampleRate.load (std::memory_order_relaxed); }
    double getEngineTempo() const noexcept { return engineTempo.load (std::memory_order_relaxed); }
    bool getUsePresetTempo() const noexcept { return usePresetTempo.load (std::memory_order_relaxed); }
    float getMasterTune() const noexcept { return masterTune; }

    // The mono note stack, oldest key first (read under the engine lock).
    int getMonoStackSize() const;
    int getMonoStackNote (int position) const;

    // The SynthesizerModule config the engine settings are read from.
    ModuleConfig* getSynthesizerConfig() const noexcept { return synthesizerConfig.load (std::memory_order_acquire); }

    // Counts the edits of the sound (parameters, switches, connections and
    // their amounts, the sound, rate and tempo), from any thread: the render
    // leaves its rest when the count moves.
    uint32_t getNumSoundEdits() const noexcept { return soundEdits.load (std::memory_order_acquire); }

protected:
    // A tempo that differs from the stored engine tempo (not-a-number always
    // differs) is raised to at least 5 BPM, stored, and given to the note,
    // effect and program voices (each list last first), then the arpeggiator.
    // The render applies the sound's tempo with it when no host drives it.
    void applyTempo (double bpm);

    // Plain value of an engine setting; 0 before a sound is attached.
    float getSetting (int index) const noexcept;

    void noteSoundEdit() noexcept { soundEdits.fetch_add (1, std::memory_order_acq_rel); }

    bool isMonoMode() const noexcept { return getSetting (voicePolyphony) == 1.0f; }

    // How a mono change of note reaches the voice: a LegatoMode.
    int getLegatoMode() const noexcept;

    // Deletes, in order, the arpeggiator, the mono stack, the sounds and the
    // program, effect and note voices. Safe to call twice.
    void destroyEngine();

    // The voices of a program type (ProgramType::Voice: the note voices,
    // ProgramVoice, ProgramEffect); null for any other.
    const juce::Array<VoiceBase*>* getVoicesOfProgramType (int programType) const noexcept;

    EngineLock engineLock;
    juce::Array<VoiceBase*> noteVoices;
    juce::Array<VoiceBase*> effectVoices;
    juce::Array<VoiceBase*> programVoices;
    juce::OwnedArray<SynthesizerSoundBase> sounds;
    int currentSoundIndex = 0;
    double sampleRate = 44100.0;
    std::atomic<double> publishedSampleRate { 44100.0 };
    MonoNoteStack monoStack;
    std::unique_ptr<Arpeggiator> arpeggiator;
    int32_t startOrderCounter = 0;
    bool stealAllowed = true;
    std::atomic<int> unisonCount { 1 };
    float globalDetune = 0.0f;
    float masterTune = 1.0f;
    std::atomic<bool> usePresetTempo { false };
    SynthesizerSoundBase* currentSound = nullptr;
    std::atomic<ModuleConfig*> synthesizerConfig { nullptr };

    // Written by the render on the audio thread, read anywhere.
    std::atomic<double> engineTempo { -1.0 };
    std::atomic<float> levelMeterLeft { 0.0f };
    std::atomic<float> levelMeterRight { 0.0f };

private:
    std::atomic<uint32_t> soundEdits { 0 };

    JUCE_DECLARE_NON_COPYABLE (ZEKSynthesizer)
};
