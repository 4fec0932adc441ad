/*
 * Checks the search field, the preset list rows and the pop-up callout against a library written
 * to disk. The Search fixture records every text its field reports to listeners, so typing and
 * clicks, which notify, can be told apart from setText, which does not. The PresetList fixture
 * clicks rows and their star buttons and reads preset files back as XML to see what a star click
 * rewrote. The PopUp fixture builds a 351 by 510 callout on the started library and counts tag
 * rows by their distinct y positions to check the tag cloud's flow layout.
 */
#include "tests/gui/browser/BrowserTestSupport.h"

#include "framework/XmlBlob.h"
#include "gui/browser/OrvanePresetBrowserCallout.h"
#include "gui/framework/ZEKPalette.h"
#include "presets/ZEKPresetManagerBase.h"

#include <algorithm>
#include <set>

namespace search_list_popup_test
{
namespace
{
using namespace browsertest;

// Keeps each reported text in arrival order, so a test can compare the whole sequence of
// notifications.
struct RecordingSpotlightListener : SpotlightListener
{
    void spotlightTextChanged (const juce::String& text) override { texts.add (text); }
    juce::StringArray texts;
};

struct Search : PageFixture
{
    void SetUp() override
    {
        for (auto n : { "Bass One", "Alpha", "Arp", "Keys" })
            write ("B0", n);
        open();
        // The recorder is attached after open(), so only texts reported during the test itself are
        // recorded.
        field().addListener (&recorder);
    }

    Spotlight& field() { return page().getSearchField(); }

    void type (const juce::String& text)
    {
        field().getEditor().grabKeyboardFocus();
        // Each key press carries only the character, with key code 0, and is sent to the page. It
        // must reach the field's editor that took the focus above.
        for (auto c : text)
            input.keyPress (page(), juce::KeyPress (0, {}, c));
        deliver();
    }

