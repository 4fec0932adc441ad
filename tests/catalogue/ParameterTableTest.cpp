/*
 * Checks the parameter table that OrvaneParameterInfo::getParameterInfo serves against a golden
 * tab-separated file and against the module id, name and layout tables. The fixture's row helper
 * first fills each record with sentinel values, so any field the lookup fails to write shows up as
 * a difference. loadGolden parses the golden file into string fields. compareWithGolden turns a
 * record and a golden row into a readable diff, comparing floats by bit pattern and integers by
 * their decimal text. Other tests cover aggregate counts, symbolic addresses resolving back,
 * out-of-range and null input, allocations while filling, and use through the base interface.
 */
#include "catalogue/OrvaneParameterInfo.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "framework/ZEKResult.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace parameter_table_test
{
namespace
{
// Shows blanks so that "Level" and " Level" read apart in a failure message.
std::string visible (const std::string& text)
{
    // The surrounding quotes mark where the text starts and ends, so a leading or trailing blank
    // is seen even after the substitution below.
    std::string out = "\"";
    for (char c : text)
        out += (c == ' ') ? std::string ("\xE2\x90\xA3") : std::string (1, c);   // U+2423 OPEN BOX
    return out + "\"";
}

// Nine significant digits are enough to print any float so that it reads back to the same value,
// so a failure message shows exactly which bits differed.
std::string floatText (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", double (value));
    return text;
}

// memcpy reads the float's representation without breaking aliasing rules. Comparing bits makes
// -0.0 and 0.0 differ, and makes a NaN equal to the same NaN.
uint32_t floatBits (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// ------------------------------------------------------------- golden rows

const char* const fieldNames[14] = {
    "shortName", "unitLabel", "displayName", "identifier", "extraName", "curve", "minimum", "maximum",
    "defaultValue", "hostVisible", "numSteps", "moduleId", "indexInModule", "programType"
};

struct GoldenRow
{
    // Stays -1 until parsed; EveryRowEqualsTheGoldenRow asserts that it equals the row's position
    // in the file.
    int row = -1;
    // Indexed as fieldNames: 0..4 are texts, and the rest are kept as unparsed text until
    // compareWithGolden reads them.
    std::string fields[14];   // texts without their quotes; numbers as written
};

// One line per row: the row number, then the 14 fields in record order,
// tab-separated; texts in double quotes, keeping every blank.
std::vector<GoldenRow> loadGolden (std::string& error)
{
    std::ifstream in (ORVANE_PARAMETER_TABLE_GOLDEN);
    std::vector<GoldenRow> rows;

    if (! in)
    {
        error = "cannot open " ORVANE_PARAMETER_TABLE_GOLDEN;
        return rows;
    }

    std::string line;
    int lineNumber = 0;

    while (std::getline (in, line))
    {
        ++lineNumber;

        // Skipped lines are still counted, so error messages name the real file line.
        if (line.empty() || line[0] == '#')
            continue;

        std::vector<std::string> cells;
        std::stringstream stream (line);
        std::string cell;

        // A line that ends in a tab yields no empty last cell, so it counts one cell short and is
        // rejected.
        while (std::getline (stream, cell, '\t'))
            cells.push_back (cell);

        // Fifteen cells are the row number plus the 14 fields. Any other count discards every row
        // read so far by returning an empty vector with the error set.
        if (cells.size() != 15)
        {
            error = "line " + std::to_string (lineNumber) + " has " + std::to_string (cells.size()) + " cells";
            return {};
        }

        GoldenRow row;
        // atoi gives 0 for non-numeric text, so a bad row number only shows up as the ASSERT_EQ
        // (g.row, i) failure.
        row.row = std::atoi (cells[0].c_str());

        for (int f = 0; f < 14; ++f)
        {
            std::string value = cells[size_t (f + 1)];

            // The first five fields are the texts shortName through extraName. Only their outer
            // quotes are stripped, and inner blanks stay.
            if (f < 5)
            {
                // The size check rejects a lone quote character, whose front and back are the same
                // quote.
                if (value.size() < 2 || value.front() != '"' || value.back() != '"')
                {
                    error = "line " + std::to_string (lineNumber) + ": text field " + fieldNames[f] + " not quoted";
                    return {};
                }

                value = value.substr (1, value.size() - 2);
            }

            row.fields[f] = value;
        }

        rows.push_back (row);
    }

    return rows;
}

ParameterInfo sentinelRecord()
{
    // Values that a lookup must overwrite: a field left untouched reads "sentinel", 12345 or
    // -777.5 in the diff.
    ParameterInfo r;
    r.shortName = r.unitLabel = r.displayName = r.identifier = r.extraName = "sentinel";
    r.curve = r.hostVisible = r.moduleId = r.indexInModule = r.programType = 12345;
    r.minimum = r.maximum = r.defaultValue = r.numSteps = -777.5f;
    return r;
}

// Compares a record with a golden row; returns the differences, one per line.
std::string compareWithGolden (const ParameterInfo& r, const GoldenRow& g)
{
    std::string diff;
    const std::string texts[5] = {
        r.shortName.toStdString(), r.unitLabel.toStdString(), r.displayName.toStdString(),
        r.identifier.toStdString(), r.extraName.toStdString()
    };

    // Texts must match exactly; visible makes blank differences readable in the message.
    for (int f = 0; f < 5; ++f)
        if (texts[f] != g.fields[f])
            diff += std::string ("  ") + fieldNames[f] + ": got " + visible (texts[f]) + ", golden " + visible (g.fields[f]) + "\n";

    // Each pair holds the fieldNames index and the record's value, so the diff can name the field.
    const std::pair<int, float> floats[4] = { { 6, r.minimum }, { 7, r.maximum }, { 8, r.defaultValue }, { 10, r.numSteps } };

    for (const auto& [f, value] : floats)
    {
        // The golden text is parsed to a float first. For example, "0.1" must become the very
        // float the table holds, not merely a close one. Unparseable text becomes 0.
        const float golden = std::strtof (g.fields[f].c_str(), nullptr);

        if (floatBits (value) != floatBits (golden))
            diff += std::string ("  ") + fieldNames[f] + ": got " + floatText (value)
                    + ", golden " + g.fields[f] + "\n";
    }

    // Integers are compared as decimal text, so a golden "07" or "+7" would not match 7.
    const std::pair<int, int> ints[5] = {
        { 5, r.curve }, { 9, r.hostVisible }, { 11, r.moduleId }, { 12, r.indexInModule }, { 13, r.programType }
    };

    for (const auto& [f, value] : ints)
        if (std::to_string (value) != g.fields[f])
            diff += std::string ("  ") + fieldNames[f] + ": got " + std::to_string (value) + ", golden " + g.fields[f] + "\n";

    return diff;
}

class ParameterTable : public ::testing::Test
{
protected:
    // gtest builds a fresh fixture for each test, so every test gets its own table.
    OrvaneParameterInfo table;

    // EXPECT rather than ASSERT, so a failing lookup is reported and the sentinel record is still
    // returned for comparison.
    ParameterInfo row (int index) const
    {
        ParameterInfo r = sentinelRecord();
        EXPECT_EQ (table.getParameterInfo (index, &r), ZEKResult::ok) << index;
        return r;
    }

    std::vector<ParameterInfo> allRows() const
    {
        std::vector<ParameterInfo> rows;
        for (int i = 0; i < numParameters; ++i)
            rows.push_back (row (i));
        return rows;
    }
};

TEST_F (ParameterTable, EveryRowEqualsTheGoldenRow)
{
    std::string error;
    const std::vector<GoldenRow> golden = loadGolden (error);
    ASSERT_TRUE (error.empty()) << error;
    // The golden file must hold exactly one row for each table index.
    ASSERT_EQ (golden.size(), size_t (numParameters));

    // A fresh record per row, and one record reused from the last row down, so
    // that neither an unset field nor a text left from the previous row passes.
    ParameterInfo reused = sentinelRecord();

    for (int i = numParameters - 1; i >= 0; --i)
    {
        const GoldenRow& g = golden[size_t (i)];
        // Golden rows must appear in index order, because they are looked up by position.
        ASSERT_EQ (g.row, i);

        const std::string fresh = compareWithGolden (row (i), g);
        EXPECT_TRUE (fresh.empty()) << "row " << i << " differs from the golden row:\n" << fresh;

        ASSERT_EQ (table.getParameterInfo (i, &reused), ZEKResult::ok);
        const std::string again = compareWithGolden (reused, g);
        EXPECT_TRUE (again.empty()) << "row " << i << " written over row " << (i + 1) << ":\n" << again;
    }
}

TEST_F (ParameterTable, RowsAgreeWithTheModuleIdTableNamesAndLayout)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo r = row (i);
        // The module type selects the list of parameter names used by the checks below.
        const int type = getModuleTypeOfModuleId (r.moduleId);

        EXPECT_EQ (getProgramTypeOfModuleId (r.moduleId), r.programType) << i;
        // The part of the identifier after the first '/' must be the parameter's name, e.g.
        // "AdsrEnv2/Attack" gives "Attack".
        EXPECT_EQ (r.identifier.fromFirstOccurrenceOf ("/", false, false), getModuleParameterName (type, r.indexInModule)) << i;
        // The layout must map (moduleId, indexInModule) back to this very row.
        EXPECT_EQ (getParameterIndex (r.moduleId, r.indexInModule), i);
        // The trailing number before '/' is the instance, e.g. "AdsrEnv2" gives 2, and it must
        // equal the module id's instance.
        EXPECT_EQ (r.identifier.upToFirstOccurrenceOf ("/", false, false).getTrailingIntValue(), getInstanceOfModuleId (r.moduleId)) << i;
    }
}

// What a document writer stores for a parameter, and what a reader makes of it.
TEST_F (ParameterTable, SymbolicAddressOfEveryRowResolvesBack)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo r = row (i);

        // The four attributes are built only from names and numbers, as a stored document would
        // hold them. getGlobalParameterIndex must then turn them back into row i.
        const juce::String typeAttribute = ProgramTypeNames[getProgramTypeOfModuleId (r.moduleId)];
        const juce::String kindAttribute = ModuleTypeNames[getModuleTypeOfModuleId (r.moduleId)];
        const juce::String instanceAttribute (getInstanceOfModuleId (r.moduleId));
        const juce::String paramAttribute = getModuleParameterName (getModuleTypeOfModuleId (r.moduleId), r.indexInModule);

        EXPECT_EQ (getGlobalParameterIndex (getProgramTypeFromName (typeAttribute),
                                            getModuleTypeFromName (kindAttribute),
                                            instanceAttribute.getIntValue(),
                                            paramAttribute), i)
            << typeAttribute << " " << kindAttribute << " " << instanceAttribute << " " << paramAttribute;
    }
}

