/*
 * Tests the module-configuration factory and the configuration classes it builds.
 * createModuleConfig(type, identifier) returns an owned object for 39 types and null for the rest.
 * Each object keeps two separate float arrays, plain values and normalised values, both sized by
 * getModuleParameterCount. The tests check the sizes, the zero start, that the two arrays and
 * separate instances stay independent, that getNormalisedValues hands out the live array, and that
 * stored floats come back unchanged. They also check that deleting a configuration through its
 * ModuleConfig base leaves the identifier and the wavetable entries it points to alive.
 */
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

// Entry type whose addresses are added to a wavetable oscillator's list; number lets the test read
// the entries back after the configuration is gone.
struct WavetableEntry
{
    int number = 0;
};

namespace module_config_test
{

namespace
{
using ConfigPtr = std::unique_ptr<ModuleConfig>;

// The 39 types that get a configuration. These are the types 0 through 50 minus the twelve listed
// in ModuleIdentifierTest as having no identifier.
const int kindTypes[] = { 5, 7, 8, 9, 10, 12, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                          30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 50 };

int32_t countOf (ModuleConfig& config)
{
    // Both outputs start at values a writing call must replace: a non-null pointer that is never
    // dereferenced, and -1. A returned -1 therefore shows the count was not written.
    float* values = reinterpret_cast<float*> (0x1);
    int32_t count = -1;
    config.getNormalisedValues (&values, &count);
    return count;
}
} // namespace

TEST (ModuleConfig, EveryKindHoldsAsManyValuesAsItsTypeHasParameterNames)
{
    static_assert (sizeof (kindTypes) / sizeof (kindTypes[0]) == 39);
    for (int type : kindTypes)
    {
        // The identifier stays owned here and is only lent to the configuration, which must hand
        // the same pointer back.
        auto identifier = std::unique_ptr<ModuleIdentifierBase> (createModuleIdentifier (type));
        ConfigPtr config (createModuleConfig (type, identifier.get()));
        ASSERT_NE (config, nullptr) << type;
        // Three routes to the size must agree: the live object's array length, the static
        // getModuleConfigValueCount, and the number of parameter names for the type.
        EXPECT_EQ (countOf (*config), getModuleParameterCount (type)) << ModuleTypeNames[type];
        EXPECT_EQ (getModuleConfigValueCount (type), getModuleParameterCount (type)) << type;
        EXPECT_EQ (config->getIdentifier(), identifier.get());
    }

    // Negative, zero, the gaps 6, 11, 36 and 42, and 51 past the last type: the factory answers
    // null and the static count answers -1.
    for (int type : { -1, 0, 6, 11, 36, 42, 51 })
    {
        EXPECT_EQ (ConfigPtr (createModuleConfig (type, nullptr)), nullptr) << type;
        EXPECT_EQ (getModuleConfigValueCount (type), -1) << type;
    }
}

TEST (ModuleConfig, KindClassesAreTheNamedClasses)
{
    EXPECT_NE (dynamic_cast<AdsrEnvelopeConfig*> (ConfigPtr (createModuleConfig (15, nullptr)).get()), nullptr);
    EXPECT_NE (dynamic_cast<WavetableOscillatorConfig*> (ConfigPtr (createModuleConfig (17, nullptr)).get()), nullptr);
    // Type 44 is only required to be some ConfigBase; each temporary unique_ptr deletes its object
    // at the end of the expression.
    EXPECT_NE (dynamic_cast<ConfigBase*> (ConfigPtr (createModuleConfig (44, nullptr)).get()), nullptr);
    EXPECT_EQ (SequencerConfig::numValues, 25);
}

TEST (ModuleConfig, NewConfigurationHoldsZerosInBothArrays)
{
    for (int type : kindTypes)
    {
        ConfigPtr config (createModuleConfig (type, nullptr));
        // n comes from the live object, so a type with a count of 0 runs no iterations.
        const int n = countOf (*config);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (config->getValue (i), 0.0f) << type << " " << i;
            ASSERT_EQ (config->getNormalisedValue (i), 0.0f) << type << " " << i;
        }
    }
    WavetableOscillatorConfig oscillator;
    EXPECT_TRUE (oscillator.wavetables.isEmpty());
}

TEST (ModuleConfig, PlainAndNormalisedValuesAreIndependent)
{
    AdsrEnvelopeConfig config;
    // Writing plain index 2 leaves normalised index 2 at 0, and the later normalised write leaves
    // plain at 0.7, so the arrays share no storage; indexes 1 and 3 stay 0.
    config.setValue (2, 0.7f);
    EXPECT_EQ (config.getValue (2), 0.7f);
    EXPECT_EQ (config.getNormalisedValue (2), 0.0f);

    config.setNormalisedValue (2, 0.25f);
    EXPECT_EQ (config.getValue (2), 0.7f);
    EXPECT_EQ (config.getNormalisedValue (2), 0.25f);
    EXPECT_EQ (config.getValue (1), 0.0f);
    EXPECT_EQ (config.getValue (3), 0.0f);
}

