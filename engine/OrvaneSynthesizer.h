#pragma once

#include "engine/BusTable.h"
#include "engine/DefaultConnections.h"
#include "engine/VoiceGroupPool.h"
#include "dsp/InputBusChannels.h"
#include "dsp/ModuleGroups.h"
#include "engine/ZEKSynthesizer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

class OrvaneSynthesizerVoice;
struct ModuleCreationCounter;
struct WavetableEntry;

// The product's engine on top of the voice manager: the build of the whole
// engine (identifiers, voices, modules, default wiring, bus tables, sound,
// wavetables), the real-time render, the output fade, the published values
// and the list of modulation connections made through the interface and
// presets.
//
// The render runs on the audio thread. Per 32-sample slice it try-locks the
// arpeggiator and engine locks (a re-entry when the audio processor's slice
// guard already holds them); when either is held elsewhere the slice is
// rendered as silence, never waited for. Everything it publishes for other
// threads is atomic. It allocates nothing.
class OrvaneSynthesizer final : public ZEKSynthesizer
{
public:
    static constexpr int ringSize = 44100;
    static constexpr int sliceLength = 32;
    static constexpr int engineBlockLength = 64;
    static constexpr int numNoteVoices = 32;
    static constexpr int numDisplayValues = 10;

    OrvaneSynthesizer();
    ~OrvaneSynthesizer() override;

    // Builds the engine once; later calls do nothing. Always 0.
    long initialise() override;

    // The identifier of module id 0..95, null for any other id or before the build.
    ModuleIdentifierBase* getModuleIdentifier (int moduleId) override;

    // Writes numSamples samples (any count) into outputs[0] and outputs[1].
    long render (float** outputs, int numSamples) override;

    // Asks the render to fade: at its next slice the gain starts again from 0
    // and the samples rendered but not yet played are ramped down. No lock.
    long fadeOutput() override;

    // Kind 0: display value k of note voice v at index 33 + 10 v + k; kinds 1
    // and 2: channel `index` (0..32) of the program-voice bus or the effect
    // output (the first sample for channels 0 and 1). 0 for anything else.
    // Lock-free: the render publishes these values atomically.
    float getPublishedValue (int index, int kind) override;

    // Switches the module in every voice of its program type (3: nothing).
    long setModuleActive (ModuleIdentifierBase* identifier, int state) override;

    // The module's state as the voices of its kind report it (the last voice
    // asked wins); 0 for program type 3.
    int getModuleState (ModuleIdentifierBase* identifier);

    //==============================================================================
    // Adds a modulation connection to every voice of the destination's kind,
    // first replacing a source of another kind by the bus channel that carries
    // it, and appends a record to the connection list (message -20115). Null,
    // with nothing recorded or announced, when the connection cannot exist.
    ConnectionRecord* addConnection (ModuleIdentifierBase* source, int sourceOutput,
                                     ModuleIdentifierBase* destination, int destinationInput,
                                     int slot, float amount);

    // Removes a record of the list from the voices and the list (message
    // -20116 with a copy). A pointer that is not in the list changes nothing.
    void removeConnection (ConnectionRecord* record);

    // Removes every record of the list, in order (one -20116 each).
    void clearConnections();

    // Message thread only.
    const juce::Array<ConnectionRecord*>& getConnectionRecords() const noexcept { return connectionRecords; }

    //==============================================================================
    // The folder the build reads wavetables from; set before initialise (the
    // application folders' wavetables folder otherwise).
    void setWavetablesFolder (const juce::File& folder);
    const juce::Array<WavetableEntry*>& getWavetables() const noexcept { return wavetables; }

    // The wavetable chooser's marks: one set of marked table positions per
    // oscillator 0..3 and table slot 0..1, kept as long as the synthesizer
    // and never saved. Null outside those ranges. Message thread only.
    juce::BigInteger* getWavetableMarks (int oscillator, int tableSlot) noexcept
    {
        if (oscillator < 0 || oscillator >= 4 || tableSlot < 0 || tableSlot >= 2)
            return nullptr;
        return &wavetableMarks[oscillator][tableSlot];
    }