TEST_F (ParameterTable, KeyboardFollowPairsShareTextsButResolveApart)
{
    int pairs = 0;

    for (int k = 0; k < getModuleParameterCount (ModuleType::KeyboardFollow); ++k)
    {
        // Module ids 1 and 45 are, as SampleRows shows for rows 0 and 196, KeyboardFollow1 in
        // program types 0 and 1.
        const int voiceIndex = getParameterIndex (1, k);
        const int programVoiceIndex = getParameterIndex (45, k);
        ASSERT_NE (voiceIndex, programVoiceIndex);

        const ParameterInfo voice = row (voiceIndex);
        const ParameterInfo programVoice = row (programVoiceIndex);
        // The two rows share their identifier and short name, so only the program type passed to
        // getGlobalParameterIndex tells them apart.
        EXPECT_EQ (voice.identifier, programVoice.identifier);
        EXPECT_EQ (voice.shortName, programVoice.shortName);
        EXPECT_EQ (voice.programType, ProgramType::Voice);
        EXPECT_EQ (programVoice.programType, ProgramType::ProgramVoice);

        const juce::String name = getModuleParameterName (ModuleType::KeyboardFollow, k);
        EXPECT_EQ (getGlobalParameterIndex (ProgramType::Voice, ModuleType::KeyboardFollow, 1, name), voiceIndex);
        EXPECT_EQ (getGlobalParameterIndex (ProgramType::ProgramVoice, ModuleType::KeyboardFollow, 1, name), programVoiceIndex);
        ++pairs;
    }

    // One pair for each KeyboardFollow parameter. This matches the 23 identifiers that
    // AggregatesOverAllRows counts twice.
    EXPECT_EQ (pairs, 23);
}

