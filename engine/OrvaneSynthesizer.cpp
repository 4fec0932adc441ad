#include "engine/OrvaneSynthesizer.h"

#include "dsp/Routing.h"
#include "engine/OrvaneVoices.h"
#include "engine/SliceGuard.h"
#include "engine/SynthesizerSound.h"
#include "engine/WavetableList.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIds.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleStorage.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int firstNoteId = ModuleId::firstOfNoteVoice;
constexpr int firstProgramId = ModuleId::firstOfProgramVoice;
constexpr int firstEffectId = ModuleId::firstOfEffectVoice;
constexpr int firstGlobalId = ModuleId::firstGlobal;

// The order in which the note-voice modules are created; it decides each
// module's detune spread. By id up to the mixer, then each insert effect of
// set 1 followed by its twin of set 2, the three bypasses, the filters and the
// rest of the chain.
constexpr std::array<int, numNoteVoiceModules> makeNoteCreationOrder()
{
    std::array<int, numNoteVoiceModules> order {};
    size_t n = 0;
    for (int id = ModuleId::noteInputBus; id <= ModuleId::mixer; ++id)
        order[n++] = id;
    for (int i = 0; i < numInsertEffects; ++i)
    {
        order[n++] = ModuleId::firstInsertEffect (1) + i;
        order[n++] = ModuleId::firstInsertEffect (2) + i;
    }
    for (int id : { ModuleId::insertBypass1, ModuleId::filterBypass, ModuleId::insertBypass2, ModuleId::singleFilter,
                    ModuleId::dualFilter, ModuleId::vca, ModuleId::feedback, ModuleId::noteOutputBus })
        order[n++] = id;
    return order;
}

constexpr auto noteCreationOrder = makeNoteCreationOrder();

constexpr bool createsEveryNoteModuleOnce() noexcept
{
    for (int id = ModuleId::firstOfNoteVoice; id < ModuleId::firstOfNoteVoice + numNoteVoiceModules; ++id)
    {
        int times = 0;
        for (int created : noteCreationOrder)
            times += created == id ? 1 : 0;
        if (times != 1)
            return false;
    }
    return true;
}

static_assert (createsEveryNoteModuleOnce(), "the creation order holds every note-voice module once");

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

void pointTable (BusTable& table, float (&blocks)[2][BusTable::blockSize], float (&values)[BusTable::numChannels]) noexcept
{
    table.channels[0] = blocks[0];
    table.channels[1] = blocks[1];
    for (int k = BusChannel::firstValue; k < BusTable::numChannels; ++k)
        table.channels[k] = &values[k];
}
} // namespace

OrvaneSynthesizer::OrvaneSynthesizer() = default;

