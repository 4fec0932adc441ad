/*
 * Checks that OrvaneLookAndFeel, ZEKLookAndFeel2 and PresetBrowserLnF, handled through their
 * ZEKLookAndFeel base, agree on one colour table, fixed sizes, popup scaling, window buttons,
 * fonts, a rounded-corner path builder and legible table-header titles. Most tests call allThree
 * for fresh instances and compare each one's answers with literal values. The drawing tests paint
 * real JUCE components or header cells into images and probe pixels, so they exercise the looks'
 * paint code rather than only their getters. No look-and-feel object outlives the test that made
 * it.
 */
#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/PresetBrowserLnF.h"
#include "gui/framework/ZEKLookAndFeel2.h"
#include "gui/framework/ZEKWindowButtons.h"

#include <gtest/gtest.h>

#include <memory>

namespace look_and_feel_test
{
using namespace juce;

namespace
{
// Pairs a JUCE colour id with the exact 32-bit ARGB value every variant must report for it.
struct ColourCase
{
    int id;
    uint32 argb;
};

// The final value of every id the framework look sets.
constexpr ColourCase colourTable[] {
    { PopupMenu::backgroundColourId, 0x00000000 },
    { PopupMenu::highlightedTextColourId, 0xFF000000 },
    { PopupMenu::highlightedBackgroundColourId, 0xFFFED114 },
    { PopupMenu::textColourId, 0xFFC8C8C8 },
    { Label::textColourId, 0xFFC8C8C8 },
    { Slider::thumbColourId, 0xFF484848 },
    { Slider::trackColourId, 0xFF808080 },
    { Slider::rotarySliderFillColourId, 0xFFFFFFFF },
    { ScrollBar::backgroundColourId, 0x00000000 },
    { ComboBox::backgroundColourId, 0xFF000000 },
    { ComboBox::textColourId, 0xFFC8C8C8 },
    { ComboBox::outlineColourId, 0x991111AA },
    { ComboBox::buttonColourId, 0xFFFFFFFF },
    { TextButton::buttonColourId, 0xFF222222 },
    { TextButton::buttonOnColourId, 0xFF101010 },
    { TextButton::textColourOffId, 0xFFC8C8C8 },
    { TextEditor::backgroundColourId, 0xFF1D1D1D },
    { TextEditor::textColourId, 0xFF000000 },
    { TextEditor::highlightColourId, 0xFFFFFFFF },
    { TextEditor::highlightedTextColourId, 0xFF000000 },
    { TextEditor::outlineColourId, 0xFF1D1D1D },
    { TextEditor::focusedOutlineColourId, 0xFF1D1D1D },
    { TextEditor::shadowColourId, 0xFF1D1D1D },
    { ScrollBar::thumbColourId, 0xFF606060 },
    { CaretComponent::caretColourId, 0xFF606060 },
    { ListBox::backgroundColourId, 0xFF606060 },
    { TableHeaderComponent::textColourId, 0xFFC8C8C8 },
    { TableHeaderComponent::highlightColourId, 0xFF7E7E7E },
    { TableHeaderComponent::backgroundColourId, 0xFF101010 },
    { ListBox::outlineColourId, 0xFF353535 },
};

// Returns one new instance of each variant, owned through the base class so a test can loop over
// all of them. In a range-for the returned temporary vector lives until the loop ends.
std::vector<std::unique_ptr<ZEKLookAndFeel>> allThree()
{
    std::vector<std::unique_ptr<ZEKLookAndFeel>> v;
    v.push_back (std::make_unique<OrvaneLookAndFeel>());
    v.push_back (std::make_unique<ZEKLookAndFeel2>());
    v.push_back (std::make_unique<PresetBrowserLnF>());
    return v;
}
}

TEST (LookAndFeel, ColourTableOfEveryVariant)
{
    // Pins the table at 30 entries, so a row dropped by accident fails here instead of quietly
    // shrinking what is checked.
    ASSERT_EQ (std::size (colourTable), 30u);
    for (auto& lnf : allThree())
        for (const auto& c : colourTable)
        {
            // Stops at the first id a variant does not set, so the value check below only ever
            // compares colours the look itself stored. Ids are printed in hex to match the enum
            // values.
            ASSERT_TRUE (lnf->isColourSpecified (c.id)) << std::hex << c.id;
            EXPECT_EQ (lnf->findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
        }
}

TEST (LookAndFeel, FixedSizesAndPopupScaling)
{
    for (auto& lnf : allThree())
    {
        EXPECT_EQ (lnf->getDefaultMenuBarHeight(), 12);
        Component parent, content;
        parent.setSize (200, 200);
        content.setSize (10, 10);
        // The content and parent sizes only have to be large enough to build the box; the expected
        // border of 5 does not depend on them.
        CallOutBox box (content, { 0, 0, 10, 10 }, &parent); // in a parent, not on the desktop
        EXPECT_EQ (lnf->getCallOutBoxBorderSize (box), 5);
        EXPECT_TRUE (lnf->shouldPopupMenuScaleWithTargetComponent (PopupMenu::Options()));
        // Default options and options with an explicit minimum width and item height must both
        // answer true, so the answer may not depend on the options passed.
        EXPECT_TRUE (lnf->shouldPopupMenuScaleWithTargetComponent (PopupMenu::Options().withMinimumWidth (50).withStandardItemHeight (30)));
        EXPECT_EQ (lnf->getScrollbarEffect(), nullptr);
    }
}

TEST (LookAndFeel, WindowButtonsOnlyForMinimiseMaximiseAndClose)
{
    OrvaneLookAndFeel product;
    ZEKLookAndFeel2 variant;
    // Only two of the variants are checked here. The casts give the braced list one common element
    // type so the loop can iterate it.
    for (ZEKLookAndFeel* lnf : { (ZEKLookAndFeel*) &product, (ZEKLookAndFeel*) &variant })
        for (int type = 0; type <= 8; ++type)
        {
            // The unique_ptr owns whatever the factory returns, so buttons that are created are
            // freed, and a null return is compared below.
            std::unique_ptr<Button> b (lnf->createDocumentWindowButton (type));
            // 1, 2 and 4 are the JUCE DocumentWindow flags for minimise, maximise and close; every
            // other value in 0 to 8 must yield no button.
            switch (type)
            {
                case 1: EXPECT_NE (dynamic_cast<ZEKMinimiseWindowButton*> (b.get()), nullptr); break;
                case 2: EXPECT_NE (dynamic_cast<ZEKMaximiseWindowButton*> (b.get()), nullptr); break;
                case 4: EXPECT_NE (dynamic_cast<ZEKCloseWindowButton*> (b.get()), nullptr); break;
                default: EXPECT_EQ (b, nullptr) << type; break;
            }
            // Focus can only be checked on a button that was created; a title button that took
            // focus would pull keys away from the window's content.
            if (b != nullptr)
            {
                EXPECT_FALSE (b->getWantsKeyboardFocus());
            }
        }
}

// PresetBrowserLnF holds no manager; its font operations must still answer.
TEST (LookAndFeel, FontOperationsUseTheManagerOrTheDefaultOne)
{
    Label label;
    ComboBox combo;
    for (auto& lnf : allThree())
    {
        // Takes the look's own font manager when it has one, otherwise the default one, so each
        // variant is compared with the source it should draw from.
        auto& fonts = lnf->getFontManager() != nullptr ? *lnf->getFontManager() : getDefaultFontManager();
        EXPECT_EQ (lnf->getLabelFont (label), fonts.getLabelFont());
        EXPECT_EQ (lnf->getComboBoxFont (combo), fonts.getComboBoxFont());
        EXPECT_EQ (lnf->getPopupMenuFont(), fonts.getPopupMenuFont());
        EXPECT_EQ (lnf->getPopupMenuFont().getTypefaceStyle(), "Medium");

        // A plain label and toggle drawn with it
        label.setLookAndFeel (lnf.get());
        label.setText ("label", dontSendNotification);
        label.setSize (60, 20);
        ToggleButton toggle ("toggle");
        toggle.setLookAndFeel (lnf.get());
        toggle.setSize (60, 20);
        // Painting through the look must complete and give a valid image for a plain label and a
        // plain toggle alike.
        EXPECT_TRUE (label.createComponentSnapshot (label.getLocalBounds()).isValid());
        EXPECT_TRUE (toggle.createComponentSnapshot (toggle.getLocalBounds()).isValid());
        // Detached before the vector destroys the look-and-feel objects, so neither component
        // still refers to one of them.
        label.setLookAndFeel (nullptr);
        toggle.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, RoundedCornerPathPointOrder)
{
    OrvaneLookAndFeel lnf;
    Path p;
    p.startNewSubPath (-5.0f, -5.0f); // appended to, not cleared
    // With every corner flag false the radius of 4 has no effect: the rectangle at x 10, y 20,
    // width 30, height 40 should give the four square corners (10, 20), (40, 20), (40, 60) and
    // (10, 60).
    lnf.addRoundedCornerPath (p, false, false, false, false, 10.0f, 20.0f, 30.0f, 40.0f, 4.0f);

    std::vector<Point<float>> points;
    int subPaths = 0;
    bool closed = false;
    // Counts sub-paths and collects points only from the second one, the one the call appended.
    // Its opening startNewSubPath point is included, because the counter reaches 2 before the
    // push. The close element carries no point and is skipped.
    for (Path::Iterator it (p); it.next();)
    {
        if (it.elementType == Path::Iterator::startNewSubPath) ++subPaths;
        if (it.elementType == Path::Iterator::closePath) closed = true;
        else if (subPaths == 2) points.push_back ({ it.x1, it.y1 });
    }
    EXPECT_EQ (subPaths, 2);
    EXPECT_TRUE (closed);
    const std::vector<Point<float>> expected { { 10, 20 }, { 40, 20 }, { 40, 60 }, { 10, 60 } };
    EXPECT_EQ (points, expected);

    Path zero;
    // With zero radius and every corner flag set, the bounds must still be exactly the 10 by 10
    // square, with no overshoot from curve handles.
    lnf.addRoundedCornerPath (zero, true, true, true, true, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f);
    EXPECT_EQ (zero.getBounds(), Rectangle<float> (0, 0, 10, 10));

    Path rounded;
    lnf.addRoundedCornerPath (rounded, true, false, false, false, 0.0f, 0.0f, 20.0f, 20.0f, 5.0f);
    // A point 0.3 pixels inside the corner lies outside a 5-pixel curve but inside a square
    // corner, which tells the curved corner from the square one.
    EXPECT_FALSE (rounded.contains (0.3f, 0.3f));  // top-left curved
    EXPECT_TRUE (rounded.contains (19.7f, 0.3f));  // top-right square
}
} // namespace look_and_feel_test

namespace look_and_feel_test
{
namespace
{
// The title of a table column as the look-and-feel draws it in a 130 x 20
// header cell: light text on black, one grey level per pixel.
Image headerTitle (LookAndFeel& lnf, const String& title)
{
    // The header has white text so the look draws light ink on the black fill. Its arguments are
    // column 1, a 130 by 20 cell, no hover, no press and no column flags.
    TableHeaderComponent header;
    header.setLookAndFeel (&lnf);
    header.setColour (TableHeaderComponent::textColourId, Colours::white);
    Image image (Image::RGB, 130, 20, true);
    {
        Graphics g (image);
        g.fillAll (Colours::black);
        lnf.drawTableHeaderColumn (g, header, title, 1, 130, 20, false, false, 0);
    }
    header.setLookAndFeel (nullptr);
    return image;
}

// A brightness above 0.35 counts as ink, which ignores faint anti-aliasing against the black
// background.
bool inked (const Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.35f; }
}

// The mapping table's short titles read as themselves: in the interface's
// column font the dot of the "i" in "min" stands apart from its stem (in
// JUCE's own title, bold at half the header's height, it runs into it and
// the word reads "mln").
TEST (LookAndFeel, TableColumnTitlesAreLegible)
{
    for (auto& lnf : allThree())
    {
        const auto image = headerTitle (*lnf, "min");
        // Starting top past the last row and bottom at -1 leaves bottom negative when nothing was
        // drawn, which the assertion below catches.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (inked (image, x, y))
                {
                    top = jmin (top, y);
                    bottom = jmax (bottom, y);
                }
        ASSERT_GE (bottom, 0) << "no title drawn";

        // Some column holds two runs of ink with a blank pixel between them: the i.
        bool dotApart = false;
        // Scans columns only between the ink's top and bottom rows and stops at the first column
        // that passes.
        for (int x = 0; x < image.getWidth() && ! dotApart; ++x)
        {
            int runs = 0;
            bool in = false;
            for (int y = top; y <= bottom; ++y)
            {
                const bool ink = inked (image, x, y);
                // Counts only the start of each run of ink. A column reading ink, ink, blank, ink,
                // ink has two runs: a dot above a stem with a gap between them.
                runs += ink && ! in ? 1 : 0;
                in = ink;
            }
            dotApart = runs >= 2;
        }
        EXPECT_TRUE (dotApart) << "the i's dot runs into its stem";
    }
}
} // namespace look_and_feel_test
