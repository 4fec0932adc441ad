// One fixed-state panel per widget family (the gallery's widget panels),
// compared with its reviewed golden.

#include "tests/gui/framework/gallery/WidgetGallery.h"
#include "tests/support/gui/ImageProbes.h"

#include <gtest/gtest.h>

namespace widget_gallery_test
{
namespace
{
// One tolerance shared by every golden comparison in this suite.
constexpr guitest::GoldenTolerance tolerance { 3, 12 };

class WidgetGallery : public ::testing::TestWithParam<int> {};

TEST_P (WidgetGallery, MatchesItsGolden)
{
    // A fresh GalleryEditor for each panel, so no state carries over between families.
    gallery::GalleryEditor editor;
    auto panel = gallery::makeWidgetPanel (GetParam(), editor);
    ASSERT_NE (panel, nullptr);
    expectMatchesGolden (guitest::snapshot (*panel), gallery::widgetPanelName (GetParam()), tolerance);
}

// One test per panel index from 0 up to numWidgetPanels - 1, named by widgetPanelName.
INSTANTIATE_TEST_SUITE_P (Families, WidgetGallery, ::testing::Range (0, gallery::numWidgetPanels),
                          [] (const auto& info) { return std::string (gallery::widgetPanelName (info.param)); });

TEST (WidgetGalleryContent, StacksTheFivePanels)
{
    gallery::WidgetGalleryContent content;
    // Exactly one child per panel, stacked to a height above 400.
    EXPECT_EQ (content.getNumChildComponents(), gallery::numWidgetPanels);
    EXPECT_GT (content.getHeight(), 400);
}
} // namespace
} // namespace widget_gallery_test
