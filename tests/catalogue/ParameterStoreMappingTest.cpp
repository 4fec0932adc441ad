#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ModuleIdTable.h"
#include "framework/ParameterLayout.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKResult.h"
#include "tests/support/EngineDoubles.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace parameter_store_mapping_test
{
namespace
{
// The store filled from the real table, the way the processor builds it.
class StoreFromTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.fill (numParameters, [this] (int index)
        {
            ParameterInfo r;
            EXPECT_EQ (table.getParameterInfo (index, &r), ZEKResult::ok);
            return r;
        });
    }

    void TearDown() override
    {
        testsupport::drainMessages();
    }

    float plainAfterSetting (int index, float normalised)
    {
        EXPECT_EQ (manager.setParameterNormalised (index, normalised), ZEKResult::ok);
        float plain = -12345.0f;
        EXPECT_EQ (manager.getParameterValue (index, &plain), ZEKResult::ok);
        return plain;
    }

    OrvaneParameterInfo table;
    ParameterManagerBase manager;
    testsupport::SynthesizerDouble synthesizer;
    testsupport::OscClientDouble oscClient;
    testsupport::ProcessorDouble processor { manager, synthesizer, oscClient };
};

TEST_F (StoreFromTable, HoldsEveryRowAtItsIndex)
{
    ASSERT_EQ (manager.getNumParameters(), numParameters);
    EXPECT_EQ (manager.getParameterInfo (numParameters), nullptr);

    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo* stored = manager.getParameterInfo (i);
        ASSERT_NE (stored, nullptr);

        ParameterInfo expected;
        table.getParameterInfo (i, &expected);
        EXPECT_EQ (stored->identifier, expected.identifier) << i;
        EXPECT_EQ (stored->shortName, expected.shortName) << i;
        EXPECT_EQ (manager.getParameter (i)->getModuleId(), expected.moduleId) << i;
        EXPECT_EQ (manager.getParameter (i)->getParameterId(), expected.indexInModule) << i;
    }
}

struct MappingCase
{
    int row;
    float normalised;
    float plain;
};

// Stored presets, OSC peers and host automation hold normalised values; these
// are the plain values the engine gets from them, quirks included.
TEST_F (StoreFromTable, SampleRowsMapThroughTheirCurves)
{
    const MappingCase cases[] = {
        { 443, 0.0f, -1.0f },        // "Phaser2/HostSync", -1..1
        { 443, 0.5f, 0.0f },
        { 643, 0.0f, 1.0f },         // "Arpeggiator1/Mode", 1..5 in 5 steps
        { 643, 0.5f, 3.0f },
        { 643, 1.0f, 6.0f },         // one above the maximum
        { 647, 1.0f, 65535.0f },     // "OSCOn" has the port's range
        { 648, 1.0f, 8192.0f },
        { 567, 1.0f, 20.0f },        // arpeggiator pattern: range 0..1, 20 steps
        { 28, 1.0f, 8192.0f },       // wavetable index: 8192 values
        { 31, 0.0f, 0.25f },         // coarse tune: -24 semitones
        { 31, 0.5f, 1.0f },          // 0 semitones
        { 31, 1.0f, 3.9999914f },    // +24 semitones
        { 194, 0.0f, 0.25f },        // feedback tune
        { 645, 0.0f, 0.5f },         // saved master tune: one step from -12
        { 645, 0.99f, 0.5f },
        { 645, 1.0f, 0.529732f },    // -11 semitones
        { 565, 0.5f, 1.0f },         // synthesizer master tune, curve 31
        { 637, 120.0f, 120.0f },     // tempo stored in BPM passes unchanged
        { 638, 0.3f, 0.3f },
        { 3, 1.0f, 10.0f },          // envelope attack, curve 24
        { 0, 0.0f, 0.99999f },       // glide time, reversed exponential
        { 0, 1.0f, 0.0f },
        { 107, 0.5f, 0.18f },        // insert volume, taper
        { 2, 0.5f, 0.0f },           // pitch-bend range -12..12
    };

    for (const auto& c : cases)
        EXPECT_EQ (plainAfterSetting (c.row, c.normalised), c.plain) << "row " << c.row << " at " << c.normalised;
}

TEST_F (StoreFromTable, DefaultsOfTheKeptQuirks)
{
    const MappingCase cases[] = {
        { 56, 1.0f, 5.0f }, { 62, 1.0f, 5.0f }, { 68, 1.0f, 5.0f }, { 74, 1.0f, 5.0f },                        // wave type
        { 103, 1.0f, 7.0f }, { 104, 1.0f, 7.0f }, { 105, 1.0f, 7.0f },                                          // formant shapes
        { 153, 1.0f, 7.0f }, { 154, 1.0f, 7.0f }, { 155, 1.0f, 7.0f },
        { 133, 1.0f, 5.0f }, { 183, 1.0f, 5.0f },                                                               // phaser-filter stages
    };

    for (const auto& c : cases)
    {
        const ParameterInfo* info = manager.getParameterInfo (c.row);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->defaultValue, c.normalised) << c.row;
        EXPECT_EQ (plainAfterSetting (c.row, info->defaultValue), c.plain) << "row " << c.row;
    }

    // every coarse and feedback tune starts at -24 semitones
    int tunes = 0;
    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo* info = manager.getParameterInfo (i);
        const juce::String name = info->identifier.fromFirstOccurrenceOf ("/", false, false);

        if (name == "CoarseTune" || name == "FeedbackTune")
        {
            EXPECT_EQ (plainAfterSetting (i, info->defaultValue), 0.25f) << i;
            ++tunes;
        }
    }
    EXPECT_EQ (tunes, 13);
}

// Only the known stepped rows have a default outside their range, so a mistyped
// default or step count elsewhere shows here.
TEST_F (StoreFromTable, DefaultsOfLinearAndSteppedRowsStayInRangeExceptTheKeptOnes)
{
    const std::set<int> expectedOutside = { 56, 62, 68, 74, 103, 104, 105, 133, 153, 154, 155, 183 };
    std::set<int> outside;

    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo* info = manager.getParameterInfo (i);

        if (info->curve != 0)
            continue;

        const float plain = plainAfterSetting (i, info->defaultValue);

        if (plain < info->minimum || plain > info->maximum)
            outside.insert (i);
    }

    EXPECT_EQ (outside, expectedOutside);
}

// The rows the store's own tests copied by hand must be the table's rows.
TEST_F (StoreFromTable, RowsCopiedIntoTheTestDoublesMatchTheTable)
{
    for (int index : { 3, 56, 196, 443, 637, 643 })
    {
        const ParameterInfo copy = testsupport::testParameterRow (index);
        const ParameterInfo* real = manager.getParameterInfo (index);
        EXPECT_EQ (copy.shortName, real->shortName) << index;
        EXPECT_EQ (copy.unitLabel, real->unitLabel) << index;
        EXPECT_EQ (copy.displayName, real->displayName) << index;
        EXPECT_EQ (copy.identifier, real->identifier) << index;
        EXPECT_EQ (copy.curve, real->curve) << index;
        EXPECT_EQ (copy.minimum, real->minimum) << index;
        EXPECT_EQ (copy.maximum, real->maximum) << index;
        EXPECT_EQ (copy.defaultValue, real->defaultValue) << index;
        EXPECT_EQ (copy.numSteps, real->numSteps) << index;
        EXPECT_EQ (copy.moduleId, real->moduleId) << index;
        EXPECT_EQ (copy.indexInModule, real->indexInModule) << index;
        EXPECT_EQ (copy.programType, real->programType) << index;
    }
}
} // namespace
} // namespace parameter_store_mapping_test
