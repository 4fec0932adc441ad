/*
 * Checks the embedded resources in BinaryData. The fonts must be the right faces, each image must
 * decode at its size, and the knob strips' frames must have the expected alphas and arc geometry.
 * The arc must sit on the knob base's ring, the up arrow must mirror the down arrow, and the logo
 * must use exactly two colours. Running the image generator twice must give identical bytes equal
 * to what is embedded. summarise is the core helper: it scans one 75-pixel frame of a vertical
 * strip and splits the visible pixels into the opaque mark and the half-transparent arc, measuring
 * angles clockwise from straight up.
 */
#include "tests/support/TempFolder.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace resources_test
{
using namespace juce;

namespace
{
// Each knob strip stacks 128 square frames of 75 pixels vertically, 75 × 128 = 9600 rows, which
// matches the heights checked below.
constexpr int frameSize = 75;
constexpr int numFrames = 128;

// Decodes image data held in memory; the result is an invalid Image when the bytes do not decode.
Image decode (const char* data, int size) { return ImageFileFormat::loadFrom (data, (size_t) size); }

Image unipolarStrip() { return decode (BinaryData::knobStripUnipolar_png, BinaryData::knobStripUnipolar_pngSize); }
Image bipolarStrip() { return decode (BinaryData::knobStripBipolar_png, BinaryData::knobStripBipolar_pngSize); }

// Alpha values present in one frame, and where the full-alpha mark lies.
struct FrameSummary
{
    // Every non-zero alpha seen in the frame.
    std::set<int> alphas;
    // Count of visible pixels that are not fully opaque.
    int arcPixels = 0;
    Point<float> markCentre;     // relative to the frame centre
    // Starting values lie outside the -π..π range of atan2, so the first arc pixel sets both ends;
    // a frame with no arc keeps them.
    float arcMinAngle = 10.0f;   // clockwise from 12 o'clock
    float arcMaxAngle = -10.0f;
    bool firstRowEmpty = true, lastRowEmpty = true;
};

// Frame f occupies strip rows f × 75 to f × 75 + 74, and coordinates are taken at pixel centres
// relative to the frame centre at 37.5.
FrameSummary summarise (const Image& strip, int frame)
{
    FrameSummary s;
    const Image::BitmapData data (strip, Image::BitmapData::readOnly);
    int markCount = 0;
    const float c = 0.5f * frameSize;
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
        {
            const int a = data.getPixelColour (x, frame * frameSize + y).getAlpha();
            if (a == 0)
                continue;
            s.alphas.insert (a);
            if (y == 0) s.firstRowEmpty = false;
            if (y == frameSize - 1) s.lastRowEmpty = false;
            // The +0.5 moves to the pixel's centre, so column 37 gives dx = 0.
            const float dx = (float) x + 0.5f - c, dy = (float) y + 0.5f - c;
            if (a == 255)
            {
                s.markCentre += { dx, dy };
                ++markCount;
            }
            else
            {
                ++s.arcPixels;
                // atan2(dx, -dy) measures clockwise from 12 o'clock because y grows downward: a
                // pixel straight above gives 0, one straight right gives π/2.
                const float angle = std::atan2 (dx, -dy);
                s.arcMinAngle = jmin (s.arcMinAngle, angle);
                s.arcMaxAngle = jmax (s.arcMaxAngle, angle);
            }
        }
    // Guards the division when the frame has no opaque pixel.
    if (markCount > 0)
        s.markCentre /= (float) markCount;
    return s;
}

float angleOf (Point<float> p) { return std::atan2 (p.x, -p.y); }

// 0.75π is 135°, so the knob's travel runs from -135° (lower left) to +135° (lower right).
constexpr float sweep = 0.75f * MathConstants<float>::pi;
}

TEST (Resources, FontsAreTheCabinFaces)
{
    const struct { const char* data; int size; const char* style; } fonts[] {
        { BinaryData::fontBook_otf, BinaryData::fontBook_otfSize, "Regular" },
        { BinaryData::fontMedium_otf, BinaryData::fontMedium_otfSize, "Medium" },
        { BinaryData::fontBold_otf, BinaryData::fontBold_otfSize, "Bold" },
    };
    for (const auto& f : fonts)
    {
        SCOPED_TRACE (f.style);
        ASSERT_GT (f.size, 4);
        // OpenType fonts with CFF outlines begin with the tag "OTTO".
        EXPECT_EQ (String (f.data, 4), "OTTO");
        auto typeface = Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Cabin");
        EXPECT_EQ (typeface->getStyle(), f.style);
    }
}

TEST (Resources, ImagesDecodeAtTheirSizes)
{
    const struct { const char* name; const char* data; int size; int w, h; } images[] {
        { "knobStripUnipolar", BinaryData::knobStripUnipolar_png, BinaryData::knobStripUnipolar_pngSize, 75, 9600 },
        { "knobStripBipolar", BinaryData::knobStripBipolar_png, BinaryData::knobStripBipolar_pngSize, 75, 9600 },
        { "knobBase", BinaryData::knobBase_png, BinaryData::knobBase_pngSize, 84, 84 },
        { "arrowDown", BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize, 25, 16 },
        { "arrowUp", BinaryData::arrowUp_png, BinaryData::arrowUp_pngSize, 25, 16 },
        { "meterBackground", BinaryData::meterBackground_png, BinaryData::meterBackground_pngSize, 50, 8 },
    };
    for (const auto& i : images)
    {
        SCOPED_TRACE (i.name);
        const auto image = decode (i.data, i.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), i.w);
        EXPECT_EQ (image.getHeight(), i.h);
    }
}

