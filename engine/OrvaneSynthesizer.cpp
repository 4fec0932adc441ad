#include "engine/OrvaneSynthesizer.h"

#include "engine/OrvaneVoices.h"
#include "engine/SliceGuard.h"
#include "engine/SynthesizerSound.h"
#include "engine/WavetableList.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKAudioThreadMarker.h"
#include "framework/ZEKFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int firstNoteId = 0;
constexpr int firstProgramId = 44;
constexpr int firstEffectId = 58;
constexpr int firstGlobalId = 92;

constexpr int noteInputBusId = 0;
constexpr int noteOutputBusId = 43;
constexpr int programInputBusId = 44;
constexpr int programKeyboardFollowId = 45;
constexpr int programOutputBusId = 57;
constexpr int effectInputBusId = 58;
constexpr int effectOutputBusId = 91;

// Note-voice modules are created in this order (module ids); it decides each
// module's detune spread.
constexpr int noteCreationOrder[44] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 32, 21, 33, 22, 34, 23, 35, 24, 36, 25, 37, 26, 38, 27, 39,
    28, 31, 40, 29, 30, 41, 42, 43
};

// Samples handed out per pass of the render; well below the ring size.
constexpr int maxChunk = 4096;

constexpr int fixedModules[] = { 0, 1, 19, 41, 43, 44, 45, 57, 58, 69, 80, 91 };

// Room for preset connections beyond the default wiring in every entry, so
// that connecting does not grow a list while holding the engine lock.
constexpr int spareConnectionsPerEntry = 4;

