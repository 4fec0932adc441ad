/*
 * Randomises the parameters of one engine module: each normalised value is read from the module's
 * config, moved by a random step scaled by amount, and written back through the parameter store,
 * unless a row of the preserve table keeps it for the module's type and the flags given. Draws
 * come from an injected RandomSource when one is set, otherwise from JUCE's system generator.
 * Wavetable indices and LFO wave types move in whole index steps; every other parameter moves
 * continuously within 0..1.
 */
#include "app/ZEKAudioProcessorInterface.h"
#include "dsp/WavetableEntry.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "presets/OrvanePresetManager.h"

#include <cmath>
#include <cstring>

namespace
{
// The program-wide generator, which the settings page shares.
class SystemRandomSource final : public RandomSource
{
public:
    float nextFloat() override { return juce::Random::getSystemRandom().nextFloat(); }
    bool nextBool() override { return juce::Random::getSystemRandom().nextBool(); }
    int nextInt (int n) override { return juce::Random::getSystemRandom().nextInt (n); }
};

// One instance for the program, used whenever no source is injected.
SystemRandomSource systemRandomSource;

// Which flag keeps a parameter: -1 always, 0..3 the preserve flags.
constexpr int always = -1;

struct Preserved
{
    int moduleType;
    // Index into randomiseModule's flags: 0 source tune, 1 modifier levels, 2 modulation levels, 3
    // master effect levels; always keeps the names whatever the flags.
    int flag;
    const char* names[6];   // null after the last; none at all: every parameter
};

// Parameters that keep their values, by module type.
constexpr Preserved preservedParameters[] = {
    { ModuleType::WavetableOscillator, always, { "SubOn", "SyncOn" } },
    { ModuleType::AnalogOscillator, always, { "SubOn", "SyncOn" } },
    { ModuleType::WavetableOscillator, 0, { "CoarseTune", "FineTune" } },
    { ModuleType::AnalogOscillator, 0, { "CoarseTune", "FineTune" } },
    { ModuleType::VPSOscillator, 0, { "CoarseTune", "FineTune" } },
    { ModuleType::Mixer, 1, {} },
    { ModuleType::MouthFilter, 1, { "InputMix", "OutVol" } },
    { ModuleType::FuzzDistortion, 1, { "InputMix", "OutVol" } },
    { ModuleType::OverDrive, 1, { "InputMix", "OutVol" } },
    { ModuleType::ParamEq, 1, { "InputMix", "OutputVol" } },
    { ModuleType::PhaserFilter, 1, { "InputMix", "OutVol" } },
    { ModuleType::Crusher, 1, { "InputMix", "OutVol" } },
    { ModuleType::RingMod, 1, { "InputMix", "OutVol" } },
    { ModuleType::ShelvingEq, 1, { "InputMix", "OutputVol" } },
    { ModuleType::Vca, 1, {} },
    { ModuleType::AdsrEnvelope, 2, { "Sustain" } },
    { ModuleType::WavetableLfo, 2, { "Level" } },
    { ModuleType::Phaser, 3, { "InputMix", "OutputVol" } },
    { ModuleType::Reverb, 3, { "InputMix", "OutputVol" } },
    { ModuleType::Echo, 3, { "InputMix", "OutputVol" } },
    { ModuleType::DoubleEcho, 3, { "InputMix", "OutputVol" } },
    { ModuleType::PingPongEcho, 3, { "InputMix", "OutputVol" } },
    { ModuleType::Chorus, 3, { "InputMix", "OutputVol" } },
    { ModuleType::BucketDelay, 3, { "OutputVol" } },
    { ModuleType::TubeDistortion, 3, { "OutputVol" } },
};

bool isPreserved (int moduleType, const char* name, const bool flags[4])
{
    for (const auto& row : preservedParameters)
    {
        // A module type can match several rows: the wavetable oscillator keeps SubOn and SyncOn
        // always and its tuning only with flag 0.
        if (row.moduleType != moduleType || (row.flag != always && ! flags[row.flag]))
            continue;
        // An empty name list keeps every parameter of the type, so with flag 1 set nothing in a
        // Mixer or Vca changes.
        if (row.names[0] == nullptr)
            return true;
        for (const char* preserved : row.names)
            if (preserved != nullptr && std::strcmp (preserved, name) == 0)
                return true;
    }
    return false;
}

// Index-like parameters move in whole steps of 1/8191.
constexpr float indexSteps = 8191.0f;
} // namespace

