/*
 * Pins down how the library's module randomiser uses its random source. A scripted source answers
 * floats, directions and integer draws from queues and logs every draw. A fixture builds a library
 * over five wavetable files (or none) and reads and writes module parameters by module id and
 * zero-based position. The tests cover the stored randomise settings, amount zero, how far
 * continuous values may move, which positions each module keeps, how wavetable indexes and LFO
 * wave types step and stay in range, the exact order of draws, and the fallback to the
 * program-wide generator.
 */
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterLayout.h"
#include "tests/presets/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace randomiser_test
{
using namespace librarytest;

namespace
{
// Hands out the numbers it is given, in order (the last one again when they
// run out), and writes down every draw: "f", "b", "i<n>".
class ScriptedSource final : public RandomSource
{
public:
    // Each call logs its kind before taking a value, so tests can compare the whole draw order; an
    // empty float queue answers 0.5.
    float nextFloat() override { draws.push_back ("f"); return take (floats, 0.5f); }
    // With no scripted directions the answer is false, which means upwards.
    bool nextBool() override { draws.push_back ("b"); return take (bools, false); }
    int nextInt (int n) override
    {
        draws.push_back ("i" + std::to_string (n));
        EXPECT_GT (n, 0);
        // The scripted integer is clamped into 0..n-1, so a scripted 15 under nextInt (5) comes
        // back as 4.
        return juce::jlimit (0, n - 1, take (ints, 0));
    }

    // Tests assign whole queues before each randomise; one entry is enough to answer every draw,
    // because the last value is never popped.
    std::deque<float> floats;
    std::deque<bool> bools;   // true: downwards
    std::deque<int> ints;
    std::vector<std::string> draws;

private:
    template <typename T>
    static T take (std::deque<T>& q, T fallback)
    {
        if (q.empty())
            return fallback;
        const T v = q.front();
        // Keeping the final element makes a one-value script repeat, e.g. floats = { 0.9f }
        // answers every float draw with 0.9.
        if (q.size() > 1)
            q.pop_front();
        return v;
    }
};

// Matches the number of table files the fixture creates, so the largest valid wavetable index is
// 4.
constexpr int numWavetables = 5;

// A library over an engine with five wavetables (or none).
struct RandomiserFixture
{
    explicit RandomiserFixture (bool withWavetables = true)
    {
        // Creates empty files "1 Table.wdf" to "5 Table.wdf" in the tables folder; a fixture built
        // with false has no table files at all.
        if (withWavetables)
            for (int i = 1; i <= numWavetables; ++i)
                tables.getFile().getChildFile (juce::String (i) + " Table.wdf").create();
        // The library is built over options naming the tables folder, and the scripted source is
        // set right after, so every randomise draws from it until a test sets nullptr.
        library = std::make_unique<presettest::Library> (root.getFile(), options(), false);
        (*library)->setRandomSource (&source);
    }

    presettest::ProcessorOptions options()
    {
        presettest::ProcessorOptions o;
        o.wavetables = tables.getFile();
        return o;
    }

    // Turns a module id and zero-based parameter position into the engine-wide parameter index the
    // library reads and writes.
    int index (int moduleId, int position) { return getParameterIndex (moduleId, position); }
    float value (int moduleId, int position) { return library->value (index (moduleId, position)); }
    void set (int moduleId, int position, float v) { library->set (index (moduleId, position), v); }
    // Parameter count of the module type behind the id, used as the loop bound in every test.
    int count (int moduleId) { return getModuleParameterCount (getModuleTypeOfModuleId (moduleId)); }

    void setAll (int moduleId, float v)
    {
        for (int p = 0; p < count (moduleId); ++p)
            set (moduleId, p, v);
    }

    // The same flag goes to all four preserve arguments, so a test sees either all flags on or all
    // off.
    void randomise (int moduleId, bool flags, float amount)
    {
        (*library)->randomiseModule (moduleId, flags, flags, flags, flags, amount);
    }

    testsupport::TempFolder root, tables;
    ScriptedSource source;
    std::unique_ptr<presettest::Library> library;
};

// Concatenates the group the given number of times, e.g. repeat ({ "f", "b" }, 2) gives f, b, f,
// b.
std::vector<std::string> repeat (std::initializer_list<std::string> group, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        all.insert (all.end(), group.begin(), group.end());
    return all;
}
} // namespace

// The settings object is owned by the library: four groups, each on, preserving and at 0.1, and
// later calls return the same pointer with edits kept.
TEST (Randomiser, SettingsStartAllOnWithATenthAndStay)
{
    RandomiserFixture f;
    auto* settings = (*f.library)->getRandomiseSettings();
    for (int g = 0; g < 4; ++g)
    {
        EXPECT_TRUE (settings->groupOn[g]);
        EXPECT_TRUE (settings->preserve[g]);
        EXPECT_FLOAT_EQ (settings->amount[g], 0.1f);
    }
    settings->amount[2] = 0.7f;
    EXPECT_EQ ((*f.library)->getRandomiseSettings(), settings);
    EXPECT_FLOAT_EQ ((*f.library)->getRandomiseSettings()->amount[2], 0.7f);
}

TEST (Randomiser, AmountZeroKeepsEveryValue)
{
    RandomiserFixture f;
    juce::Random random (0x12);
    for (const int id : { 7, 11, 15, 2, 19, 46, 51, 20, 59, 60, 29 })
    {
        f.setAll (id, 0.0f);
        for (int p = 0; p < f.count (id); ++p)
            f.set (id, p, random.nextFloat());
        // Gives the two wavetable indexes a fractional step (3.2) and a step below one (0.7), to
        // see what amount zero does to them.
        if (id == 7)
        {
            f.set (id, 0, 3.2f / 8191.0f);
            f.set (id, 1, 0.7f / 8191.0f);
        }
        // LFO wave types at 9.4 steps and at 16, one past the largest.
        if (id == 46)
        {
            f.set (id, 5, 9.4f / 8191.0f);
            f.set (id, 6, 16.0f / 8191.0f);
        }

        std::vector<float> before;
        for (int p = 0; p < f.count (id); ++p)
            before.push_back (f.value (id, p));

        // A large draw and both directions are scripted, yet amount 0 must leave each continuous
        // value exactly as it was.
        f.source.floats = { 0.9f };
        f.source.bools = { true, false };
        f.randomise (id, false, 0.0f);

        for (int p = 0; p < f.count (id); ++p)
        {
            float expected = before[(size_t) p];
            // Index positions are still snapped: value * 8191 rounded to the nearest step and
            // capped at numWavetables - 1, so 3.2 becomes 3 and 0.7 becomes 1.
            if (id == 7 && p <= 1)
                expected = std::min (std::nearbyint (expected * 8191.0f), (float) (numWavetables - 1)) / 8191.0f;
            // Wave types are snapped the same way but capped at 15, so 16 becomes 15 and 9.4
            // becomes 9.
            if (id == 46 && (p == 5 || p == 6))
                expected = std::min (std::nearbyint (expected * 8191.0f), 15.0f) / 8191.0f;
            EXPECT_FLOAT_EQ (f.value (id, p), expected) << "module " << id << " position " << p + 1;
        }
    }
    EXPECT_FLOAT_EQ (f.value (7, 0), 3.0f / 8191.0f);
    EXPECT_FLOAT_EQ (f.value (46, 6), 15.0f / 8191.0f);
}

TEST (Randomiser, ContinuousValuesMoveByAtMostTheAmountWithinRange)
{
    RandomiserFixture f;
    struct Case
    {
        float v, r;
        bool down;
        float expected;
    };
    // Each result is the start plus or minus r times the amount, clamped to 0..1: 0.95 + 0.099 =
    // 1.049 gives 1, 0.95 - 0.099 = 0.851, 0.05 - 0.08 gives 0, and r = 0 leaves 0.5.
    const Case cases[] = {
        { 0.95f, 0.99f, false, 1.0f },   // limited to 1
        { 0.95f, 0.99f, true, 0.95f - 0.099f },
        { 0.95f, 0.5f, false, 1.0f },
        { 0.05f, 0.8f, true, 0.0f },     // limited to 0
        { 0.5f, 0.0f, true, 0.5f },
    };
    for (const auto& c : cases)
    {
        f.setAll (29, c.v);   // the single filter: nothing preserved
        // One float and one direction answer every parameter's draws, so all positions must land
        // on the same expected value.
        f.source.floats = { c.r };
        f.source.bools = { c.down };
        f.randomise (29, true, 0.1f);
        for (int p = 0; p < f.count (29); ++p)
        {
            const float x = f.value (29, p);
            EXPECT_NEAR (x, c.expected, 1.0e-6f) << c.v << " " << c.r;
            // A start of 0.95 at amount 0.1 may not end below 0.85; only starts below 0.85 are
            // exempt.
            EXPECT_TRUE (x >= 0.85f - 1.0e-6f || c.v < 0.85f);
            EXPECT_LE (x, 1.0f);
        }
    }
}

TEST (Randomiser, PreservedParametersByModuleAndFlag)
{
    struct Case
    {
        int moduleId;
        std::set<int> keptWhenOn;    // positions from 1, all four flags true
        std::set<int> keptWhenOff;   // all four flags false
    };
    // Used where every position of the module is kept while the flags are on; numbers past the
    // module's count are never checked.
    const std::set<int> all { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    const Case cases[] = {
        { 7, { 4, 5, 6, 7 }, { 6, 7 } },           // wavetable oscillator
        { 11, { 2, 3, 4, 6 }, { 4, 6 } },          // analog oscillator
        { 15, { 3, 4 }, {} },                      // VPS oscillator
        { 19, all, {} },                           // mixer
        { 20, { 1, 6 }, {} },                      // mouth filter
        { 21, { 1, 4 }, {} },                      // fuzz
        { 23, { 1, 8 }, {} },                      // parametric EQ
        { 25, { 1, 5 }, {} },                      // phaser filter
        { 24, { 1, 6 }, {} },                      // shelving EQ
        { 41, all, {} },                           // VCA
        { 2, { 3 }, {} },                          // envelope
        { 46, { 3 }, {} },                         // LFO
        { 59, { 1, 9 }, {} },                      // phaser
        { 60, { 1, 7 }, {} },                      // reverb
        { 62, { 1, 8 }, {} },                      // double echo
        { 64, { 1, 9 }, {} },                      // chorus
        { 66, { 5 }, {} },                         // bucket delay
        { 67, { 6 }, {} },                         // tube distortion
        { 29, {}, {} },                            // single filter
        { 51, {}, {} },                            // sequencer
    };

    RandomiserFixture f;
    for (const auto& c : cases)
        for (const bool flags : { true, false })
        {
            // From 0.5, an upward draw of 0.5 at amount 0.2 moves a continuous value to 0.6, and
            // an integer draw of 1 shifts stepped values, so any position still at exactly 0.5 was
            // kept.
            f.setAll (c.moduleId, 0.5f);
            f.source.floats = { 0.5f };
            f.source.bools = { false };
            f.source.ints = { 1 };
            f.randomise (c.moduleId, flags, 0.2f);

            const auto& kept = flags ? c.keptWhenOn : c.keptWhenOff;
            for (int p = 0; p < f.count (c.moduleId); ++p)
            {
                // Kept positions must read back exactly 0.5, and every other position must differ
                // from it.
                const bool changed = f.value (c.moduleId, p) != 0.5f;
                EXPECT_EQ (changed, kept.count (p + 1) == 0)
                    << "module " << c.moduleId << " " << getModuleParameterNameText (getModuleTypeOfModuleId (c.moduleId), p)
                    << (flags ? " flags on" : " flags off");
            }
        }
}

TEST (Randomiser, WavetableIndexesStayInsideTheTables)
{
    RandomiserFixture f;
    struct Case
    {
        float step;   // present index
        bool down;
        int drawn;
        float amount;
        float expectedStep;
    };
    // The step moves by drawn times amount, rounded half to even, in the scripted direction, then
    // clamps to 0..4: 2 + 1 = 3, 3 - 2 = 1, 0.5 rounds to 0 so 2 stays, 1.5 rounds to 2 so 2
    // becomes 4.
    const Case cases[] = {
        { 0.0f, true, 3, 1.0f, 0.0f },      // below the first: the first
        { 4.0f, false, 4, 1.0f, 4.0f },     // past the last: the last (W - 1)
        { 2.0f, false, 1, 1.0f, 3.0f },
        { 3.0f, true, 2, 1.0f, 1.0f },
        { 2.0f, false, 1, 0.5f, 2.0f },     // 0.5 is a tie: to even, 0
        { 2.0f, false, 3, 0.5f, 4.0f },     // 1.5 to even, 2
    };
    for (const auto& c : cases)
    {
        f.setAll (7, 0.5f);
        // Only the first index is set to a whole step; the second index and all other positions
        // stay at 0.5.
        f.set (7, 0, c.step / 8191.0f);
        f.source.floats = { 0.3f };
        f.source.bools = { c.down };
        f.source.ints = { c.drawn };
        f.randomise (7, true, c.amount);
        // Read back as a step count by multiplying by 8191.
        EXPECT_FLOAT_EQ (f.value (7, 0) * 8191.0f, c.expectedStep) << c.step << " " << c.drawn << " " << c.amount;
    }
}

TEST (Randomiser, WithoutWavetablesTheIndexesAreLeftAlone)
{
    // false: no table files, so the library has no wavetables to index.
    RandomiserFixture f (false);
    f.setAll (7, 0.5f);
    f.set (7, 0, 2.0f / 8191.0f);
    f.set (7, 1, 7.0f / 8191.0f);
    f.randomise (7, true, 1.0f);
    EXPECT_FLOAT_EQ (f.value (7, 0), 2.0f / 8191.0f);
    EXPECT_FLOAT_EQ (f.value (7, 1), 7.0f / 8191.0f);
    EXPECT_NE (f.value (7, 2), 0.5f);   // the table fader moves
    // Seven float and direction pairs with no i5 draw: the two index positions still take their
    // pair but never draw a step.
    EXPECT_EQ (f.source.draws, repeat ({ "f", "b" }, 7));
}

TEST (Randomiser, LfoWaveTypesNeverPassFifteen)
{
    RandomiserFixture f;
    // Starts at the bottom, at the very top (1.0, far past 15 steps), and at steps 14 and 15, in
    // both directions, with the largest draw nextInt (16) allows.
    for (const float start : { 0.0f, 1.0f, 14.0f / 8191.0f, 15.0f / 8191.0f })
        for (const bool down : { false, true })
        {
            f.setAll (46, start);
            f.source.bools = { down };
            f.source.ints = { 15 };
            f.randomise (46, true, 1.0f);
            for (const int p : { 5, 6 })
            {
                const float step = f.value (46, p) * 8191.0f;
                EXPECT_GE (step, 0.0f);
                EXPECT_LE (step, 15.0f + 1.0e-3f) << start;
                // Every result must be a whole step.
                EXPECT_FLOAT_EQ (step, std::nearbyint (step));
            }
        }
}

TEST (Randomiser, TheDrawSequenceIsPinned)
{
    RandomiserFixture f;

    // Kept parameters draw too: two draws per parameter, plus the step draw
    // of each index and wave type.
    f.randomise (2, true, 0.3f);
    // Envelope with flags on: five parameters, each an f and a b, kept ones included.
    EXPECT_EQ (f.source.draws, repeat ({ "f", "b" }, 5));

    f.source.draws.clear();
    f.randomise (7, true, 0.3f);
    // Wavetable oscillator: its two indexes come first, each drawing f, b and then nextInt (5),
    // one value per table, followed by five plain pairs.
    std::vector<std::string> expected { "f", "b", "i5", "f", "b", "i5" };
    const auto rest = repeat ({ "f", "b" }, 5);
    expected.insert (expected.end(), rest.begin(), rest.end());
    EXPECT_EQ (f.source.draws, expected);

    f.source.draws.clear();
    f.randomise (46, false, 0.3f);
    expected = repeat ({ "f", "b" }, 5);
    // LFO with flags off: positions 5 and 6 are the wave types, each drawing nextInt (16) for
    // steps 0..15, with five plain pairs before and after them.
    for (int i = 0; i < 2; ++i)
        for (const char* d : { "f", "b", "i16" })
            expected.push_back (d);
    const auto tail = repeat ({ "f", "b" }, 5);
    expected.insert (expected.end(), tail.begin(), tail.end());
    EXPECT_EQ (f.source.draws, expected);

    // A module without parameters, or no module: no draw, no change.
    f.source.draws.clear();
    // Capture of the whole library state, to compare after the calls that must do nothing.
    const auto before = presettest::capture (*f.library);
    f.randomise (0, false, 1.0f);
    f.randomise (-1, false, 1.0f);
    f.randomise (96, false, 1.0f);
    EXPECT_TRUE (f.source.draws.empty());
    EXPECT_TRUE (presettest::capture (*f.library) == before);
}

TEST (Randomiser, TheSystemGeneratorIsTheDefault)
{
    RandomiserFixture f;
    (*f.library)->setRandomSource (nullptr);
    // With the scripted source removed the program-wide generator decides, so only the bounds are
    // checked: 0.5 plus or minus the amount 0.2.
    f.setAll (29, 0.5f);
    f.randomise (29, true, 0.2f);
    for (int p = 0; p < f.count (29); ++p)
    {
        EXPECT_GE (f.value (29, p), 0.3f - 1.0e-6f);
        EXPECT_LE (f.value (29, p), 0.7f + 1.0e-6f);
    }
}
} // namespace randomiser_test