    RecordingSpotlightListener recorder;
};

TEST_F (Search, TheClearButtonExistsExactlyWhileThereIsText)
{
    EXPECT_EQ (field().getClearButton(), nullptr);
    type ("a");
    ASSERT_NE (field().getClearButton(), nullptr);
    // The clear button appears with the first character at the field's right end. Backspace on the
    // single character removes it again, and both changes reach listeners: "a" then "".
    EXPECT_EQ (field().getClearButton()->getBounds(), juce::Rectangle<int> (232, 4, 14, 14));
    input.keyPress (page(), juce::KeyPress (juce::KeyPress::backspaceKey));
    deliver();
    EXPECT_EQ (field().getClearButton(), nullptr);
    EXPECT_EQ (recorder.texts, (juce::StringArray { "a", "" }));
}

TEST_F (Search, AClickAtTheRightEndEmptiesTheFieldAndTellsOnce)
{
    // With "ar", only Arp is listed. A click at x 240 falls inside the clear button's span from
    // 232 to 246; it empties the field, notifies once with "", and restores all four presets.
    type ("ar");
    EXPECT_EQ (lib().getNumFilteredPresets(), 1);
    recorder.texts.clear();
    input.click (field(), { 240.0f, 11.0f });
    deliver();
    EXPECT_EQ (field().getText(), "");
    EXPECT_EQ (recorder.texts, (juce::StringArray { "" }));
    EXPECT_EQ (lib().getSearchText(), "");
    EXPECT_EQ (lib().getNumFilteredPresets(), 4);
    EXPECT_EQ (field().getClearButton(), nullptr);
}

TEST_F (Search, SetTextTellsNoListener)
{
    // setText shows the clear button but notifies no listener and leaves the library's search text
    // empty.
    field().setText ("zzz");
    deliver();
    EXPECT_TRUE (recorder.texts.isEmpty());
    EXPECT_NE (field().getClearButton(), nullptr);
    EXPECT_EQ (lib().getSearchText(), "");
}

TEST_F (Search, The36thCharacterIsRefused)
{
    // Of 36 typed characters, the field and the library both keep 35.
    type (juce::String::repeatedString ("x", 36));
    EXPECT_EQ (field().getText().length(), 35);
    EXPECT_EQ (lib().getSearchText().length(), 35);
}

TEST_F (Search, ThePageAndThePopUpShowTheSameTextWithoutCallingEachOther)
{
    // The callout uses the same library. Typing into the page's field shows up in the callout's
    // field and narrows its list to one row, yet the callout's listeners hear nothing.
    OrvanePresetBrowserCallout callout (&editor);
    callout.setSize (351, 510);
    RecordingSpotlightListener popupRecorder;
    callout.getSearchField().addListener (&popupRecorder);
    type ("al");
    EXPECT_EQ (callout.getSearchField().getText(), "al");
    EXPECT_TRUE (popupRecorder.texts.isEmpty());
    EXPECT_EQ (callout.getPresetList().getModel()->getNumRows(), 1);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file)
{
    // A preset file is tried first as an XML blob; when that reader returns nothing, the same
    // bytes are parsed as XML text.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    if (auto blob = readXmlBlob (data.getData(), (int) data.getSize()))
        return blob;
    return readXmlText (data.getData(), data.getSize());
}

struct PresetList : PageFixture
{
    ZEKPresetListBox& list() { return page().getPresetList(); }
    ZEK_PresetListBoxComponent& rowComponent (int row)
    {
        auto* c = dynamic_cast<ZEK_PresetListBoxComponent*> (list().getComponentForRowNumber (row));
        EXPECT_NE (c, nullptr) << row;
        return *c;
    }
    // A row click lands at x 60 inside the row and may load a preset. clickStar clicks the row's
    // star button, which only changes tags, as the tests below check.
    void clickRow (int row) { input.click (rowComponent (row), { 60.0f, 11.0f }); deliver(); }
    void clickStar (int row) { input.click (rowComponent (row).star); deliver(); }
    juce::String current() { return lib().getCurrentPreset()->name; }
};

TEST_F (PresetList, AClickLoadsAndTheSelectedRowLoadsNothing)
{
    for (auto n : { "A", "B", "C" })
        write ("B0", n);
    open();
    // The page scrolls to the current preset; the list selects it at the next notification.
    EXPECT_EQ (list().getSelectedRow(), -1);
    librarytest::CodeLog log (lib());
    // The first click on row 1 loads B and selects it, logging a current-preset change and then
    // soundApplied. Clicking the already selected row again logs nothing, so nothing reloads.
    clickRow (1);
    EXPECT_EQ (current(), "B");
    EXPECT_EQ (list().getSelectedRow(), 1);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged,
                                                PresetLibraryCode::soundApplied }));
    log.clear();
    clickRow (1);
    EXPECT_TRUE (log.codes().empty());
}

TEST_F (PresetList, ARebuiltListWithoutTheCurrentPresetClearsTheSelectionAndLoadsNothing)
{
    for (auto n : { "Alpha", "Beta" })
        write ("B0", n);
    open();
    librarytest::CodeLog log (lib());
    // Searching "Beta" rebuilds the list without Alpha, the current preset. The selection is
    // cleared, Alpha stays current, and only the two rebuild codes are logged.
    lib().setSearchText ("Beta", true);
    deliver();
    EXPECT_EQ (list().getNumSelectedRows(), 0);
    EXPECT_EQ (current(), "Alpha");
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
}

TEST_F (PresetList, TheStarNeitherSelectsNorLoadsAndRewritesOnlyTheTags)
{
    librarytest::Preset withTags;
    withTags.tags = { "pad" };
    withTags.author = "Cy";
    write ("B0", "A");
    const auto file = write ("B0", "B", withTags);
    open();
    // Read before any click, so the two documents can be compared once their tags are stripped.
    const auto before = readDocument (file);
    ASSERT_NE (before, nullptr);
    clickRow (0);
    librarytest::CodeLog log (lib());
    // With row 0 current, the star of row 1 appends "favorites" after "pad" and tints the row as a
    // favourite. The preset is left unmodified and no library code is logged, so nothing is
    // selected or loaded.
    clickStar (1);
    EXPECT_EQ (current(), "A");
    EXPECT_EQ (list().getSelectedRow(), 0);
    EXPECT_TRUE (log.codes().empty());
    EXPECT_EQ (lib().getPresets()[1]->tags, (juce::StringArray { "pad", "favorites" }));
    EXPECT_FALSE (lib().getPresets()[1]->modified);
    EXPECT_EQ (rowComponent (1).star.icon.colour, ZEK_PresetListBoxComponent::favouriteTint);

    const auto after = readDocument (file);
    ASSERT_NE (after, nullptr);
    // Removes each characteristics element under info and returns their filter attributes in
    // document order. After every removal the loop asks again for the first remaining one.
    auto withoutTags = [] (juce::XmlElement& doc)
    {
        juce::StringArray tags;
        if (auto* info = doc.getChildByName ("info"))
            for (auto* c = info->getChildByName ("characteristics"); c != nullptr; c = info->getChildByName ("characteristics"))
            {
                tags.add (c->getStringAttribute ("filter"));
                info->removeChildElement (c, true);
            }
        return tags;
    };
    EXPECT_EQ (withoutTags (*after), (juce::StringArray { "pad", "favorites" }));
    withoutTags (*before);
    // With the tags stripped from both, the documents must be equivalent, so the star click
    // changed nothing else in the file.
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
}

