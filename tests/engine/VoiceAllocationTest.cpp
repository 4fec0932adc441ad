// The mono note stack on its own: which entry a released key takes away and
// what the voice manager reads from the newest end.

#include "engine/VoiceAllocation.h"

#include <gtest/gtest.h>

#include <vector>

namespace voice_allocation_test
{
namespace
{
std::vector<int> contents (const MonoNoteStack& stack)
{
    std::vector<int> notes;
    for (int i = 0; i < stack.getSize(); ++i)
        notes.push_back (stack.getNote (i));
    return notes;
}
} // namespace

TEST (MonoNoteStack, AReleaseTakesTheOldestEntryOfItsKeyAndAnUnheldKeyChangesNothing)
{
    struct Row
    {
        const char* name;
        std::vector<int> pushed;
        int removed;
        std::vector<int> left;
        bool stillHeld;
    };
    const Row rows[] = {
        { "newest", { 60, 64, 67 }, 67, { 60, 64 }, false },
        { "middle", { 60, 64, 67 }, 64, { 60, 67 }, false },
        { "held twice", { 60, 64, 60, 67 }, 60, { 64, 60, 67 }, true },
        { "not held", { 60, 64 }, 72, { 60, 64 }, false },
        { "empty", {}, 60, {}, false },
    };
    for (const auto& row : rows)
    {
        MonoNoteStack stack;
        for (int note : row.pushed)
            stack.push (note);
        stack.remove (row.removed);
        EXPECT_EQ (contents (stack), row.left) << row.name;
        EXPECT_EQ (stack.contains (row.removed), row.stillHeld) << row.name;
    }
}

TEST (MonoNoteStack, ReadsFromTheNewestEndAndOutsideGiveMinusOne)
{
    MonoNoteStack stack;
    EXPECT_EQ (stack.getFromNewest (0), -1);
    stack.push (48);
    stack.push (52);
    EXPECT_EQ (stack.getFromNewest (0), 52);
    EXPECT_EQ (stack.getFromNewest (1), 48);
    EXPECT_EQ (stack.getFromNewest (2), -1);
    EXPECT_EQ (stack.getNote (-1), -1);
    EXPECT_EQ (stack.getNote (2), -1);

    // A full stack ignores further keys; the newest stays the last one it took.
    for (int i = 0; i < MonoNoteStack::capacity; ++i)
        stack.push (i % 128);
    EXPECT_EQ (stack.getSize(), MonoNoteStack::capacity);
    EXPECT_EQ (stack.getFromNewest (0), (MonoNoteStack::capacity - 3) % 128);

    stack.clear();
    EXPECT_EQ (stack.getSize(), 0);
    EXPECT_FALSE (stack.contains (48));
}
} // namespace voice_allocation_test
