#include "engine/OrvaneSynthesizer.h"

#include "dsp/EchoMachinery.h"
#include "dsp/Reverb.h"
#include "dsp/Routing.h"
#include "dsp/SimdTargets.h"
#include "engine/OrvaneVoices.h"
#include "engine/SliceGuard.h"
#include "engine/SynthesizerSound.h"
#include "engine/WavetableList.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIds.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleStorage.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int firstNoteId = ModuleId::firstOfNoteVoice;
constexpr int firstProgramId = ModuleId::firstOfProgramVoice;
constexpr int firstEffectId = ModuleId::firstOfEffectVoice;
constexpr int firstGlobalId = ModuleId::firstGlobal;

constexpr int noteInputBusId = ModuleId::noteInputBus;
constexpr int noteOutputBusId = ModuleId::noteOutputBus;
constexpr int programInputBusId = ModuleId::programInputBus;
constexpr int programKeyboardFollowId = ModuleId::programKeyboardFollow;
constexpr int programOutputBusId = ModuleId::programOutputBus;
constexpr int effectInputBusId = ModuleId::effectInputBus;
constexpr int effectOutputBusId = ModuleId::effectOutputBus;

// The order in which the note-voice modules are created; it decides each
// module's detune spread. By id up to the mixer, then each insert effect of
// set 1 followed by its twin of set 2, the three bypasses, the filters and the
// rest of the chain.
constexpr std::array<int, 44> makeNoteCreationOrder()
{
    std::array<int, 44> order {};
    size_t n = 0;
    for (int id = ModuleId::noteInputBus; id <= ModuleId::mixer; ++id)
        order[n++] = id;
    for (int i = 0; i < ModuleId::insertBypass1 - ModuleId::firstInsertEffect (1); ++i)
    {
        order[n++] = ModuleId::firstInsertEffect (1) + i;
        order[n++] = ModuleId::firstInsertEffect (2) + i;
    }
    for (int id : { ModuleId::insertBypass1, ModuleId::filterBypass, ModuleId::insertBypass2, ModuleId::singleFilter,
                    ModuleId::dualFilter, ModuleId::vca, ModuleId::feedback, ModuleId::noteOutputBus })
        order[n++] = id;
    return order;
}

constexpr std::array<int, 44> noteCreationOrder = makeNoteCreationOrder();

// Samples handed out per pass of the render; well below the ring size.
constexpr int maxChunk = 4096;

// The modules that are always on: the buses, both keyboard follows, the
// mixer, the VCA and the stereo mixers between the master-effect sets.
constexpr int fixedModules[] = {
    ModuleId::noteInputBus, ModuleId::noteKeyboardFollow, ModuleId::mixer, ModuleId::vca, ModuleId::noteOutputBus,
    ModuleId::programInputBus, ModuleId::programKeyboardFollow, ModuleId::programOutputBus,
    ModuleId::effectInputBus, ModuleId::stereoMixer (1), ModuleId::stereoMixer (2), ModuleId::effectOutputBus
};

// Room for preset connections beyond the default wiring in every entry, so
// that connecting does not grow a list while holding the engine lock.
constexpr int spareConnectionsPerEntry = 4;

// The smallest group worth sharing out: 4 voices, or 2 where the lane
// kernels' vectors hold two doubles. A group smaller than a vector leaves
// lanes idle, and a lane kernel takes about as long for one voice as for a
// full vector of them.
int smallestVoiceGroup() noexcept
{
    return std::clamp (simd::doubleLanes(), 2, 4);
}

int firstIdOfProgramType (int programType) noexcept
{
    switch (programType)
    {
        case ProgramType::ProgramVoice: return firstProgramId;
        case ProgramType::ProgramEffect: return firstEffectId;
        case ProgramType::Synthesizer: return firstGlobalId;
        default: return firstNoteId;
    }
}

// One step of the master-gain smoothing: the difference in single precision,
// product and sum in double, the result in single.
inline float stepGain (float gain, float target) noexcept
{
    return static_cast<float> (static_cast<double> (gain) - 0.002 * static_cast<double> (gain - target));
}

// The master volume the gain glides to. A value that is not a finite number
// counts as 0: once in the gain it would stay there and silence the engine for
// good, even after a sound value came back.
inline float volumeTarget (float plain) noexcept
{
    return std::isfinite (plain) ? plain : 0.0f;
}

void pointTable (BusTable& table, float (&blocks)[2][BusTable::blockSize], float (&values)[BusTable::numChannels]) noexcept
{
    table.channels[0] = blocks[0];
    table.channels[1] = blocks[1];
    for (int k = 2; k < BusTable::numChannels; ++k)
        table.channels[k] = &values[k];
}
} // namespace

OrvaneSynthesizer::OrvaneSynthesizer() = default;

