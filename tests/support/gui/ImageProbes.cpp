/*
 * Takes ARGB snapshots of components, probes single pixels and areas against expected colours, and
 * compares whole images with PNG goldens on disk. Every tolerance here is measured by
 * channelDifference, the largest gap among alpha, red, green and blue, so one number governs
 * pixelIs, countPixels, differenceImage and matchesGolden alike. matchesGolden either rewrites the
 * golden in update mode or loads it and counts pixels beyond the per-channel limit. On a failure
 * it writes the actual image and a red-marked difference image through writePng, which stages each
 * file in a temporary beside its target.
 */
#include "tests/support/gui/ImageProbes.h"

#include <cstdlib>

namespace guitest
{
juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        area = component.getLocalBounds();
    // The true flag clips the snapshot to the component's bounds, and scale 1.0 keeps one image
    // pixel per component unit whatever the display scale.
    auto image = component.createComponentSnapshot (area, true, 1.0f);
    // Converting to ARGB gives every snapshot the same pixel format as the goldens, which are also
    // converted before comparing.
    return image.convertedToFormat (juce::Image::ARGB);
}

juce::Colour blended (juce::Colour background, juce::Colour over)
{
    // The image starts cleared; filling it with the background and then the colour lets the
    // renderer do the compositing, so its rounding is exactly what a component's own fill
    // produces.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (over);
    g.fillRect (0, 0, 4, 4);
    // The whole image is filled, so any pixel holds the blend; (1, 1) is simply an interior one.
    return image.getPixelAt (1, 1);
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    const int da = std::abs ((int) a.getAlpha() - (int) b.getAlpha());
    const int dr = std::abs ((int) a.getRed() - (int) b.getRed());
    const int dg = std::abs ((int) a.getGreen() - (int) b.getGreen());
    const int db = std::abs ((int) a.getBlue() - (int) b.getBlue());
    // Example: (A255, R10, G20, B30) against (A255, R12, G20, B25) gives the gaps 0, 2, 0 and 5,
    // so the result is 5.
    return juce::jmax (da, dr, dg, db);
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    // An invalid image reports 0 x 0, so it fails here with the same out-of-range message instead
    // of reaching getPixelAt.
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";

    const auto actual = image.getPixelAt (x, y);
    // The limit is inclusive: a gap equal to the tolerance still passes.
    if (channelDifference (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toDisplayString (true) << ", expected 0x"
                                         << expected.toDisplayString (true) << " within " << tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Clipping to the image means an area partly outside counts only the pixels inside, and an
    // area wholly outside counts 0.
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDifference (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

juce::File goldenFolder()
{
    // The path comes from a definition supplied at build time.
    return juce::File (ORVANE_GOLDEN_FOLDER);
}

juce::File goldenFailureFolder()
{
    return juce::File (ORVANE_GOLDEN_FAILURE_FOLDER);
}

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // The parent folder is created first, so the first failure of a run can still write its files.
    file.getParentDirectory().createDirectory();
    // Whole or not at all: a half-written golden would fail every later run.
    juce::TemporaryFile temporary (file);
    {
        // The stream lives in its own block, so it is closed before the temporary replaces the
        // target; on any early return the temporary is discarded and the target is left as it was.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return false;
        // Flushing before checking the status catches write errors that are only reported when the
        // buffer reaches the disk.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

juce::Image differenceImage (const juce::Image& actual, const juce::Image& golden, int tolerance)
{
    // The difference image has the actual image's size; where the golden is smaller, the pixels it
    // does not cover count as differing.
    juce::Image diff (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const bool inside = x < golden.getWidth() && y < golden.getHeight();
            const bool differs = ! inside || channelDifference (a, golden.getPixelAt (x, y)) > tolerance;
            // Differing pixels become opaque red; the rest keep the actual colour at 30%
            // brightness, made opaque, so the red stands out.
            diff.setPixelAt (x, y, differs ? juce::Colour (0xFFFF0000) : a.withMultipliedBrightness (0.3f).withAlpha ((juce::uint8) 255));
        }
    return diff;
}
} // namespace

::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::String& name, GoldenTolerance tolerance)
{
    const auto goldenFile = goldenFolder().getChildFile (name + ".png");
    // Both images are brought to ARGB, so the comparison never depends on the format a PNG loads
    // in.
    const auto actual = image.convertedToFormat (juce::Image::ARGB);

    // In update mode the golden is written without any comparison, and the test passes unless the
    // write fails.
    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_UPDATE_GOLDENS", {}) == "1")
    {
        if (! writePng (actual, goldenFile))
            return ::testing::AssertionFailure() << "cannot write " << goldenFile.getFullPathName();
        return ::testing::AssertionSuccess() << "rewrote " << goldenFile.getFullPathName();
    }

    const auto actualFile = goldenFailureFolder().getChildFile (name + ".actual.png");
    const auto diffFile = goldenFailureFolder().getChildFile (name + ".diff.png");

    // A missing file and a file that cannot be decoded both leave an invalid image and are
    // reported the same way.
    const auto golden = goldenFile.existsAsFile() ? juce::ImageFileFormat::loadFrom (goldenFile).convertedToFormat (juce::Image::ARGB)
                                                  : juce::Image();
    if (! golden.isValid())
    {
        writePng (actual, actualFile);
        return ::testing::AssertionFailure() << "no golden " << goldenFile.getFullPathName() << "; this run drew "
                                             << actualFile.getFullPathName()
                                             << " (review it, then run scripts/update-goldens.sh)";
    }

    int differing = 0;
    int worst = 0;
    juce::Point<int> firstDifference { -1, -1 };
    // When the sizes differ, the pixel loop is skipped and the run goes straight to the failure
    // files, with a size message in place of counts.
    const bool sameSize = golden.getWidth() == actual.getWidth() && golden.getHeight() == actual.getHeight();
    if (sameSize)
    {
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const int d = channelDifference (actual.getPixelAt (x, y), golden.getPixelAt (x, y));
                if (d > tolerance.perChannel)
                {
                    // The post-increment records the first differing pixel in row order, top row
                    // first.
                    if (differing++ == 0)
                        firstDifference = { x, y };
                    worst = juce::jmax (worst, d);
                }
            }
        // Example: with the default {3, 0}, a single pixel off by 4 fails; with {3, 5}, five
        // pixels off by 10 pass and a sixth fails.
        if (differing <= tolerance.maxDifferingPixels)
            return ::testing::AssertionSuccess();
    }

    writePng (actual, actualFile);
    writePng (differenceImage (actual, golden, tolerance.perChannel), diffFile);

    auto failure = ::testing::AssertionFailure();
    if (! sameSize)
        failure << name << ": the image is " << actual.getWidth() << " x " << actual.getHeight() << ", the golden "
                << golden.getWidth() << " x " << golden.getHeight();
    else
        failure << name << ": " << differing << " pixels differ by more than " << tolerance.perChannel
                << " (worst " << worst << ", first at " << firstDifference.x << ", " << firstDifference.y
                << "; allowed " << tolerance.maxDifferingPixels << ")";
    return failure << "; actual " << actualFile.getFullPathName() << ", difference " << diffFile.getFullPathName();
}
} // namespace guitest
