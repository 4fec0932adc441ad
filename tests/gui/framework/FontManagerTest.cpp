/*
 * Checks the fonts a font manager hands out, the typefaces it holds and how the right manager is
 * found. Each getter, reached through a table of member-function pointers, must give the Cabin
 * Medium face at its own height with 0.03 extra kerning. Separate tests check that returned fonts
 * are independent copies and that the held book and bold faces really differ. They also check that
 * kerning widens text as the factor predicts, and that a font still draws after its look-and-feel
 * is gone. `inkWidth` measures text by rendering it and finding the rightmost inked pixel, not by
 * asking the font for its metrics.
 */
#include "gui/framework/OrvaneFontManager.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/PresetBrowserLnF.h"
#include "gui/framework/ZEKLookAndFeel2.h"
#include "tests/support/gui/GuiTestSeams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace font_manager_test
{
using namespace juce;

namespace
{
// One row of the getter table. `name` becomes the test's suffix through the naming lambda, so each
// row needs a distinct name made of identifier characters. `getter` points to a `ZEKFontManager`
// member and is called on an `OrvaneFontManager`, which the language allows only because that
// class is or derives from `ZEKFontManager`.
struct GetterCase
{
    const char* name;
    Font (ZEKFontManager::*getter)();
    float height;
};

class FontGetters : public ::testing::TestWithParam<GetterCase> {};

TEST_P (FontGetters, GiveTheMediumFaceAtTheirHeight)
{
    OrvaneFontManager manager;
    // The parentheses around `manager.*getter` are required because a call binds tighter than
    // `.*`.
    const auto f = (manager.*GetParam().getter)();
    EXPECT_EQ (f.getTypefaceName(), "Cabin");
    EXPECT_EQ (f.getTypefaceStyle(), "Medium");
    EXPECT_FLOAT_EQ (f.getHeight(), GetParam().height);
    EXPECT_FLOAT_EQ (f.getHorizontalScale(), 1.0f);
    EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.03f);
    EXPECT_FALSE (f.isUnderlined());
    // Checks the style of the loaded typeface object as well as the requested style name, so a
    // request that quietly fell back to another face still fails here.
    EXPECT_EQ (f.getTypefacePtr()->getStyle(), "Medium");
}

INSTANTIATE_TEST_SUITE_P (AllEighteen, FontGetters, ::testing::Values (
    GetterCase { "label", &ZEKFontManager::getLabelFont, 13.0f },
    GetterCase { "valuePopup", &ZEKFontManager::getValuePopupFont, 15.0f },
    GetterCase { "popupMenu", &ZEKFontManager::getPopupMenuFont, 14.0f },
    GetterCase { "largeText", &ZEKFontManager::getLargeTextFont, 15.0f },
    GetterCase { "midiLearn", &ZEKFontManager::getMidiLearnFont, 15.0f },
    GetterCase { "smallButton", &ZEKFontManager::getSmallButtonFont, 11.0f },
    GetterCase { "button", &ZEKFontManager::getButtonFont, 13.0f },
    GetterCase { "text", &ZEKFontManager::getTextFont, 13.0f },
    GetterCase { "comboBox", &ZEKFontManager::getComboBoxFont, 13.0f },
    GetterCase { "search", &ZEKFontManager::getSearchFont, 13.0f },
    GetterCase { "list", &ZEKFontManager::getListFont, 14.0f },
    GetterCase { "column", &ZEKFontManager::getColumnFont, 13.0f },
    GetterCase { "toggleText", &ZEKFontManager::getToggleTextFont, 11.0f },
    GetterCase { "tab", &ZEKFontManager::getTabFont, 14.0f },
    GetterCase { "arrowButton", &ZEKFontManager::getArrowButtonFont, 15.0f },
    GetterCase { "presetName", &ZEKFontManager::getPresetNameFont, 16.0f },
    GetterCase { "presetSave", &ZEKFontManager::getPresetSaveFont, 15.0f },
    GetterCase { "header", &ZEKFontManager::getHeaderFont, 14.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Width of a text in a font, measured by drawing it: the edge of the inked area.
int inkWidth (const Font& font, const String& text)
{
    // The image is cleared to transparent at 400 x 40 with the baseline at y 30, leaving 30 pixels
    // for ascent; ink past x 399 is clipped, so wider text reads as 400 at most.
    Image img (Image::ARGB, 400, 40, true);
    {
        Graphics g (img);
        g.setColour (Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 0, 30);
    }
    // Starting at -1 makes an image with no ink return 0; if the rightmost inked pixel is at x 57,
    // the width is 58.
    int right = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
                right = jmax (right, x);
    return right + 1;
}
}

TEST (FontManager, CopiesAreIndependentOfEachOtherAndOfTheManager)
{
    OrvaneFontManager manager;
    auto a = manager.getLabelFont();
    auto b = manager.getLabelFont();
    // Both calls yield equal fonts before either copy is changed, so the later checks show that
    // changing one copy leaves the other alone.
    EXPECT_EQ (a, b);
    a.setHeight (30.0f);
    a.setExtraKerningFactor (0.5f);
    EXPECT_FLOAT_EQ (b.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (manager.getLabelFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (manager.getLabelFont().getExtraKerningFactor(), 0.03f);
}

TEST (FontManager, BookAndBoldAreLoadedButNeverHandedOut)
{
    OrvaneFontManager manager;
    // The test seam reaches the book and bold faces, which no getter returns; both must load as
    // the styles they claim.
    const auto& heldBook = OrvaneFontManager::TestSeam::bookFont (manager);
    const auto& heldBold = OrvaneFontManager::TestSeam::boldFont (manager);
    EXPECT_EQ (heldBook.getTypefaceStyle(), "Regular");
    EXPECT_EQ (heldBold.getTypefaceStyle(), "Bold");
    EXPECT_EQ (heldBook.getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (heldBold.getTypefacePtr()->getStyle(), "Bold");
    // Both are real faces: bold ink is wider than book ink for the same text.
    auto book = heldBook, bold = heldBold;
    // Same text, same manager, so a wider bold ink shows that two different faces were loaded
    // rather than one face under two names.
    EXPECT_GT (inkWidth (bold, "Orvane Orvane"), inkWidth (book, "Orvane Orvane"));
}

// The extra kerning adds 3 % of the height per character; expected widths
// come from the font itself (Linux applies only the legacy kern table).
TEST (FontManager, KerningWidensTextByThreePercentOfTheHeightPerCharacter)
{
    OrvaneFontManager manager;
    const auto kerned = manager.getListFont();
    auto plain = kerned;
    plain.setExtraKerningFactor (0.0f);
    const String text ("abcdefghij");
    // Expected extra width = characters x 0.03 x height; with the list font's 14 px and 10 letters
    // that is 4.2 px, allowed 0.5 px either way.
    EXPECT_NEAR (kerned.getStringWidthFloat (text) - plain.getStringWidthFloat (text),
                 text.length() * 0.03f * kerned.getHeight(), 0.5f);
}

TEST (FontManager, AFontOutlivesItsLookAndFeelAndManager)
{
    // Declared outside the block so the font is copied out of a look-and-feel and manager that are
    // destroyed before it is used.
    Font font;
    {
        OrvaneLookAndFeel lnf;
        font = lnf.getFontManager()->getPresetNameFont();
    }
    EXPECT_EQ (font.getTypefaceStyle(), "Medium");
    // Drawing after the owners are gone must still put down real ink; more than 20 px for "Preset"
    // rules out an empty or fallback rendering.
    EXPECT_GT (inkWidth (font, "Preset"), 20); // still draws (the sanitizer build checks the memory)
}

TEST (FontManager, DefaultManagerFollowsTheDefaultLookAndFeel)
{
    // The previous default is saved and restored inside the block, before `plain`, `product` and
    // `browser` are destroyed, so the process default never names a destroyed look-and-feel;
    // EXPECTs do not abort, so the restore always runs.
    auto& previous = LookAndFeel::getDefaultLookAndFeel();
    {
        LookAndFeel_V4 plain;
        LookAndFeel::setDefaultLookAndFeel (&plain);
        auto& fallback = getDefaultFontManager();
        EXPECT_EQ (fallback.getLabelFont().getTypefaceStyle(), "Medium");
        // Two calls return the same object, so the fallback manager is shared across the process.
        EXPECT_EQ (&fallback, &getDefaultFontManager()); // one process-wide manager

        OrvaneLookAndFeel product;
        LookAndFeel::setDefaultLookAndFeel (&product);
        // Once the product look-and-feel is the default, its own manager is returned instead of
        // the fallback.
        EXPECT_EQ (&getDefaultFontManager(), product.getFontManager());

        PresetBrowserLnF browser; // holds no manager: the fallback serves
        LookAndFeel::setDefaultLookAndFeel (&browser);
        // A look-and-feel without a manager sends callers back to the same fallback seen under
        // `LookAndFeel_V4`.
        EXPECT_EQ (&getDefaultFontManager(), &fallback);

        LookAndFeel::setDefaultLookAndFeel (&previous);
    }
}

TEST (FontManager, EveryLookAndFeelWithFontsOwnsItsOwnManager)
{
    OrvaneLookAndFeel a;
    ZEKLookAndFeel2 b, c;
    ASSERT_NE (a.getFontManager(), nullptr);
    ASSERT_NE (b.getFontManager(), nullptr);
    EXPECT_NE (b.getFontManager(), c.getFontManager());
    // Two instances of the same look-and-feel get distinct managers and distinct typeface objects,
    // so no typeface is shared between them.
    EXPECT_NE (b.getFontManager()->getPopupMenuFont().getTypefacePtr(),
               c.getFontManager()->getPopupMenuFont().getTypefacePtr());
    // A look-and-feel that draws no product fonts reports a null manager.
    EXPECT_EQ (PresetBrowserLnF().getFontManager(), nullptr);
}
} // namespace font_manager_test
