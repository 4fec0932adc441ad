// The module area: where its sixteen slots sit and where its own background
// shows.

#include "gui/editor/OrvaneMainPanel.h"
#include "gui/editor/OrvaneTopPanel.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

using editortest::ProductEditorFixture;

TEST_F (ProductEditorFixture, ModuleAreaSlotsSitInThreeColumns)
{
    start();
    const struct
    {
        int slotId;
        juce::Rectangle<int> bounds;
    } rows[] = {
        { 1, { 7, 0, 320, 100 } },     { 2, { 7, 102, 320, 100 } },   { 3, { 7, 204, 320, 100 } },
        { 4, { 7, 306, 320, 100 } },   { 5, { 7, 408, 320, 100 } },   { 6, { 7, 510, 320, 100 } },
        { 7, { 329, 0, 351, 100 } },   { 8, { 329, 102, 351, 100 } }, { 10, { 329, 204, 351, 202 } },
        { 9, { 329, 408, 351, 100 } }, { 20, { 329, 510, 351, 100 } }, { 11, { 682, 0, 380, 120 } },
        { 12, { 682, 122, 380, 120 } }, { 13, { 682, 244, 380, 120 } }, { 14, { 682, 366, 380, 120 } },
        { 15, { 682, 488, 380, 122 } },
    };

    auto& top = mainPanel().getTopPanel();
    ASSERT_EQ (top.getNumChildComponents(), 16);
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (rows[i].slotId);
        EXPECT_EQ (moduleAreaPlacements[i].slotId, rows[i].slotId);
        EXPECT_EQ (top.getSlots()[i]->getBounds(), rows[i].bounds);
        EXPECT_EQ (top.getChildComponent ((int) i), top.getSlots()[i]);
        EXPECT_TRUE (top.getSlots()[i]->isVisible());
    }
}

TEST_F (ProductEditorFixture, ModuleAreaBackgroundShowsOnlyAroundTheSlots)
{
    start();
    auto& top = mainPanel().getTopPanel();
    const auto image = guitest::snapshot (top);
    const juce::Colour background (0xFF0A0A0A);

    // The column gaps and the margins, from top to bottom.
    for (int x : { 0, 3, 6, 327, 328, 680, 681, 1062, 1065, 1068 })
        for (int y : { 5, 150, 300, 450, 605 })
            EXPECT_TRUE (guitest::pixelIs (image, x, y, background, 1)) << x << ", " << y;

    // The row gaps of the left column.
    for (int y : { 100, 101, 202, 203 })
        EXPECT_TRUE (guitest::pixelIs (image, 100, y, background, 1)) << y;

    // Nowhere under a slot.
    for (auto* slot : top.getSlots())
    {
        const auto area = slot->getBounds().reduced (2);
        EXPECT_EQ (guitest::countPixels (image, area, background, 1), 0) << slot->getName();
    }
}