int firstIdOfProgramType (int programType) noexcept
{
    switch (programType)
    {
        case 1: return firstProgramId;
        case 2: return firstEffectId;
        case 3: return firstGlobalId;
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

    // 1. Render state and bus tables.
    pointTable (noteBus, noteBusBlocks, noteBusValues);
    pointTable (programBus, programBusBlocks, programBusValues);
    pointTable (effectBus, effectBusBlocks, effectBusValues);
    pointTable (unusedBus, unusedBusBlocks, unusedBusValues);
    writeIndex = sliceLength;
    readIndex = 0;
    sliceCounter = 0;
    gain = 0.0f;
    meterIndex = 0;
    std::memset (meterHistory, 0, sizeof (meterHistory));

    // 2.-4. Sound, creation counter, identifiers.
    auto sound = std::make_unique<OrvaneSynthesizerSound>();
    ModuleCreationCounter counter;
    buildIdentifiers();

    // 5. The master-effects voice, with a plain connection manager.
    {
        auto* voice = new OrvaneEffectVoice();
        buildVoice (voice, firstEffectId, OrvaneEffectVoice::numModules, nullptr, counter, true);
        addVoice (voice);
    }

    // 6. The program voice.
    {
        auto* voice = new OrvaneProgramVoice();
        buildVoice (voice, firstProgramId, OrvaneProgramVoice::numModules, nullptr, counter, false);
        addVoice (voice);
    }

    // 7. The note voices, each reading the program-voice bus through its input bus.
    for (int v = 0; v < numNoteVoices; ++v)
    {
        auto* voice = new OrvaneSynthesizerVoice();
        buildVoice (voice, firstNoteId, OrvaneSynthesizerVoice::numModules, noteCreationOrder, counter, false);

        if (auto* inputBus = voice->getModule (noteInputBusId))
            for (int k = 0; k < BusTable::numChannels; ++k)
                inputBus->setExternalInput (programBus.channels[k], k);

        addVoice (voice);
        builtNoteVoices[v] = voice;
    }

    // Every note voice holds the same module types at the same indices.
    static_assert (numNoteVoiceModules == OrvaneSynthesizerVoice::numModules, "one group renderer per note-voice module");
    if (auto* first = builtNoteVoices[0])
        for (int i = 0; i < numNoteVoiceModules; ++i)
            noteGroupProcesses[i] = findModuleGroupProcess (first->getModule (i));

    // 8.-10. Default wiring, each kind followed by its output bus.
    makeDefaultConnections (makeNoteVoiceDefaultConnections());
    connectOutput (identifierTable[noteOutputBusId], 0, 0);
    connectOutput (identifierTable[noteOutputBusId], 0, 1);   // both audio entries carry output 0
    for (int k = 2; k <= 18; ++k)
        connectOutput (identifierTable[noteOutputBusId], k, k);

    makeDefaultConnections (makeEffectVoiceDefaultConnections());
    connectOutput (identifierTable[effectOutputBusId], 0, 0);
    connectOutput (identifierTable[effectOutputBusId], 1, 1);

    makeDefaultConnections (makeProgramVoiceDefaultConnections());
    for (int k = 0; k <= 24; ++k)
        connectOutput (identifierTable[programOutputBusId], k, k);

    reserveConnectionRoom();

    // 11. Input buses of the program and master-effects voices.
    {
        const EngineLock::ScopedLockType lock (engineLock);

        if (auto* inputBus = getProgramVoice()->getModule (programInputBusId - firstProgramId))
            for (int k = 0; k < BusTable::numChannels; ++k)
                inputBus->setExternalInput (noteBus.channels[k], k);

        if (auto* inputBus = getEffectVoice()->getModule (effectInputBusId - firstEffectId))
        {
            inputBus->setExternalInput (decimatedMix, 0);
            inputBus->setExternalInput (decimatedMix, 1);
            for (int k = 2; k <= 18; ++k)
                inputBus->setExternalInput (noteBus.channels[k], k);
            for (int k = 19; k <= 28; ++k)
                inputBus->setExternalInput (programBus.channels[k - 17], k);
            inputBus->setExternalInput (programBus.channels[0], 29);   // first sample of the noise block
            inputBus->setExternalInput (programBus.channels[22], 30);
            inputBus->setExternalInput (programBus.channels[23], 31);
            inputBus->setExternalInput (programBus.channels[24], 32);
        }
    }

    // 12. One config per module id, filed by its identifier.
    for (int id = 0; id < numModuleIds; ++id)
        sound->addModuleConfig (createModuleConfig (getModuleTypeOfModuleId (id), identifierTable[id]),
                                getProgramTypeOfModuleId (id));

    // 13. Wavetables, shared by the four wavetable-oscillator configs.
    loadWavetables (wavetablesFolderSet ? wavetablesFolder : ZEKFolders::getInstance()->wavetablesFolder, wavetables);
    for (int id = 7; id <= 10; ++id)
        if (auto* config = dynamic_cast<WavetableOscillatorConfig*> (sound->getModuleConfig (id, 0)))
            config->wavetables = wavetables;

    // 14. The twelve modules that are always on.
    for (int id : fixedModules)
        setModuleActive (identifierTable[id], 1);

    // 15.-16. The sound joins the engine and every voice gets its configs.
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

    const EngineLock::ScopedLockType lock (engineLock);
    if (auto* voices = getVoicesOfProgramType (identifier->programType))
        for (auto* voice : *voices)
            voice->setModuleActive (identifier, state);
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

    const bool isLfo = id >= 46 && id <= 50;
    const bool isSequencer = id >= 51 && id <= 55;
    const bool isNoise = id == 56;
    const bool isNoteKeyboardFollow = id == 1;
    const bool isEnvelope = id >= 2 && id <= 6;
    const bool isOscillator = id >= 7 && id <= 18;
    const int oscillatorSlot = isOscillator ? (id - 7) % 4 + 1 : 0;

    switch (destination->programType)
    {
        case 0:   // note voice: program-voice values through the note input bus
            if (isLfo)              { newId = noteInputBusId; newOutput = 7 + (id - 46); }
            else if (isSequencer)   { newId = noteInputBusId; newOutput = 2 + (id - 51); }
            else if (isNoise)       { newId = noteInputBusId; newOutput = 0; }
            break;

        case 1:   // program voice: note-voice values through the program input bus
            if (isNoteKeyboardFollow) { newId = programKeyboardFollowId; }
            else if (isEnvelope)      { newId = programInputBusId; newOutput = 7 + (id - 2); }
            else if (isOscillator)    { newId = programInputBusId; newOutput = 11 + oscillatorSlot; }
            break;

        case 2:   // master effects: both other kinds through the effect input bus
            if (isNoteKeyboardFollow)
            {
                newId = effectInputBusId;
                newOutput = sourceOutput == 3 ? 32 : (sourceOutput == 1 ? 31 : 30);
            }
            else if (isEnvelope)    { newId = effectInputBusId; newOutput = 7 + (id - 2); }
            else if (isOscillator)  { newId = effectInputBusId; newOutput = 11 + oscillatorSlot; }
            else if (isLfo)         { newId = effectInputBusId; newOutput = 24 + (id - 46); }
            else if (isSequencer)   { newId = effectInputBusId; newOutput = 19 + (id - 51); }
            else if (isNoise)       { newId = effectInputBusId; newOutput = 29; }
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

    ZEKMessageData message;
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

    ZEKMessageData message;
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
        ZEKMessageData message;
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
    const ZEKAudioThreadMarker audioThread;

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

    // 1. Volume target, one gain step per call.
    const float target = volumeTarget (getSetting (masterVolume));
    gain = stepGain (gain, target);

    // 2. Tempo from the sound, unless a host drives it.
    if (getUsePresetTempo() || getSetting (externHostSync) == 0.0f)
        applyTempo (static_cast<double> (getSetting (presetBpm)));

    // 3. and 5. A slice is rendered whenever the sample count passes a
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

    // 6. Level meters from the first effect samples of the last slice.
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
    const int first = group * moduleGroupSize;
    const int count = std::min (moduleGroupSize, self.numSlicePlaying - first);
    OrvaneSynthesizerVoice::processModulesTogether (self.slicePlaying + first, count, self.noteGroupProcesses);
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

    // The playing note voices run their modules in groups first (see
    // processModulesTogether), shared out between this thread and the voice
    // workers; then each publishes its block in voice order.
    const int numVoices = noteVoices.size();
    bool processed[numNoteVoices] {};
    numSlicePlaying = 0;
    for (int v = 0; v < numVoices && v < numNoteVoices; ++v)
    {
        auto* voice = builtNoteVoices[v];
        if (voice == nullptr || voice != noteVoices.getUnchecked (v) || voice->note < 0)
            continue;

        processed[v] = true;
        slicePlaying[numSlicePlaying++] = voice;
    }
    voiceWorkers.run (renderVoiceGroup, this, (numSlicePlaying + moduleGroupSize - 1) / moduleGroupSize);

    for (int v = 0; v < numVoices; ++v)
    {
        if (v < numNoteVoices && processed[v])
            builtNoteVoices[v]->publishBlock (noteBus);
        else
            noteVoices.getUnchecked (v)->renderBlock (noteBus, &programBus);

        if (v < numNoteVoices)
            for (int k = 0; k < numDisplayValues; ++k)
                displayValues[v][k].store (*noteBus.channels[2 + k], std::memory_order_relaxed);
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

    if (auto* effectVoice = effectVoices.getFirst())
        effectVoice->renderBlock (effectBus, &unusedBus);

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