// Rows 0 and 74 of each frame stay empty, and only the two alphas appear: a
// later frame-row decision can then never show a neighbour's edge.
TEST (Resources, EveryKnobFrameHasEmptyEdgeRowsAndTwoAlphas)
{
    // Both strips, every frame. The check on 255 only asks that the alpha 255 is present in the
    // set.
    for (const auto& strip : { unipolarStrip(), bipolarStrip() })
        for (int f = 0; f < numFrames; ++f)
        {
            SCOPED_TRACE (f);
            const auto s = summarise (strip, f);
            EXPECT_TRUE (s.firstRowEmpty);
            EXPECT_TRUE (s.lastRowEmpty);
            for (int a : s.alphas)
                EXPECT_TRUE (a == 127 || a == 255) << a;
            EXPECT_TRUE (s.alphas.count (255) == 1); // the mark is always there
        }
}

TEST (Resources, UnipolarArcGrowsClockwiseFromTheLowerLeft)
{
    const auto strip = unipolarStrip();

    const auto first = summarise (strip, 0);
    // Frame 0 has no arc at all, only the mark at the start of the travel.
    EXPECT_EQ (first.arcPixels, 0);
    EXPECT_NEAR (angleOf (first.markCentre), -sweep, 0.05f); // lower left

    const auto last = summarise (strip, numFrames - 1);
    EXPECT_NEAR (angleOf (last.markCentre), sweep, 0.05f);   // lower right
    // the arc's far end lies under the mark
    EXPECT_NEAR (last.arcMinAngle, -sweep, 0.05f);
    EXPECT_NEAR (last.arcMaxAngle, sweep, 0.1f);

    int previous = -1;
    // Every 16th frame (0, 16, …, 112): the arc's pixel count must never shrink.
    for (int f = 0; f < numFrames; f += 16)
    {
        const auto s = summarise (strip, f);
        EXPECT_GE (s.arcPixels, previous) << f;
        previous = s.arcPixels;
    }
}

