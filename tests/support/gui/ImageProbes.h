#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Looking at what a component draws: snapshots, pixel probes with a
// per-channel tolerance, and comparison with golden images.
namespace guitest
{
// The component as it paints itself (children included) at scale 1, in ARGB.
// An empty area means the whole component.
juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area = {});

// True when every channel (A, R, G, B) is within `tolerance` of the expected.
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                    int tolerance = 2);

// The largest channel difference between two colours.
int channelDifference (juce::Colour a, juce::Colour b);

// The pixel the renderer makes of `over` filled on an opaque `background`:
// the exact expectation for a probe of a translucent fill, where one alpha
// step apart changes the result by one.
juce::Colour blended (juce::Colour background, juce::Colour over);

// Number of pixels in the area whose colour is within tolerance of `colour`.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);

// How far an image may stray from its golden: a channel may differ by up to
// perChannel, and at most maxDifferingPixels pixels may differ by more
// (anti-aliased edges of text under another FreeType build).
struct GoldenTolerance
{
    int perChannel = 3;
    int maxDifferingPixels = 0;
};

// Compares with tests/gui/golden/<name>.png. On a failure (or a missing
// golden) it writes <name>.actual.png and <name>.diff.png (differing pixels
// red, over a dimmed copy) into the build tree's golden-failures folder and
// names them in the message. Goldens are rewritten only when the variable
// ORVANE_UPDATE_GOLDENS is 1, which scripts/update-goldens.sh sets.
::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::String& name,
                                          GoldenTolerance tolerance = {});

juce::File goldenFolder();
juce::File goldenFailureFolder();
} // namespace guitest

#define expectMatchesGolden(image, ...) EXPECT_TRUE (::guitest::matchesGolden ((image), __VA_ARGS__))
