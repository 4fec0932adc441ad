/*
 * Holds a sound's module configs and answers parameter reads and writes against them.
 * SynthesizerSoundBase files configs in four owned lists, one per program type 0..3, and finds one
 * by module id with a linear search over all four. OrvaneSynthesizerSound keeps one table indexed
 * by global module id instead, split into sections whose start and size depend on the program
 * type, so lookup is a single bounds check. Both share setParameter and its two getters, which
 * check the program type, find the config through the virtual findConfig and bound the index by
 * the config's value count. A non-null config passed to addModuleConfig belongs to the sound
 * afterwards: it is either filed or deleted at once.
 */
#include "engine/SynthesizerSound.h"

#include "framework/ModuleConfig.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleIds.h"
#include "framework/ParameterInfo.h"
#include "framework/ZEKResult.h"

namespace
{
// Program types are 0..3; configLists holds exactly four lists, so every entry that indexes it
// checks this first.
constexpr bool isProgramType (int programType) noexcept
{
    return programType >= 0 && programType <= 3;
}

// Passing a null buffer asks only for the count. Because count starts at 0, a call that leaves it
// unchanged makes every index out of range.
int32_t getValueCount (ModuleConfig* config)
{
    int32_t count = 0;
    config->getNormalisedValues (nullptr, &count);
    return count;
}
} // namespace

//==============================================================================
SynthesizerSoundBase::~SynthesizerSoundBase() = default;

// The base sound ignores every message and reports success.
long SynthesizerSoundBase::handleZEKMessage (ZEKMessage*)
{
    return ZEKResult::ok;
}

bool SynthesizerSoundBase::appliesToNote (int) { return true; }
bool SynthesizerSoundBase::appliesToChannel (int) { return true; }

// A null config is neither filed nor freed. A config with a program type outside 0..3 is deleted,
// because ownership was handed over and no list will hold it.
void SynthesizerSoundBase::addModuleConfig (ModuleConfig* config, int programType)
{
    if (config == nullptr)
        return;

    if (! isProgramType (programType))
    {
        delete config;
        return;
    }

    // The OwnedArray deletes the config together with the sound.
    configLists[programType].add (config);
}

ModuleConfig* SynthesizerSoundBase::getModuleConfig (int index, int programType)
{
    // An unknown program type gives null instead of indexing past the four lists.
    if (! isProgramType (programType))
        return nullptr;
    return configLists[programType][index];
}

int SynthesizerSoundBase::getNumModuleConfigs (int programType)
{
    return isProgramType (programType) ? configLists[programType].size() : 0;
}

// Searches the lists in program-type order and returns the first config whose identifier carries
// the id, skipping configs without an identifier. If an id is filed in two lists, the lower
// program type wins.
ModuleConfig* SynthesizerSoundBase::findConfig (int moduleId)
{
    for (auto& list : configLists)
        for (auto* config : list)
            if (auto* identifier = config->getIdentifier(); identifier != nullptr && identifier->moduleId == moduleId)
                return config;
    return nullptr;
}

// Nothing is written unless all checks pass. For example, a config holding 8 values accepts
// indexInModule 0..7, and index 8 returns parameterIndexOutOfRange.
long SynthesizerSoundBase::setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain)
{
    if (! isProgramType (programType))
        return ZEKResult::programTypeOutOfRange;

    auto* config = findConfig (moduleId);
    if (config == nullptr || indexInModule < 0 || indexInModule >= getValueCount (config))
        return ZEKResult::parameterIndexOutOfRange;

    config->setValue (indexInModule, plain);
    config->setNormalisedValue (indexInModule, normalised);
    return ZEKResult::ok;
}

// Same checks as setParameter, but a failed check returns -1 instead of an error code.
float SynthesizerSoundBase::getParameterValue (const ParameterInfo& info)
{
    if (! isProgramType (info.programType))
        return -1.0f;

    auto* config = findConfig (info.moduleId);
    if (config == nullptr || info.indexInModule < 0 || info.indexInModule >= getValueCount (config))
        return -1.0f;

    return config->getValue (info.indexInModule);
}