OrvaneSynthesizer::~OrvaneSynthesizer()
{
    // The workers render voices: they stop before anything goes.
    stopVoiceWorkers();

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

void OrvaneSynthesizer::setWavetablesInstallFailure (const juce::String& message)
{
    wavetablesNotice = message;
}

//==============================================================================
long OrvaneSynthesizer::initialise()
{
    if (built)
        return 0;

    pointBusTables();
    buildIdentifiers();
    buildVoices();
    wireVoices();
    reserveConnectionRoom();
    pointInputBuses();
    addSound();
    prepareVoices();

    built = true;
    return 0;
}

void OrvaneSynthesizer::pointBusTables() noexcept
{
    pointTable (noteBus, noteBusBlocks, noteBusValues);
    pointTable (programBus, programBusBlocks, programBusValues);
    for (int k = 0; k < BusTable::numChannels; ++k)
        noteInputSources[k] = programBus.channels[k];
    pointTable (effectBus, effectBusBlocks, effectBusValues);
    pointTable (unusedBus, unusedBusBlocks, unusedBusValues);
}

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

void OrvaneSynthesizer::buildVoices()
{
    // One counter for every module of the engine: a module's place in the
    // creation order gives its detune spread.
    ModuleCreationCounter counter;

    // The master-effects voice needs no per-voice connection manager: it is
    // the only one of its kind.
    auto* effectVoice = new OrvaneEffectVoice();
    buildVoice (effectVoice, firstEffectId, OrvaneEffectVoice::numModules, nullptr, counter, true);
    addVoice (effectVoice);

    auto* programVoice = new OrvaneProgramVoice();
    buildVoice (programVoice, firstProgramId, OrvaneProgramVoice::numModules, nullptr, counter, false);
    addVoice (programVoice);

    for (auto*& voice : builtNoteVoices)
    {
        voice = new OrvaneSynthesizerVoice();
        buildVoice (voice, firstNoteId, OrvaneSynthesizerVoice::numModules, noteCreationOrder.data(), counter, false);

        // Every note voice's input bus presents the same program-voice values:
        // they are copied once per slice into outputs the buses share.
        if (auto* inputBus = voice->getModule (ModuleId::noteInputBus - firstNoteId))
        {
            for (int k = 0; k < BusTable::numChannels; ++k)
                inputBus->setExternalInput (programBus.channels[k], k);
            if (auto* bus = dynamic_cast<InputBus*> (inputBus))
                bus->shareOutputs (&noteInputChannels);
        }

        addVoice (voice);
    }

    voiceGrouping.setVoices (builtNoteVoices);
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

// The fixed wiring of each voice kind, then what its output bus writes into
// the bus tables. A note voice's audio goes to both blocks.
void OrvaneSynthesizer::wireVoices()
{
    auto* noteOutput = identifierTable[ModuleId::noteOutputBus];
    makeDefaultConnections (makeNoteVoiceDefaultConnections());
    connectOutput (noteOutput, 0, 0);
    connectOutput (noteOutput, 0, 1);
    for (int k = BusChannel::firstValue; k <= BusChannel::lastNoteValue; ++k)
        connectOutput (noteOutput, k, k);

    auto* effectOutput = identifierTable[ModuleId::effectOutputBus];
    makeDefaultConnections (makeEffectVoiceDefaultConnections());
    connectOutput (effectOutput, 0, 0);
    connectOutput (effectOutput, 1, 1);

    makeDefaultConnections (makeProgramVoiceDefaultConnections());
    for (int k = 0; k <= BusChannel::lastProgramValue; ++k)
        connectOutput (identifierTable[ModuleId::programOutputBus], k, k);
}

void OrvaneSynthesizer::makeDefaultConnections (const std::vector<DefaultConnection>& defaults)
{
    for (const auto& c : defaults)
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

// The program voice reads the note table as it is; the master-effects voice
// reads the decimated note mix, the note values and a selection of the
// program values.
void OrvaneSynthesizer::pointInputBuses()
{
    const EngineLock::ScopedLockType lock (engineLock);

    if (auto* inputBus = getProgramVoice()->getModule (ModuleId::programInputBus - firstProgramId))
        for (int k = 0; k < BusTable::numChannels; ++k)
            inputBus->setExternalInput (noteBus.channels[k], k);

    if (auto* inputBus = getEffectVoice()->getModule (ModuleId::effectInputBus - firstEffectId))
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

// One config per module id, filed by its identifier; the wavetables; the
// modules that are always on. The sound joins the engine last, so that no
// voice sees a config before it is complete.
void OrvaneSynthesizer::addSound()
{
    auto sound = std::make_unique<OrvaneSynthesizerSound>();
    for (int id = 0; id < numModuleIds; ++id)
        sound->addModuleConfig (createModuleConfig (getModuleTypeOfModuleId (id), identifierTable[id]),
                                getProgramTypeOfModuleId (id));

    // Read once; the wavetable oscillators share the list.
    const auto folder = wavetablesFolderSet ? wavetablesFolder : ZEKFolders::getInstance()->wavetablesFolder;
    loadWavetables (folder, wavetables);
    if (! wavetables.isEmpty())
        wavetablesNotice.clear();
    else if (wavetablesNotice.isEmpty())
        wavetablesNotice = describeEmptyFolder (folder);
    for (int oscillator = 1; ModuleId::wavetableOscillator (oscillator) >= 0; ++oscillator)
        if (auto* config = dynamic_cast<WavetableOscillatorConfig*> (
                sound->getModuleConfig (ModuleId::wavetableOscillator (oscillator) - firstNoteId, ProgramType::Voice)))
            config->wavetables = wavetables;

    for (int id : fixedModules)
        setModuleActive (identifierTable[id], 1);

    const EngineLock::ScopedLockType lock (engineLock);
    sounds.add (sound.release());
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
ConnectionRecord* OrvaneSynthesizer::addConnection (ModuleIdentifierBase* source, int sourceOutput,
                                                    ModuleIdentifierBase* destination, int destinationInput,
                                                    int slot, float amount)
{
    return connections.add (source, sourceOutput, destination, destinationInput, slot, amount);
}

void OrvaneSynthesizer::removeConnection (ConnectionRecord* record)
{
    connections.remove (record);
}

void OrvaneSynthesizer::clearConnections()
{
    connections.clear();
}

//==============================================================================
long OrvaneSynthesizer::fadeOutput()
{
    ring.requestFade();
    return 0;
}

float OrvaneSynthesizer::getPublishedValue (int index, int kind)
{
    return published.get (index, kind);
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

void OrvaneSynthesizer::setMaxVoiceGroupSize (int size)
{
    const EngineLock::ScopedLockType lock (engineLock);
    voiceGrouping.setMaxGroupSize (size);
}

int64_t OrvaneSynthesizer::getRestSpanSamples() const noexcept
{
    return RenderRest::spanSamples (getDeviceRate());
}

//==============================================================================
// The master volume the gain glides to. A value that is not a finite number
// counts as 0: once in the gain it would stay there and silence the engine for
// good, even after a sound value came back.
float OrvaneSynthesizer::volumeTarget() const noexcept
{
    const float plain = getSetting (masterVolume);
    return std::isfinite (plain) ? plain : 0.0f;
}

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
    const float target = volumeTarget();
    ring.stepGain (target);

    // Tempo from the sound, unless a host drives it.
    if (getUsePresetTempo() || getSetting (externHostSync) == 0.0f)
        applyTempo (static_cast<double> (getSetting (presetBpm)));

    // A slice is rendered whenever the sample count passes a multiple of 32,
    // then the ring hands out the samples asked for, one slice behind. Long
    // calls go in chunks so that no slice overwrites samples that have not
    // been handed out yet.
    for (int done = 0; done < numSamples;)
    {
        const int chunk = std::min (numSamples - done, maxChunk);

        for (int i = 0; i < chunk; ++i)
            if (++sliceCounter % sliceLength == 0)
                renderSlice();

        ring.read (left + done, right + done, chunk);
        done += chunk;
    }

    meters.push (effectBus.channels[0][0], effectBus.channels[1][0], target);
    levelMeterLeft.store (meters.level (0), std::memory_order_relaxed);
    levelMeterRight.store (meters.level (1), std::memory_order_relaxed);
    return 0;
}

void OrvaneSynthesizer::renderSlice()
{
    numSlices.fetch_add (1, std::memory_order_relaxed);
    ring.applyRequestedFade();

    const SliceGuard guard (nullptr, arpeggiator != nullptr ? &arpeggiator->getLock() : nullptr, &engineLock);
    if (! guard.isLocked())
    {
        numSilentSlices.fetch_add (1, std::memory_order_relaxed);
        ring.writeSilentSlice (volumeTarget());
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const float volume = volumeTarget();

    juce::FloatVectorOperations::clear (noteBus.channels[0], BusTable::blockSize);
    juce::FloatVectorOperations::clear (noteBus.channels[1], BusTable::blockSize);

    if (arpeggiator != nullptr)
        arpeggiator->processTick();

    if (auto* programVoice = programVoices.getFirst())
        programVoice->renderBlock (programBus, &noteBus);

    // At rest the program voice goes on (its modulators keep their time and
    // the interface shows them); nothing else would make a sound.
    const bool voicesPlay = anyNoteVoicePlays();
    if (rest.continuesResting (voicesPlay, getNumSoundEdits(), getDeviceRate()))
    {
        numRestingSlices.fetch_add (1, std::memory_order_relaxed);
        published.publishBuses (programBus, effectBus);
        ring.writeSilentSlice (volume);
        return;
    }

    renderNoteVoices();
    decimateNoteMix();

    rest.clearEffects (effectVoices.getFirst(), getNumSoundEdits(), getDeviceRate());
    if (auto* effectVoice = effectVoices.getFirst())
        effectVoice->renderBlock (effectBus, &unusedBus);
    rest.afterSlice (voicesPlay, effectBus.channels[0], effectBus.channels[1], getNumSoundEdits(), getDeviceRate());

    published.publishBuses (programBus, effectBus);
    ring.writeSlice (effectBus.channels[0], effectBus.channels[1], volume);
}

bool OrvaneSynthesizer::anyNoteVoicePlays() const noexcept
{
    for (auto* voice : noteVoices)
        if (voice->note >= 0)
            return true;
    return false;
}

// The playing note voices start their block, then run their modules in
// groups (see VoiceGrouping), shared out between this thread and the voice
// workers; then every voice publishes its block in voice order.
void OrvaneSynthesizer::renderNoteVoices() noexcept
{
    // What every note voice's input bus presents.
    if (auto* first = builtNoteVoices[0])
        if (auto* inputBus = first->getModule (ModuleId::noteInputBus - firstNoteId))
            noteInputChannels.fill (noteInputSources, std::clamp (inputBus->blockLength, 0, ModuleBase::maxBlockLength));

    bool processed[numNoteVoices] {};
    voiceGrouping.processPlayingVoices (noteVoices, voiceWorkers, processed);

    const int numVoices = noteVoices.size();
    for (int v = 0; v < numVoices; ++v)
    {
        if (v < numNoteVoices && processed[v])
            builtNoteVoices[v]->publishBlock (noteBus);
        else
            noteVoices.getUnchecked (v)->renderBlock (noteBus, &programBus);

        if (v < numNoteVoices)
            published.publishVoice (v, noteBus);
    }
}

// Decimation to the device rate; a NaN of a note voice counts as 0.
void OrvaneSynthesizer::decimateNoteMix() noexcept
{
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
}
