// Draws the interface's images at build time: knob strips and base, arrows,
// the meter background, the wave-shape and filter-type glyphs and the word
// mark. Only alpha carries meaning (the
// widgets tint the images), so shapes are white. The output depends on
// nothing but this program and the bold font file: two runs give the same
// bytes, and no display is needed.
//
// usage: orvane_image_generator <output folder> <bold font file>

#include "dsp/MathConstants.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace juce;

namespace
{
constexpr auto pi = static_cast<float> (maths::pi);

// The knob geometry, in the strip's 75-pixel frame. The arc sweeps 0.75 pi
// either side of the top; the base ring uses the same proportions at 84 px.
constexpr int frameSize = 75;
constexpr int numFrames = 128;
constexpr float arcOuter = 32.0f / 75.0f;
constexpr float arcInner = 27.0f / 75.0f;
constexpr float markInner = 17.0f / 75.0f;
constexpr float markHalfWidth = 1.6f; // pixels
constexpr float sweep = 0.75f * pi;

// Angle clockwise from 12 o'clock, -pi..pi.
float clockAngle (float dx, float dy) { return std::atan2 (dx, -dy); }

void setAlpha (Image::BitmapData& data, int x, int y, uint8 alpha)
{
    data.setPixelColour (x, y, Colour::fromRGBA (255, 255, 255, alpha));
}

// One frame: the arc between angles a0 and a1 at alpha 127, and the radial
// mark at `value` at full alpha on top. Whole pixels only, so the two alphas
// stay exact.
void drawKnobFrame (Image::BitmapData& data, int top, float a0, float a1, float value)
{
    const float size = (float) frameSize;
    const float centre = 0.5f * size;
    const float lo = jmin (a0, a1), hi = jmax (a0, a1);

    for (int y = 1; y < frameSize - 1; ++y) // first and last row stay empty
        for (int x = 0; x < frameSize; ++x)
        {
            const float dx = (float) x + 0.5f - centre, dy = (float) y + 0.5f - centre;
            const float r = std::sqrt (dx * dx + dy * dy);
            const float a = clockAngle (dx, dy);

            // distance of the pixel from the mark's ray
            const float ux = std::sin (value), uy = -std::cos (value);
            const float along = dx * ux + dy * uy;
            const float across = std::abs (dx * uy - dy * ux);

            uint8 alpha = 0;
            if (hi > lo && r >= arcInner * size && r <= arcOuter * size && a >= lo && a <= hi)
                alpha = 127;
            if (along >= markInner * size && along <= arcOuter * size && across <= markHalfWidth)
                alpha = 255;
            if (alpha != 0)
                setAlpha (data, x, top + y, alpha);
        }
}

Image makeKnobStrip (bool bipolar)
{
    Image strip (Image::ARGB, frameSize, frameSize * numFrames, true, SoftwareImageType());
    Image::BitmapData data (strip, Image::BitmapData::writeOnly);
    for (int f = 0; f < numFrames; ++f)
    {
        const float value = -sweep + 2.0f * sweep * (float) f / (float) (numFrames - 1);
        drawKnobFrame (data, f * frameSize, bipolar ? 0.0f : -sweep, value, value);
    }
    return strip;
}

Image makeKnobBase()
{
    constexpr int size = 84;
    Image base (Image::ARGB, size, size, true, SoftwareImageType());
    Image::BitmapData data (base, Image::BitmapData::writeOnly);
    const float centre = 0.5f * (float) size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (float) x + 0.5f - centre, dy = (float) y + 0.5f - centre;
            const float r = std::sqrt (dx * dx + dy * dy) / (float) size;
            const float a = std::abs (clockAngle (dx, dy));
            uint8 alpha = 0;
            if (r >= arcInner && r <= arcOuter && a <= sweep)
                alpha = 48; // the ring the arc runs on
            else if (r <= markInner + 0.02f)
                alpha = r >= markInner ? 200 : 90; // the knob body with a rim
            if (alpha != 0)
                setAlpha (data, x, y, alpha);
        }
    return base;
}

Image makeArrowDown()
{
    Image arrow (Image::ARGB, 25, 16, true, SoftwareImageType());
    Graphics g (arrow);
    Path p;
    p.startNewSubPath (4.0f, 4.0f);
    p.lineTo (12.5f, 12.0f);
    p.lineTo (21.0f, 4.0f);
    g.setColour (Colours::white);
    // 4 px wide, so the arrow stays solid when drawn at half size
    g.strokePath (p, PathStrokeType (4.0f, PathStrokeType::mitered, PathStrokeType::rounded));
    return arrow;
}