OrvaneSynthesizer::~OrvaneSynthesizer()
{
    // The workers render voices: they stop before anything goes.
    stopVoiceWorkers();

    for (auto* record : connectionRecords)
        delete record;
    connectionRecords.clear();

    // Voices, modules and configs refer to the identifiers and wavetables:
    // they go first.
    destroyEngine();

    for (auto*& identifier : identifierTable)
    {
        delete identifier;
        identifier = nullptr;
    }

    deleteWavetables (wavetables);
}

ModuleIdentifierBase* OrvaneSynthesizer::getModuleIdentifier (int moduleId)
{
    return isValidModuleId (moduleId) ? identifierTable[moduleId] : nullptr;
}

void OrvaneSynthesizer::setWavetablesFolder (const juce::File& folder)
{
    wavetablesFolder = folder;
    wavetablesFolderSet = true;
}

//==============================================================================
void OrvaneSynthesizer::buildIdentifiers()
{
    for (int id = 0; id < numModuleIds; ++id)
    {
        auto* identifier = createModuleIdentifier (getModuleTypeOfModuleId (id));
        jassert (identifier != nullptr);
        if (identifier == nullptr)
            continue;

        const int programType = getProgramTypeOfModuleId (id);
        identifier->moduleId = id;
        identifier->programType = programType;
        identifier->indexInProgram = id - firstIdOfProgramType (programType);
        identifierTable[id] = identifier;
    }
}

void OrvaneSynthesizer::buildVoice (VoiceBase* voice, int firstId, int numModules, const int* creationOrder,
                                    ModuleCreationCounter& counter, bool plainManager)
{
    const EngineLock::ScopedLockType lock (engineLock);

    voice->synthesizer = this;
    voice->setEngineLock (&engineLock);

    if (plainManager)
        voice->setConnectionManager (voice->createConnectionManager());
    else
        voice->buildConnectionManager();

    auto* manager = voice->getConnectionManager();

    for (int i = 0; i < numModules; ++i)
    {
        const int id = creationOrder != nullptr ? creationOrder[i] : firstId + i;
        auto* identifier = identifierTable[id];
        auto* module = createModule (&counter, getModuleTypeOfModuleId (id));
        jassert (identifier != nullptr && module != nullptr);

        if (! voice->setModule (identifier, module))
        {
            delete module;
            continue;
        }

        manager->addModule (identifier);
    }
}

void OrvaneSynthesizer::makeDefaultConnections (const std::vector<DefaultConnection>& connections)
{
    for (const auto& c : connections)
    {
        const auto record = connect (identifierTable[c.sourceId], c.sourceOutput,
                                     identifierTable[c.destinationId], c.destinationInput);
        jassert (record.connectionId >= 0);
        setConnectionAmount (record, 1.0f);
    }
}

void OrvaneSynthesizer::reserveConnectionRoom()
{
    const EngineLock::ScopedLockType lock (engineLock);

    for (auto* list : { &noteVoices, &programVoices, &effectVoices })
        for (auto* voice : *list)
        {
            auto* store = voice->getConnectionManager()->getConnectionStore();
            int room = 0;
            for (int32_t i = 0; i < store->getNumEntries(); ++i)
                if (auto* entry = store->getEntry (i))
                {
                    entry->reserve (entry->connections.size() + spareConnectionsPerEntry);
                    room += entry->connections.size() + spareConnectionsPerEntry;
                }
            store->reservePackedInputs (room);
        }
}

