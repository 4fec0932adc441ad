/*
 * Tests how the preset library filters, searches and steps through its presets. A fixture writes
 * eleven preset files into four bank folders, each with its own tags, author and note, and then
 * starts a library over them. Each test changes tag filters, bank filters or search text through
 * the started manager. It then reads the filtered list back, along with the listener codes or the
 * current preset. Tests that add filters remove them again, so the next case starts from an empty
 * filter set.
 */
#include "tests/presets/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace library_filter_test
{
using namespace librarytest;

namespace
{
// One preset to write: the bank folder, a file name given without its extension, and the tags,
// author and note stored in it.
struct Tagged
{
    const char* bank;
    const char* name;
    juce::StringArray tags;
    const char* author;
    const char* note;
};

// One library of real files for the filter tests.
class LibraryFilters : public ::testing::Test
{
protected:
    // Writes every record before the library starts, so its first scan lists all eleven; with no
    // filter set the first row, "Analog Bass", is the current preset.
    void SetUp() override
    {
        // The records are picked to pull the tag rules apart: two pads that carry a year, years on
        // their own, untagged bass records whose "Banana" sits only in the author or only in the
        // note, and three spellings of the fx tag beside an unrelated "effects" tag.
        const Tagged records[] = {
            { "Pads", "Pad 1990", { "pad", "1990" }, "", "" },
            { "Pads", "Pad 1980", { "pad", "1980" }, "", "" },
            { "Keys", "Only 1980", { "1980" }, "", "" },
            { "Keys", "Only 1990", { "1990" }, "", "" },
            { "Bass", "Analog Bass", {}, "", "" },
            { "Bass", "Sub", {}, "Banana", "" },
            { "Bass", "Deep", {}, "", "Banana note" },
            { "Fx", "Fx Short", { "fx" }, "", "" },
            { "Fx", "Fx Long", { "fx sounds" }, "", "" },
            { "Fx", "Fx Other", { "fx sound" }, "", "" },
            { "Fx", "Effects", { "effects" }, "", "" },
        };
        for (const auto& r : records)
        {
            Preset preset;
            preset.tags = r.tags;
            preset.author = r.author;
            preset.note = r.note;
            writePreset (root.getFile(), r.bank, juce::String (r.name) + ".op2", preset);
        }
        library = std::make_unique<Started> (root.getFile());
    }

    // Declared before the library, so the library is destroyed first and never outlives its
    // folder.
    testsupport::TempFolder root;
    std::unique_ptr<Started> library;
};
} // namespace

TEST_F (LibraryFilters, NoFiltersPassEveryRecordInOrder)
{
    // With no filter and no search, the filtered list is the whole list in the same order; 11 is
    // the number of records written.
    EXPECT_EQ (library->filteredNames(), library->names());
    EXPECT_EQ (library->names().size(), 11);
}

TEST_F (LibraryFilters, ReservedTagsAreAnyOfOrdinaryTagsAllOf)
{
    // Filters to add together, and the names expected afterwards, written in sorted order.
    struct Case
    {
        juce::StringArray filters;
        juce::StringArray expected;
    };
    // Years behave as any-of and other tags as all-of: {1980, pad} needs "pad" and 1980, which
    // leaves only "Pad 1980"; {fx, 1980} is empty because no record has both.
    const Case cases[] = {
        { { "1980", "pad" }, { "Pad 1980" } },                           // [pad, 1990] fails, [1980] fails
        { { "1980", "1990" }, { "Only 1980", "Only 1990", "Pad 1980", "Pad 1990" } },
        { { "pad" }, { "Pad 1980", "Pad 1990" } },
        { { "Pad" }, {} },                                               // exact comparison
        { { "fx" }, { "Fx Long", "Fx Other", "Fx Short" } },             // every spelling of the fx tag
        { { "fx", "1980" }, {} },
    };

    for (const auto& c : cases)
    {
        for (auto filter : c.filters)
            (*library)->addTagFilter (filter);
        auto names = library->filteredNames();
        // Sorted case-sensitively, so the result can be compared with the sorted expectation
        // whatever the library's own order.
        names.sort (false);
        EXPECT_EQ (names, c.expected) << c.filters.joinIntoString (",");

        for (auto filter : c.filters)
            (*library)->removeTagFilter (filter);
        EXPECT_TRUE ((*library)->getTagFilters().isEmpty());
    }
}

TEST_F (LibraryFilters, TheFxFilterIsKeptInItsStoredForm)
{
    // Passed as a modifiable String and compared with fxFilterTag afterwards, so the test also
    // checks the text it handed in.
    juce::String tag ("fx");
    (*library)->addTagFilter (tag);
    EXPECT_EQ (tag, ZEKPresetManagerBase::fxFilterTag);
    EXPECT_EQ ((*library)->getTagFilters(), juce::StringArray (ZEKPresetManagerBase::fxFilterTag));
    // The fx tag is not reserved, so it is an ordinary all-of tag in the cases above.
    EXPECT_FALSE ((*library)->isReservedTag (ZEKPresetManagerBase::fxFilterTag));

    juce::String again ("fx");
    (*library)->removeTagFilter (again);
    EXPECT_TRUE ((*library)->getTagFilters().isEmpty());
}

TEST_F (LibraryFilters, SearchLooksInNameThenAuthorIgnoringCase)
{
    (*library)->setSearchText ("ANA", false);
    // Passing false only stores the text, so the list still holds all eleven until a later call
    // with true filters it.
    EXPECT_EQ (library->filteredNames().size(), 11);   // not refiltered yet
    (*library)->setSearchText ("ANA", true);
    auto names = library->filteredNames();
    names.sort (false);
    // "ANA" matches "Analog Bass" by its name and "Sub" by its author "Banana", with case ignored.
    EXPECT_EQ (names, (juce::StringArray { "Analog Bass", "Sub" }));   // "Deep" has it in its note only
    EXPECT_EQ ((*library)->getSearchText(), "ANA");
}

TEST_F (LibraryFilters, BankFiltersAreExactAndAnyOf)
{
    (*library)->addBankFilter ("pads");
    // Bank matching is exact, so "pads" matches no bank and the list is empty; it does not fall
    // back to the whole list.
    EXPECT_EQ (library->filteredNames().size(), 0);
    (*library)->removeBankFilter ("pads");

    (*library)->addBankFilter ("Pads");
    (*library)->addBankFilter ("Keys");
    auto names = library->filteredNames();
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray { "Only 1980", "Only 1990", "Pad 1980", "Pad 1990" }));
    EXPECT_TRUE ((*library)->isBankFiltered ("Pads"));
    EXPECT_FALSE ((*library)->isBankFiltered ("pads"));

    // Bank names are sorted ignoring case; rows follow the filters' order.
    EXPECT_EQ ((*library)->getBankNames(), (juce::StringArray { "Bass", "Fx", "Keys", "Pads" }));
    juce::SparseSet<int> rows;
    // The range is half-open, so rows 0 to 4 are set first; the call leaves only two rows, 2 and
    // 3, the places of "Keys" and "Pads" among the sorted bank names.
    rows.addRange ({ 0, 5 });
    (*library)->getBankFilterRows (rows);
    EXPECT_EQ (rows.size(), 2);
    EXPECT_TRUE (rows.contains (3) && rows.contains (2));
}

