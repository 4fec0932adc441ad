#pragma once

#include "engine/BusTable.h"
#include "engine/RecursivePriorityMutex.h"
#include "framework/ConnectionVoiceInterface.h"

#include <cstdint>
#include <memory>

class ConnectionManagerBase;
class EngineLock;
class ModuleBase;
class ModuleIdentifierBase;
class SynthesizerSoundBase;
class ZEKSynthesizer;

// The voice kinds (VoiceBase::voiceKind, set by the voice's constructor).
namespace VoiceKind
{
enum : int32_t
{
    masterEffects = 0,
    program = 1,
    note = 2
};
} // namespace VoiceKind

// A mono change of note (VoiceBase::legatoNote): the gate code the note voice
// sends, a new start or a glide from the held note (GateCode::noteStart and
// noteHeld).
namespace LegatoMode
{
enum : int
{
    restart = 1,
    glide = 2
};
} // namespace LegatoMode

// A voice: a fixed table of DSP modules, indexed by their index within the
// voice kind, that renders one block per call and publishes its outputs
// through a table of output pointers. The module access below is the same in
// every product voice; the note state and the render differ per kind.
//
// Threads: renderBlock and processModules run on the audio thread inside a
// slice that holds the engine lock; every other operation that changes module
// state (notes, rates, settings, switching, connections) runs under the engine
// lock too, so the two never overlap.
class VoiceBase : public ConnectionVoiceInterface
{
public:
    static constexpr int maxOutputPointers = BusTable::numChannels;   // entry k feeds bus channel k
    static constexpr int maxModules = 64;   // room of the switch table below

    VoiceBase();
    ~VoiceBase() override;

    virtual bool isKeyDown() const { return false; }

    // A plain connection manager (with a plain store) bound to this voice.
    virtual ConnectionManagerBase* createConnectionManager();

    // Output pointer table entry `index` := output `output` of the module.
    virtual long connectOutput (const ModuleIdentifierBase* identifier, int output, int index);

    // Forwarded to the connection manager; -1 when it refuses.
    virtual int64_t addConnection (const ModuleIdentifierBase* source, int sourceOutput,
                                   const ModuleIdentifierBase* destination, int destinationInput);
    virtual long removeConnection (int64_t connectionId);
    virtual long setConnectionAmount (int64_t connectionId, float amount);

    // ConnectionVoiceInterface: null for a module index or port the voice does not hold.
    float* getSourceOutput (const ConnectionEndpoint* source) override;

    // The module's place in the voice's switch table (see activeFlags).
    const int32_t* getActiveFlag (int64_t instanceKey) override;
    void bindModuleInput (const ConnectionEndpoint* destination, ConnectionEntry* entry) override;

    virtual long setModuleActive (const ModuleIdentifierBase* identifier, int state);
    virtual long getModuleActive (const ModuleIdentifierBase* identifier, int* out);

    // Processes every switched-on module in table order.
    virtual void processModules();

    // Before a block: the live input lists resolved again when the switches
    // or the connection layout changed since they last were; the modules sum
    // through them until finishBlock. The switches never change inside a
    // block (they change under the engine lock, which the render holds).
    void startBlock() noexcept;
    void finishBlock() noexcept;

    // The switch table as the last startBlock left it.
    const int32_t* getActiveFlags() const noexcept { return activeFlags; }

    virtual float* getModuleOutput (const ModuleIdentifierBase* identifier, int output);
    virtual long setOutputPointer (float* address, int index);

    // Makes the voice's connection manager (with its store) and keeps it.
    virtual ConnectionManagerBase* buildConnectionManager();

    virtual bool canPlaySound (SynthesizerSoundBase*) { return false; }
    virtual long startNote (int note, SynthesizerSoundBase* sound, float velocity);
    virtual long stopNote (bool allowTailOff);
    virtual long pitchWheelMoved (int value14);

    // Mono change of note without a new start (`mode` a LegatoMode); only
    // note voices act on it.
    virtual long legatoNote (int note, int mode, float velocity);

    // Renders one block and publishes it into `bus`; `second` is not used.
    virtual long renderBlock (BusTable& bus, BusTable* second) = 0;

    virtual void setSampleRate (double rate);
    virtual void setTempo (double bpm);
    virtual void setEconMode (int econ);
    virtual void setGlobalDetune (float detune);
    virtual void setMasterTune (float ratio);
    virtual void setBlockSize (int numSamples);
    virtual void setHostPosition (int64_t samples, bool playing);
    virtual void setTimelineSync (bool shouldSync);

    // Keeps the sound and gives every module of the voice its config.
    virtual void setSound (SynthesizerSoundBase* newSound);

    // Module table access (null outside the table).
    ModuleBase* getModule (int64_t indexInKind) const noexcept;
    ModuleIdentifierBase* getIdentifier (int64_t indexInKind) const noexcept;
    int getNumModules() const noexcept { return numModules; }

    // Files a module with its identifier at the identifier's index within kind;
    // the voice owns the module from then on. False (module not taken) when the
    // index lies outside the table or the place is taken.
    bool setModule (ModuleIdentifierBase* identifier, ModuleBase* module);

    ConnectionManagerBase* getConnectionManager() const noexcept { return connectionManager.get(); }
    void setConnectionManager (ConnectionManagerBase* manager);

    // The lock the connection manager checks its edits against (debug builds).
    void setEngineLock (const EngineLock* lock) noexcept { engineLock = lock; }

    const float* getOutputPointer (int index) const noexcept;
    int getBlockLength() const noexcept { return blockLength; }

    double sampleRate = 88200.0;
    double tempo = 120.0;
    int32_t note = -1;             // below 0: free
    int32_t startOrder = 0;
    SynthesizerSoundBase* sound = nullptr;
    int32_t voiceKind = VoiceKind::masterEffects;
    int32_t noteIndex = -1;        // a note voice's place in the note-voice list once added; -1 otherwise
    int64_t hostPosition = 0;
    bool timelineSync = false;
    bool hostPlaying = false;
    ZEKSynthesizer* synthesizer = nullptr;   // not owned

    VoiceBase (const VoiceBase&) = delete;
    VoiceBase& operator= (const VoiceBase&) = delete;

protected:
    // Product voices hand their fixed module and identifier arrays over here.
    void setModuleTable (ModuleBase** moduleArray, ModuleIdentifierBase** identifierArray, int count) noexcept;

    // Deletes the modules of the table (not the identifiers).
    void deleteModules() noexcept;

    // The program type whose configs this voice's modules take.
    virtual int getProgramType() const noexcept = 0;

    RecursivePriorityMutex baseLock;   // part of every voice; no operation takes it
    std::unique_ptr<ConnectionManagerBase> connectionManager;
    const EngineLock* engineLock = nullptr;
    float* outputPointers[maxOutputPointers] {};
    int32_t blockLength = 64;

    // Each module's `active`, side by side, written through by the module's
    // switch: the input sums read a source's switch here (connections point
    // into this table) instead of in the source module, where it costs a
    // cache and TLB miss per connection; the render reads nothing else.
    alignas (64) int32_t activeFlags[maxModules] {};

private:
    // The switches and the layout the live lists were resolved for.
    alignas (64) int32_t resolvedFlags[maxModules] {};
    uint64_t resolvedLayout = 0;
    uint64_t resolvedAmounts = 0;
    bool resolved = false;

    ModuleBase** modules = nullptr;
    ModuleIdentifierBase** identifiers = nullptr;
    int numModules = 0;
};
