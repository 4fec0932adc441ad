/*
 * Runs one module on its own the way the engine would, block by block, and records what it
 * outputs. The constructor builds the module, its identifier and its configuration from a type
 * number, and binds one connection entry per input. Tests then set parameter values, attach
 * Sources to inputs and call run. Each process step first fills every Source for the block, then
 * calls the module's process, then appends the outputs to the captures and advances the block and
 * sample counters. processGroup follows the same order for several harnesses that share one group
 * call.
 */
#include "tests/dsp/kit/ModuleHarness.h"

#include "catalogue/ParameterDefinitions.h"
#include "framework/ParameterCurve.h"
#include "tests/support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dspkit
{
//==============================================================================
void Source::play (std::vector<float> newSamples)
{
    stop();
    // stop() first clears any function that was set, so a Source only ever plays from one of its
    // three modes.
    samples = std::move (newSamples);
    position = 0;
}

void Source::play (std::function<float (int64_t)> function)
{
    stop();
    sampleFunction = std::move (function);
}

void Source::playPerBlock (std::function<float (int64_t)> function)
{
    stop();
    blockFunction = std::move (function);
}

void Source::hold (float value)
{
    // The value is captured by copy, so the Source keeps producing it for every block until it is
    // stopped or given another mode.
    playPerBlock ([value] (int64_t) { return value; });
}

void Source::stop()
{
    samples.clear();
    position = 0;
    sampleFunction = nullptr;
    blockFunction = nullptr;
}

void Source::fill (int32_t n, int64_t firstSample, int64_t block)
{
    // The checks run in the order block function, sample function, stored samples. With none set,
    // audio and control keep the values they already had.
    if (blockFunction)
    {
        const float v = blockFunction (block);
        std::fill (audio.begin(), audio.end(), v);
        control = v;
    }
    else if (sampleFunction)
    {
        for (int32_t i = 0; i < n; ++i)
            audio[static_cast<size_t> (i)] = sampleFunction (firstSample + i);
        // A control-rate reader sees the block's first sample.
        control = audio[0];
    }
    else if (! samples.empty())
    {
        for (int32_t i = 0; i < n; ++i)
            audio[static_cast<size_t> (i)] = position < samples.size() ? samples[position++] : 0.0f;
        control = audio[0];
    }
}

//==============================================================================
ModuleHarness::ModuleHarness (int32_t moduleType, double sampleRate, int32_t blockLength)
    : ModuleHarness (moduleType, nullptr, sampleRate, blockLength)
{
}

ModuleHarness::ModuleHarness (int32_t moduleType, std::unique_ptr<ModuleBase> module, double sampleRate,
                              int32_t blockLength)
    : type (moduleType), modulePtr (std::move (module))
{
    // The identifier always comes from the type, even when a ready-made module is passed in. A
    // module is only created from the type when none is given.
    identifierPtr.reset (createModuleIdentifier (moduleType));
    if (modulePtr == nullptr)
        modulePtr.reset (createModule (&counter, moduleType));
    // The harness cannot wire a module without both of these, so construction fails instead of
    // producing a half-built object.
    if (identifierPtr == nullptr || modulePtr == nullptr)
        throw std::invalid_argument ("ModuleHarness: no module class for this type");

    configPtr.reset (createModuleConfig (moduleType, identifierPtr.get()));
    if (configPtr == nullptr)
        throw std::invalid_argument ("ModuleHarness: no configuration kind for this type");

    // As the engine build wires a module: identifier, one entry per input
    // (bound even while empty), configuration, then the context.
    modulePtr->moduleIdentifier = identifierPtr.get();
    // Each entry is bound even before it has any connections, because later calls to connect and
    // disconnect re-bind the same object.
    for (int32_t i = 0; i < identifierPtr->numInputs; ++i)
    {
        auto e = std::make_unique<ConnectionEntry>();
        e->destination.instanceKey = 1;
        e->destination.portIndex = i;
        e->destination.portType = identifierPtr->getInputType (i);
        e->destination.audioRate = identifierPtr->isInputAudioRate (i);
        e->dirty = false;
        e->entryId = i;
        modulePtr->setInput (i, e.get());
        entries.push_back (std::move (e));
    }

    modulePtr->setConfig (configPtr.get());
    modulePtr->blockLength = blockLength;
    modulePtr->setSampleRate (sampleRate);
    // There is one capture vector per output, indexed by port.
    captured.resize (static_cast<size_t> (identifierPtr->numOutputs));
}

ModuleHarness::~ModuleHarness()
{
    // The connections point at the sources: unbind and drop them first.
    for (int32_t i = 0; i < static_cast<int32_t> (entries.size()); ++i)
        modulePtr->setInput (i, nullptr);
    entries.clear();
}

int32_t ModuleHarness::numInputs() const noexcept { return identifierPtr->numInputs; }
int32_t ModuleHarness::numOutputs() const noexcept { return identifierPtr->numOutputs; }

bool ModuleHarness::isInputAudio (int32_t input) const noexcept
{
    return input >= 0 && input < numInputs() && identifierPtr->isInputAudioRate (input) != 0;
}

bool ModuleHarness::isOutputAudio (int32_t output) const noexcept
{
    return output >= 0 && output < numOutputs() && identifierPtr->isOutputAudioRate (output) != 0;
}

//==============================================================================
int32_t ModuleHarness::numValues() const noexcept
{
    // A negative count from the catalogue is treated as no values.
    return std::max (0, getModuleConfigValueCount (type));
}

void ModuleHarness::setValue (int32_t index, float plain)
{
    // Indices out of range are silently ignored.
    if (index >= 0 && index < numValues())
        configPtr->setValue (index, plain);
}

void ModuleHarness::setNormalisedValue (int32_t index, float normalised)
{
    if (index >= 0 && index < numValues())
        configPtr->setNormalisedValue (index, normalised);
}

float ModuleHarness::plainOf (int32_t index, float normalised) const
{
    const auto& format = getModuleRowFormat (type);
    // An index with no row format returns the normalised value unchanged.
    if (index < 0 || index >= format.numParameters)
        return normalised;
    const auto& p = format.parameters[index];
    return mapParameterCurve (p.curve, p.minimum, p.maximum, static_cast<float> (p.numSteps), normalised);
}

void ModuleHarness::setParameter (int32_t index, float normalised)
{
    // The normalised value and its plain mapping are both stored, so the configuration holds both
    // forms of the same setting.
    setNormalisedValue (index, normalised);
    setValue (index, plainOf (index, normalised));
}

void ModuleHarness::setDefaults()
{
    const auto& format = getModuleRowFormat (type);
    // Only indices that have both a row format and a configuration value are set.
    for (int32_t i = 0; i < std::min (format.numParameters, numValues()); ++i)
        setParameter (i, format.parameters[i].defaultValue);
}

void ModuleHarness::applyConfig()
{
    modulePtr->setConfig (configPtr.get());
}

//==============================================================================
void ModuleHarness::setSampleRate (double rate)
{
    modulePtr->setSampleRate (rate);
}

void ModuleHarness::setBlockLength (int32_t samples)
{
    modulePtr->blockLength = samples;
    // Calling setSampleRate with the unchanged rate hands the new block length to the module
    // through its usual rate hook.
    modulePtr->setSampleRate (modulePtr->sampleRate);
}

void ModuleHarness::setTempo (double bpm)
{
    // Voices hand the tempo on through single precision.
    modulePtr->tempo = static_cast<double> (static_cast<float> (bpm));
}

void ModuleHarness::setEconomy (bool on)
{
    // Economy mode halves the rate factor and the block length (64 down to 32). The rate hook is
    // then run again with these values.
    modulePtr->rateFactor = on ? 0.5 : 1.0;
    modulePtr->blockLength = on ? 32 : 64;
    modulePtr->econMode = on ? 1 : 0;
    modulePtr->setSampleRate (modulePtr->sampleRate);
}

void ModuleHarness::setTransport (int64_t position, bool playing, bool timelineSync)
{
    modulePtr->transportPosition = position;
    modulePtr->transportPlaying = playing;
    modulePtr->timelineSync = timelineSync;
}

void ModuleHarness::activate (int32_t state)
{
    modulePtr->setActive (state);
}

//==============================================================================
Source& ModuleHarness::connect (int32_t input, SourceOptions options)
{
    auto& e = entry (input);

    auto source = std::make_unique<Source>();
    // active and the buffers belong to the Source, and the connection only points at them, so
    // changing active after connecting takes effect immediately.
    source->active = options.active;
    source->audioRate = options.audioRate;

    auto* c = new ModuleConnection();
    c->source = std::make_unique<ConnectionEndpoint>();
    c->source->instanceKey = 0;
    c->source->moduleType = options.moduleType;
    // Audio sources use port 0 and control sources port 1. Either way the value pointer is aimed
    // at the buffer that Source::fill writes for that rate.
    c->source->portIndex = options.audioRate ? 0 : 1;
    c->source->audioRate = options.audioRate ? 1 : 0;
    c->destination = e.destination;
    c->sourceValue = options.audioRate ? source->audio.data() : &source->control;
    c->sourceActive = &source->active;
    c->amount.store (options.amount);
    // Every connection made through this harness gets its own identifier.
    c->connectionId = nextConnectionId++;
    e.connections.add (c);
    e.rebuildFlatInputs();
    source->connection = c;

    // A changed list is bound again, as the connection manager does.
    modulePtr->setInput (input, &e);

    sources.push_back (std::move (source));
    // Each Source sits behind a unique_ptr, so this reference stays valid when sources grows.
    return *sources.back();
}

Source& ModuleHarness::connectAudio (int32_t input, float amount)
{
    SourceOptions o;
    o.audioRate = true;
    o.amount = amount;
    return connect (input, o);
}

Source& ModuleHarness::connectControl (int32_t input, float amount)
{
    SourceOptions o;
    o.audioRate = false;
    o.amount = amount;
    return connect (input, o);
}

void ModuleHarness::disconnect (int32_t input)
{
    auto& e = entry (input);
    // Sources that fed this input lose their connection and go quiet but stay in sources. Their
    // references stay valid, and they are still filled, with no effect, on each block.
    for (auto& s : sources)
        if (e.connections.contains (s->connection))
        {
            s->connection = nullptr;
            s->stop();
        }
    e.connections.clear();
    e.rebuildFlatInputs();
    modulePtr->setInput (input, &e);
}

ConnectionEntry& ModuleHarness::entry (int32_t input)
{
    // A bad index throws rather than reading past the entries.
    if (input < 0 || input >= static_cast<int32_t> (entries.size()))
        throw std::out_of_range ("ModuleHarness: no such input");
    return *entries[static_cast<size_t> (input)];
}

void ModuleHarness::unbind (int32_t input)
{
    // The module is unbound, but the entry keeps its connections, so binding it again restores
    // them.
    modulePtr->setInput (input, nullptr);
}

//==============================================================================
int32_t ModuleHarness::currentBlockLength() const noexcept
{
    // The length is clamped to [0, maxBlockLength], so capture never reads more samples than an
    // output buffer holds.
    return std::clamp (modulePtr->blockLength, 0, static_cast<int32_t> (ModuleBase::maxBlockLength));
}

void ModuleHarness::fillSources (int32_t n)
{
    for (auto& s : sources)
        s->fill (n, sampleCount, blockCount);
}

void ModuleHarness::process()
{
    const int32_t n = currentBlockLength();
    // Sources must be filled before processing so the module reads this block's values.
    fillSources (n);

    {
        // The render runs every slice with flush-to-zero and denormals-are-zero.
        const juce::ScopedNoDenormals noDenormals;
        // Allocations are counted only around the module's process call, so filling sources and
        // capturing output never add to the count.
        if (counting)
        {
            testsupport::AllocationCounter::reset();
            testsupport::AllocationCounter::arm();
            modulePtr->process();
            testsupport::AllocationCounter::disarm();
            allocations += testsupport::AllocationCounter::count();
        }
        else
        {
            modulePtr->process();
        }
    }

    finishBlock (n);
}

void ModuleHarness::processGroup (ModuleHarness* const* harnesses, int32_t count, ModuleGroupProcess group)
{
    std::vector<ModuleBase*> modules;
    for (int32_t k = 0; k < count; ++k)
    {
        // Every module's inputs are filled before the single group call, each using its own block
        // length.
        harnesses[k]->fillSources (harnesses[k]->currentBlockLength());
        modules.push_back (harnesses[k]->modulePtr.get());
    }

    {
        const juce::ScopedNoDenormals noDenormals;
        group (modules.data(), count);
    }

    for (int32_t k = 0; k < count; ++k)
        harnesses[k]->finishBlock (harnesses[k]->currentBlockLength());
}

void ModuleHarness::finishBlock (int32_t n)
{
    if (capture)
    {
        for (int32_t o = 0; o < numOutputs(); ++o)
        {
            const float* out = modulePtr->getOutput (o);
            auto& c = captured[static_cast<size_t> (o)];
            // An output that returns null is skipped, and its capture does not grow.
            if (out == nullptr)
                continue;
            // An audio output appends n samples; a control output appends one value per block.
            if (isOutputAudio (o))
                c.insert (c.end(), out, out + n);
            else
                c.push_back (out[0]);
        }
    }

    // The counters advance even with capture off, so the indices passed to the sources stay in
    // step with the real position.
    ++blockCount;
    sampleCount += n;
}

void ModuleHarness::run (int64_t blocks)
{
    for (int64_t b = 0; b < blocks; ++b)
        process();
}

int64_t ModuleHarness::blocksFor (double seconds) const noexcept
{
    // The divisor is at least 1 block. For example, 1 s at 88200 Hz with 64-sample blocks gives
    // ceil(1378.1) = 1379 blocks.
    const auto n = std::max (1, modulePtr->blockLength);
    return static_cast<int64_t> (std::ceil (seconds * modulePtr->effectiveSampleRate / n));
}

void ModuleHarness::runSeconds (double seconds)
{
    run (blocksFor (seconds));
}

const std::vector<float>& ModuleHarness::output (int32_t port) const
{
    // at() throws for a port the module does not have.
    return captured.at (static_cast<size_t> (port));
}

void ModuleHarness::clearCaptured()
{
    // Only the captures are cleared; the block and sample counters, and so the sources' positions,
    // carry on.
    for (auto& c : captured)
        c.clear();
}
} // namespace dspkit
