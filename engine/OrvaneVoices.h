#pragma once

#include "engine/KeyboardFollowAccess.h"
#include "engine/VoiceBase.h"
#include "dsp/ModuleGroups.h"
#include "framework/ModuleIds.h"

class KeyboardFollow;

// The two framework voice families. They only share the connection and
// module-table operations of VoiceBase.
class EffectVoice : public VoiceBase
{
};

class SynthesizerVoice : public VoiceBase
{
};

//==============================================================================
// What the note and the program voice share: a KeyboardFollow module (at the
// same place in both tables) that carries the note state, written on note
// start, stop and wheel moves, and the product's connection manager.
template <typename Family>
class KeyboardFollowVoice : public Family
{
public:
    ConnectionManagerBase* buildConnectionManager() override;

    // Note clamped to 0..127, gate noteStart, key down. The sound is kept by the manager.
    long startNote (int note, SynthesizerSoundBase* sound, float velocity) override;

    // Gate noteReleased or kill; key up.
    long stopNote (bool allowTailOff) override;

    // Wheel position (v / 8192 - 1) / 48, in keyboard-curve units.
    long pitchWheelMoved (int value14) override;

    // The note state as the keyboard follow holds it.
    KeyboardFollowState getKeyboardFollowState() const noexcept;

protected:
    KeyboardFollow* getKeyboardFollow() const noexcept;

    KeyboardFollowState noteState;
    bool keyDown = false;
};

extern template class KeyboardFollowVoice<SynthesizerVoice>;
extern template class KeyboardFollowVoice<EffectVoice>;

//==============================================================================
// A note voice: the note voice's run of module ids, one played note. Its
// KeyboardFollow (the second module) carries the note state; its OutputBus
// (the last) feeds output pointer entries 0..18, which the render adds into
// and copies to the note-voice bus.
class OrvaneSynthesizerVoice final : public KeyboardFollowVoice<SynthesizerVoice>
{
public:
    static constexpr int numModules = numNoteVoiceModules;
    static_assert (numModules <= maxModules, "every module needs a place in the switch table");

    OrvaneSynthesizerVoice();
    ~OrvaneSynthesizerVoice() override;

    bool isKeyDown() const override { return keyDown; }

    // Switches the module under the voice lock.
    long setModuleActive (const ModuleIdentifierBase* identifier, int state) override;

    bool canPlaySound (SynthesizerSoundBase* sound) override { return sound != nullptr; }

    // A free voice returns at once. A playing one processes its modules, frees
    // itself when its key is up and envelope stages 2..6 read 0, adds entries
    // 0 and 1 into the bus blocks and copies entries 2..18 to bus channels.
    long renderBlock (BusTable& bus, BusTable* second) override;

    // renderBlock in two halves for voices that play (note 0 or above):
    // processModulesTogether runs the modules of up to moduleGroupSize
    // voices module by module, a module type with a group renderer
    // (groups[index], null for none) in one call for all of them; then each
    // voice's publishBlock does the rest of its renderBlock. The voices have
    // started their block (startBlock) with the same switches, and finish it
    // after. The output is the same as renderBlock on each voice in turn:
    // modules of one note voice never read state of another.
    static void processModulesTogether (OrvaneSynthesizerVoice* const* voices, int count,
                                        const ModuleGroupProcess* groups);
    void publishBlock (BusTable& bus);

    // Note voices always run at the full rate in 64-sample blocks.
    void setEconMode (int econ) override;
    void setMasterTune (float ratio) override;

    // Mono change of note: new note and velocity, gate `mode` (a LegatoMode
    // is its gate code); the key stays as it is.
    long legatoNote (int note, int mode, float velocity) override;

protected:
    int getProgramType() const noexcept override { return ProgramType::Voice; }

private:
    ModuleBase* moduleArray[numModules] {};
    ModuleIdentifierBase* identifierArray[numModules] {};
    RecursivePriorityMutex voiceLock;
};

//==============================================================================
// The program voice: the program voice's run of module ids (LFOs,
// sequencers, noise and the program-wide keyboard follow). It follows every
// note on of the engine and renders every slice; its OutputBus (the last
// module) feeds entries 0..24.
class OrvaneProgramVoice final : public KeyboardFollowVoice<EffectVoice>
{
public:
    static constexpr int numModules = numProgramVoiceModules;
    static_assert (numModules <= maxModules, "every module needs a place in the switch table");

    OrvaneProgramVoice();
    ~OrvaneProgramVoice() override;

    // Copies entry 0 into bus block 0 and entries 2..24 to bus channels.
    long renderBlock (BusTable& bus, BusTable* second) override;

    // Economy mode 1 runs every module at half rate in 32-sample blocks.
    void setEconMode (int econ) override;

    // The ten LFOs and sequencers (indexes 2..11) follow the host.
    void setHostPosition (int64_t samples, bool playing) override;
    void setTimelineSync (bool shouldSync) override;

    // Written by note start and stop; nothing reads it.
    bool isHoldingKey() const noexcept { return keyDown; }

protected:
    int getProgramType() const noexcept override { return ProgramType::ProgramVoice; }

private:
    ModuleBase* moduleArray[numModules] {};
    ModuleIdentifierBase* identifierArray[numModules] {};
};

//==============================================================================
// The master-effects voice: the effect voice's run of module ids, at the
// device rate in 32-sample blocks. Its OutputBus (the last module) feeds
// entries 0 and 1.
class OrvaneEffectVoice final : public EffectVoice
{
public:
    static constexpr int numModules = numEffectVoiceModules;
    static_assert (numModules <= maxModules, "every module needs a place in the switch table");

    OrvaneEffectVoice();
    ~OrvaneEffectVoice() override;

    // Copies entries 0 and 1 into bus blocks 0 and 1.
    long renderBlock (BusTable& bus, BusTable* second) override;

protected:
    int getProgramType() const noexcept override { return ProgramType::ProgramEffect; }

private:
    ModuleBase* moduleArray[numModules] {};
    ModuleIdentifierBase* identifierArray[numModules] {};
};