long OrvaneSynthesizer::initialise()
{
    if (built)
        return 0;

    // The render starts one slice ahead of what it hands out, from silence.
    pointTable (noteBus, noteBusBlocks, noteBusValues);
    pointTable (programBus, programBusBlocks, programBusValues);
    for (int k = 0; k < BusTable::numChannels; ++k)
        noteInputSources[k] = programBus.channels[k];
    pointTable (effectBus, effectBusBlocks, effectBusValues);
    pointTable (unusedBus, unusedBusBlocks, unusedBusValues);
    writeIndex = sliceLength;
    readIndex = 0;
    sliceCounter = 0;
    gain = 0.0f;
    meterIndex = 0;
    std::memset (meterHistory, 0, sizeof (meterHistory));

    // One counter for every module of the engine: a module's place in the
    // creation order gives its detune spread.
    auto sound = std::make_unique<OrvaneSynthesizerSound>();
    ModuleCreationCounter counter;
    buildIdentifiers();

    // The master-effects voice needs no per-voice connection manager: it is
    // the only one of its kind.
    {
        auto* voice = new OrvaneEffectVoice();
        buildVoice (voice, firstEffectId, OrvaneEffectVoice::numModules, nullptr, counter, true);
        addVoice (voice);
    }

    {
        auto* voice = new OrvaneProgramVoice();
        buildVoice (voice, firstProgramId, OrvaneProgramVoice::numModules, nullptr, counter, false);
        addVoice (voice);
    }

    // Every note voice reads the program voice's values through its input bus.
    for (int v = 0; v < numNoteVoices; ++v)
    {
        auto* voice = new OrvaneSynthesizerVoice();
        buildVoice (voice, firstNoteId, OrvaneSynthesizerVoice::numModules, noteCreationOrder.data(), counter, false);

        // Every note voice's input bus presents the same program-voice values:
        // they are copied once per slice into outputs the buses share.
        if (auto* inputBus = voice->getModule (noteInputBusId))
        {
            for (int k = 0; k < BusTable::numChannels; ++k)
                inputBus->setExternalInput (programBus.channels[k], k);
            if (auto* bus = dynamic_cast<InputBus*> (inputBus))
                bus->shareOutputs (&noteInputChannels);
        }

        addVoice (voice);
        builtNoteVoices[v] = voice;
    }

    // Every note voice holds the same module types at the same indices.
    static_assert (numNoteVoiceModules == OrvaneSynthesizerVoice::numModules, "one group renderer per note-voice module");
    if (auto* first = builtNoteVoices[0])
        for (int i = 0; i < numNoteVoiceModules; ++i)
            noteGroupProcesses[i] = findModuleGroupProcess (first->getModule (i));

    // The fixed wiring of each voice kind, then what its output bus writes
    // into the bus tables. A note voice's audio goes to both blocks.
    makeDefaultConnections (makeNoteVoiceDefaultConnections());
    connectOutput (identifierTable[noteOutputBusId], 0, 0);
    connectOutput (identifierTable[noteOutputBusId], 0, 1);
    for (int k = BusChannel::firstValue; k <= BusChannel::lastNoteValue; ++k)
        connectOutput (identifierTable[noteOutputBusId], k, k);

    makeDefaultConnections (makeEffectVoiceDefaultConnections());
    connectOutput (identifierTable[effectOutputBusId], 0, 0);
    connectOutput (identifierTable[effectOutputBusId], 1, 1);

    makeDefaultConnections (makeProgramVoiceDefaultConnections());
    for (int k = 0; k <= BusChannel::lastProgramValue; ++k)
        connectOutput (identifierTable[programOutputBusId], k, k);

    reserveConnectionRoom();

    // The program voice reads the note table as it is; the master-effects
    // voice reads the decimated note mix, the note values and a selection of
    // the program values.
    {
        const EngineLock::ScopedLockType lock (engineLock);

        if (auto* inputBus = getProgramVoice()->getModule (programInputBusId - firstProgramId))
            for (int k = 0; k < BusTable::numChannels; ++k)
                inputBus->setExternalInput (noteBus.channels[k], k);

        if (auto* inputBus = getEffectVoice()->getModule (effectInputBusId - firstEffectId))
        {
            inputBus->setExternalInput (decimatedMix, 0);
            inputBus->setExternalInput (decimatedMix, 1);
            for (int k = BusChannel::firstValue; k <= BusChannel::lastNoteValue; ++k)
                inputBus->setExternalInput (noteBus.channels[k], k);
            for (int k = BusChannel::firstEffectProgramValue; k <= BusChannel::lastEffectProgramValue; ++k)
                inputBus->setExternalInput (programBus.channels[k - BusChannel::effectFromProgram], k);
            // the first sample of the noise block
            inputBus->setExternalInput (programBus.channels[BusChannel::noise], BusChannel::effectNoise);
            for (int k = 0; k < 3; ++k)
                inputBus->setExternalInput (programBus.channels[BusChannel::programKeyboardFollow + k],
                                            BusChannel::effectKeyboardFollow + k);
        }
    }

    // One config per module id, filed by its identifier.
    for (int id = 0; id < numModuleIds; ++id)
        sound->addModuleConfig (createModuleConfig (getModuleTypeOfModuleId (id), identifierTable[id]),
                                getProgramTypeOfModuleId (id));

    // Read once; the four wavetable oscillators share the list.
    loadWavetables (wavetablesFolderSet ? wavetablesFolder : ZEKFolders::getInstance()->wavetablesFolder, wavetables);
    for (int oscillator = 1; oscillator <= 4; ++oscillator)
        if (auto* config = dynamic_cast<WavetableOscillatorConfig*> (
                sound->getModuleConfig (ModuleId::wavetableOscillator (oscillator) - firstNoteId, ProgramType::Voice)))
            config->wavetables = wavetables;

    for (int id : fixedModules)
        setModuleActive (identifierTable[id], 1);

    // The sound joins the engine last, so that no voice sees a config before
    // it is complete.
    {
        const EngineLock::ScopedLockType lock (engineLock);
        sounds.add (sound.release());
    }
    prepareVoices();

    built = true;
    return 0;
}