void OrvanePresetManager::randomiseModule (int moduleId, bool preserveSourceTune, bool preserveModifierLevels,
                                           bool preserveModulationLevels, bool preserveMasterEffectLevels, float amount)
{
    auto* engine = getEngine();
    auto* store = processor != nullptr ? processor->getParameterManager() : nullptr;
    if (engine == nullptr || store == nullptr || ! isValidModuleId (moduleId))
        return;

    auto* config = findModuleConfig (processor, engine->getModuleIdentifier (moduleId));
    if (config == nullptr)
        return;

    float* values = nullptr;
    int32_t count = 0;
    config->getNormalisedValues (&values, &count);
    if (values == nullptr || count <= 0)
        return;

    const auto& row = ModuleIdTable[moduleId];
    const int moduleType = row.moduleType;
    // Only the wavetable oscillator needs the table count, as the range of its index parameters.
    const int tables = moduleType == ModuleType::WavetableOscillator ? engine->getWavetables().size() : 0;
    const bool flags[4] = { preserveSourceTune, preserveModifierLevels, preserveModulationLevels, preserveMasterEffectLevels };

    RandomSource& random = getRandomSource();

    // The values are read as they were before this call changed any.
    const std::vector<float> present (values, values + count);

    for (int p = 0; p < count; ++p)
    {
        const char* name = getModuleParameterNameText (moduleType, p);
        // Parameters without a global index are skipped before any draw.
        const int index = getGlobalParameterIndex (row.programType, moduleType, row.instance, name);
        if (index < 0)
            continue;   // no parameter, no draw

        // Two draws for every parameter, kept ones included.
        const float r = random.nextFloat();
        // Drawn before the preserve check, so a kept parameter still takes its two draws.
        const float s = random.nextBool() ? -1.0f : 1.0f;

        if (isPreserved (moduleType, name, flags))
            continue;

        const float v = present[(size_t) p];
        float x = 0.0f;
        // Parameters 0 and 1 of a wavetable oscillator and 5 and 6 of a wavetable LFO are picked
        // by position as index-like.
        const bool isTableIndex = moduleType == ModuleType::WavetableOscillator && (p == 0 || p == 1);
        const bool isWaveType = moduleType == ModuleType::WavetableLfo && (p == 5 || p == 6);

        if (isTableIndex)
        {
            // Without wavetables there is no index to move to.
            if (tables <= 0)
                continue;
            // Example: v = 3/8191 gives b = 3; with 10 tables, nextInt giving 6 and amount 0.5, d
            // = 3, so n is 0 or 6 by the sign and x is 0 or 6/8191; n stays within 0..tables-1.
            const float b = std::nearbyint (v * indexSteps);
            const float d = std::nearbyint ((float) random.nextInt (tables) * amount);
            const float n = s * d + b;
            x = n < 0.0f ? 0.0f : std::min (n, (float) (tables - 1)) / indexSteps;
        }
        else if (isWaveType)
        {
            const float b = std::nearbyint (v * indexSteps);
            const float d = std::nearbyint ((float) random.nextInt (16) * amount);
            const float n = s * d + b;
            // The wave type stays within 0..15 steps, the range nextInt (16) draws from.
            x = n <= 0.0f ? 0.0f : std::min (n, 15.0f) / indexSteps;
        }
        else
        {
            // Example: v = 0.8, r = 0.5, amount 0.6 and s = +1 give 1.1, limited to 1.0; with s =
            // -1 the result is 0.5.
            x = juce::jlimit (0.0f, 1.0f, v + r * amount * s);
        }

        // Every parameter not kept or skipped is written, even when x equals its old value.
        store->setParameterNormalised (index, x);
    }
}

RandomSource& OrvanePresetManager::getRandomSource() noexcept
{
    return randomSource != nullptr ? *randomSource : static_cast<RandomSource&> (systemRandomSource);
}
