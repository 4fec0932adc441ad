/*
 * Stress-tests one module kind with non-finite and huge input and parameter values, and checks
 * that it recovers. A Run wraps a ModuleHarness whose every input is fed by a stopped Source, so
 * each block writes the input values by hand before the module processes them, then scans the
 * outputs for non-finite samples. runRobustness drives one Run per setting through warm-up,
 * hostile bursts, recovery and an optional silence phase. It compares captured windows with a
 * second Run that got the same setting and the same number of clean blocks. extremeSettings builds
 * the setting table from the kind's parameter count.
 */
#include "tests/dsp/kit/Robustness.h"

#include "tests/dsp/kit/Measurements.h"
#include "tests/dsp/kit/Signals.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <limits>
#include <memory>
#include <sstream>

namespace dspkit
{
namespace
{
// Caps the messages recorded per setting; failures past the cap are still counted but not
// reported.
constexpr size_t maxFailuresPerSetting = 10;

// Which signal every input carries in the current block.
struct Drive
{
    int32_t hostileInput = -1;   // -1: none
    Hostile kind = Hostile::plusHuge;
    bool silent = false;
};

class Run
{
public:
    // The options are held by reference, so they must outlive the Run. The economy switch already
    // sets half rate and 32-sample blocks, so setting the block length again is skipped when it is
    // on. `prepare` runs after the configuration is applied and before activation.
    Run (int32_t moduleType, const RobustnessSetting& s, const RobustnessOptions& o)
        : options (o), harness (moduleType, o.makeModule ? o.makeModule() : nullptr, o.sampleRate, o.blockLength)
    {
        harness.setEconomy (o.economy);
        if (! o.economy)
            harness.setBlockLength (o.blockLength);
        harness.setTempo (o.tempo);
        harness.setDefaults();
        for (const auto& [index, value] : s.normalised)
            harness.setParameter (index, value);
        for (const auto& [index, value] : s.plain)
        {
            // Plain entries bypass the catalogue curve, so both values become the raw value. An
            // example is 1e9 as both plain and normalised.
            harness.setValue (index, value);
            harness.setNormalisedValue (index, value);
        }
        harness.applyConfig();
        if (o.prepare)
            o.prepare (harness);

        for (int32_t i = 0; i < harness.numInputs(); ++i)
        {
            SourceOptions so;
            so.audioRate = harness.isInputAudio (i);
            auto& source = harness.connect (i, so);
            // Stopped sources have no signal, so the harness's per-block fill leaves the values
            // block() writes.
            source.stop();
            inputs.push_back (&source);
        }
        harness.activate (1);
        // block() and capture() read outputs straight from the module, so the harness keeps no
        // copy over long runs.
        harness.setCapture (false);
    }

    // One block with the given drive; returns false when an output is not finite.
    bool block (const Drive& d)
    {
        // Taken before process(), so these are the index of the block about to run and of its
        // first sample.
        const int64_t b = harness.blocksProcessed();
        const int64_t first = harness.samplesProcessed();
        const int32_t n = harness.module().blockLength;
        // Only the block's samples are computed (the clean sine is most of
        // what a long run costs); the rest of the buffer is zero.
        for (int32_t i = 0; i < static_cast<int32_t> (inputs.size()); ++i)
        {
            auto& s = *inputs[static_cast<size_t> (i)];
            if (! s.isAudioRate())
            {
                // A control input gets one value per block, keyed by the block index rather than
                // the sample index.
                s.control = i == d.hostileInput ? hostileValue (d.kind, b)
                                                : (d.silent ? 0.0f : cleanControl (i, b));
                continue;
            }
            // n comes from the module and can be 32 under economy. Clamping keeps the writes
            // inside the fixed buffer.
            const int32_t count = std::clamp (n, 0, ModuleBase::maxBlockLength);
            if (i == d.hostileInput)
                for (int32_t j = 0; j < count; ++j)
                    s.audio[static_cast<size_t> (j)] = hostileValue (d.kind, first + j);
            else if (! d.silent)
                fillClean (i, first, s.audio.data(), count);
            else
                std::fill (s.audio.begin(), s.audio.begin() + count, 0.0f);
            // Zeroes the tail past the block, so samples left over from a longer block are never
            // read as input.
            std::fill (s.audio.begin() + count, s.audio.end(), 0.0f);
        }
        if (options.beforeBlock)
            options.beforeBlock (harness, b);
        harness.process();

        for (int32_t o = 0; o < harness.numOutputs(); ++o)
        {
            const float* out = harness.module().getOutput (o);
            if (out == nullptr)
                continue;
            // A control output holds one value, so only its first element is checked.
            const int32_t count = harness.isOutputAudio (o) ? n : 1;
            for (int32_t j = 0; j < count; ++j)
                if (! std::isfinite (out[j]))
                {
                    // Only the first non-finite sample of the block is recorded; the caller's
                    // message reads these.
                    badOutput = o;
                    badSample = j;
                    return false;
                }
        }
        return true;
    }