// Sample rows named by the rest of the system, checked apart from the golden file.
struct SampleRow
{
    // Table index of the row to check.
    int index;
    const char* shortName;
    const char* identifier;
    int moduleId;
    int indexInModule;
    int programType;
};

TEST_F (ParameterTable, SampleRows)
{
    // Short names are compared as stored, double blanks included, e.g. "WaveOsc1  Table2" at row
    // 29.
    const SampleRow samples[] = {
        { 0, "Keyb1 Glide1", "KeyboardFollow1/Glide1_Time", 1, 0, 0 },
        { 2, "Keyb1 PitchWheelAmount", "KeyboardFollow1/PitchWheelAmount", 1, 22, 0 },
        { 8, "ADSR2 Attack", "AdsrEnv2/Attack", 3, 0, 0 },
        { 22, "ADSR4 Snap", "AdsrEnv4/Snap", 5, 4, 0 },
        { 29, "WaveOsc1  Table2", "WavetableOscil1/WaveTableIndex2", 7, 1, 0 },
        { 36, "WaveOsc2  Table2", "WavetableOscil2/WaveTableIndex2", 8, 1, 0 },
        { 81, "VPSOsc1  Horizontal", "VPSOscil1/Horizontal", 15, 1, 0 },
        { 95, "VPSOsc4 Fine", "VPSOscil4/FineTune", 18, 3, 0 },
        { 100, "Mixer 1 Ch5 Level", "Mixer1/Ch5Level", 19, 4, 0 },
        { 112, "Overdrive1 Mix", "OverDrive1/InputMix", 22, 0, 0 },
        { 152, "MouthFil2 Mix", "MouthFilter2/InputMix", 32, 0, 0 },
        { 192, "RingMod2 Output", "RingMod2/OutVol", 39, 3, 0 },
        { 196, "Keyb1 Glide1", "KeyboardFollow1/Glide1_Time", 45, 0, 1 },
        { 258, "LFO5 Sync", "LFO5/HostSync", 50, 11, 1 },
        { 259, "Seq1 LoopStart", "Seq1/LoopStart", 51, 0, 1 },
        { 280, "Seq1 Rate", "Seq1/Rate", 51, 22, 1 },
        { 281, "Seq2 LoopStart", "Seq2/LoopStart", 52, 0, 1 },
        { 368, "Seq5 Rate", "Seq5/Rate", 55, 22, 1 },
        { 372, "FxPhaser1Mix", "Phaser1/InputMix", 59, 0, 2 },
        { 422, "FxPanner 1Mix", "Panner1/InputMix", 65, 0, 2 },
        { 436, "FxPhaser2Mix", "Phaser2/InputMix", 70, 0, 2 },
        { 486, "FxPanner 2Mix", "Panner2/InputMix", 76, 0, 2 },
        { 563, "FxTubeDistort3Output", "TubeDistort3/OutputVol", 89, 5, 2 },
        { 564, "Synthesizer1 Global_Detune", "Synthesizer1/GlobalDetune", 92, 3, 3 },
        { 595, "DualFil1  SerialParallel", "DualFilter1/SerialParallel", 30, 6, 0 },
        { 616, "Seq1 Randomize", "Seq1/Randomize", 51, 2, 1 },
        { 628, "Seq5 Randomize", "Seq5/Randomize", 55, 2, 1 },
        { 630, "Seq5 Loop", "Seq5/LoopDirection", 55, 24, 1 },
        { 631, "Noise1 Type", "Noise1/NoiseType", 56, 0, 1 },
        { 632, "Synthesizer1 Voice_Polyphony", "Synthesizer1/VoicePolyphony", 92, 0, 3 },
        { 637, "Synthesizer1 PrestBpm", "Synthesizer1/PresetBpm", 92, 6, 3 },
        { 643, "Arp 1 Mode", "Arpeggiator1/Mode", 93, 9, 3 },
        { 647, "Global Configuration Saved 1 OSCOn", "GlobalConfigurationSaved1/OSCOn", 94, 3, 3 },
        { 648, "Global Configuration Saved 1 AppleRemoteOn", "GlobalConfigurationSaved1/AppleRemoteOn", 94, 4, 3 },
        { 649, "Global_Configuration_UnSaved1 440_On", "GlobalConfigurationUnSaved1/TestTone440On", 95, 0, 3 },
    };

    for (const auto& s : samples)
    {
        const ParameterInfo r = row (s.index);
        // Both sides go through visible so a blank difference is readable in the message.
        EXPECT_EQ (visible (r.shortName.toStdString()), visible (s.shortName)) << s.index;
        EXPECT_EQ (r.identifier, s.identifier) << s.index;
        EXPECT_EQ (r.moduleId, s.moduleId) << s.index;
        EXPECT_EQ (r.indexInModule, s.indexInModule) << s.index;
        EXPECT_EQ (r.programType, s.programType) << s.index;
        // Rows below 575 are visible to the host and the rest are not, e.g. row 564 is visible and
        // row 595 is not.
        EXPECT_EQ (r.hostVisible, s.index < 575 ? 1 : 0) << s.index;
    }
}