    //==============================================================================
    // Starts `count` voice worker threads (0..3; VoiceGroupPool::defaultNumWorkers
    // suits the processors the process may use) that render the note voices' groups beside the audio
    // thread, for a device of `blockSize`-sample periods at `deviceRate`. Any
    // earlier workers are stopped first. Takes the engine lock, so a slice in
    // progress ends first; not on the audio thread. Returns the workers running.
    int startVoiceWorkers (int count, double deviceRate, int blockSize);

    // Stops the voice workers (under the engine lock); the render goes on alone.
    void stopVoiceWorkers();

    int getNumVoiceWorkers() const noexcept { return voiceWorkers.getNumWorkers(); }

    // The playing note voices render in groups of voices that share their
    // connection layout and module switches, at most `size` (1..8) voices
    // each; a voice that differs starts a group of its own. Whatever the
    // groups, every voice renders the same samples. Under the engine lock.
    void setMaxVoiceGroupSize (int size);

    // Slices the render rendered, and those among them that were silent
    // because a lock was held elsewhere.
    uint64_t getNumSlices() const noexcept { return numSlices.load (std::memory_order_relaxed); }
    uint64_t getNumSilentSlices() const noexcept { return numSilentSlices.load (std::memory_order_relaxed); }

    // Slices rendered at rest: no note voice played and the effects' tails
    // had ended (their output stayed below restLevel for restSpanSamples, or
    // they had heard nothing since they were cleared), so only the
    // arpeggiator and the program voice ran and the slice is silence.
    uint64_t getNumRestingSlices() const noexcept { return numRestingSlices.load (std::memory_order_relaxed); }

    // -120 dBFS: an effect output below it is inaudible.
    static constexpr float restLevel = 1.0e-6f;

    // Device samples the effects' output must stay below restLevel after it
    // has heard a note: the longest way a sound can hide inside them, three
    // effect slots in a row each holding an echo line's worth and a reverb's.
    int64_t getRestSpanSamples() const noexcept;

    // Device samples the cleared effects run on silence before the rest (and
    // again after every edit of the sound made during it), so that their
    // smoothed settings reach their values before the next note, as in an
    // engine that was never at rest.
    static constexpr double settleSeconds = 4.0;

    // Tests read private state through this seam (tests/support/EngineTestSeams.h).
    struct TestSeam;

private:
    // Tests of the value displays put values no render makes (NaN, infinities)
    // where the render publishes; the next slice overwrites them.
    friend struct PublishedValuesProbe;

    // The groups of the last slice: a group's size, and its voices by index
    // in the note-voice list (audio thread state).
    int getVoiceGroupSize (int group) const noexcept;
    int getVoiceGroupMember (int group, int member) const noexcept;

    // The source and output a connection into `destination` is wired from.
    void remapSource (ModuleIdentifierBase*& source, int& sourceOutput, const ModuleIdentifierBase* destination);

    void buildIdentifiers();
    void buildVoice (VoiceBase* voice, int firstId, int numModules, const int* creationOrder,
                     ModuleCreationCounter& counter, bool plainManager);
    void makeDefaultConnections (const std::vector<DefaultConnection>& connections);
    void reserveConnectionRoom();

    void renderSlice();
    bool anyNoteVoicePlays() const noexcept;
    void updateRest (bool voicesPlayed) noexcept;
    bool clearNextEffectModule() noexcept;
    static void renderVoiceGroup (void* synthesizer, int group);
    void writeSilentSlice();
    void applyFade();
    float nextFadeTail() noexcept;
    void publishBusValues();

    bool built = false;
    ModuleIdentifierBase* identifierTable[96] {};
    juce::Array<ConnectionRecord*> connectionRecords;
    juce::Array<WavetableEntry*> wavetables;
    juce::BigInteger wavetableMarks[4][2];
    juce::File wavetablesFolder;
    bool wavetablesFolderSet = false;