//==============================================================================
long OrvaneSynthesizer::setModuleActive (ModuleIdentifierBase* identifier, int state)
{
    if (identifier == nullptr)
        return 0;

    const auto* voices = getVoicesOfProgramType (identifier->programType);
    if (voices == nullptr)
        return 0;

    // A module with large buffers gets new zeroed ones when it is switched on
    // and gives its own up when it is switched off. They are made here, before
    // the lock, and the ones taken back are freed after it (when `buffers`
    // goes): the render never waits for megabytes to be zeroed or freed.
    std::vector<std::unique_ptr<ModuleStorage>> buffers (static_cast<size_t> (voices->size()));
    std::vector<SwitchedStorage*> owners (static_cast<size_t> (voices->size()), nullptr);
    for (int v = 0; v < voices->size(); ++v)
        if (auto* owner = dynamic_cast<SwitchedStorage*> (voices->getUnchecked (v)->getModule (identifier->indexInProgram)))
        {
            owners[static_cast<size_t> (v)] = owner;
            if (state != 0)
                buffers[static_cast<size_t> (v)] = owner->makeStorage();
        }

    const EngineLock::ScopedLockType lock (engineLock);
    for (int v = 0; v < voices->size(); ++v)
    {
        auto& buffer = buffers[static_cast<size_t> (v)];
        if (auto* owner = owners[static_cast<size_t> (v)])
            buffer = owner->exchangeStorage (std::move (buffer));
        voices->getUnchecked (v)->setModuleActive (identifier, state);
    }
    return 0;
}

int OrvaneSynthesizer::getModuleState (ModuleIdentifierBase* identifier)
{
    if (identifier == nullptr)
        return 0;

    int state = 0;
    if (auto* voices = getVoicesOfProgramType (identifier->programType))
        for (auto* voice : *voices)
            voice->getModuleActive (identifier, &state);
    return state;
}

//==============================================================================
void OrvaneSynthesizer::remapSource (ModuleIdentifierBase*& source, int& sourceOutput,
                                     const ModuleIdentifierBase* destination)
{
    if (source == nullptr || destination == nullptr || source->programType == destination->programType)
        return;

    const int id = source->moduleId;
    int newId = -1;
    int newOutput = sourceOutput;

    const int type = getModuleTypeOfModuleId (id);
    const int instance = getInstanceOfModuleId (id);   // modulation channel or oscillator slot
    const bool isLfo = type == ModuleType::WavetableLfo;
    const bool isSequencer = type == ModuleType::Sequencer;
    const bool isNoise = id == ModuleId::noise;
    const bool isNoteKeyboardFollow = id == ModuleId::noteKeyboardFollow;
    const bool isEnvelope = type == ModuleType::AdsrEnvelope;
    const bool isOscillator = type == ModuleType::WavetableOscillator || type == ModuleType::AnalogOscillator
                              || type == ModuleType::VPSOscillator;

    // Each voice kind reads the other kinds' values at the bus channels its
    // input bus is pointed at (see initialise).
    switch (destination->programType)
    {
        case ProgramType::Voice:
            newId = noteInputBusId;
            if (isLfo)              newOutput = BusChannel::programLfoValue (instance);
            else if (isSequencer)   newOutput = BusChannel::programSequencerValue (instance);
            else if (isNoise)       newOutput = BusChannel::noise;
            else                    newId = -1;
            break;

        case ProgramType::ProgramVoice:
            newId = programInputBusId;
            if (isNoteKeyboardFollow)   newId = programKeyboardFollowId;
            else if (isEnvelope)        newOutput = BusChannel::noteEnvelopeLevel (instance);
            else if (isOscillator)      newOutput = BusChannel::noteOscillator (instance);
            else                        newId = -1;
            break;

        case ProgramType::ProgramEffect:
            newId = effectInputBusId;
            if (isNoteKeyboardFollow)
                newOutput = BusChannel::effectKeyboardFollow + (sourceOutput == 3 ? 2 : (sourceOutput == 1 ? 1 : 0));
            else if (isEnvelope)    newOutput = BusChannel::noteEnvelopeLevel (instance);
            else if (isOscillator)  newOutput = BusChannel::noteOscillator (instance);
            else if (isLfo)         newOutput = BusChannel::programLfoValue (instance) + BusChannel::effectFromProgram;
            else if (isSequencer)   newOutput = BusChannel::programSequencerValue (instance) + BusChannel::effectFromProgram;
            else if (isNoise)       newOutput = BusChannel::effectNoise;
            else                    newId = -1;
            break;

        default:
            break;
    }

    if (newId >= 0)
    {
        source = identifierTable[newId];
        sourceOutput = newOutput;
    }
}

