#pragma once

#include "tests/dsp/kit/ModuleHarness.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dspkit
{
// One parameter setting of a robustness run: the catalogue defaults, then
// the listed values.
struct RobustnessSetting
{
    std::string name;
    std::vector<std::pair<int32_t, float>> normalised;   // normalised values as given, plain values through the curve
    std::vector<std::pair<int32_t, float>> plain;        // plain and normalised values both set to the value as given
    bool finiteMemory = true;                            // false: the return to normal is not checked (feedback >= 1)
};

struct RobustnessOptions
{
    double sampleRate = 88200.0;
    int32_t blockLength = 64;
    bool economy = false;                  // the program voice's half-rate mode
    double tempo = 120.0;
    double memorySeconds = 0.0;            // how long the module remembers its input
    int32_t hostileBlocks = 4;             // blocks of each hostile kind into each input
    int32_t cleanBlocksBetween = 4;
    double silenceSeconds = 10.0;          // the silence run, once per module (after the first setting)
    double compareSeconds = 0.25;          // the window compared with a fresh module

    // The clean signal of each input: by default a 0.5 sine at 220 Hz on an
    // audio input and 0 on a control input.
    std::function<float (int32_t input, int64_t sample)> cleanAudio;
    std::function<float (int32_t input, int64_t block)> cleanControl;

    // Called once per module made, after the setting and before activation
    // (to set fields a voice writes, such as a note), and before each block.
    std::function<void (ModuleHarness&)> prepare;
    std::function<void (ModuleHarness&, int64_t block)> beforeBlock;

    // Makes the module instead of createModule (for testing the kit itself).
    std::function<std::unique_ptr<ModuleBase>()> makeModule;
};

struct RobustnessReport
{
    std::vector<std::string> failures;
    int64_t blocksRun = 0;

    bool ok() const noexcept { return failures.empty(); }
    // The first failures, one per line.
    std::string summary (size_t maxLines = 20) const;
};

// For each setting: feeds every hostile kind into each input in turn
// (hostileBlocks blocks, then clean blocks), checking that every output sample
// stays finite; then, for settings with finite memory, runs the clean signal
// for memorySeconds + 1 s and compares the outputs over compareSeconds with a
// fresh module given the same setting and run for as many blocks (RMS within
// 1 dB, or within 1e-4 absolute). After the first setting it also runs
// silenceSeconds of silence, all outputs finite, and compares the settled
// output with the fresh module's in silence (within 1e-4, or RMS within 1 dB
// for outputs that keep moving).
RobustnessReport runRobustness (int32_t moduleType, const std::vector<RobustnessSetting>& settings,
                                const RobustnessOptions& options = {});

// The standard table from the catalogue rows of the kind: defaults, every
// parameter at normalised 0, every parameter at normalised 1, each parameter
// alone at 1e9, -1e9, NaN, +inf and -inf (plain and normalised), and all
// parameters at once at each of those. A kind without parameters gets the
// defaults only.
std::vector<RobustnessSetting> extremeSettings (int32_t moduleType);
} // namespace dspkit