TEST_F (LibraryFilters, CodesOfTheFilterOperations)
{
    CodeLog log (**library);
    (*library)->addBankFilter ("Pads");
    // A real change to the bank filters rebuilds the list and then sends the second-pass code.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));

    log.clear();
    (*library)->addBankFilter ("Pads");          // already filtered: nothing
    (*library)->removeBankFilter ("Nope");       // not filtered: nothing
    EXPECT_TRUE (log.codes().empty());

    juce::String pad ("pad");
    (*library)->addTagFilter (pad);
    log.clear();
    (*library)->addTagFilter (pad);              // already filtered: rebuilt all the same
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
    EXPECT_EQ ((*library)->getTagFilters().size(), 1);

    log.clear();
    juce::String other ("none");
    (*library)->removeTagFilter (other);
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::filteredListRebuilt,
                                                PresetLibraryCode::filteredListSecondPass }));
}

TEST_F (LibraryFilters, FilteredPositionsOutsideTheListGiveNothing)
{
    const int n = (*library)->getNumFilteredPresets();
    // Valid filtered positions are 0 to n-1, and -1 or n give a null pointer instead of a row.
    EXPECT_EQ ((*library)->getFilteredPreset (-1), nullptr);
    EXPECT_EQ ((*library)->getFilteredPreset (n), nullptr);
    EXPECT_NE ((*library)->getFilteredPreset (n - 1), nullptr);
}

TEST_F (LibraryFilters, TagsOfTheCurrentPresetChangeSilently)
{
    CodeLog log (**library);
    auto* current = (*library)->getCurrentPreset();
    ASSERT_NE (current, nullptr);
    const auto file = current->file;
    // The whole folder tree is recorded so the test can show that tag edits write no file.
    const auto before = treeOf (root.getFile());

    (*library)->addTagToCurrentPreset ("fx");
    (*library)->addTagToCurrentPreset ("fx");
    // Adding a tag that is already present leaves one copy.
    EXPECT_EQ (current->tags.joinIntoString (","), "fx");   // no replacement, no duplicate
    (*library)->removeTagFromCurrentPreset ("fx");
    EXPECT_TRUE (current->tags.isEmpty());
    // Tag edits on the current preset send no listener call and leave the modified flag clear.
    EXPECT_TRUE (log.calls.empty());
    EXPECT_FALSE (current->modified);
    EXPECT_EQ (treeOf (root.getFile()), before);
}

