#pragma once

#include "engine/CCMapping.h"
#include "engine/MappingFileStore.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/RecursivePriorityMutex.h"
#include "framework/ParameterLayout.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/ZEKMessageListener.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ParameterInfoBaseInterface;
class ZEKSynthesizer;

// Turns MIDI into bus messages and owns the controller mappings and MIDI
// learn; the mapping file is read and written by its MappingFileStore.
//
// Sends: -20106 note on, -20107 note off, -20109 pitch wheel (SendMode::both),
// -20108 mapped controller value (SendMode::direct, one per mapping),
// -20121 program change and -20122 bank select (SendMode::queued); the mapping
// operations queue -20110, -20111, -20118, -20119 and -20120. On the
// audio thread every send takes the real-time route (by value, the queued part
// through the lock-free FIFO); on the message thread the normal one.
//
// Threads and the processor lock (recursive, priority-inheriting; lock order
// MIDI processor, arpeggiator, engine):
// - The dispatch (processMidiBuffer and what it calls, learn included) runs on
//   the audio thread inside the slice guard, which holds this lock, so it
//   reads the mapping lists without ever waiting. processSlice is the audio
//   callback's entry that takes the guard.
// - Every operation that changes the lists or the learn state holds the lock
//   for its whole change; the mapping file is written after the lock is
//   released, on the calling thread, and never on the audio thread: learn
//   there queues a save request that the message thread carries out.
// - The live lists reserve room for 8 mappings each, so learn does not
//   allocate in normal use.
class MidiMessageProcessor : public ZEKMessageBroadcaster,
                             public MidiMessageProcessorInterface
{
public:
    static constexpr int numControllers = 128;
    static constexpr int allNotesOffController = 123;
    static constexpr int listReserve = 8;

    // Reads the mapping file "CCMapping.ccm" of `rootFolder` (the application
    // root of ZEKFolders when none is given). The catalogue names parameters in
    // the file; an OrvaneParameterInfo is used when it is null. Message thread.
    explicit MidiMessageProcessor (const ParameterInfoBaseInterface* catalogue = nullptr,
                                   const juce::File& rootFolder = juce::File());
    ~MidiMessageProcessor() override;

    //==============================================================================
    // Audio thread.

    // One slice of the audio callback: holds the slice guard (this processor's
    // lock, then the synthesizer's arpeggiator and engine locks, each only
    // try-locked) across the dispatch of the events of [startSample,
    // startSample + numSamples) and the render of numSamples samples into
    // outputs. Returns false when a lock was held elsewhere: then nothing was
    // dispatched, and the caller keeps those events for the next slice; the
    // synthesizer still renders (silence when its own locks are taken).
    // Allocates nothing, never waits.
    bool processSlice (ZEKSynthesizer& synthesizer, const juce::MidiBuffer& buffer,
                       int startSample, int numSamples, float** outputs);

    // Dispatches the events of the buffer whose sample position lies in
    // [startSample, startSample + numSamples), in buffer order. Events longer
    // than three bytes (SysEx) are skipped. Call it inside the slice guard
    // (processSlice does), or where no other thread uses this processor.
    void processMidiBuffer (const juce::MidiBuffer& buffer, int startSample, int numSamples);

    // Classifies one event and sends what it means; always 0.
    virtual long processMessage (const juce::MidiMessage& message);

    virtual long noteOn (int channel, int note, float velocity);
    virtual long noteOff (int channel, int note);
    // Learn first (while learning), then one -20108 per mapping of the
    // controller; the result of the last send, 0 when none.
    virtual long controller (int channel, int controllerNumber, int value);
    virtual long pitchWheel (int channel, int value);

    //==============================================================================
    // Message thread.

    // The computer and on-screen keyboards' notes: noteOn / noteOff under the
    // processor lock (the direct delivery to the synthesizer included); 0.
    long noteOnLocked (int channel, int note, float velocity) override;
    long noteOffLocked (int channel, int note) override;

    long setMappingRange (int controller, int parameter, float min, float max) override;
    long setMappingScope (int controller, int parameter, int scope, float min, float max) override;
    long replaceMappings (const juce::Array<CCMappingEntry>& presetMappings) override;
    long removeMapping (int controller, int parameter) override;
    long learn (int controller) override;
    long setLearnTarget (int parameter) override;
    virtual long setLearning (bool on);
    long setMidiChannel (int channel) override;

    long getCCForParam (int parameter, int* controller) override;
    long getMappingForParam (int parameter, int* controller, float* min, float* max, int* scope) override;
    long getParamForCC (int controller, int* parameter, float* min, float* max) override;

    // A copy of the live list of the controller, taken under the lock; empty
    // for a controller outside 0..127.
    juce::Array<CCMappingEntry> getMappingList (int controller) override;

    // Empties the global set, the live lists and the table, then reads the
    // mapping file into the global set and the live lists.
    virtual void loadMappingFile();

    // Writes the global set to the mapping file (temporary file and rename).
    // Not on the audio thread.
    virtual void saveMappingFile();

    //==============================================================================
    const RecursivePriorityMutex& getLock() const noexcept { return lock; }
    juce::File getMappingFile() const { return mappingFile->getFile(); }

    // The global set, controller by controller (a copy taken under the lock).
    std::vector<CCMappingEntry> getGlobalMappings() const;

    bool isLearning() const noexcept { return learning.load (std::memory_order_relaxed); }
    int getLearnTarget() const;
    int getMidiChannel() const;

    // Writes the mapping file now when a save the audio thread asked for is
    // still waiting (message thread). The owner calls it before the parameter
    // table the file is written with goes away.
    void savePendingMappingFile() { mappingFile->writeRequested(); }

    // Tests read private state through this seam (tests/support/EngineTestSeams.h).
    struct TestSeam;

private:
    bool isController (int c) const noexcept { return c >= 0 && c < numControllers; }
    static bool isParameter (int p) noexcept { return p >= 0 && p < numParameters; }

    static void removeParameter (std::vector<CCMappingEntry>& list, int parameter) noexcept;
    static bool containsParameter (const std::vector<CCMappingEntry>& list, int parameter) noexcept;
    void setTableEntry (int parameter, int controller) noexcept;
    void clearTable() noexcept;

    long queue (int32_t type, int32_t int1, int32_t int2, float float1 = 0.0f, float float2 = 0.0f, int32_t int3 = 0);

    RecursivePriorityMutex lock;

    std::atomic<bool> learning { false };
    int learnTarget = -1;
    int lastLearnedParameter = -1;
    int lastLearnedController = -1;
    int midiChannel = -1;

    std::vector<CCMappingEntry> liveLists[numControllers];
    std::vector<CCMappingEntry> globalLists[numControllers];
    std::atomic<int32_t> parameterToController[numParameters];

    const ParameterInfoBaseInterface* catalogue = nullptr;
    std::unique_ptr<ParameterInfoBaseInterface> ownCatalogue;

    // After a change of the global set the store writes the file now, or, on
    // the audio thread, asks the message thread to.
    std::unique_ptr<MappingFileStore> mappingFile;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageProcessor)
};