    // Runs blocks and captures every output.
    std::vector<std::vector<float>> capture (int64_t blocks, const Drive& d, bool& finite)
    {
        std::vector<std::vector<float>> out (static_cast<size_t> (harness.numOutputs()));
        for (int64_t b = 0; b < blocks; ++b)
        {
            // block() is evaluated first, so every block still runs after an earlier non-finite
            // one; finite only ever turns false.
            finite = block (d) && finite;
            const int32_t n = harness.module().blockLength;
            for (int32_t o = 0; o < harness.numOutputs(); ++o)
            {
                const float* p = harness.module().getOutput (o);
                if (p == nullptr)
                    continue;
                auto& v = out[static_cast<size_t> (o)];
                v.insert (v.end(), p, p + (harness.isOutputAudio (o) ? n : 1));
            }
        }
        return out;
    }

    // The clean signal of samples first... first + count - 1. The period's
    // index steps on instead of being divided out for every sample, which
    // took a sixth off a long run with a cheap module.
    void fillClean (int32_t input, int64_t first, float* out, int32_t count) const
    {
        // A caller's clean signal replaces the sine and is called per sample.
        if (options.cleanAudio)
        {
            for (int32_t j = 0; j < count; ++j)
                out[j] = options.cleanAudio (input, first + j);
            return;
        }
        const double rate = harness.module().effectiveSampleRate;
        // The cached period is rebuilt only when the effective rate changes, for example after an
        // economy switch.
        if (rate != sineRate)
            makeSinePeriod (rate);
        // An empty period means the rate was rejected by makeSinePeriod, so each sample is
        // computed directly.
        if (sinePeriod.empty())
        {
            for (int32_t j = 0; j < count; ++j)
                out[j] = cleanSine (static_cast<double> (first + j), rate);
            return;
        }
        const auto period = static_cast<int64_t> (sinePeriod.size());
        // The phase is continued from the absolute sample index. For example, first = 4500 with a
        // 4410-sample period starts at entry 90.
        auto k = static_cast<size_t> (first % period);
        for (int32_t j = 0; j < count; ++j)
        {
            out[j] = sinePeriod[k];
            if (++k == sinePeriod.size())
                k = 0;
        }
    }

    static float cleanSine (double sample, double rate)
    {
        // The clean sine has 0.5 amplitude at cleanFrequency, with its phase taken from the
        // absolute sample index.
        return static_cast<float> (0.5 * std::sin (6.283185307179586 * cleanFrequency * sample / rate));
    }

    // At a whole-number rate the clean sine repeats every rate / gcd (rate,
    // 220) samples: one period is computed, as the sine of every sample was
    // most of what a long run cost.
    void makeSinePeriod (double rate) const
    {
        sineRate = rate;
        sinePeriod.clear();
        // Only whole rates up to 1e6 are cached, which bounds the table at a million entries. Any
        // other rate leaves it empty.
        if (! (rate > 0.0 && rate <= 1.0e6 && rate == std::floor (rate)))
            return;
        const auto whole = static_cast<int64_t> (rate);
        // For example, at 88200 Hz gcd(88200, 220) = 20 gives a 4410-sample period. At 44100 Hz
        // the gcd is also 20, which gives 2205 samples.
        const auto period = whole / std::gcd (whole, static_cast<int64_t> (cleanFrequency));
        sinePeriod.resize (static_cast<size_t> (period));
        for (int64_t k = 0; k < period; ++k)
            sinePeriod[static_cast<size_t> (k)] = cleanSine (static_cast<double> (k), rate);
    }