TEST (Resources, BipolarArcStartsAtTheTop)
{
    const auto strip = bipolarStrip();
    // Frames 63 and 64 are the middle two of 128; both have no arc and the mark straight up.
    for (int f : { 63, 64 })
    {
        const auto s = summarise (strip, f);
        EXPECT_EQ (s.arcPixels, 0) << f;
        EXPECT_NEAR (angleOf (s.markCentre), 0.0f, 0.05f) << f;
    }

    // Frame 0's arc runs from the top down to -sweep, and the last frame's arc runs from the top
    // to +sweep.
    const auto low = summarise (strip, 0);
    // the arc's moving end lies under the mark
    EXPECT_NEAR (low.arcMinAngle, -sweep, 0.1f);
    EXPECT_NEAR (low.arcMaxAngle, 0.0f, 0.05f);
    const auto high = summarise (strip, numFrames - 1);
    EXPECT_NEAR (high.arcMinAngle, 0.0f, 0.05f);
    EXPECT_NEAR (high.arcMaxAngle, sweep, 0.1f);
}

// Scaled to the same knob size, the strip's arc lies on the base's ring.
TEST (Resources, ArcLiesOnTheBaseRing)
{
    // The last frame alone: strip rows 127 × 75 = 9525 to 9599.
    const auto strip = unipolarStrip().getClippedImage ({ 0, (numFrames - 1) * frameSize, frameSize, frameSize });
    const auto base = decode (BinaryData::knobBase_png, BinaryData::knobBase_pngSize);

    // Walks the upper half of the middle column and keeps the nearest and farthest distance from
    // the centre among pixels whose alpha lies in range. Distances are divided by the width, so
    // the 75-pixel strip and the 84-pixel base compare as fractions. The range starts inverted so
    // the first hit sets both ends.
    auto ringRadii = [] (const Image& img, int alphaLo, int alphaHi)
    {
        Range<float> r (1.0e9f, -1.0e9f);
        const float c = 0.5f * (float) img.getWidth();
        for (int y = 0; y < img.getHeight(); ++y)
        {
            const int a = img.getPixelAt (img.getWidth() / 2, y).getAlpha();
            if (a >= alphaLo && a <= alphaHi && y < img.getHeight() / 2)
            {
                const float d = std::abs ((float) y + 0.5f - c) / (float) img.getWidth();
                r = Range<float> (jmin (r.getStart(), d), jmax (r.getEnd(), d));
            }
        }
        return r;
    };
    const auto arc = ringRadii (strip, 127, 127);
    // Arc pixels are exactly alpha 127; the base's ring is taken as alpha 1 to 60.
    const auto ring = ringRadii (base, 1, 60);
    // 0.015 of the width is about one pixel at 75.
    EXPECT_NEAR (arc.getStart(), ring.getStart(), 0.015f);
    EXPECT_NEAR (arc.getEnd(), ring.getEnd(), 0.015f);
}

