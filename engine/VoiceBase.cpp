/*
 * Holds a voice's modules in a table indexed by each identifier's indexInProgram, with a parallel
 * array of switch flags into which each filed module mirrors its active state, and forwards
 * connection edits to an owned connection manager. Per block, processModules calls startBlock,
 * runs the switched-on modules in table order, then calls finishBlock. startBlock re-resolves the
 * connection store's live data when the layout version or the set of switched-on modules changed
 * since the last resolve, and only refreshes amounts when the amount version moved. Sample rate,
 * tempo, econ mode, detune, block size and sound are pushed into every filed module.
 */
#include "engine/VoiceBase.h"

#include "engine/SynthesizerSound.h"
#include "framework/ConnectionManager.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdentifier.h"

#include <cstring>

VoiceBase::VoiceBase() = default;

VoiceBase::~VoiceBase()
{
    // The product voices delete their modules in their own destructors; the
    // manager and its store go with the base.
    connectionManager.reset();
}

// The arrays are kept by pointer, not copied, so the caller's storage must outlive the voice's use
// of them.
void VoiceBase::setModuleTable (ModuleBase** moduleArray, ModuleIdentifierBase** identifierArray, int count) noexcept
{
    // A table longer than the switch table cannot be mirrored; it is cut.
    jassert (count <= maxModules);
    modules = moduleArray;
    identifiers = identifierArray;
    // In a release build jassert does nothing, so this clamp is what keeps every later loop inside
    // activeFlags and resolvedFlags.
    numModules = count < maxModules ? count : maxModules;
}

void VoiceBase::startBlock() noexcept
{
    // The switch table is current: every module filed here writes its switch
    // into it (setModule), so nothing is copied from the modules.
    auto* store = connectionManager != nullptr ? connectionManager->getConnectionStore() : nullptr;
    // Without a manager or store there is no live data to prepare, and ready is left as it was.
    if (store == nullptr)
        return;

    // The amounts' version is read first: an amount set after it is copied
    // at the next block.
    const auto amounts = store->getAmountVersion();
    const auto layout = store->getLayoutVersion();
    // On the first block, or when a module was switched on or off or the layout changed, the set
    // of live connections may differ, so a full resolve runs.
    if (! resolved || layout != resolvedLayout
        || std::memcmp (activeFlags, resolvedFlags, sizeof (int32_t) * static_cast<size_t> (numModules)) != 0)
    {
        store->resolveLive();
        std::memcpy (resolvedFlags, activeFlags, sizeof (int32_t) * static_cast<size_t> (numModules));
        resolvedLayout = layout;
        // After a full resolve the amounts count as current at the version read above.
        resolvedAmounts = amounts;
        resolved = true;
    }
    else if (amounts != resolvedAmounts)
    {
        store->refreshLiveAmounts();
        resolvedAmounts = amounts;
    }
    // Set every block, even when nothing changed; finishBlock clears it again after the modules
    // have run.
    store->live.ready = true;
}

void VoiceBase::finishBlock() noexcept
{
    if (connectionManager != nullptr)
        if (auto* store = connectionManager->getConnectionStore())
            store->live.ready = false;
}

// Clearing each slot and its flag lets setModule file a module there again, since it refuses
// occupied slots. The identifiers are left in place.
void VoiceBase::deleteModules() noexcept
{
    for (int i = 0; i < numModules; ++i)
    {
        delete modules[i];
        modules[i] = nullptr;
        activeFlags[i] = 0;
    }
}

ModuleBase* VoiceBase::getModule (int64_t indexInKind) const noexcept
{
    return (indexInKind >= 0 && indexInKind < numModules) ? modules[indexInKind] : nullptr;
}

ModuleIdentifierBase* VoiceBase::getIdentifier (int64_t indexInKind) const noexcept
{
    return (indexInKind >= 0 && indexInKind < numModules) ? identifiers[indexInKind] : nullptr;
}

// Returns false for a null argument, an index outside the table or an occupied slot. On success
// the module gets its identifier and mirrors its switch into activeFlags[index], which
// processModules reads.
bool VoiceBase::setModule (ModuleIdentifierBase* identifier, ModuleBase* module)
{
    if (identifier == nullptr || module == nullptr)
        return false;

    const auto index = identifier->indexInProgram;
    if (index < 0 || index >= numModules || modules[index] != nullptr)
        return false;

    module->moduleIdentifier = identifier;
    modules[index] = module;
    identifiers[index] = identifier;
    module->active.mirrorInto (&activeFlags[index]);
    return true;
}