TEST (ModuleConfig, LivePointerWritesAreSeen)
{
    SequencerConfig config;
    float* values = nullptr;
    int32_t count = 0;
    // The pointer is the object's own storage: writes through it at the first (0) and last (24)
    // index are read back by getNormalisedValue, while plain index 24 stays 0.
    config.getNormalisedValues (&values, &count);
    ASSERT_NE (values, nullptr);
    ASSERT_EQ (count, 25);
    values[24] = 0.625f;
    values[0] = 0.125f;
    EXPECT_EQ (config.getNormalisedValue (24), 0.625f);
    EXPECT_EQ (config.getNormalisedValue (0), 0.125f);
    EXPECT_EQ (config.getValue (24), 0.0f);
}

TEST (ModuleConfig, ValuesAreStoredUnchanged)
{
    const float cases[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -3.5f, 8192.0f, 1.0e30f, -0.0f };
    for (float v : cases)
    {
        EchoConfig config;
        config.setValue (6, v);
        config.setNormalisedValue (6, v);
        const float plain = config.getValue (6);
        const float normalised = config.getNormalisedValue (6);
        // NaN never compares equal to itself, so it is checked with isnan.
        if (std::isnan (v))
        {
            EXPECT_TRUE (std::isnan (plain));
            EXPECT_TRUE (std::isnan (normalised));
        }
        else
        {
            EXPECT_EQ (plain, v);
            EXPECT_EQ (normalised, v);
            // -0.0f == 0.0f holds, so only signbit shows that the sign of zero survived.
            EXPECT_EQ (std::signbit (plain), std::signbit (v));
        }
    }
}

TEST (ModuleConfig, KindsWithoutValuesAnswerZeroAndIgnoreWrites)
{
    // Types with no values. Reads at any index, including -1 and 100000, answer 0, and writes are
    // dropped.
    for (int type : { 7, 8, 12, 43, 44 })
    {
        ConfigPtr config (createModuleConfig (type, nullptr));
        for (int i : { 0, 1, 5, -1, 100000 })
        {
            config->setValue (i, 3.0f);
            config->setNormalisedValue (i, 0.5f);
            EXPECT_EQ (config->getValue (i), 0.0f);
            EXPECT_EQ (config->getNormalisedValue (i), 0.0f);
        }
        // The call must overwrite both outputs, giving null and 0.
        float* values = reinterpret_cast<float*> (0x1);
        int32_t count = -1;
        config->getNormalisedValues (&values, &count);
        EXPECT_EQ (values, nullptr) << type;
        EXPECT_EQ (count, 0) << type;
    }
}

TEST (ModuleConfig, TheTwoKeyboardFollowConfigurationsAreIndependent)
{
    // ModuleId 1 (note voices) and 45 (program voice) share identifiers such
    // as "KeyboardFollow1/Glide1_Time" but not their values.
    KeyboardFollowConfig noteVoice, programVoice;
    // Writes to one instance at index 0, and below at index 22, must not show in the other, so the
    // arrays belong to each object.
    noteVoice.setValue (0, 0.3f);
    noteVoice.setNormalisedValue (0, 0.4f);
    EXPECT_EQ (programVoice.getValue (0), 0.0f);
    EXPECT_EQ (programVoice.getNormalisedValue (0), 0.0f);

    programVoice.setValue (22, 2.0f);
    EXPECT_EQ (noteVoice.getValue (22), 0.0f);
    EXPECT_EQ (noteVoice.getValue (0), 0.3f);
}

TEST (ModuleConfig, OutPointersMayBeNull)
{
    MixerConfig config;
    int32_t count = 0;
    // Either out pointer may be null; the other is still filled. 6 is the Mixer's value count.
    config.getNormalisedValues (nullptr, &count);
    EXPECT_EQ (count, 6);
    float* values = nullptr;
    config.getNormalisedValues (&values, nullptr);
    EXPECT_EQ (values, config.normalisedValues);
}

TEST (ModuleConfig, DeletingAWavetableConfigurationLeavesIdentifierAndEntries)
{
    auto identifier = std::unique_ptr<ModuleIdentifierBase> (createModuleIdentifier (17));
    WavetableEntry first { 1 }, second { 2 };
    {
        auto config = std::make_unique<WavetableOscillatorConfig> (identifier.get());
        config->wavetables.add (&first);
        config->wavetables.add (&second);
        ASSERT_EQ (config->wavetables.size(), 2);
        // release() hands ownership to a raw base pointer so the unique_ptr does not delete a
        // second time.
        ModuleConfig* base = config.release();
        delete base;   // through the interface, as the sound deletes it
    }
    // Under ASan, a freed identifier or entry would be reported here.
    EXPECT_EQ (identifier->numInputs, 5);
    identifier->moduleId = 7;
    EXPECT_EQ (first.number + second.number, 3);
}
} // namespace module_config_test