ConnectionRecord* OrvaneSynthesizer::addConnection (ModuleIdentifierBase* source, int sourceOutput,
                                                    ModuleIdentifierBase* destination, int destinationInput,
                                                    int slot, float amount)
{
    if (source == nullptr || destination == nullptr)
        return nullptr;

    auto* wiredSource = source;
    int wiredOutput = sourceOutput;
    remapSource (wiredSource, wiredOutput, destination);

    // A source that no bus carries into the destination's kind cannot be read there.
    if (wiredSource == nullptr || wiredSource->programType != destination->programType)
        return nullptr;

    // Allocated before the edit, so the engine lock is held for the wiring only.
    auto record = std::make_unique<ConnectionRecord>();
    connectionRecords.ensureStorageAllocated (connectionRecords.size() + 1);

    *record = connect (wiredSource, wiredOutput, destination, destinationInput);
    if (record->connectionId < 0)
        return nullptr;

    record->requestedSourceIdentifier = source;
    record->requestedSourceOutput = sourceOutput;
    record->slot = slot;
    record->amount = amount;

    auto* added = record.release();
    connectionRecords.add (added);
    setConnectionAmount (*added, amount);

    MessageData message;
    message.type = ZEKMessageType::msgConnectionAdded;
    message.intParam2 = 0;
    message.pointerParam = added;
    sendMessageData (message, SendMode::direct);

    return added;
}

void OrvaneSynthesizer::removeConnection (ConnectionRecord* record)
{
    // The pointer is looked up before anything reads it.
    const int index = connectionRecords.indexOf (record);
    if (index < 0)
        return;

    ConnectionRecord copy = *record;
    disconnect (copy);
    connectionRecords.remove (index);
    delete record;

    MessageData message;
    message.type = ZEKMessageType::msgConnectionRemoved;
    message.intParam2 = 0;
    message.pointerParam = &copy;
    sendMessageData (message, SendMode::direct);
}

void OrvaneSynthesizer::clearConnections()
{
    for (auto* record : connectionRecords)
    {
        disconnect (*record);

        ConnectionRecord copy = *record;
        MessageData message;
        message.type = ZEKMessageType::msgConnectionRemoved;
        message.intParam2 = 0;
        message.pointerParam = &copy;
        sendMessageData (message, SendMode::direct);
    }

    for (auto* record : connectionRecords)
        delete record;
    connectionRecords.clear();
}

//==============================================================================
long OrvaneSynthesizer::fadeOutput()
{
    fadeRequested.store (true, std::memory_order_release);
    return 0;
}

float OrvaneSynthesizer::getPublishedValue (int index, int kind)
{
    switch (kind)
    {
        case 0:
            if (index >= 33 && index < 33 + numNoteVoices * numDisplayValues)
                return displayValues[(index - 33) / numDisplayValues][(index - 33) % numDisplayValues]
                    .load (std::memory_order_relaxed);
            return 0.0f;

        case 1:
            return (index >= 0 && index < BusTable::numChannels) ? programPublished[index].load (std::memory_order_relaxed) : 0.0f;

        case 2:
            return (index >= 0 && index < BusTable::numChannels) ? effectPublished[index].load (std::memory_order_relaxed) : 0.0f;

        default:
            return 0.0f;
    }
}

//==============================================================================
long OrvaneSynthesizer::render (float** outputs, int numSamples)
{
    const AudioThreadMarker audioThread;

    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr || numSamples <= 0)
        return 0;

    float* left = outputs[0];
    float* right = outputs[1];

    if (! built)
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return 0;
    }

    // The gain moves one step towards the volume per call, so a volume change never clicks.
    const float target = volumeTarget (getSetting (masterVolume));
    gain = stepGain (gain, target);

    // Tempo from the sound, unless a host drives it.
    if (getUsePresetTempo() || getSetting (externHostSync) == 0.0f)
        applyTempo (static_cast<double> (getSetting (presetBpm)));

    // A slice is rendered whenever the sample count passes a
    // multiple of 32, then the rings hand out the samples asked for, one slice
    // behind. Long calls go in chunks so that no slice overwrites samples that
    // have not been handed out yet.
    for (int done = 0; done < numSamples;)
    {
        const int chunk = std::min (numSamples - done, maxChunk);

        for (int i = 0; i < chunk; ++i)
            if (++sliceCounter % sliceLength == 0)
                renderSlice();

        for (int i = done; i < done + chunk; ++i)
        {
            left[i] = ringLeft[readIndex];
            right[i] = ringRight[readIndex];
            if (++readIndex == ringSize)
                readIndex = 0;
        }

        done += chunk;
    }

    // Level meters from the first effect samples of the last slice: cheap, and
    // enough for a meter that the interface polls ten times a second.
    const float* effectLeft = effectBus.channels[0];
    const float* effectRight = effectBus.channels[1];
    meterHistory[0][meterIndex] = std::abs (effectLeft[0]) * target;
    meterHistory[1][meterIndex] = std::abs (effectRight[0]) * target;
    meterIndex = (meterIndex + 1) & 7;

    float levels[2];
    for (int side = 0; side < 2; ++side)
    {
        float sum = 0.0f;
        for (float value : meterHistory[side])
            sum += value;
        levels[side] = (20.0f * std::log10 (sum * 0.125f + 0.00001f) + 80.0f) * 0.0123454649f;
    }
    levelMeterLeft.store (levels[0], std::memory_order_relaxed);
    levelMeterRight.store (levels[1], std::memory_order_relaxed);

    return 0;
}

