#pragma once

#include "engine/BusTable.h"
#include "engine/ConnectionList.h"
#include "engine/DefaultConnections.h"
#include "engine/LevelMeters.h"
#include "engine/PublishedValues.h"
#include "engine/RenderRest.h"
#include "engine/RenderRing.h"
#include "engine/RenderSizes.h"
#include "engine/VoiceGroupPool.h"
#include "engine/VoiceGrouping.h"
#include "engine/WavetableMarks.h"
#include "dsp/InputBusChannels.h"
#include "engine/ZEKSynthesizer.h"
#include "framework/ModuleIdTable.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

class OrvaneSynthesizerVoice;
struct ModuleCreationCounter;
struct WavetableEntry;

// The product's engine on top of the voice manager: it builds the whole
// engine (identifiers, voices, modules, default wiring, bus tables, sound,
// wavetables) and renders it in real time, slice by slice. The parts of the
// render live in classes of their own: the output ring and its fades
// (RenderRing), the rest while nothing sounds (RenderRest), the note voices'
// groups (VoiceGrouping), the meters (LevelMeters) and the values published
// for the displays (PublishedValues); the connection list and the wavetable
// chooser's marks too (ConnectionList, WavetableMarks).
//
// The render runs on the audio thread. Per 32-sample slice it try-locks the
// arpeggiator and engine locks (a re-entry when the audio processor's slice
// guard already holds them); when either is held elsewhere the slice is
// rendered as silence, never waited for. Everything it publishes for other
// threads is atomic. It allocates nothing.
class OrvaneSynthesizer final : public ZEKSynthesizer
{
public:
    static constexpr int ringSize = RenderSizes::ringSize;
    static constexpr int sliceLength = RenderSizes::sliceLength;
    static constexpr int engineBlockLength = RenderSizes::engineBlockLength;
    static constexpr int numNoteVoices = RenderSizes::numNoteVoices;
    static constexpr int numDisplayValues = PublishedValue::valuesPerVoice;

    OrvaneSynthesizer();
    ~OrvaneSynthesizer() override;

    // Builds the engine once; later calls do nothing. Always 0.
    long initialise() override;

    // The identifier of a module id (0..numModuleIds-1), null for any other id or before the build.
    ModuleIdentifierBase* getModuleIdentifier (int moduleId) override;

    // Writes numSamples samples (any count) into outputs[0] and outputs[1].
    long render (float** outputs, int numSamples) override;

    // Asks the render to fade: at its next slice the gain starts again from 0
    // and the samples rendered but not yet played are ramped down. No lock.
    long fadeOutput() override;

    // Kind PublishedValue::noteVoice: display value k of note voice v at index
    // PublishedValue::noteVoiceIndex (v, k); kinds programBus and effectBus:
    // channel `index` (0..32) of the program-voice bus or the effect output
    // (the first sample for channels 0 and 1). 0 for anything else.
    // Lock-free: the render publishes these values atomically.
    float getPublishedValue (int index, int kind) override;

    // Switches the module in every voice of its program type (3: nothing).
    long setModuleActive (ModuleIdentifierBase* identifier, int state) override;

    // The module's state as the voices of its kind report it (the last voice
    // asked wins); 0 for program type 3.
    int getModuleState (ModuleIdentifierBase* identifier);

    //==============================================================================
    // The connection list (see ConnectionList): add, remove and clear wire the
    // voices and announce the edit (messages -20115 and -20116).
    ConnectionRecord* addConnection (ModuleIdentifierBase* source, int sourceOutput,
                                     ModuleIdentifierBase* destination, int destinationInput,
                                     int slot, float amount);
    void removeConnection (ConnectionRecord* record);
    void clearConnections();

    // Message thread only.
    const juce::Array<ConnectionRecord*>& getConnectionRecords() const noexcept { return connections.getRecords(); }

    //==============================================================================
    // The folder the build reads wavetables from; set before initialise (the
    // application folders' wavetables folder otherwise).
    void setWavetablesFolder (const juce::File& folder);
    const juce::Array<WavetableEntry*>& getWavetables() const noexcept { return wavetables; }

    // Why the list is empty, for the chooser: the failure of the factory
    // set's install that the application met (told before initialise), else
    // what the build found at the folder. Empty while the list holds tables.
    void setWavetablesInstallFailure (const juce::String& message);
    const juce::String& getWavetablesNotice() const noexcept { return wavetablesNotice; }

    // The wavetable chooser's marks (see WavetableMarks), kept as long as the
    // synthesizer. Message thread only.
    juce::BigInteger* getWavetableMarks (int oscillator, int tableSlot) noexcept { return wavetableMarks.get (oscillator, tableSlot); }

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

    // Slices rendered at rest (see RenderRest): no note voice played and the
    // effects' tails had ended, so only the arpeggiator and the program voice
    // ran and the slice is silence.
    uint64_t getNumRestingSlices() const noexcept { return numRestingSlices.load (std::memory_order_relaxed); }

    static constexpr float restLevel = RenderRest::restLevel;
    static constexpr double settleSeconds = RenderRest::settleSeconds;

    // RenderRest::spanSamples at the engine's device rate.
    int64_t getRestSpanSamples() const noexcept;

    // Tests read private state through this seam (tests/support/EngineTestSeams.h).
    struct TestSeam;

private:
    // The device's rate: the note voices run at twice it.
    double getDeviceRate() const noexcept { return sampleRate * 0.5; }

    // The build, in order.
    void pointBusTables() noexcept;
    void buildIdentifiers();
    void buildVoices();
    void buildVoice (VoiceBase* voice, int firstId, int numModules, const int* creationOrder,
                     ModuleCreationCounter& counter, bool plainManager);
    void wireVoices();
    void makeDefaultConnections (const std::vector<DefaultConnection>& connections);
    void reserveConnectionRoom();
    void pointInputBuses();
    void addSound();

    // The render, a slice at a time.
    void renderSlice();
    void renderNoteVoices() noexcept;
    void decimateNoteMix() noexcept;
    bool anyNoteVoicePlays() const noexcept;
    float volumeTarget() const noexcept;

    bool built = false;
    ModuleIdentifierBase* identifierTable[numModuleIds] {};
    ConnectionList connections { *this };
    juce::Array<WavetableEntry*> wavetables;
    WavetableMarks wavetableMarks;
    juce::File wavetablesFolder;
    bool wavetablesFolderSet = false;
    juce::String wavetablesNotice;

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

    // The note voices as built, their groups and the workers that share them.
    OrvaneSynthesizerVoice* builtNoteVoices[numNoteVoices] {};
    VoiceGrouping voiceGrouping;
    VoiceGroupPool voiceWorkers;

    // The outputs of every note voice's input bus, filled from the program
    // voice's bus once per slice.
    InputBusChannels noteInputChannels;
    const float* noteInputSources[InputBusChannels::numChannels] {};

    // Render state (audio thread).
    RenderRing ring;
    uint32_t sliceCounter = 0;
    LevelMeters meters;
    RenderRest rest;

    // Published for other threads.
    PublishedValues published;
    std::atomic<uint64_t> numSlices { 0 };
    std::atomic<uint64_t> numSilentSlices { 0 };
    std::atomic<uint64_t> numRestingSlices { 0 };

    JUCE_DECLARE_NON_COPYABLE (OrvaneSynthesizer)
};