TEST_F (ParameterTable, AggregatesOverAllRows)
{
    // Rows are fetched once and reused by every count below.
    const std::vector<ParameterInfo> rows = allRows();

    std::set<std::string> units;
    std::map<int, int> curves;
    std::map<std::string, int> identifiers;
    std::map<std::string, int> shortNames;
    std::map<int, int> rowsPerModule;

    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo& r = rows[size_t (i)];
        // Units are collected as distinct strings, so "" and " ", and "Seconds" and "seconds",
        // count separately.
        units.insert (r.unitLabel.toStdString());
        ++curves[r.curve];
        ++identifiers[r.identifier.toStdString()];
        ++shortNames[r.shortName.toStdString()];
        ++rowsPerModule[r.moduleId];

        EXPECT_EQ (r.extraName, "None") << i;
        EXPECT_EQ (r.hostVisible, i < 575 ? 1 : 0) << i;
        // the OSC server refuses addresses holding any of these
        EXPECT_FALSE (r.identifier.containsAnyOf (" #*,?[]{}")) << i << " " << r.identifier;
        EXPECT_GE (r.numSteps, 1.0f) << i;
    }

    const std::set<std::string> expectedUnits = {
        "", " ", "Amount", "Cents", "Formant", "Freq", "Generic", "Hz", "Level", "N/A", "Num Stages", "Octaves",
        "On/Off", "Seconds", "SemiTones", "Semitones", "Shape", "Step", "Step Num", "Time Div", "Type", "dB", "seconds"
    };
    EXPECT_EQ (units, expectedUnits);

    // The counts sum to 650, one for each row: 441+100+53+18+14+13+9+2.
    const std::map<int, int> expectedCurves = { { 0, 441 }, { 32, 100 }, { 7, 53 }, { 24, 18 }, { 10, 14 }, { 31, 13 }, { 29, 9 }, { 30, 2 } };
    EXPECT_EQ (curves, expectedCurves);

    // Fails for any text held more than twice, and returns how many texts appear exactly twice.
    auto duplicates = [] (const std::map<std::string, int>& counts)
    {
        int twice = 0;
        for (const auto& [text, count] : counts)
        {
            EXPECT_LE (count, 2) << text;
            twice += count == 2 ? 1 : 0;
        }
        return twice;
    };

    EXPECT_EQ (duplicates (identifiers), 23);
    // The 23 KeyboardFollow pairs share short names too. The other ten pairs include "LFO1 Rate"
    // and "LFO5 Shape".
    EXPECT_EQ (duplicates (shortNames), 33);
    EXPECT_EQ (shortNames["LFO1 Rate"], 2);
    EXPECT_EQ (shortNames["LFO5 Shape"], 2);

    // every instance with parameters owns one row per name of its type's list
    for (int id = 0; id < numModuleIds; ++id)
        EXPECT_EQ (rowsPerModule[id], getModuleParameterCount (getModuleTypeOfModuleId (id))) << "module id " << id;
}