    // Bus storage and the tables pointing into it.
    float noteBusBlocks[2][BusTable::blockSize] {};
    float noteBusValues[BusTable::numChannels] {};
    float programBusBlocks[2][BusTable::blockSize] {};
    float programBusValues[BusTable::numChannels] {};
    float effectBusBlocks[2][BusTable::blockSize] {};
    float effectBusValues[BusTable::numChannels] {};
    float unusedBusBlocks[2][BusTable::blockSize] {};
    float unusedBusValues[BusTable::numChannels] {};
    float decimatedMix[BusTable::blockSize] {};   // 32 used; a full block for the effect bus's reads
    BusTable noteBus, programBus, effectBus, unusedBus;

    // The note voices as built (for their group render) and the group
    // renderer of each note-voice module index (null: one by one).
    static constexpr int numNoteVoiceModules = 44;
    OrvaneSynthesizerVoice* builtNoteVoices[numNoteVoices] {};
    ModuleGroupProcess noteGroupProcesses[numNoteVoiceModules] {};

    // The playing note voices of the slice in progress, in voice order, and
    // the groups they render in: at most sliceGroupSize voices each, which
    // shrinks when few voices play so that the workers share them.
    OrvaneSynthesizerVoice* slicePlaying[numNoteVoices] {};
    int numSlicePlaying = 0;
    OrvaneSynthesizerVoice* voiceGroups[numNoteVoices][moduleGroupSize] {};
    int voiceGroupSizes[numNoteVoices] {};
    int voiceGroupMembers[numNoteVoices][moduleGroupSize] {};
    int numVoiceGroups = 0;
    int maxVoiceGroupSize = moduleGroupSize;
    int sliceGroupSize = moduleGroupSize;
    VoiceGroupPool voiceWorkers;

    // Each built note voice's layout class (the first voice with the same
    // wiring) and the layout versions of the voices when it was found.
    int layoutClasses[numNoteVoices] {};
    uint64_t layoutVersions[numNoteVoices] {};
    bool layoutClassesKnown = false;
    void refreshLayoutClasses() noexcept;
    void groupPlayingVoices() noexcept;

    // The outputs of every note voice's input bus, filled from the program
    // voice's bus once per slice.
    InputBusChannels noteInputChannels;
    const float* noteInputSources[InputBusChannels::numChannels] {};

    // Render state (audio thread).
    float ringLeft[ringSize] {};
    float ringRight[ringSize] {};
    int writeIndex = sliceLength;
    int readIndex = 0;
    uint32_t sliceCounter = 0;
    float gain = 0.0f;
    float meterHistory[2][8] {};
    int meterIndex = 0;
    int fadeTailLength = 0;      // the fade's ramp length, at least one slice
    int fadeTailRemaining = 0;   // new samples still on the fade's ramp

    // The rest (audio thread). Sounding: the whole render runs. Clearing:
    // the effect modules are cleared one per slice (delay lines are
    // megabytes), then settling: the effects run on silence for
    // settleSeconds. Resting: the note voices and effects are skipped until
    // a note voice plays or the sound is edited.
    enum class Rest { sounding, clearing, settling, resting };
    Rest rest = Rest::sounding;
    int64_t quietSamples = 0;        // effect output below restLevel, no voice playing
    bool effectsHeardNotes = false;  // since they were last cleared (or built)
    int nextModuleToClear = 0;
    int64_t settleRemaining = 0;     // device samples
    uint32_t restEdits = 0;          // the sound's edit count when the rest began

    // Published for other threads.
    std::atomic<float> displayValues[numNoteVoices][numDisplayValues] {};
    std::atomic<float> programPublished[BusTable::numChannels] {};
    std::atomic<float> effectPublished[BusTable::numChannels] {};
    std::atomic<bool> fadeRequested { false };
    std::atomic<uint64_t> numSlices { 0 };
    std::atomic<uint64_t> numSilentSlices { 0 };
    std::atomic<uint64_t> numRestingSlices { 0 };

    JUCE_DECLARE_NON_COPYABLE (OrvaneSynthesizer)
};