void VoiceBase::setConnectionManager (ConnectionManagerBase* manager)
{
    connectionManager.reset (manager);
}

const float* VoiceBase::getOutputPointer (int index) const noexcept
{
    return (index >= 0 && index < maxOutputPointers) ? outputPointers[index] : nullptr;
}

//==============================================================================
ConnectionManagerBase* VoiceBase::createConnectionManager()
{
    // The manager is created with its store in place, so buildConnectionManager can hand it out
    // ready to use.
    auto* manager = new ConnectionManagerBase (this, engineLock);
    manager->createConnectionStore();
    return manager;
}

ConnectionManagerBase* VoiceBase::buildConnectionManager()
{
    // Resetting frees any previous manager together with its store.
    connectionManager.reset (createConnectionManager());
    return connectionManager.get();
}

// An out-of-range index is ignored. A bad identifier or output stores null through
// getModuleOutput. The result is 0 in every case.
long VoiceBase::connectOutput (const ModuleIdentifierBase* identifier, int output, int index)
{
    if (index < 0 || index >= maxOutputPointers)
        return 0;

    outputPointers[index] = getModuleOutput (identifier, output);
    return 0;
}

long VoiceBase::setOutputPointer (float* address, int index)
{
    if (index >= 0 && index < maxOutputPointers)
        outputPointers[index] = address;
    return 0;
}

int64_t VoiceBase::addConnection (const ModuleIdentifierBase* source, int sourceOutput,
                                  const ModuleIdentifierBase* destination, int destinationInput)
{
    // -1 tells the caller that no connection was made because the voice has no manager.
    if (connectionManager == nullptr)
        return -1;
    return connectionManager->addConnection (source, sourceOutput, destination, destinationInput);
}

long VoiceBase::removeConnection (int64_t connectionId)
{
    if (connectionManager != nullptr)
        connectionManager->removeConnection (connectionId);
    return 0;
}

long VoiceBase::setConnectionAmount (int64_t connectionId, float amount)
{
    if (connectionManager != nullptr)
        connectionManager->setConnectionAmount (connectionId, amount);
    return 0;
}

// The endpoint's instanceKey is the module's table index, and its port is checked against the
// identifier's numOutputs before asking the module.
float* VoiceBase::getSourceOutput (const ConnectionEndpoint* source)
{
    if (source == nullptr)
        return nullptr;

    auto* module = getModule (source->instanceKey);
    auto* identifier = getIdentifier (source->instanceKey);
    if (module == nullptr || identifier == nullptr
        || source->portIndex < 0 || source->portIndex >= identifier->numOutputs)
        return nullptr;

    return module->getOutput (static_cast<int32_t> (source->portIndex));
}

// Returns the address of the module's slot in activeFlags, so the caller sees later switches
// without asking again. Only filed modules get one.
const int32_t* VoiceBase::getActiveFlag (int64_t instanceKey)
{
    auto* module = getModule (instanceKey);
    if (module == nullptr)
        return nullptr;

    return &activeFlags[instanceKey];
}

// Binds the input both on the module and in the live store; the store is null when the voice has
// no manager.
void VoiceBase::bindModuleInput (const ConnectionEndpoint* destination, ConnectionEntry* entry)
{
    if (destination == nullptr)
        return;

    if (auto* module = getModule (destination->instanceKey))
    {
        module->setInput (static_cast<int32_t> (destination->portIndex), entry);
        module->bindLiveInput (connectionManager != nullptr ? connectionManager->getConnectionStore() : nullptr,
                               static_cast<int32_t> (destination->portIndex), entry);
    }
}

// The module is found by indexInProgram; an unknown identifier is ignored, and the result is
// always 0.
long VoiceBase::setModuleActive (const ModuleIdentifierBase* identifier, int state)
{
    if (identifier != nullptr)
        if (auto* module = getModule (identifier->indexInProgram))
            module->setActive (state);
    return 0;
}

long VoiceBase::getModuleActive (const ModuleIdentifierBase* identifier, int* out)
{
    if (identifier != nullptr && out != nullptr)
        if (auto* module = getModule (identifier->indexInProgram))
        {
            int32_t state = 0;
            module->getActive (&state);
            *out = state;
        }
    return 0;
}