void OrvaneSynthesizer::applyFade()
{
    gain = 0.0f;

    // The samples rendered but not yet played fall linearly towards silence;
    // the played ones and the rest of the ring are left alone. When fewer than
    // a slice are pending (calls that end between slice boundaries), the ramp
    // goes on over the first samples of the new slice, so that it always spans
    // at least one slice and never steps.
    const int pending = (writeIndex - readIndex + ringSize) % ringSize;
    const int length = std::max (pending, sliceLength);
    for (int k = 0; k < pending; ++k)
    {
        const int position = (readIndex + k) % ringSize;
        const float factor = 1.0f - static_cast<float> (k) / static_cast<float> (length);
        ringLeft[position] *= factor;
        ringRight[position] *= factor;
    }

    fadeTailLength = length;
    fadeTailRemaining = length - pending;
}

float OrvaneSynthesizer::nextFadeTail() noexcept
{
    if (fadeTailRemaining <= 0)
        return 0.0f;
    return static_cast<float> (fadeTailRemaining--) / static_cast<float> (fadeTailLength);
}

void OrvaneSynthesizer::writeSilentSlice()
{
    const float volume = volumeTarget (getSetting (masterVolume));
    for (int s = 0; s < sliceLength; ++s)
    {
        gain = stepGain (gain, volume);
        nextFadeTail();
        ringLeft[writeIndex] = 0.0f;
        ringRight[writeIndex] = 0.0f;
        if (++writeIndex == ringSize)
            writeIndex = 0;
    }
}

void OrvaneSynthesizer::publishBusValues()
{
    programPublished[0].store (programBus.channels[0][0], std::memory_order_relaxed);
    programPublished[1].store (programBus.channels[1][0], std::memory_order_relaxed);
    effectPublished[0].store (effectBus.channels[0][0], std::memory_order_relaxed);
    effectPublished[1].store (effectBus.channels[1][0], std::memory_order_relaxed);

    for (int k = 2; k < BusTable::numChannels; ++k)
    {
        programPublished[k].store (*programBus.channels[k], std::memory_order_relaxed);
        effectPublished[k].store (*effectBus.channels[k], std::memory_order_relaxed);
    }
}

void OrvaneSynthesizer::renderVoiceGroup (void* synthesizer, int group)
{
    auto& self = *static_cast<OrvaneSynthesizer*> (synthesizer);
    OrvaneSynthesizerVoice::processModulesTogether (self.voiceGroups[group], self.voiceGroupSizes[group], self.noteGroupProcesses);
}

void OrvaneSynthesizer::setMaxVoiceGroupSize (int size)
{
    const EngineLock::ScopedLockType lock (engineLock);
    maxVoiceGroupSize = std::clamp (size, 1, moduleGroupSize);
}

int OrvaneSynthesizer::getVoiceGroupSize (int group) const noexcept
{
    return group >= 0 && group < numVoiceGroups ? voiceGroupSizes[group] : 0;
}

int OrvaneSynthesizer::getVoiceGroupMember (int group, int member) const noexcept
{
    return group >= 0 && group < numVoiceGroups && member >= 0 && member < voiceGroupSizes[group]
               ? voiceGroupMembers[group][member]
               : -1;
}

void OrvaneSynthesizer::refreshLayoutClasses() noexcept
{
    // Compared again only after an edit of some voice's wiring.
    bool changed = ! layoutClassesKnown;
    for (int v = 0; v < numNoteVoices && ! changed; ++v)
        if (auto* voice = builtNoteVoices[v])
            if (auto* manager = voice->getConnectionManager(); manager != nullptr && manager->getConnectionStore() != nullptr)
                changed = manager->getConnectionStore()->getLayoutVersion() != layoutVersions[v];
    if (! changed)
        return;

    const std::vector<int32_t>* signatures[numNoteVoices] {};
    for (int v = 0; v < numNoteVoices; ++v)
    {
        layoutClasses[v] = v;
        auto* voice = builtNoteVoices[v];
        auto* manager = voice != nullptr ? voice->getConnectionManager() : nullptr;
        if (auto* store = manager != nullptr ? manager->getConnectionStore() : nullptr)
        {
            signatures[v] = &store->getLayoutSignature();
            layoutVersions[v] = store->getLayoutVersion();
        }
        if (signatures[v] == nullptr)
            continue;

        for (int u = 0; u < v; ++u)
            if (layoutClasses[u] == u && signatures[u] != nullptr && *signatures[u] == *signatures[v])
            {
                layoutClasses[v] = u;
                break;
            }
    }
    layoutClassesKnown = true;
}