    static constexpr double cleanFrequency = 220.0;
    // These are mutable so the const fillClean can fill the cache lazily.
    mutable double sineRate = 0.0;
    mutable std::vector<float> sinePeriod;

    float cleanControl (int32_t input, int64_t block) const
    {
        return options.cleanControl ? options.cleanControl (input, block) : 0.0f;
    }

    const RobustnessOptions& options;
    ModuleHarness harness;
    std::vector<Source*> inputs;
    int32_t badOutput = -1;
    int32_t badSample = -1;
};

// Matches when the samples agree within 1e-4, when the RMS values agree within 1e-4, or when both
// RMS values exceed 1e-4 and differ by at most 1 dB. Two near-silent outputs match through the
// second test. A near-silent output against a loud one fails all three.
bool outputsMatch (const std::vector<float>& a, const std::vector<float>& b, bool sampleWise)
{
    if (sampleWise && maxDifference (a, b) <= 1e-4)
        return true;
    const double ra = rms (a), rb = rms (b);
    if (std::fabs (ra - rb) <= 1e-4)
        return true;
    return ra > 1e-4 && rb > 1e-4 && std::fabs (toDb (ra) - toDb (rb)) <= 1.0;
}
} // namespace

// Lists up to maxLines failures, then one line counting the rest. For example, 25 failures with
// the default 20 ends with "... and 5 more".
std::string RobustnessReport::summary (size_t maxLines) const
{
    std::ostringstream s;
    for (size_t i = 0; i < failures.size() && i < maxLines; ++i)
        s << failures[i] << "\n";
    if (failures.size() > maxLines)
        s << "... and " << failures.size() - maxLines << " more\n";
    return s.str();
}

RobustnessReport runRobustness (int32_t moduleType, const std::vector<RobustnessSetting>& settings,
                                const RobustnessOptions& options)
{
    RobustnessReport report;

    for (size_t si = 0; si < settings.size(); ++si)
    {
        const auto& setting = settings[si];
        size_t failuresHere = 0;
        // failuresHere counts every failure, but only the first maxFailuresPerSetting become
        // report lines.
        auto fail = [&] (const std::string& what) {
            if (failuresHere++ < maxFailuresPerSetting)
                report.failures.push_back ("[" + setting.name + "] " + what);
        };

        Run run (moduleType, setting, options);
        const Drive clean;
        auto step = [&] (const Drive& d, const std::string& phase) {
            // process() has already advanced the block count, so the failing block is the count
            // minus one.
            if (! run.block (d))
                fail (phase + ": output " + std::to_string (run.badOutput) + " sample " + std::to_string (run.badSample)
                      + " not finite at block " + std::to_string (run.harness.blocksProcessed() - 1));
        };

        // The warm-up lasts 0.1 s of clean signal before any hostile input, at the module's
        // effective rate.
        const int64_t warmUp = run.harness.blocksFor (0.1);
        for (int64_t b = 0; b < warmUp; ++b)
            step (clean, "warm-up");

        for (int32_t input = 0; input < run.harness.numInputs(); ++input)
        {
            // Inputs are attacked one at a time with every kind. Each burst of hostileBlocks is
            // followed by cleanBlocksBetween clean blocks before the next kind.
            for (auto kind : allHostileKinds())
            {
                Drive d;
                d.hostileInput = input;
                d.kind = kind;
                const std::string phase = std::string (nameOf (kind)) + " into input " + std::to_string (input);
                const std::string after = "clean after " + phase;
                for (int32_t b = 0; b < options.hostileBlocks; ++b)
                    step (d, phase);
                for (int32_t b = 0; b < options.cleanBlocksBetween; ++b)
                    step (clean, after);
            }
        }

        // The recovery lasts memorySeconds plus one second of clean input, so the module's memory
        // of the hostile values should have run out.
        const int64_t recovery = run.harness.blocksFor (options.memorySeconds + 1.0);
        for (int64_t b = 0; b < recovery; ++b)
            step (clean, "recovery");

        // The window is at least one block, so a zero compareSeconds still compares something.
        const int64_t window = std::max<int64_t> (1, run.harness.blocksFor (options.compareSeconds));
        const int64_t before = run.harness.blocksProcessed();
        bool finite = true;
        const auto afterHostile = run.capture (window, clean, finite);
        if (! finite)
            fail ("compared window: output not finite");

        std::unique_ptr<Run> fresh;
        // The first setting always gets a fresh module because the silence phase compares against
        // it, even when its memory is not finite.
        if (setting.finiteMemory || si == 0)
        {
            fresh = std::make_unique<Run> (moduleType, setting, options);
            // The fresh module runs the same number of clean blocks, so its block and sample
            // indices, and with them the clean sine's phase, line up with the run's.
            for (int64_t b = 0; b < before; ++b)
                fresh->block (clean);
        }

        if (setting.finiteMemory)
        {
            bool freshFinite = true;
            const auto reference = fresh->capture (window, clean, freshFinite);
            for (int32_t o = 0; o < run.harness.numOutputs(); ++o)
                if (! outputsMatch (afterHostile[static_cast<size_t> (o)], reference[static_cast<size_t> (o)], false))
                    fail ("output " + std::to_string (o) + " has not returned to normal after "
                          + std::to_string (options.memorySeconds + 1.0) + " s: RMS "
                          + std::to_string (rms (afterHostile[static_cast<size_t> (o)])) + " against "
                          + std::to_string (rms (reference[static_cast<size_t> (o)])));
        }
        else if (fresh != nullptr)
        {
            bool ignored = true;
            // The capture is discarded but keeps the fresh module in step with the run, whose
            // window was also captured, before the silence phase.
            fresh->capture (window, clean, ignored);
        }

        if (si == 0)
        {
            Drive silent;
            silent.silent = true;
            const int64_t silenceBlocks = run.harness.blocksFor (options.silenceSeconds);
            for (int64_t b = 0; b < silenceBlocks; ++b)
            {
                step (silent, "silence");
                // fresh is never null here, because the first setting always creates it.
                fresh->block (silent);
            }
            if (setting.finiteMemory)
            {
                bool a = true, c = true;
                // The silence comparison is sample-wise first, so a settled output must match the
                // fresh module's within 1e-4 unless its RMS also matches.
                const auto settled = run.capture (window, silent, a);
                const auto reference = fresh->capture (window, silent, c);
                for (int32_t o = 0; o < run.harness.numOutputs(); ++o)
                    if (! outputsMatch (settled[static_cast<size_t> (o)], reference[static_cast<size_t> (o)], true))
                        fail ("output " + std::to_string (o) + " in silence differs from a fresh module's by "
                              + std::to_string (maxDifference (settled[static_cast<size_t> (o)], reference[static_cast<size_t> (o)])));
            }
        }

        // Counts the tested run's blocks only, not those of the fresh module.
        report.blocksRun += run.harness.blocksProcessed();
    }
    return report;
}

std::vector<RobustnessSetting> extremeSettings (int32_t moduleType)
{
    std::vector<RobustnessSetting> settings;
    settings.push_back ({ "defaults", {}, {}, true });

    // A negative count from the catalogue is treated as zero, which leaves only the defaults.
    const int32_t count = std::max (0, getModuleConfigValueCount (moduleType));
    if (count == 0)
        return settings;

    RobustnessSetting minimum { "all at normalised 0", {}, {}, true };
    RobustnessSetting maximum { "all at normalised 1", {}, {}, true };
    for (int32_t i = 0; i < count; ++i)
    {
        minimum.normalised.emplace_back (i, 0.0f);
        maximum.normalised.emplace_back (i, 1.0f);
    }
    settings.push_back (minimum);
    settings.push_back (maximum);

    // Each extreme adds one setting per parameter plus one for all parameters. The table therefore
    // has 3 + 5 × (count + 1) settings, for example 28 for four parameters.
    const std::pair<const char*, float> extremes[] = {
        { "1e9", 1e9f }, { "-1e9", -1e9f }, { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+inf", std::numeric_limits<float>::infinity() }, { "-inf", -std::numeric_limits<float>::infinity() },
    };
    for (const auto& [name, value] : extremes)
    {
        for (int32_t i = 0; i < count; ++i)
            settings.push_back ({ std::string ("parameter ") + std::to_string (i) + " at " + name, {}, { { i, value } }, true });

        RobustnessSetting all { std::string ("all parameters at ") + name, {}, {}, true };
        for (int32_t i = 0; i < count; ++i)
            all.plain.emplace_back (i, value);
        settings.push_back (all);
    }
    return settings;
}
} // namespace dspkit