TEST_F (ParameterTable, EveryFieldIsOverwritten)
{
    // One record reused for rows 3, 5 and 148, so each check sees whether a later call replaced
    // the earlier value.
    ParameterInfo r;
    ASSERT_EQ (table.getParameterInfo (3, &r), ZEKResult::ok);
    EXPECT_EQ (r.shortName, "ADSR1 Attack");
    EXPECT_EQ (r.unitLabel, "seconds");

    ASSERT_EQ (table.getParameterInfo (5, &r), ZEKResult::ok);
    // A single-blank unit and a leading blank in the display name are stored as they are.
    EXPECT_EQ (r.unitLabel, " ");
    EXPECT_EQ (r.displayName, " Level Sustain");
    EXPECT_EQ (r.shortName, "ADSR1 Sustain");
    EXPECT_EQ (r.curve, 0);
    EXPECT_EQ (r.minimum, 0.0f);
    EXPECT_EQ (r.maximum, 1.0f);

    // empty texts are assigned too
    ASSERT_EQ (table.getParameterInfo (148, &r), ZEKResult::ok);
    // Row 148's empty texts must replace the non-empty ones left over from row 5.
    EXPECT_EQ (r.displayName, "");
    EXPECT_EQ (r.unitLabel, "");
}

TEST_F (ParameterTable, IndexOutsideTheTableLeavesTheRecordUntouched)
{
    // A record holding real values from row 637, so that any write by a rejected call would change
    // it.
    const ParameterInfo before = row (637);

    // -1 and 650 sit just outside 0..649. INT_MAX, INT_MIN and -650 check the extremes of the
    // range test.
    for (int index : { -1, 650, 651, INT_MAX, INT_MIN, -650 })
    {
        // A fresh copy for each index, so one index's write cannot hide another's.
        ParameterInfo r = before;
        EXPECT_EQ (table.getParameterInfo (index, &r), ZEKResult::parameterIndexOutOfRange) << index;

        EXPECT_EQ (r.shortName, before.shortName);
        EXPECT_EQ (r.unitLabel, before.unitLabel);
        EXPECT_EQ (r.displayName, before.displayName);
        EXPECT_EQ (r.identifier, before.identifier);
        EXPECT_EQ (r.extraName, before.extraName);
        EXPECT_EQ (r.curve, before.curve);
        // Floats are compared by bits, so even a write of an equal value with a different sign of
        // zero is caught.
        EXPECT_EQ (floatBits (r.minimum), floatBits (before.minimum));
        EXPECT_EQ (floatBits (r.maximum), floatBits (before.maximum));
        EXPECT_EQ (floatBits (r.defaultValue), floatBits (before.defaultValue));
        EXPECT_EQ (r.hostVisible, before.hostVisible);
        EXPECT_EQ (floatBits (r.numSteps), floatBits (before.numSteps));
        EXPECT_EQ (r.moduleId, before.moduleId);
        EXPECT_EQ (r.indexInModule, before.indexInModule);
        EXPECT_EQ (r.programType, before.programType);
    }

    // A null record is rejected with the same result, even though index 0 itself is valid.
    EXPECT_EQ (table.getParameterInfo (0, nullptr), ZEKResult::parameterIndexOutOfRange);
}