void OrvaneSynthesizer::groupPlayingVoices() noexcept
{
    refreshLayoutClasses();

    // A voice joins the latest group of its layout class whose switches are
    // its own and that has room; otherwise it starts one.
    const int groupLimit = std::min (maxVoiceGroupSize, sliceGroupSize);
    numVoiceGroups = 0;
    for (int p = 0; p < numSlicePlaying; ++p)
    {
        auto* voice = slicePlaying[p];
        const int index = voice->noteIndex;
        const int layoutClass = index >= 0 && index < numNoteVoices ? layoutClasses[index] : -1 - index;

        int chosen = -1;
        for (int g = numVoiceGroups; --g >= 0;)
        {
            auto* leader = voiceGroups[g][0];
            const int leaderIndex = leader->noteIndex;
            const int leaderClass = leaderIndex >= 0 && leaderIndex < numNoteVoices ? layoutClasses[leaderIndex] : -1 - leaderIndex;
            if (leaderClass == layoutClass && voiceGroupSizes[g] < groupLimit
                && std::memcmp (leader->getActiveFlags(), voice->getActiveFlags(),
                                sizeof (int32_t) * OrvaneSynthesizerVoice::numModules) == 0)
            {
                chosen = g;
                break;
            }
        }

        if (chosen < 0)
        {
            chosen = numVoiceGroups++;
            voiceGroupSizes[chosen] = 0;
        }
        voiceGroupMembers[chosen][voiceGroupSizes[chosen]] = index;
        voiceGroups[chosen][voiceGroupSizes[chosen]++] = voice;
    }
}

int OrvaneSynthesizer::startVoiceWorkers (int count, double deviceRate, int blockSize)
{
    const EngineLock::ScopedLockType lock (engineLock);
    return voiceWorkers.start (count, deviceRate, blockSize);
}

void OrvaneSynthesizer::stopVoiceWorkers()
{
    const EngineLock::ScopedLockType lock (engineLock);
    voiceWorkers.stop();
}

bool OrvaneSynthesizer::anyNoteVoicePlays() const noexcept
{
    for (auto* voice : noteVoices)
        if (voice->note >= 0)
            return true;
    return false;
}

int64_t OrvaneSynthesizer::getRestSpanSamples() const noexcept
{
    const double deviceRate = sampleRate * 0.5;
    const auto longestEcho = std::max (static_cast<int64_t> (EchoLines::length), static_cast<int64_t> (std::ceil (2.0 * deviceRate)));
    return 3 * (longestEcho + ZEKReverb::Reverb::earlyLength + ZEKReverb::Reverb::lineLength);
}

// Clears the next switched-on effect module, as switching it on does; true
// once every one is cleared. One a slice: an echo's lines are megabytes.
bool OrvaneSynthesizer::clearNextEffectModule() noexcept
{
    auto* effectVoice = effectVoices.getFirst();
    const int numModules = effectVoice != nullptr ? effectVoice->getNumModules() : 0;
    for (; nextModuleToClear < numModules; ++nextModuleToClear)
        if (auto* module = effectVoice->getModule (nextModuleToClear); module != nullptr && module->active != 0)
        {
            module->reset();
            ++nextModuleToClear;
            return false;
        }
    return true;
}

// After a slice was rendered whole: a slice in which no voice played and the
// effects' output stayed below restLevel counts towards the rest.
void OrvaneSynthesizer::updateRest (bool voicesPlayed) noexcept
{
    bool quiet = ! voicesPlayed;
    for (int side = 0; side < 2 && quiet; ++side)
    {
        const float* samples = effectBus.channels[side];
        for (int s = 0; s < sliceLength; ++s)
            quiet = quiet && std::abs (samples[s]) < restLevel;   // not-a-number is not quiet
    }

    if (voicesPlayed)
        effectsHeardNotes = true;

    if (! quiet)
    {
        quietSamples = 0;
        rest = Rest::sounding;
        return;
    }

    quietSamples += sliceLength;
    switch (rest)
    {
        case Rest::sounding:
            if (! effectsHeardNotes || quietSamples >= getRestSpanSamples())
            {
                rest = Rest::clearing;
                nextModuleToClear = 0;
            }
            break;

        case Rest::settling:
            settleRemaining -= sliceLength;
            if (settleRemaining <= 0)
            {
                const auto edits = getNumSoundEdits();
                if (edits == restEdits)
                    rest = Rest::resting;
                else
                    settleRemaining = static_cast<int64_t> (settleSeconds * sampleRate * 0.5);
                restEdits = edits;
            }
            break;

        case Rest::clearing:
        case Rest::resting:
            break;
    }
}