Image mirroredVertically (const Image& source)
{
    Image out (Image::ARGB, source.getWidth(), source.getHeight(), true, SoftwareImageType());
    const Image::BitmapData in (source, Image::BitmapData::readOnly);
    Image::BitmapData data (out, Image::BitmapData::writeOnly);
    // Raw rows: going through Colour would round the premultiplied values.
    for (int y = 0; y < source.getHeight(); ++y)
        std::memcpy (data.getLinePointer (source.getHeight() - 1 - y), in.getLinePointer (y),
                     (size_t) (source.getWidth() * in.pixelStride));
    return out;
}

Image makeMeterBackground()
{
    // Ten segments, 4 px wide with a 1 px gap, one empty row above and below.
    Image meter (Image::ARGB, 50, 8, true, SoftwareImageType());
    Image::BitmapData data (meter, Image::BitmapData::writeOnly);
    for (int y = 1; y < 7; ++y)
        for (int x = 0; x < 50; ++x)
            if (x % 5 != 4)
                setAlpha (data, x, y, 255);
    return meter;
}

// The glyphs of the small picture buttons: 34 x 20, a white line drawn
// thick enough to stay solid when the buttons draw them at half size.
constexpr int glyphWidth = 34;
constexpr int glyphHeight = 20;

Image strokeGlyph (const Path& path)
{
    Image glyph (Image::ARGB, glyphWidth, glyphHeight, true, SoftwareImageType());
    Graphics g (glyph);
    g.setColour (Colours::white);
    g.strokePath (path, PathStrokeType (2.5f, PathStrokeType::curved, PathStrokeType::rounded));
    return glyph;
}

// 0 sine (from the middle line, going down first), 1 saw, 2 square, 3 triangle.
Image makeWaveShapeIcon (int shape)
{
    Path p;
    switch (shape)
    {
        case 0:
            for (int i = 0; i <= 56; ++i)
            {
                const float t = (float) i / 56.0f;
                const float x = 3.0f + 28.0f * t, y = 10.0f + 6.5f * std::sin (2.0f * pi * t);
                if (i == 0)
                    p.startNewSubPath (x, y);
                else
                    p.lineTo (x, y);
            }
            break;
        case 1:
            p.startNewSubPath (3.0f, 16.0f);
            p.lineTo (17.0f, 4.0f);
            p.lineTo (17.0f, 16.0f);
            p.lineTo (31.0f, 4.0f);
            p.lineTo (31.0f, 16.0f);
            break;
        case 2:
            p.startNewSubPath (3.0f, 16.0f);
            p.lineTo (3.0f, 4.0f);
            p.lineTo (17.0f, 4.0f);
            p.lineTo (17.0f, 16.0f);
            p.lineTo (31.0f, 16.0f);
            p.lineTo (31.0f, 4.0f);
            break;
        default:
            p.startNewSubPath (3.0f, 10.0f);
            p.lineTo (10.0f, 4.0f);
            p.lineTo (24.0f, 16.0f);
            p.lineTo (31.0f, 10.0f);
            break;
    }
    return strokeGlyph (p);
}

// 0 low-pass, 1 band-pass, 2 high-pass at 12 dB per octave (diagonal
// slopes), 3..5 the same at 24 dB (vertical slopes with a bend).
Image makeFilterTypeIcon (int type)
{
    Path p;
    switch (type)
    {
        case 0:
            p.startNewSubPath (2.0f, 6.0f);
            p.lineTo (18.0f, 6.0f);
            p.lineTo (30.0f, 17.0f);
            break;
        case 1:
            p.startNewSubPath (3.0f, 17.0f);
            p.lineTo (12.0f, 5.0f);
            p.lineTo (22.0f, 5.0f);
            p.lineTo (31.0f, 17.0f);
            break;
        case 2:
            p.startNewSubPath (4.0f, 17.0f);
            p.lineTo (16.0f, 6.0f);
            p.lineTo (32.0f, 6.0f);
            break;
        case 3:
            p.startNewSubPath (2.0f, 6.0f);
            p.lineTo (19.0f, 6.0f);
            p.quadraticTo (25.0f, 6.0f, 25.0f, 12.0f);
            p.lineTo (25.0f, 18.0f);
            break;
        case 4:
            p.startNewSubPath (8.0f, 18.0f);
            p.lineTo (8.0f, 12.0f);
            p.quadraticTo (8.0f, 5.0f, 17.0f, 5.0f);
            p.quadraticTo (26.0f, 5.0f, 26.0f, 12.0f);
            p.lineTo (26.0f, 18.0f);
            break;
        default:
            p.startNewSubPath (9.0f, 18.0f);
            p.lineTo (9.0f, 12.0f);
            p.quadraticTo (9.0f, 6.0f, 15.0f, 6.0f);
            p.lineTo (32.0f, 6.0f);
            break;
    }
    return strokeGlyph (p);
}

String svgNumber (float v)
{
    auto s = String (v, 2);
    return s == "-0.00" ? String ("0.00") : s;
}

