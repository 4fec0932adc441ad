#pragma once

#include "dsp/ModuleGroups.h"
#include "framework/ModuleBase.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleConnections.h"
#include "framework/ModuleFactory.h"
#include "framework/ModuleIdentifier.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dspkit
{
// A stand-in source module feeding one module input through a real
// ModuleConnection: one audio output (a block) and one control output (one
// value), its own `active` flag and the connection's amount. Which of the two
// outputs the connection reads is fixed when it is made (SourceOptions).
//
// Each block the harness refills the outputs from the source's signal, if it
// has one; without a signal they keep what the test wrote into them.
class Source
{
public:
    std::array<float, ModuleBase::maxBlockLength> audio {};
    float control = 0.0f;
    int32_t active = 1;   // only 1 counts in the input summation

    void setAmount (float amount) noexcept { connection->amount.store (amount); }
    float getAmount() const noexcept { return connection->amount.load(); }
    bool isAudioRate() const noexcept { return audioRate; }

    // Signals. Each replaces the previous one.
    // Successive samples, zeros after the end.
    void play (std::vector<float> samples);
    // A sample function of the sample index at the module's effective rate,
    // counted from the first processed block.
    void play (std::function<float (int64_t sample)> sampleFunction);
    // One value per block, for the control output and every sample of the block.
    void playPerBlock (std::function<float (int64_t block)> blockFunction);
    // A constant on both outputs.
    void hold (float value);
    // No signal: the outputs keep what the test writes.
    void stop();

    // Fills the outputs for a block of n samples (called by the harness).
    void fill (int32_t n, int64_t firstSample, int64_t block);

private:
    friend class ModuleHarness;
    ModuleConnection* connection = nullptr;   // owned by the input's entry
    bool audioRate = true;

    std::vector<float> samples;
    size_t position = 0;
    std::function<float (int64_t)> sampleFunction;
    std::function<float (int64_t)> blockFunction;
};

struct SourceOptions
{
    bool audioRate = true;     // connect the source's block (true) or its single value
    float amount = 1.0f;
    int32_t active = 1;
    int32_t moduleType = 0;    // the source's ModuleType as the connection records it (14..16: envelopes)
};

// Runs one DSP module as a voice does: made by createModule on the heap, given
// its identifier and its configuration kind, its context set through the real
// setters, its inputs bound to connection entries that stand-in sources feed,
// and processed block by block under flush-to-zero as the render runs. Every
// output is captured into a vector (audio: blockLength samples per block,
// control: one value per block).
class ModuleHarness
{
public:
    explicit ModuleHarness (int32_t moduleType, double sampleRate = 88200.0, int32_t blockLength = 64);
    // Runs a module of the caller's making with the identifier and
    // configuration of moduleType (for testing the kit itself).
    ModuleHarness (int32_t moduleType, std::unique_ptr<ModuleBase> module, double sampleRate = 88200.0,
                   int32_t blockLength = 64);
    ~ModuleHarness();

    ModuleBase& module() noexcept { return *modulePtr; }
    const ModuleBase& module() const noexcept { return *modulePtr; }
    ModuleConfig& config() noexcept { return *configPtr; }
    ModuleIdentifierBase& identifier() noexcept { return *identifierPtr; }
    int32_t moduleType() const noexcept { return type; }

    // The module as its class, for the fields a voice writes directly (a
    // keyboard follow's note and gate). Null when it is not of that class.
    template <typename Class>
    Class* as() noexcept { return dynamic_cast<Class*> (modulePtr.get()); }

    int32_t numInputs() const noexcept;
    int32_t numOutputs() const noexcept;
    bool isInputAudio (int32_t input) const noexcept;
    bool isOutputAudio (int32_t output) const noexcept;

    //==========================================================================
    // Parameters (the module reads them at its next block)

    int32_t numValues() const noexcept;
    void setValue (int32_t index, float plain);
    void setNormalisedValue (int32_t index, float normalised);
    // Both values, as the parameter store hands them on: the normalised value
    // and the plain value that the catalogue curve of the parameter gives.
    void setParameter (int32_t index, float normalised);
    // The plain value the catalogue curve gives for a normalised value.
    float plainOf (int32_t index, float normalised) const;
    // Every parameter at its catalogue default (both values).
    void setDefaults();
    // Hands the configuration to the module again (modules that snap their
    // smoothed values do it there).
    void applyConfig();

    //==========================================================================
    // Context, through the fields and setters the voices use

    void setSampleRate (double rate);
    // Sets blockLength, then the sample rate again so the derived fields follow.
    void setBlockLength (int32_t samples);
    void setTempo (double bpm);
    // The program voice's economy switch: half rate and 32-sample blocks when on.
    void setEconomy (bool on);
    void setTransport (int64_t position, bool playing, bool timelineSync);

    // ModuleBase::setActive.
    void activate (int32_t state = 1);

    //==========================================================================
    // Inputs

    // A new source connected to the input (appended to its list). The source
    // lives as long as the harness.
    Source& connect (int32_t input, SourceOptions options = {});
    Source& connectAudio (int32_t input, float amount = 1.0f);
    Source& connectControl (int32_t input, float amount = 1.0f);
    // Removes every connection of the input and rebinds its entry.
    void disconnect (int32_t input);
    // The entry bound to an input (every input has one, empty at first).
    ConnectionEntry& entry (int32_t input);
    // Binds null to an input, as for a module the engine has not wired.
    void unbind (int32_t input);

    //==========================================================================
    // Running

    // One block: sources fill their outputs, the module processes under
    // flush-to-zero, the outputs are captured.
    void process();
    void run (int64_t blocks);
    // One block of several harnesses' modules (one type) through a group
    // renderer, as the note voices run them: each source fills, the group
    // processes under flush-to-zero, each harness captures.
    static void processGroup (ModuleHarness* const* harnesses, int32_t count, ModuleGroupProcess group);
    // Enough blocks to cover the time at the module's effective rate.
    void runSeconds (double seconds);
    int64_t blocksFor (double seconds) const noexcept;

    int64_t blocksProcessed() const noexcept { return blockCount; }
    int64_t samplesProcessed() const noexcept { return sampleCount; }

    // Captured outputs since the start or the last clear.
    const std::vector<float>& output (int32_t port) const;
    void clearCaptured();
    void setCapture (bool on) noexcept { capture = on; }

    // Counts heap allocations made inside process() calls (not those of the
    // harness around them) while on; needs the foundation's allocation counter
    // linked into the executable.
    void countAllocations (bool on) noexcept { counting = on; }
    size_t allocationsInProcess() const noexcept { return allocations; }

private:
    int32_t currentBlockLength() const noexcept;
    void fillSources (int32_t n);
    void finishBlock (int32_t n);

    int32_t type;
    ModuleCreationCounter counter;
    std::unique_ptr<ModuleIdentifierBase> identifierPtr;
    std::unique_ptr<ModuleConfig> configPtr;
    std::unique_ptr<ModuleBase> modulePtr;
    std::vector<std::unique_ptr<ConnectionEntry>> entries;
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<std::vector<float>> captured;
    int64_t blockCount = 0;
    int64_t sampleCount = 0;
    int64_t nextConnectionId = 0;
    bool capture = true;
    bool counting = false;
    size_t allocations = 0;
};
} // namespace dspkit