void OrvaneSynthesizer::renderSlice()
{
    numSlices.fetch_add (1, std::memory_order_relaxed);

    if (fadeRequested.exchange (false, std::memory_order_acq_rel))
        applyFade();

    const SliceGuard guard (nullptr, arpeggiator != nullptr ? &arpeggiator->getLock() : nullptr, &engineLock);
    if (! guard.isLocked())
    {
        numSilentSlices.fetch_add (1, std::memory_order_relaxed);
        writeSilentSlice();
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    const float volume = volumeTarget (getSetting (masterVolume));

    juce::FloatVectorOperations::clear (noteBus.channels[0], BusTable::blockSize);
    juce::FloatVectorOperations::clear (noteBus.channels[1], BusTable::blockSize);

    if (arpeggiator != nullptr)
        arpeggiator->processTick();

    if (auto* programVoice = programVoices.getFirst())
        programVoice->renderBlock (programBus, &noteBus);

    // At rest the program voice goes on (its modulators keep their time and
    // the interface shows them); nothing else would make a sound.
    const bool voicesPlay = anyNoteVoicePlays();
    if (rest == Rest::resting)
    {
        if (! voicesPlay && getNumSoundEdits() == restEdits)
        {
            numRestingSlices.fetch_add (1, std::memory_order_relaxed);
            publishBusValues();
            writeSilentSlice();
            return;
        }

        // An edit may have moved what the effects smooth: they catch up on
        // silence before the next rest.
        rest = voicesPlay ? Rest::sounding : Rest::settling;
        settleRemaining = static_cast<int64_t> (settleSeconds * sampleRate * 0.5);
        restEdits = getNumSoundEdits();
    }

    // What every note voice's input bus presents.
    if (auto* first = builtNoteVoices[0])
        if (auto* inputBus = first->getModule (noteInputBusId))
            noteInputChannels.fill (noteInputSources, std::clamp (inputBus->blockLength, 0, ModuleBase::maxBlockLength));

    // The playing note voices start their block, then run their modules in
    // groups (see processModulesTogether), shared out between this thread and
    // the voice workers; then each publishes its block in voice order.
    const int numVoices = noteVoices.size();
    bool processed[numNoteVoices] {};
    numSlicePlaying = 0;
    for (int v = 0; v < numVoices && v < numNoteVoices; ++v)
    {
        auto* voice = builtNoteVoices[v];
        if (voice == nullptr || voice != noteVoices.getUnchecked (v) || voice->note < 0)
            continue;

        processed[v] = true;
        voice->startBlock();
        slicePlaying[numSlicePlaying++] = voice;
    }
    sliceGroupSize = VoiceGroupPool::groupSizeFor (numSlicePlaying, voiceWorkers.getNumWorkers() + 1,
                                                   smallestVoiceGroup(), moduleGroupSize);
    groupPlayingVoices();
    voiceWorkers.run (renderVoiceGroup, this, numVoiceGroups);
    for (int p = 0; p < numSlicePlaying; ++p)
        slicePlaying[p]->finishBlock();

    for (int v = 0; v < numVoices; ++v)
    {
        if (v < numNoteVoices && processed[v])
            builtNoteVoices[v]->publishBlock (noteBus);
        else
            noteVoices.getUnchecked (v)->renderBlock (noteBus, &programBus);

        if (v < numNoteVoices)
            for (int k = 0; k < numDisplayValues; ++k)
                displayValues[v][k].store (*noteBus.channels[BusChannel::firstValue + k], std::memory_order_relaxed);
    }

    // Decimation to the device rate; a NaN of a note voice counts as 0.
    const float* noteMix = noteBus.channels[0];
    for (int k = 0; k < sliceLength; ++k)
    {
        float a = noteMix[2 * k];
        float b = noteMix[2 * k + 1];
        if (std::isnan (a))
            a = 0.0f;
        if (std::isnan (b))
            b = 0.0f;
        decimatedMix[k] = 0.5f * (a + b);
    }

    if (rest == Rest::clearing && clearNextEffectModule())
    {
        rest = Rest::settling;
        settleRemaining = static_cast<int64_t> (settleSeconds * sampleRate * 0.5);
        restEdits = getNumSoundEdits();
        effectsHeardNotes = false;
    }

    if (auto* effectVoice = effectVoices.getFirst())
        effectVoice->renderBlock (effectBus, &unusedBus);

    updateRest (voicesPlay);
    publishBusValues();

    const float* effectLeft = effectBus.channels[0];
    const float* effectRight = effectBus.channels[1];
    for (int s = 0; s < sliceLength; ++s)
    {
        gain = stepGain (gain, volume);
        const float factor = gain + nextFadeTail();
        ringLeft[writeIndex] = factor * effectLeft[s];
        ringRight[writeIndex] = factor * effectRight[s];
        if (++writeIndex == ringSize)
            writeIndex = 0;
    }
}