String svgPathData (const Path& path)
{
    String d;
    for (Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case Path::Iterator::startNewSubPath:
                d << "M" << svgNumber (it.x1) << " " << svgNumber (it.y1);
                break;
            case Path::Iterator::lineTo:
                d << "L" << svgNumber (it.x1) << " " << svgNumber (it.y1);
                break;
            case Path::Iterator::quadraticTo:
                d << "Q" << svgNumber (it.x1) << " " << svgNumber (it.y1) << " "
                  << svgNumber (it.x2) << " " << svgNumber (it.y2);
                break;
            case Path::Iterator::cubicTo:
                d << "C" << svgNumber (it.x1) << " " << svgNumber (it.y1) << " "
                  << svgNumber (it.x2) << " " << svgNumber (it.y2) << " "
                  << svgNumber (it.x3) << " " << svgNumber (it.y3);
                break;
            case Path::Iterator::closePath:
                d << "Z";
                break;
        }
    }
    return d;
}

// The word mark: "Orvane" in white and "2" in the accent yellow, as outlines
// of the bold face, in a 160 x 30 document. The toolbar lays its "new" and
// "save" buttons over the document's right part, so the mark keeps to the
// left (logoMarkWidth) and to the 24 rows the toolbar shows (3 to 27).
String makeLogo (const File& boldFontFile)
{
    MemoryBlock fontData;
    if (! boldFontFile.loadFileAsData (fontData))
        return {};
    auto typeface = Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (typeface == nullptr)
        return {};

    const Font font (typeface);
    Font sized (font);
    sized.setHeight (28.0f);

    GlyphArrangement word, digit;
    word.addLineOfText (sized, "Orvane", 0.0f, 0.0f);
    const float gap = 5.0f;
    digit.addLineOfText (sized, "2", word.getBoundingBox (0, -1, true).getRight() + gap, 0.0f);

    Path wordPath, digitPath;
    word.createPath (wordPath);
    digit.createPath (digitPath);

    auto bounds = wordPath.getBounds().getUnion (digitPath.getBounds());
    constexpr float logoMarkWidth = 94.0f, logoMarkHeight = 22.0f, left = 1.0f;
    const float scale = jmin (logoMarkWidth / bounds.getWidth(), logoMarkHeight / bounds.getHeight());
    const auto fit = AffineTransform::translation (-bounds.getX(), -bounds.getY())
                         .scaled (scale)
                         .translated (left, 0.5f * (30.0f - bounds.getHeight() * scale));
    wordPath.applyTransform (fit);
    digitPath.applyTransform (fit);

    String svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"30\" viewBox=\"0 0 160 30\">\n"
        << "  <path fill=\"#FFFFFF\" d=\"" << svgPathData (wordPath) << "\"/>\n"
        << "  <path fill=\"#FED114\" d=\"" << svgPathData (digitPath) << "\"/>\n"
        << "</svg>\n";
    return svg;
}

bool writePng (const Image& image, const File& file)
{
    MemoryOutputStream out;
    if (! PNGImageFormat().writeImageToStream (image, out))
        return false;
    return file.replaceWithData (out.getData(), out.getDataSize());
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: orvane_image_generator <output folder> <bold font file>\n");
        return 2;
    }

    const File outDir (File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const File boldFont (File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! outDir.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    const auto arrowDown = makeArrowDown();
    const auto logo = makeLogo (boldFont);
    if (logo.isEmpty())
    {
        std::fprintf (stderr, "cannot read the bold font %s\n", argv[2]);
        return 1;
    }

    const bool ok = writePng (makeKnobStrip (false), outDir.getChildFile ("knobStripUnipolar.png"))
                 && writePng (makeKnobStrip (true), outDir.getChildFile ("knobStripBipolar.png"))
                 && writePng (makeKnobBase(), outDir.getChildFile ("knobBase.png"))
                 && writePng (arrowDown, outDir.getChildFile ("arrowDown.png"))
                 && writePng (mirroredVertically (arrowDown), outDir.getChildFile ("arrowUp.png"))
                 && writePng (makeMeterBackground(), outDir.getChildFile ("meterBackground.png"))
                 && outDir.getChildFile ("logo.svg").replaceWithText (logo, false, false, "\n");
    bool glyphsOk = true;
    for (int i = 0; i < 4; ++i)
        glyphsOk = glyphsOk && writePng (makeWaveShapeIcon (i), outDir.getChildFile ("waveShapeIcon" + String (i) + ".png"));
    for (int i = 0; i < 6; ++i)
        glyphsOk = glyphsOk && writePng (makeFilterTypeIcon (i), outDir.getChildFile ("filterTypeIcon" + String (i) + ".png"));
    if (! ok || ! glyphsOk)
    {
        std::fprintf (stderr, "cannot write the images into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