TEST_F (LibraryFilters, NamesExistCaseSensitively)
{
    EXPECT_TRUE ((*library)->presetNameExists ("Sub"));
    // Name lookup is case-sensitive, and "untitled" is not reported as existing here.
    EXPECT_FALSE ((*library)->presetNameExists ("sub"));
    EXPECT_FALSE ((*library)->presetNameExists ("untitled"));
}

//==============================================================================
TEST_F (LibraryFilters, NavigationStopsAtTheEnds)
{
    const int n = (*library)->getNumFilteredPresets();
    ASSERT_EQ ((*library)->getCurrentFilteredIndex(), 0);

    (*library)->selectPreviousPreset();
    EXPECT_EQ ((*library)->getCurrentFilteredIndex(), 0);

    for (int i = 1; i < n; ++i)
    {
        (*library)->selectNextPreset();
        EXPECT_EQ ((*library)->getCurrentFilteredIndex(), i);
    }
    const auto* last = (*library)->getCurrentPreset();
    (*library)->selectNextPreset();
    EXPECT_EQ ((*library)->getCurrentPreset(), last);

    (*library)->selectPreviousPreset();
    EXPECT_EQ ((*library)->getCurrentFilteredIndex(), n - 2);
}

TEST_F (LibraryFilters, OutsideTheFilteredListNavigationStartsAtItsTop)
{
    (*library)->addBankFilter ("Pads");
    // "Analog Bass" is not a "Pads" preset, so the current preset has no filtered position; next
    // then picks the first filtered row.
    ASSERT_EQ ((*library)->getCurrentFilteredIndex(), -1);   // "Analog Bass" is current
    (*library)->selectNextPreset();
    EXPECT_EQ (library->currentName(), "Pad 1980");
}

TEST_F (LibraryFilters, AnEmptyFilteredListStartsANewPreset)
{
    (*library)->setSearchText ("no such preset", true);
    ASSERT_EQ ((*library)->getNumFilteredPresets(), 0);

    // Each direction gets its own log. The second pass starts from the new preset the first one
    // made, and it still reports exactly one current-preset change.
    for (const bool next : { true, false })
    {
        CodeLog log (**library);
        if (next)
            (*library)->selectNextPreset();
        else
            (*library)->selectPreviousPreset();
        EXPECT_TRUE ((*library)->isCurrentPresetNew());
        EXPECT_EQ (library->currentName(), "untitled");
        EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));
    }

    // With nothing filtered, any filtered position is refused and the new preset stays current.
    EXPECT_EQ ((*library)->loadFilteredPreset (0), LoadResult::notLoadable);
    EXPECT_EQ ((*library)->loadFilteredPreset (-1), LoadResult::notLoadable);
    EXPECT_TRUE ((*library)->isCurrentPresetNew());
}

TEST (LibraryNavigation, TwinsSharingAUidCanBeSteppedThrough)
{
    testsupport::TempFolder root;
    Preset twin;
    // Three files share one UID but differ in extension, file name and version, so the library
    // must keep them as three separate rows.
    twin.uid = uidFor ("shared");
    twin.attack = 0.1f;
    writePreset (root.getFile(), "Pads", "Soft.op2", twin);
    twin.version = "1.0";
    twin.attack = 0.2f;
    writePreset (root.getFile(), "Pads", "Soft.opf", twin);
    twin.version = "2.0";
    twin.attack = 0.3f;
    writePreset (root.getFile(), "Pads", "Soft copy.op2", twin);

    Started library (root.getFile());
    ASSERT_EQ (library->getNumFilteredPresets(), 3);
    std::vector<const ZEKPresetEntry*> seen { library->getCurrentPreset() };
    for (int i = 1; i < 3; ++i)
    {
        library->selectNextPreset();
        EXPECT_EQ (library->getCurrentFilteredIndex(), i);
        seen.push_back (library->getCurrentPreset());
    }
    // Stepping reaches three distinct entries rather than folding the twins into one.
    EXPECT_NE (seen[0], seen[1]);
    EXPECT_NE (seen[1], seen[2]);

    // By UID the first twin in list order is the one loaded.
    library->loadPresetByUid (uidFor ("shared"));
    // A UID lookup with twins picks the first one in list order, position 0.
    EXPECT_EQ (library->getCurrentFilteredIndex(), 0);
}
} // namespace library_filter_test
