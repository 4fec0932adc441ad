/*
 * Checks the colour palette against a table written out separately and checks the lookups built on
 * it. These are the ARGB value of every entry, the index behind each named entry, the rules the
 * palette keeps (two text entries equal, entries 0 to 22 all different, every entry opaque,
 * out-of-range indices giving opaque black) and the per-slot colour table. It also checks how a
 * modulation source's module and pin choose a colour, and that every module index table entry
 * names a slot in range, with whole spans of modules sharing one slot.
 */
#include "gui/framework/ZEKPalette.h"

#include <gtest/gtest.h>

#include <set>

namespace palette_test
{
namespace
{
// The whole palette in order, written out independently of the header.
constexpr std::uint32_t expectedPalette[] {
    0xFFFF3008, 0xFFFA0043, 0xFFFF9900, 0xFF2AFEB1, 0xFF0053F2, 0xFFFC56D7, 0xFFF74E41, 0xFF0A1741,
    0xFF0A2241, 0xFF0AEA41, 0xFF40EA41, 0xFF7AFD00, 0xFF9719CC, 0xFF00B6E5, 0xFF20BF2A, 0xFFFD89CE,
    0xFFB4B4B4, 0xFF168F93, 0xFF0649D1, 0xFF002364, 0xFFC4EA41, 0xFFC8EA41, 0xFF2DEAA5, 0xFF222222,
    0xFF101010, 0xFF0A0A0A, 0xFF1E1E1E, 0xFF242424, 0xFFC8C8C8, 0xFF5F5F5F, 0xFF262626, 0xFFCDA700,
    0xFF282828, 0xFF303030, 0xFFFED114, 0xFF0000FF, 0xFF00FF00, 0xFFDADADA, 0xFFC8C8C8, 0xFF9D9D9D,
    0xFFBEBEBE, 0xFF787878
};
}

TEST (Palette, AllEntriesByIndexAndName)
{
    // ASSERT rather than EXPECT, so the loop below never reads past the 42 entries of
    // expectedPalette if the palette size changes.
    ASSERT_EQ (ZEKPalette::numEntries, 42);
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ (ZEKPalette::colour (i).getARGB(), expectedPalette[i]) << "entry " << i;

    // A sample of named entries with the index each must have, so the Entry enum and the colour
    // table cannot drift apart unnoticed.
    const struct { ZEKPalette::Entry name; int index; } names[] {
        { ZEKPalette::sourceSpare, 0 }, { ZEKPalette::slotKeyboardFollow, 16 }, { ZEKPalette::keyboardFollowOut4, 19 },
        { ZEKPalette::slotMasterFx3, 22 }, { ZEKPalette::buttonBackground, 23 }, { ZEKPalette::controlBackground, 26 },
        { ZEKPalette::text, 28 }, { ZEKPalette::accent, 34 }, { ZEKPalette::labelText, 38 },
        { ZEKPalette::idleText, 40 }, { ZEKPalette::mutedGrey, 41 },
    };
    for (const auto& n : names)
        EXPECT_EQ ((int) n.name, n.index);
}

TEST (Palette, TextEntriesAreEqualAndSlotColoursDistinct)
{
    // Index 28 (text) and index 38 (labelText) must hold the same value, 0xFFC8C8C8 in
    // expectedPalette.
    EXPECT_EQ (ZEKPalette::argb[28], ZEKPalette::argb[38]);
    // The set drops duplicates, so a size of 23 means entries 0 to 22 (up to slotMasterFx3) are
    // pairwise different.
    std::set<std::uint32_t> slots (ZEKPalette::argb.begin(), ZEKPalette::argb.begin() + 23);
    EXPECT_EQ (slots.size(), 23u);
    // A top byte of 0xFF means fully opaque, for every entry.
    for (auto v : ZEKPalette::argb)
        EXPECT_EQ (v >> 24, 0xFFu);
    // Indices just outside 0..41 on both sides give opaque black instead of a value from outside
    // the table.
    EXPECT_EQ (ZEKPalette::colour (-1).getARGB(), 0xFF000000u);
    EXPECT_EQ (ZEKPalette::colour (42).getARGB(), 0xFF000000u);
}

TEST (Palette, SlotColoursTakeTheMasterEffectEntriesFromTwentyOn)
{
    // Maps each of the 22 slots to the palette entry it must reuse, with -1 meaning opaque black.
    // Slots 17 to 19 take entries 20 to 22 and skip entries 17 to 19, so slot 17 gives 0xFFC4EA41.
    // Slots 0, 20 and 21 are black.
    const int paletteIndexOfSlot[22] { -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, -1, -1 };
    for (int slot = 0; slot < 22; ++slot)
    {
        const auto expected = paletteIndexOfSlot[slot] < 0 ? 0xFF000000u : expectedPalette[paletteIndexOfSlot[slot]];
        EXPECT_EQ (SlotColourTable[(size_t) slot], expected) << "slot " << slot;
    }
    // The four output colours reuse entries 17, 16, 18 and 19, in that order.
    EXPECT_EQ (KeyboardFollowOutputColours[0], 0xFF168F93u);
    EXPECT_EQ (KeyboardFollowOutputColours[1], 0xFFB4B4B4u);
    EXPECT_EQ (KeyboardFollowOutputColours[2], 0xFF0649D1u);
    EXPECT_EQ (KeyboardFollowOutputColours[3], 0xFF002364u);
}

// One modulation source case: name becomes the test name, module and pin are the inputs, expected
// is the ARGB result.
struct SourceCase
{
    const char* name;
    int module, pin;
    std::uint32_t expected;
};

class ModulationSourceColour : public ::testing::TestWithParam<SourceCase> {};

TEST_P (ModulationSourceColour, ComesFromTheSlotOrTheKeyboardFollowOutput)
{
    EXPECT_EQ (getModulationSourceColour (GetParam().module, GetParam().pin).getARGB(), GetParam().expected);
}

// Modules 1 and 45 choose by pin: pins 1, 3 and 4 give output colours 0, 2 and 3, and pins 0, 2, 5
// and -1 give 0xFFB4B4B4. Other modules go through their slot. Module 70 lies in the 70..79 span,
// so it gets slot 18, entry 21, 0xFFC8EA41. Module 90 gets slot 19, entry 22, 0xFF2DEAA5.
INSTANTIATE_TEST_SUITE_P (Sources, ModulationSourceColour, ::testing::Values (
    SourceCase { "keyb_out0", 1, 0, 0xFFB4B4B4 },
    SourceCase { "keyb_out1", 1, 1, 0xFF168F93 },
    SourceCase { "keyb_out2", 1, 2, 0xFFB4B4B4 },
    SourceCase { "keyb_out3", 1, 3, 0xFF0649D1 },
    SourceCase { "keyb_out4", 1, 4, 0xFF002364 },
    SourceCase { "keyb_out5", 1, 5, 0xFFB4B4B4 },
    SourceCase { "keyb_negative_pin", 1, -1, 0xFFB4B4B4 },
    SourceCase { "program_keyb_out0", 45, 0, 0xFFB4B4B4 },
    SourceCase { "program_keyb_out1", 45, 1, 0xFF168F93 },
    SourceCase { "program_keyb_out3", 45, 3, 0xFF0649D1 },
    SourceCase { "program_keyb_out4", 45, 4, 0xFF002364 },
    SourceCase { "program_keyb_out5", 45, 5, 0xFFB4B4B4 },
    SourceCase { "input_bus", 0, 0, 0xFF000000 },
    SourceCase { "vca", 41, 0, 0xFF000000 },
    SourceCase { "arpeggiator", 93, 0, 0xFF000000 },
    SourceCase { "master_set2_first", 70, 0, 0xFFC8EA41 },
    SourceCase { "master_set2_last", 79, 0, 0xFFC8EA41 },
    SourceCase { "master_set1", 59, 0, 0xFFC4EA41 },
    SourceCase { "master_set3", 90, 0, 0xFF2DEAA5 },
    SourceCase { "envelope1", 2, 0, 0xFF7AFD00 },
    SourceCase { "lfo1", 46, 0, 0xFF7AFD00 },
    SourceCase { "lfo4", 48, 0, 0xFF00B6E5 },
    SourceCase { "lfo4_slot14", 49, 0, 0xFF20BF2A },
    SourceCase { "sequencer5", 55, 0, 0xFFFD89CE },
    SourceCase { "analog_osc4", 14, 0, 0xFF0053F2 },
    SourceCase { "noise", 56, 0, 0xFFFC56D7 },
    SourceCase { "feedback", 42, 0, 0xFFF74E41 },
    SourceCase { "unknown_negative", -1, 0, 0xFF000000 },
    SourceCase { "unknown_96", 96, 0, 0xFF000000 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ModuleColourIndexTable, EveryModuleHasASlotInRange)
{
    // Every entry must be a valid index into the 22-entry SlotColourTable, so 0 to 21.
    for (size_t i = 0; i < ModuleColourIndex.size(); ++i)
    {
        EXPECT_GE (ModuleColourIndex[i], 0) << i;
        EXPECT_LE (ModuleColourIndex[i], 21) << i;
    }
    // Ranges of module numbers, both ends included, that must share one slot, such as modules 20
    // to 28 all on slot 8.
    const struct { int first, last, slot; } spans[] {
        { 20, 28, 8 }, { 29, 31, 10 }, { 32, 40, 9 }, { 59, 68, 17 }, { 70, 79, 18 }, { 81, 90, 19 },
    };
    for (const auto& s : spans)
        for (int m = s.first; m <= s.last; ++m)
            EXPECT_EQ (ModuleColourIndex[(size_t) m], s.slot) << m;
    // These modules sit on slot 0, which SlotColourTable holds as opaque black.
    for (int m : { 0, 43, 44, 57, 58, 69, 80, 91, 92, 94, 95 })
        EXPECT_EQ (ModuleColourIndex[(size_t) m], 0) << m;
}
} // namespace palette_test