TEST_F (PresetList, OneClickRemovesEveryFavouriteTagAndOtherCasesDoNotCount)
{
    librarytest::Preset twice, otherCase;
    twice.tags = { "favorites", "pad", "favorites" };
    otherCase.tags = { "Favorites" };
    write ("B0", "A", twice);
    write ("B0", "B", otherCase);
    open();
    // A "Favorites" tag in another case does not count, so row 1 shows the plain tint.
    EXPECT_EQ (rowComponent (1).star.icon.colour, ZEK_PresetListBoxComponent::plainTint);
    clickStar (0);
    // Unstarring A removes both exact "favorites" tags and leaves "pad". Starring B appends
    // "favorites" beside the unmatched "Favorites".
    EXPECT_EQ (lib().getPresets()[0]->tags, (juce::StringArray { "pad" }));
    clickStar (1);
    EXPECT_EQ (lib().getPresets()[1]->tags, (juce::StringArray { "Favorites", "favorites" }));
}

TEST_F (PresetList, WithTheFavouritesFilterTheRowStaysUntilTheNextRebuild)
{
    librarytest::Preset fav;
    fav.tags = { "favorites" };
    write ("B0", "A", fav);
    write ("B0", "B", fav);
    open();
    juce::String tag ("favorites");
    lib().addTagFilter (tag);
    deliver();
    ASSERT_EQ (list().getModel()->getNumRows(), 2);
    // Unstarring row 1 under the favourites filter keeps both rows until updateFilteredList runs;
    // after that only A is left.
    clickStar (1);
    EXPECT_EQ (list().getModel()->getNumRows(), 2);
    lib().updateFilteredList();
    EXPECT_EQ (list().getModel()->getNumRows(), 1);
}

TEST_F (PresetList, TwinsSharingAUidCanEachBeSelected)
{
    librarytest::Preset twin;
    // Two presets in different banks share one uid and one name. The current filtered index
    // follows the clicked row, so each twin can be selected and its bank tells them apart.
    twin.uid = librarytest::uidFor ("twin");
    write ("B0", "Twin", twin);
    write ("B1", "Twin", twin);
    open();
    clickRow (1);
    EXPECT_EQ (lib().getCurrentFilteredIndex(), 1);
    EXPECT_EQ (list().getSelectedRow(), 1);
    clickRow (0);
    EXPECT_EQ (lib().getCurrentFilteredIndex(), 0);
    EXPECT_EQ (lib().getCurrentPreset()->bank, "B0");
}

TEST_F (PresetList, AStarOnAStaleRowDoesNothing)
{
    write ("B0", "A");
    open();
    ZEK_PresetListBoxComponent stale (&lib());
    // A row component pointing at row 5 while the library holds one preset. Its star click changes
    // no file under the presets folder, and its icon keeps palette entry 41.
    stale.row = 5;
    stale.setBounds (0, 0, 264, 22);
    // Shown in a desktop window of its own, so the click can reach the star.
    guitest::DesktopHost window2 (stale, { 40, 400 });
    const auto before = librarytest::treeOf (presetsFolder());
    input.click (stale.star);
    EXPECT_EQ (librarytest::treeOf (presetsFolder()), before);
    EXPECT_EQ (stale.star.icon.colour, ZEKPalette::argb[41]);
}