// Filling the store at start-up costs one allocation per non-empty text and nothing else.
TEST_F (ParameterTable, FillingAllocatesOnlyTheRecordTexts)
{
    // The records are built before counting starts, so their own construction is not counted.
    std::vector<ParameterInfo> records (numParameters);
    std::size_t allocations = 0;
    {
        testsupport::ScopedAllocationCount counter;
        for (int i = 0; i < numParameters; ++i)
            table.getParameterInfo (i, &records[size_t (i)]);
        // The count is read inside the scope, so it covers the filling loop only.
        allocations = counter.count();
    }

    std::size_t nonEmptyTexts = 0;
    // Counts every non-empty text among the five text fields of all records. Equality means
    // exactly one allocation per non-empty text and none for empty ones.
    for (const auto& r : records)
        for (const juce::String* text : { &r.shortName, &r.unitLabel, &r.displayName, &r.identifier, &r.extraName })
            nonEmptyTexts += text->isNotEmpty() ? 1 : 0;

    EXPECT_EQ (allocations, nonEmptyTexts);
}

TEST_F (ParameterTable, UsableThroughTheInterface)
{
    std::unique_ptr<ParameterInfoBaseInterface> source (new OrvaneParameterInfo());
    ParameterInfo r;
    // 649 is the last valid index, reached through a base-interface pointer rather than the
    // fixture's table.
    EXPECT_EQ (source->getParameterInfo (649, &r), ZEKResult::ok);
    EXPECT_EQ (r.identifier, "GlobalConfigurationUnSaved1/TestTone440On");
}
} // namespace
} // namespace parameter_table_test