float SynthesizerSoundBase::getParameterNormalised (const ParameterInfo& info)
{
    if (! isProgramType (info.programType))
        return -1.0f;

    auto* config = findConfig (info.moduleId);
    if (config == nullptr || info.indexInModule < 0 || info.indexInModule >= getValueCount (config))
        return -1.0f;

    return config->getNormalisedValue (info.indexInModule);
}

// The base sound has no contiguous table, so it answers null for every program type.
ModuleConfig** SynthesizerSoundBase::getConfigTable (int)
{
    return nullptr;
}

//==============================================================================
OrvaneSynthesizerSound::~OrvaneSynthesizerSound()
{
    // Deleting a null slot does nothing; slots never filed stay null from the table's zero
    // initialisation.
    for (auto*& config : configTable)
    {
        delete config;
        config = nullptr;
    }
}

long OrvaneSynthesizerSound::handleZEKMessage (ZEKMessage*)
{
    return ZEKResult::ok;
}

bool OrvaneSynthesizerSound::appliesToNote (int) { return true; }
bool OrvaneSynthesizerSound::appliesToChannel (int) { return true; }

// Any value other than the three named types, including out-of-range ones, maps to the note voice
// section.
int OrvaneSynthesizerSound::getSectionStart (int programType) noexcept
{
    switch (programType)
    {
        case ProgramType::ProgramVoice: return ModuleId::firstOfProgramVoice;
        case ProgramType::ProgramEffect: return ModuleId::firstOfEffectVoice;
        case ProgramType::Synthesizer: return ModuleId::firstGlobal;
        default: return ModuleId::firstOfNoteVoice;
    }
}

// Only the identifier's module id decides the slot; the program type just has to be in 0..3.
void OrvaneSynthesizerSound::addModuleConfig (ModuleConfig* config, int programType)
{
    if (config == nullptr)
        return;

    auto* identifier = config->getIdentifier();
    if (! isProgramType (programType) || identifier == nullptr
        || identifier->moduleId < 0 || identifier->moduleId >= numConfigs)
    {
        delete config;
        return;
    }

    // The identifier alone places the config; a config filed twice under one
    // id replaces (and frees) the earlier one.
    auto*& slot = configTable[identifier->moduleId];
    // Refiling the same pointer must not delete it, or the slot would point at freed memory.
    if (slot != config)
        delete slot;
    slot = config;
}

// The index is relative to the section: with the section starting at S, index 2 reads
// configTable[S + 2]. It is bounded by the section size, so it cannot reach into the next section.
ModuleConfig* OrvaneSynthesizerSound::getModuleConfig (int index, int programType)
{
    if (index < 0 || index >= getNumModuleConfigs (programType))
        return nullptr;
    return configTable[getSectionStart (programType) + index];
}

int OrvaneSynthesizerSound::getNumModuleConfigs (int programType)
{
    switch (programType)
    {
        case ProgramType::ProgramVoice: return numProgramVoiceModules;
        case ProgramType::ProgramEffect: return numEffectVoiceModules;
        case ProgramType::Synthesizer: return numGlobalModules;
        default: return numNoteVoiceModules;
    }
}

// Lookup in constant time; an id never filed yields its null slot.
ModuleConfig* OrvaneSynthesizerSound::findConfig (int moduleId)
{
    return (moduleId >= 0 && moduleId < numConfigs) ? configTable[moduleId] : nullptr;
}

// The base checks run with this class's findConfig through virtual dispatch, so the table lookup
// replaces the list search.
long OrvaneSynthesizerSound::setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain)
{
    return SynthesizerSoundBase::setParameter (moduleId, indexInModule, programType, normalised, plain);
}

float OrvaneSynthesizerSound::getParameterValue (const ParameterInfo& info)
{
    return SynthesizerSoundBase::getParameterValue (info);
}

float OrvaneSynthesizerSound::getParameterNormalised (const ParameterInfo& info)
{
    return SynthesizerSoundBase::getParameterNormalised (info);
}

// Unlike getModuleConfig, an out-of-range program type gives null here instead of the note voice
// section; callers index the result by position within the section.
ModuleConfig** OrvaneSynthesizerSound::getConfigTable (int programType)
{
    if (! isProgramType (programType))
        return nullptr;
    return configTable + getSectionStart (programType);
}