TEST_F (PresetList, AFailedStarWriteRestoresTagsAndTint)
{
    librarytest::Preset tagged;
    tagged.tags = { "pad" };
    const auto file = write ("B0", "A", tagged);
    open();
    const auto bytes = file.loadFileAsString();
    std::string out;
    {
        // Inside this scope writes fail and standard error is captured, so the lines the failed
        // star click prints can be counted.
        librarytest::FailingWrites failing;
        librarytest::StderrCapture capture;
        clickStar (0);
        out = capture.text();
    }
    // After the failed write, the tags are back to "pad", the tint is plain and the file's bytes
    // are unchanged.
    EXPECT_EQ (lib().getPresets()[0]->tags, (juce::StringArray { "pad" }));
    EXPECT_EQ (rowComponent (0).star.icon.colour, ZEK_PresetListBoxComponent::plainTint);
    EXPECT_EQ (file.loadFileAsString(), bytes);
    // Said once on standard error (by the writer) and in the list.
    EXPECT_EQ (std::count (out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE (out.find ("A.op2"), std::string::npos) << out;
    // The list shows the failure as a notice naming the preset and the error.
    EXPECT_EQ (list().getNoticeText(), "The star of \"A\" is not saved: input/output error.");
}

//==============================================================================
struct PopUp : LibraryFixture
{
    std::unique_ptr<OrvanePresetBrowserCallout> build()
    {
        auto callout = std::make_unique<OrvanePresetBrowserCallout> (&editor);
        callout->setSize (351, 510);
        return callout;
    }

    static int rowsOf (const OrvaneTagContainer& container)
    {
        // Tags in one row share a y value, so the number of distinct y values is the number of
        // rows.
        std::set<int> ys;
        for (auto* tag : container.tags)
            ys.insert (tag->getY());
        return (int) ys.size();
    }
};

TEST_F (PopUp, LayoutBelowTheTagCloud)
{
    write ("A", "One");
    start();
    auto callout = build();
    auto& cloud = callout->getTagCloud();
    int height = 0;
    for (auto* container : cloud.containers)
    {
        EXPECT_EQ (container->getY(), height) << container->title;
        EXPECT_EQ (container->getWidth(), 351);
        const int rows = rowsOf (*container);
        // A one-row container is 49 high. With n rows it is 18n + 5n + 23, so two rows give 36 +
        // 10 + 23 = 69 and three give 92.
        EXPECT_EQ (container->getHeight(), rows == 1 ? 49 : 18 * rows + 5 * rows + 23) << container->title;
        height += container->getHeight();
    }
    EXPECT_EQ (cloud.findContainer ("bank")->getHeight(), 49);
    // Containers stack from y 0 without gaps, and the cloud sits at y 35 below the search field
    // with their summed height.
    EXPECT_EQ (cloud.getBounds(), juce::Rectangle<int> (0, 35, 351, height));
    EXPECT_EQ (callout->getSearchField().getBounds(), juce::Rectangle<int> (10, 10, 331, 24));
    // Separator 12 below the cloud, the list 6 below it, to the bottom.
    EXPECT_EQ (callout->getPresetList().getBounds(), juce::Rectangle<int> (0, 35 + height + 18, 348, 510 - 35 - height - 18));
    const auto image = guitest::snapshot (*callout);
    // The separator row 12 below the cloud is brighter than the row 3 pixels further down.
    EXPECT_GT (image.getPixelAt (175, 35 + height + 12).getBrightness(), image.getPixelAt (175, 35 + height + 15).getBrightness());
}

TEST_F (PopUp, ContainersOfTwoAndThreeRows)
{
    // Fourteen long bank names force the bank container onto at least two rows.
    for (int i = 0; i < 14; ++i)
        write ("Bank number " + juce::String (i).paddedLeft ('0', 2), "P" + juce::String (i));
    start();
    auto callout = build();
    auto* banks = callout->getTagCloud().findContainer ("bank");
    ASSERT_GE (rowsOf (*banks), 2);
    EXPECT_EQ (banks->getHeight(), 18 * rowsOf (*banks) + 5 * rowsOf (*banks) + 23);
    // Flow: a tag starts a new row at x 8 once the widths reach 324.
    int sum = 0;
    for (auto* tag : banks->tags)
    {
        sum += tag->getWidth();
        // When the running width reaches 324, this tag must begin the new row at x 8, and the sum
        // restarts from its own width.
        if (sum >= 324)
        {
            EXPECT_EQ (tag->getX(), 8) << tag->getName();
            sum = tag->getWidth();
        }
    }
}

TEST_F (PopUp, OpeningShowsTheSearchTextAndSelectsTheCurrentRowWithoutReloading)
{
    for (auto n : { "Alpha", "Arp", "Bass" })
        write ("B0", n);
    start();
    ASSERT_EQ (lib().loadPreset (1), LoadResult::loaded);
    lib().setSearchText ("A", true);
    deliver();
    librarytest::CodeLog log (lib());
    auto callout = build();
    deliver();
    EXPECT_EQ (callout->getSearchField().getText(), "A");
    EXPECT_EQ (callout->getPresetList().getSelectedRow(), 1);
    EXPECT_TRUE (log.codes().empty());
}

TEST_F (PopUp, FavoritesShowsOnlyTheStarAnd25BanksGive20Tags)
{
    // Twenty-five banks K00 to K24 give only twenty bank tags, ending at K19.
    for (int i = 0; i < 25; ++i)
        write ("K" + juce::String (i).paddedLeft ('0', 2), "P" + juce::String (i));
    start();
    auto callout = build();
    auto& cloud = callout->getTagCloud();
    auto* favorites = cloud.findContainer ("style")->tags.getLast();
    EXPECT_EQ (favorites->getName(), "favorites");
    EXPECT_EQ (favorites->getWidth(), 38);
    EXPECT_EQ (favorites->getHeight(), 18);
    ASSERT_NE (favorites->starIcon, nullptr);
    auto* banks = cloud.findContainer ("bank");
    ASSERT_EQ (banks->tags.size(), 20);
    EXPECT_EQ (banks->tags.getLast()->getName(), "K19");
}

TEST_F (PopUp, ABankNamedLikeATagLightsBothAndFxIsOnWhenFiltered)
{
    write ("pad", "One");
    write ("other", "Two");
    start();
    // Filtering on bank "pad" lights both the bank's tag and a class tag. The "fx" tag filter
    // lights the style tag checked below.
    lib().addBankFilter ("pad");
    juce::String fx ("fx");
    lib().addTagFilter (fx);
    auto callout = build();
    guitest::DesktopHost window (*callout);
    auto& cloud = callout->getTagCloud();
    EXPECT_TRUE (cloud.findContainer ("class")->tags[5]->getToggleState());
    EXPECT_TRUE (cloud.findContainer ("bank")->tags[1]->getToggleState());
    auto* fxTag = cloud.findContainer ("style")->tags[5];
    ASSERT_TRUE (fxTag->getToggleState());
    guitest::InputDriver input;
    // Clicking a lit tag removes its filter and switches the tag off.
    input.click (*fxTag);
    EXPECT_TRUE (lib().getTagFilters().isEmpty());
    EXPECT_FALSE (fxTag->getToggleState());

    // Filters changed elsewhere leave the cloud as it is.
    lib().removeBankFilter ("pad");
    EXPECT_TRUE (cloud.findContainer ("bank")->tags[1]->getToggleState());
}

TEST_F (PopUp, ClickingTagsSwitchesFilters)
{
    write ("B0", "One");
    start();
    auto callout = build();
    guitest::DesktopHost window (*callout);
    guitest::InputDriver input;
    auto& cloud = callout->getTagCloud();
    // Class tag 0 adds the tag filter "bass" and bank tag 0 adds the bank filter "B0". A second
    // click on the class tag removes its filter again.
    input.click (*cloud.findContainer ("class")->tags[0]);
    input.click (*cloud.findContainer ("bank")->tags[0]);
    EXPECT_EQ (lib().getTagFilters(), (juce::StringArray { "bass" }));
    EXPECT_EQ (lib().getBankFilters(), (juce::StringArray { "B0" }));
    input.click (*cloud.findContainer ("class")->tags[0]);
    EXPECT_TRUE (lib().getTagFilters().isEmpty());
}
} // namespace
} // namespace search_list_popup_test