TEST (Resources, ArrowUpIsArrowDownMirrored)
{
    const auto down = decode (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
    const auto up = decode (BinaryData::arrowUp_png, BinaryData::arrowUp_pngSize);
    ASSERT_EQ (up.getBounds(), down.getBounds());
    int opaque = 0;
    for (int y = 0; y < down.getHeight(); ++y)
        for (int x = 0; x < down.getWidth(); ++x)
        {
            const auto d = down.getPixelAt (x, y);
            // Row y of the down arrow must equal row 15 - y of the up arrow (height 16), for every
            // pixel.
            EXPECT_EQ (up.getPixelAt (x, down.getHeight() - 1 - y).getARGB(), d.getARGB()) << x << "," << y;
            if (d.getAlpha() == 255)
            {
                ++opaque;
                // The bitwise AND of the three channels is 255 only when all three are 255.
                EXPECT_EQ (d.getRed() & d.getGreen() & d.getBlue(), 255); // white
            }
        }
    EXPECT_GT (opaque, 20);
    // A chevron pointing down: the middle column is lit lower than the ends.
    auto lowestLit = [&] (int x) { int l = -1; for (int y = 0; y < 16; ++y) if (down.getPixelAt (x, y).getAlpha() > 128) l = y; return l; };
    // Column 12 is the middle of the 25-pixel width and must be lit more than four rows lower than
    // column 4.
    EXPECT_GT (lowestLit (12), lowestLit (4) + 4);
}

TEST (Resources, LogoIsTheTwoColourWordMark)
{
    const auto text = String::fromUTF8 (BinaryData::logo_svg, BinaryData::logo_svgSize);
    auto xml = parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("width"), "160");
    EXPECT_EQ (xml->getStringAttribute ("height"), "30");

    std::set<String> fills;
    // Only direct path children of the root are collected, with fill colours upper-cased so case
    // does not matter.
    for (auto* path : xml->getChildWithTagNameIterator ("path"))
        fills.insert (path->getStringAttribute ("fill").toUpperCase());
    EXPECT_EQ (fills, (std::set<String> { "#FFFFFF", "#FED114" }));

    auto drawable = Drawable::createFromSVG (*xml);
    ASSERT_NE (drawable, nullptr);
    // A cleared ARGB image of the logo's declared 160 × 30 size, drawn at full opacity.
    Image img (Image::ARGB, 160, 30, true);
    {
        // The Graphics context is closed by its scope before the pixels are read.
        Graphics g (img);
        drawable->draw (g, 1.0f);
    }
    int white = 0, yellow = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const auto c = img.getPixelAt (x, y);
            // Only fully opaque pixels are counted, and each one must be exactly white or exactly
            // 0xFFFED114.
            if (c.getAlpha() < 255)
                continue; // anti-aliased edges
            if (c.getARGB() == 0xFFFFFFFF) ++white;
            else if (c.getARGB() == 0xFFFED114) ++yellow;
            else ADD_FAILURE() << "unexpected colour " << c.toString() << " at " << x << "," << y;
        }
    EXPECT_GT (white, 200);
    EXPECT_GT (yellow, 40);
}

// The generator's output is a function of its inputs only.
TEST (Resources, GeneratorRunsGiveIdenticalBytes)
{
    // Two separate output folders, so the two runs cannot see each other's files.
    testsupport::TempFolder temp;
    const File a = temp.getFile().getChildFile ("a"), b = temp.getFile().getChildFile ("b");
    for (const auto& out : { a, b })
    {
        ChildProcess p;
        // Runs the program named by ORVANE_IMAGE_GENERATOR with the output folder and
        // ORVANE_BOLD_FONT as arguments, and requires exit code 0.
        ASSERT_TRUE (p.start (StringArray { ORVANE_IMAGE_GENERATOR, out.getFullPathName(), ORVANE_BOLD_FONT }));
        p.waitForProcessToFinish (60000);
        ASSERT_EQ (p.getExitCode(), 0u);
    }
    const struct { const char* file; const char* embedded; int size; } files[] {
        { "knobStripUnipolar.png", BinaryData::knobStripUnipolar_png, BinaryData::knobStripUnipolar_pngSize },
        { "knobStripBipolar.png", BinaryData::knobStripBipolar_png, BinaryData::knobStripBipolar_pngSize },
        { "knobBase.png", BinaryData::knobBase_png, BinaryData::knobBase_pngSize },
        { "arrowDown.png", BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize },
        { "arrowUp.png", BinaryData::arrowUp_png, BinaryData::arrowUp_pngSize },
        { "meterBackground.png", BinaryData::meterBackground_png, BinaryData::meterBackground_pngSize },
        { "logo.svg", BinaryData::logo_svg, BinaryData::logo_svgSize },
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.file);
        MemoryBlock first, second;
        ASSERT_TRUE (a.getChildFile (f.file).loadFileAsData (first));
        ASSERT_TRUE (b.getChildFile (f.file).loadFileAsData (second));
        // The two runs must agree byte for byte, and each file must also equal its embedded copy.
        EXPECT_TRUE (first == second);
        EXPECT_TRUE (first == MemoryBlock (f.embedded, (size_t) f.size)); // and equal to what was embedded
    }
}
} // namespace resources_test
