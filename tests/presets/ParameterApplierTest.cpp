/*
 * Checks how applyPresetModuleToParameters turns one preset module element into parameter sets,
 * which the fixture records from the store's message-thread listeners as (index, value) pairs in
 * order. The main test walks a table of expected indexes, per-instance steps and defaults. For
 * each row it applies an empty module and a fully filled one to the first and last instance, and
 * it checks that the rows cover 650 distinct indexes. Other tests cover inputs outside the table,
 * value reading and clamping, the tempo range, minus zero, the last synthesizer parameter and
 * repeated or unknown attributes.
 */
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"
#include "presets/ModuleParameterApplier.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace parameter_applier_test
{
using namespace presettest;

namespace
{
// The applier's table as documented, row by row: the parameter indexes of
// instance 1, how they move per further instance, and the defaults.
struct ApplierRow
{
    // Compared as exact text: lowercase voice or an empty type sets nothing.
    const char* programType;
    int moduleType;
    // Instances accepted, counted from 1; for AdsrEnvelope an instance of 0, -1 or 6 sets nothing.
    int instances;
    std::vector<int> firstIndexes;
    int stepBelow575;   // added per further instance to indexes below 575
    int stepAbove575;   // added per further instance to indexes from 575
    std::vector<float> defaults;   // empty: 0 for every parameter
};

// Inclusive on both ends: span (3, 7) gives the five indexes 3 to 7.
std::vector<int> span (int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back (i);
    return v;
}

// Parts are joined in order, which is the order the applier must set them in.
std::vector<int> join (std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert (v.end(), p.begin(), p.end());
    return v;
}

std::vector<float> repeat (float value, int count)
{
    return std::vector<float> ((size_t) count, value);
}

const std::vector<ApplierRow>& applierRows()
{
    using namespace ModuleType;
    // Built once on first use; each row lists indexes in the order of the module's parameter
    // names.
    static const std::vector<ApplierRow> rows = {
        { "Voice", KeyboardFollow, 1, join ({ { 0, 1 }, span (575, 594), { 2 } }), 0, 0,
          [] { auto d = repeat (0.5f, 23); d[0] = d[1] = 0.0f; return d; }() },
        { "Voice", AdsrEnvelope, 5, span (3, 7), 5, 0, repeat (0.5f, 5) },
        { "Voice", WavetableOscillator, 4, span (28, 34), 7, 0, { 0, 0.0001221f, 0.5f, 0, 0.5f, 0, 0 } },
        { "Voice", AnalogOscillator, 4, span (56, 61), 6, 0, { 1, 0, 0.5f, 0, 0.5f, 0 } },
        { "Voice", VPSOscillator, 4, span (80, 83), 4, 0, { 0.5f, 0.5f, 0, 0.5f } },
        { "Voice", Mixer, 1, span (96, 101), 0, 0, repeat (0.5f, 6) },
        { "Voice", MouthFilter, 2, span (102, 107), 50, 0, { 0.5f, 1, 1, 1, 0.5f, 0.5f } },
        { "Voice", FuzzDistortion, 2, span (108, 111), 50, 0, repeat (0.5f, 4) },
        { "Voice", OverDrive, 2, span (112, 115), 50, 0, repeat (0.5f, 4) },
        { "Voice", ParamEq, 2, span (116, 123), 50, 0, { 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f } },
        { "Voice", ShelvingEq, 2, span (124, 129), 50, 0, { 0.5f, 0.5f, 0, 0.5f, 0, 0.5f } },
        { "Voice", PhaserFilter, 2, span (130, 134), 50, 0, { 0.5f, 0.5f, 0.1f, 1, 0.5f } },
        { "Voice", Crusher, 2, span (135, 138), 50, 0, { 0.5f, 0.5f, 0, 0.5f } },
        { "Voice", RingMod, 2, span (139, 142), 50, 0, repeat (0.5f, 4) },
        { "Voice", SingleFilter, 1, span (143, 145), 0, 0, { 0.4375f, 0.0001f, 0 } },
        { "Voice", DualFilter, 1, join ({ span (146, 151), { 595 } }), 0, 0, { 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0 } },
        { "Voice", Vca, 1, { 193 }, 0, 0, { 0.5f } },
        { "Voice", Feedback, 1, { 194, 195 }, 0, 0, { 0, 0 } },
        { "ProgramVoice", KeyboardFollow, 1, join ({ { 196, 197 }, span (596, 615), { 198 } }), 0, 0, {} },
        { "ProgramVoice", WavetableLfo, 5, span (199, 210), 12, 0, {} },
        { "ProgramVoice", Sequencer, 5, join ({ { 259, 260, 616, 261 }, span (262, 277), { 278, 279, 280, 617, 618 } }), 22, 3, {} },
        { "ProgramVoice", Noise, 1, { 631, 369, 370, 371 }, 0, 0, {} },
        { "ProgramEffect", Phaser, 3, span (372, 380), 64, 0, {} },
        { "ProgramEffect", Reverb, 3, span (381, 389), 64, 0, {} },
        { "ProgramEffect", Echo, 3, span (390, 396), 64, 0, {} },
        { "ProgramEffect", DoubleEcho, 3, span (397, 404), 64, 0, {} },
        { "ProgramEffect", PingPongEcho, 3, span (405, 412), 64, 0, {} },
        { "ProgramEffect", Chorus, 3, span (413, 421), 64, 0, {} },
        { "ProgramEffect", Panner, 3, span (422, 424), 64, 0, {} },
        { "ProgramEffect", BucketDelay, 3, span (425, 429), 64, 0, {} },
        { "ProgramEffect", TubeDistortion, 3, span (430, 435), 64, 0, {} },
        { "Synthesizer", ModuleType::Arpeggiator, 1, join ({ span (567, 573), span (641, 643), { 574 } }), 0, 0, {} },
        { "Synthesizer", SynthesizerModule, 1, { 632, 633, 634, 564, 635, 636, 637, 638, 565, 566, 639, 640 }, 0, 0, {} },
        { "Synthesizer", GlobalConfigurationSaved, 1, span (644, 648), 0, 0, {} },
        { "Synthesizer", GlobalConfigurationUnSaved, 1, { 649 }, 0, 0, {} }
    };
    return rows;
}

// Instance n adds (n - 1) times the step chosen per index: AdsrEnvelope instance 2 gives 8 to 12,
// and Sequencer instance 2 moves 259 to 281 but 616 to 619.
std::vector<int> indexesOf (const ApplierRow& row, int instance)
{
    std::vector<int> v;
    for (const int index : row.firstIndexes)
        v.push_back (index + (instance - 1) * (index < 575 ? row.stepBelow575 : row.stepAbove575));
    return v;
}

class ParameterApplier : public ::testing::Test
{
protected:
    // The recorder is removed in the destructor body, before the members are destroyed, so the
    // store keeps no pointer to a destroyed recorder.
    ParameterApplier() { library.store().addMessageThreadListener (&recorder); }
    ~ParameterApplier() override { library.store().removeMessageThreadListener (&recorder); }

    // (index, value) of every parameter set, in order.
    std::vector<std::pair<int, float>> apply (const juce::String& programType, int moduleType, int instance,
                                               const juce::XmlElement& element, ModuleApplyCounts* counts = nullptr)
    {
        // Cleared first so only this call's sets are returned; counts is written only when asked
        // for.
        recorder.clear();
        const auto c = applyPresetModuleToParameters (&library.processor, programType, moduleType, instance, element);
        if (counts != nullptr)
            *counts = c;

        std::vector<std::pair<int, float>> sets;
        // Each message carries the index in intParam1 and the value in floatParam1.
        for (const auto& m : recorder.received())
            sets.emplace_back (m.data.intParam1, m.data.floatParam1);
        return sets;
    }

    // library refers into fresh, so fresh must be declared first.
    FreshLibrary fresh;
    Library& library = fresh.library;
    testsupport::RecordingListener recorder;
};
} // namespace

TEST_F (ParameterApplier, EveryRowSetsItsIndexesInOrderWithItsDefaults)
{
    // Any index reached by two rows or two instances fails the insert below.
    std::set<int> covered;

    for (const auto& row : applierRows())
    {
        // First and last instance; a one-instance row runs instance 1 twice.
        for (const int instance : { 1, row.instances })
        {
            const auto expected = indexesOf (row, instance);
            juce::XmlElement empty ("module");
            // An empty element still sets every parameter, each to its default.
            const auto sets = apply (row.programType, row.moduleType, instance, empty);

            ASSERT_EQ (sets.size(), expected.size()) << row.programType << " " << ModuleTypeNames[row.moduleType];
            for (size_t i = 0; i < sets.size(); ++i)
            {
                EXPECT_EQ (sets[i].first, expected[i]) << ModuleTypeNames[row.moduleType] << instance << " #" << i;
                // Rows without defaults expect 0 everywhere.
                const float fallback = row.defaults.empty() ? 0.0f : row.defaults[i];
                EXPECT_FLOAT_EQ (sets[i].second, fallback) << ModuleTypeNames[row.moduleType] << instance << " #" << i;
            }

            // Each attribute reaches its own parameter.
            juce::XmlElement full ("module");
            full.setAttribute ("name", ModuleTypeNames[row.moduleType]);
            // Parameter p gets (p + 1) / 64, e.g. 0.015625 for the first; multiples of 1/64 are
            // exact in float and stay below 1 here, so nothing is clamped and exact equality
            // holds.
            for (int p = 0; p < getModuleParameterCount (row.moduleType); ++p)
                full.setAttribute (getModuleParameterName (row.moduleType, p), juce::String ((p + 1) / 64.0));
            const auto given = apply (row.programType, row.moduleType, instance, full);
            ASSERT_EQ (given.size(), expected.size());
            for (size_t i = 0; i < given.size(); ++i)
                EXPECT_EQ (given[i], std::make_pair (expected[i], (float) ((int) i + 1) / 64.0f)) << ModuleTypeNames[row.moduleType];
        }

        // Every instance, not just the two applied, goes into the coverage set.
        for (int instance = 1; instance <= row.instances; ++instance)
            for (const int index : indexesOf (row, instance))
                EXPECT_TRUE (covered.insert (index).second) << "index " << index << " twice";
    }

    // Exactly 650 distinct indexes across all rows and instances.
    EXPECT_EQ (covered.size(), 650u);
}

TEST_F (ParameterApplier, InstancesAndProgramTypesOutsideTheTableSetNothing)
{
    juce::XmlElement element ("module");
    // A valid attribute, so an empty result comes from the type or instance alone.
    element.setAttribute ("Attack", "0.25");

    struct Case { const char* programType; int moduleType; int instance; };
    // Each case breaks one thing: the program type's case or text, an envelope instance of 0, -1
    // or 6, a module under another program type, or a module type not in the table.
    const Case cases[] = {
        { "voice", ModuleType::AdsrEnvelope, 1 }, { "Voice", ModuleType::AdsrEnvelope, 0 },
        { "Voice", ModuleType::AdsrEnvelope, 6 }, { "Voice", ModuleType::AdsrEnvelope, -1 },
        { "Synthesizer", ModuleType::Mixer, 1 }, { "ProgramVoice", ModuleType::AdsrEnvelope, 1 },
        { "", ModuleType::AdsrEnvelope, 1 }, { "Voice", ModuleType::InputBus, 1 }, { "Voice", -1, 1 },
        { "Voice", 51, 1 }, { "Voice", 1000, 1 }
    };
    for (const auto& c : cases)
        EXPECT_TRUE (apply (c.programType, c.moduleType, c.instance, element).empty()) << c.programType << c.moduleType << "/" << c.instance;
}

namespace
{
struct ValueCase
{
    const char* text;
    float expected;
    // Whether the text is out of range or unreadable, which adds one to counts.clamped.
    bool counted;
};
} // namespace

TEST_F (ParameterApplier, ValuesAreReadAndKeptInTheirRange)
{
    // Unreadable text and NaN give 0, other values are clamped to 0..1, and a number followed by
    // text keeps the number without counting, as 0.5abc gives 0.5.
    const ValueCase cases[] = {
        { "0.25", 0.25f, false }, { " 0.75", 0.75f, false }, { "1", 1.0f, false }, { "0", 0.0f, false },
        { "0.49000000953674316406", 0.49f, false }, { "abc", 0.0f, true }, { "", 0.0f, true },
        { "nan", 0.0f, true }, { "-nan", 0.0f, true }, { "inf", 1.0f, true }, { "-inf", 0.0f, true },
        { "1e308", 1.0f, true }, { "1e400", 1.0f, true }, { "-3", 0.0f, true }, { "1.5", 1.0f, true },
        { "0.5abc", 0.5f, false }, { ".5", 0.5f, false }, { "+0.5", 0.5f, false }
    };

    for (const auto& c : cases)
    {
        juce::XmlElement element ("module");
        element.setAttribute ("Decay", c.text);
        ModuleApplyCounts counts;
        // Decay is the envelope's second parameter, so instance 2 sets it at 4 + 5 = 9.
        const auto sets = apply ("Voice", ModuleType::AdsrEnvelope, 2, element, &counts);
        ASSERT_EQ (sets.size(), 5u);
        EXPECT_EQ (sets[1].first, 9);
        EXPECT_FLOAT_EQ (sets[1].second, c.expected) << "\"" << c.text << "\"";
        EXPECT_EQ (counts.clamped, c.counted ? 1 : 0) << "\"" << c.text << "\"";
        // All five are set even when Decay is clamped; the other four take defaults.
        EXPECT_EQ (counts.set, 5);
    }
}

TEST_F (ParameterApplier, ThePresetTempoCarriesTheTempoUpTo320)
{
    // This parameter's range is 0 to 320, not 0 to 1, so 1e9 is clamped to 320 and 120 is kept as
    // it is.
    const ValueCase cases[] = {
        { "120", 120.0f, false }, { "120.0", 120.0f, false }, { "320", 320.0f, false },
        { "1e9", 320.0f, true }, { "-5", 0.0f, true }, { "nan", 0.0f, true }
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element ("module");
        element.setAttribute ("PresetBpm", c.text);
        ModuleApplyCounts counts;
        const auto sets = apply ("Synthesizer", ModuleType::SynthesizerModule, 1, element, &counts);
        // PresetBpm is the seventh entry of the SynthesizerModule row, index 637; the stored value
        // is checked as well as the delivered one.
        ASSERT_EQ (sets[6].first, 637);
        EXPECT_EQ (sets[6].second, c.expected) << c.text;
        EXPECT_EQ (library.value (637), c.expected) << c.text;
        EXPECT_EQ (counts.clamped, c.counted ? 1 : 0) << c.text;
    }
}

// "-0.0" read and kept as -0 made a sound applied twice differ from itself
// (a state written again compared 0 against -0).
TEST_F (ParameterApplier, MinusZeroIsKeptAsZero)
{
    // Each text reads as zero from the negative side; every delivered and stored value must be +0.
    for (const char* text : { "-0.0", "-0", "-1e-400", "-0e5" })
    {
        juce::XmlElement element ("module");
        element.setAttribute ("PresetBpm", text);
        const auto sets = apply ("Synthesizer", ModuleType::SynthesizerModule, 1, element);
        for (const auto& set : sets)
            EXPECT_FALSE (std::signbit (set.second)) << text << " at " << set.first;
        EXPECT_FALSE (std::signbit (library.value (637))) << text;

        juce::XmlElement decay ("module");
        decay.setAttribute ("Decay", text);
        // The same texts on a 0..1 parameter: envelope instance 1 has Decay at index 4.
        const auto voice = apply ("Voice", ModuleType::AdsrEnvelope, 1, decay);
        ASSERT_EQ (voice.size(), 5u);
        EXPECT_FALSE (std::signbit (voice[1].second)) << text;
    }
}

TEST_F (ParameterApplier, AMissingTimelineSyncSetsZero)
{
    // Set to 1 first, so a 0 afterwards can only come from the applier.
    library.set (640, 1.0f);
    juce::XmlElement element ("module");
    element.setAttribute ("PresetBpm", "120");
    const auto sets = apply ("Synthesizer", ModuleType::SynthesizerModule, 1, element);
    // 640 is the row's last index, so the applier sets it last.
    ASSERT_EQ (sets.back().first, 640);
    EXPECT_EQ (library.value (640), 0.0f);
}

TEST_F (ParameterApplier, TheFirstOfTwoEqualAttributesCountsAndOthersAreIgnored)
{
    // Attack and attack count as one name and the first, 0.125, wins; Unknown matches no
    // parameter, and Snap is the fifth, index 7.
    auto element = parse ("<module name=\"AdsrEnvelope\" Attack=\"0.125\" attack=\"0.9\" Unknown=\"1\" Snap=\"0.375\"/>");
    const auto sets = apply ("Voice", ModuleType::AdsrEnvelope, 1, *element);
    ASSERT_EQ (sets.size(), 5u);
    EXPECT_EQ (sets[0], std::make_pair (3, 0.125f));
    EXPECT_EQ (sets[4], std::make_pair (7, 0.375f));
}
} // namespace parameter_applier_test