float* VoiceBase::getModuleOutput (const ModuleIdentifierBase* identifier, int output)
{
    if (identifier == nullptr || output < 0 || output >= identifier->numOutputs)
        return nullptr;

    auto* module = getModule (identifier->indexInProgram);
    return module != nullptr ? module->getOutput (output) : nullptr;
}

void VoiceBase::processModules()
{
    // A module that is off costs one load and a branch; it keeps its last outputs.
    startBlock();
    // Table order is processing order, so a module sees the outputs of earlier modules from this
    // block.
    for (int i = 0; i < numModules; ++i)
    {
        auto* module = modules[i];
        if (module != nullptr && activeFlags[i] != 0)
            module->process();
    }
    finishBlock();
}

// The base voice plays nothing; each note handler just returns 0.
long VoiceBase::startNote (int, SynthesizerSoundBase*, float) { return 0; }
long VoiceBase::stopNote (bool) { return 0; }
long VoiceBase::pitchWheelMoved (int) { return 0; }
long VoiceBase::legatoNote (int, int, float) { return 0; }

//==============================================================================
void VoiceBase::setSampleRate (double rate)
{
    // The rate reaches every module before any of them is switched again below, so the re-switch
    // works out its values at the new rate.
    sampleRate = rate;
    for (int i = 0; i < numModules; ++i)
        if (modules[i] != nullptr)
            modules[i]->setSampleRate (rate);

    // What a module works out from the rate when it is switched on (a
    // filter's coefficient, the oscillator's DC blocker) would otherwise
    // keep the old rate until its next switch: a new engine, whose first
    // sound is applied at the build rate, would start every note unlike the
    // same sound applied at the device's rate. Each module starts again in
    // its own state, as if switched at this rate.
    for (int i = 0; i < numModules; ++i)
        if (modules[i] != nullptr)
            modules[i]->setActive (modules[i]->active);
}

void VoiceBase::setTempo (double bpm)
{
    // The voice keeps full precision; modules get the float-rounded value, e.g. 120.7 becomes
    // 120.69999694824219.
    tempo = bpm;
    // The modules keep the tempo as it travels in single precision.
    const auto narrowed = static_cast<double> (static_cast<float> (bpm));
    for (int i = 0; i < numModules; ++i)
        if (modules[i] != nullptr)
            modules[i]->tempo = narrowed;
}

void VoiceBase::setEconMode (int econ)
{
    for (int i = 0; i < numModules; ++i)
        if (modules[i] != nullptr)
            modules[i]->econMode = econ;
}

void VoiceBase::setGlobalDetune (float detune)
{
    for (int i = 0; i < numModules; ++i)
        if (modules[i] != nullptr)
            modules[i]->globalDetune = detune;
}

void VoiceBase::setMasterTune (float)
{
}

void VoiceBase::setBlockSize (int numSamples)
{
    // Module blocks hold 128 floats: a longer block would write past them.
    if (numSamples < 1 || numSamples > 128)
        return;

    // An out-of-range request leaves the voice and its modules unchanged: 256 is ignored, 64 is
    // applied to all of them.
    blockLength = numSamples;
    for (int i = 0; i < numModules; ++i)
        if (modules[i] != nullptr)
            modules[i]->blockLength = numSamples;
}

void VoiceBase::setHostPosition (int64_t samples, bool playing)
{
    hostPosition = samples;
    hostPlaying = playing;
}

void VoiceBase::setTimelineSync (bool shouldSync)
{
    timelineSync = shouldSync;
}

// The voice's program type selects the section. Each config goes to the module at its identifier's
// indexInProgram, not at position i, and configs without an identifier or a filed module are
// skipped. A null sound clears the pointer but leaves the modules with their previous configs.
void VoiceBase::setSound (SynthesizerSoundBase* newSound)
{
    sound = newSound;
    if (newSound == nullptr)
        return;

    const int programType = getProgramType();
    const int count = newSound->getNumModuleConfigs (programType);

    for (int i = 0; i < count; ++i)
    {
        auto* config = newSound->getModuleConfig (i, programType);
        if (config == nullptr || config->getIdentifier() == nullptr)
            continue;

        if (auto* module = getModule (config->getIdentifier()->indexInProgram))
            module->setConfig (config);
    }
}
