#pragma once

#include "engine/RecursivePriorityMutex.h"
#include "framework/ModuleIdTable.h"
#include "framework/ZEKMessageListener.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class ModuleConfig;
struct ParameterInfo;

// A sound: the parameter values of the whole engine, one ModuleConfig per
// module id. Every voice of a kind shares the configs of that kind, so a value
// written here reaches all of them at once. Value writes are single float
// stores without a lock; the modules read them once per block.
class SynthesizerSoundBase : public ZEKMessageListener
{
public:
    SynthesizerSoundBase() = default;
    ~SynthesizerSoundBase() override;

    long handleZEKMessage (ZEKMessage* message) override;

    virtual bool appliesToNote (int note);
    virtual bool appliesToChannel (int channel);

    // Files a config (taking ownership) in the list of its program type.
    virtual void addModuleConfig (ModuleConfig* config, int programType);

    // The config of position `index` among those of the program type, or null.
    virtual ModuleConfig* getModuleConfig (int index, int programType);
    virtual int getNumModuleConfigs (int programType);

    virtual bool isEditable() { return true; }
    virtual bool isSavable() { return true; }
    virtual bool isLoadable() { return true; }
    virtual bool isValid() { return true; }

    // Writes plain and normalised value of one parameter. -10993 for a program
    // type outside 0..3, -10991 for an unknown module id or an index at or
    // above the config's value count; nothing is written then.
    virtual long setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain);

    // -1 for a program type outside 0..3 or a parameter the sound does not hold.
    virtual float getParameterValue (const ParameterInfo& info);
    virtual float getParameterNormalised (const ParameterInfo& info);

    // The start of the section of a program type in the config table, or null.
    virtual ModuleConfig** getConfigTable (int programType);

protected:
    // The config of a global module id, or null.
    virtual ModuleConfig* findConfig (int moduleId);

    RecursivePriorityMutex soundLock;   // kept for the framework's layout; never taken
    juce::OwnedArray<ModuleConfig> configLists[4];

    JUCE_DECLARE_NON_COPYABLE (SynthesizerSoundBase)
};

// The product's sound: one fixed table of configs indexed by global module
// id, in sections: note voice, program voice, master effects and global
// modules (ModuleIds.h). The program type passed with a value only guards;
// the module id alone selects the config.
class OrvaneSynthesizerSound final : public SynthesizerSoundBase
{
public:
    static constexpr int numConfigs = numModuleIds;

    OrvaneSynthesizerSound() = default;
    ~OrvaneSynthesizerSound() override;

    // Message entry of the sound: it ignores every message.
    long handleZEKMessage (ZEKMessage* message) override;

    bool appliesToNote (int note) override;
    bool appliesToChannel (int channel) override;

    // Files the config under the global module id of its identifier; a program
    // type outside 0..3, a null config or an id outside the table files nothing
    // (and the config is deleted, since nobody else owns it).
    void addModuleConfig (ModuleConfig* config, int programType) override;

    ModuleConfig* getModuleConfig (int index, int programType) override;

    // The size of the program type's section; an unknown type counts as the note voice.
    int getNumModuleConfigs (int programType) override;

    long setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain) override;
    float getParameterValue (const ParameterInfo& info) override;
    float getParameterNormalised (const ParameterInfo& info) override;
    ModuleConfig** getConfigTable (int programType) override;

    // First module id of each program type's section.
    static int getSectionStart (int programType) noexcept;

protected:
    ModuleConfig* findConfig (int moduleId) override;

private:
    ModuleConfig* configTable[numConfigs] {};
};
