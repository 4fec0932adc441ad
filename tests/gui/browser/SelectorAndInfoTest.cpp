/*
 * Runs the preset selector and the info panel against a library written into the fixture's folder,
 * using clicks, key presses and direct library calls. Each selector case writes one preset, opens
 * it, applies filters and an optional mode switch, then clicks or only refreshes. It then compares
 * the library's tag filters, the preset's tags, the lit buttons and the modified flag. The info
 * panel tests check the name, bank and program labels and the author and note fields, and which
 * library change codes make the panel read the record again.
 */
#include "tests/gui/browser/BrowserTestSupport.h"

#include "presets/ZEKPresetManagerBase.h"

namespace selector_and_info_test
{
namespace
{
using namespace browsertest;

//==============================================================================
// (mode, library state, click) -> (library state, lit buttons)
struct SelectorCase
{
    // Also the test's name, through PrintTo and the suite's name generator, so it may hold only
    // letters, digits and underscores.
    const char* name;
    // 0 is the selector's mode after open; 1 is the mode reached through the info panel's
    // characteristics toggle, and the test asserts that selector.mode equals this value.
    int mode;
    juce::StringArray presetTags;     // the current preset's tags at the start
    juce::StringArray filtersBefore;  // through addTagFilter
    const char* click;                // nullptr: no click, only the refresh
    juce::StringArray filtersAfter;
    juce::StringArray tagsAfter;
    juce::StringArray lit;
    // In mode 1 this also decides the codes: true expects exactly one currentPresetChanged, false
    // expects none.
    bool markedModified;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo (const SelectorCase& c, std::ostream* os) { *os << c.name; }

// The stored form of the fx filter: clicking "fx" in filter mode stores this value, while the lit
// button is still named "fx".
const juce::String fxStored (ZEKPresetManagerBase::fxFilterTag);

// Lit names follow button layout, not tag order: tagging_adds_a_tag ends with tags { pad, lead }
// but lights { lead, pad }. In tagging mode the fx button lights for an "fx sound" tag, and
// turning it off removes every fx form.
const SelectorCase selectorCases[] {
    { "filter_bass_on", 0, {}, {}, "bass", { "bass" }, {}, { "bass" }, false },
    { "filter_bass_off", 0, {}, { "bass" }, "bass", {}, {}, {}, false },
    { "filter_two_columns_stay_lit", 0, {}, { "bass", "wet" }, nullptr, { "bass", "wet" }, {}, { "bass", "wet" }, false },
    { "filter_fx_on_stores_the_filter_form", 0, {}, {}, "fx", { fxStored }, {}, { "fx" }, false },
    { "filter_fx_off", 0, {}, { "fx" }, "fx", {}, {}, {}, false },
    { "filter_unknown_filter_lights_nothing", 0, {}, { "dusty" }, nullptr, { "dusty" }, {}, {}, false },
    { "tagging_shows_the_presets_tags", 1, { "pad", "2010" }, { "bass" }, nullptr, { "bass" }, { "pad", "2010" },
      { "pad", "2010" }, false },
    { "tagging_adds_a_tag", 1, { "pad" }, {}, "lead", {}, { "pad", "lead" }, { "lead", "pad" }, true },
    { "tagging_removes_a_tag", 1, { "pad", "2010" }, {}, "pad", {}, { "2010" }, { "2010" }, true },
    { "tagging_fx_lit_by_fx_sound", 1, { "fx sound" }, {}, nullptr, {}, { "fx sound" }, { "fx" }, false },
    { "tagging_fx_off_removes_fx_sound", 1, { "fx sound", "pad" }, {}, "fx", {}, { "pad" }, { "pad" }, true },
    { "tagging_fx_off_removes_every_form", 1, { "fx sounds", "fx", "fx sound" }, {}, "fx", {}, {}, {}, true },
    { "tagging_fx_on_writes_fx", 1, {}, {}, "fx", {}, { "fx" }, { "fx" }, true },
};

struct Selector : PageFixture, ::testing::WithParamInterface<SelectorCase>
{
    // Walks the columns in order and each column's buttons in order, so the result lists
    // toggled-on names in layout order.
    juce::StringArray litButtons()
    {
        juce::StringArray lit;
        for (auto* column : page().getSelector().columns)
            for (auto* button : column->buttons)
                if (button->getToggleState())
                    lit.add (button->getName());
        return lit;
    }
};

TEST_P (Selector, ClicksAndRefreshes)
{
    const auto& c = GetParam();
    librarytest::Preset preset;
    preset.tags = c.presetTags;
    write ("B0", "Current", preset);
    open();
    // Added straight through the library before the log exists, so these calls never show up in
    // the checked codes.
    for (auto filter : c.filtersBefore)
        lib().addTagFilter (filter);
    auto& selector = page().getSelector();
    if (c.mode == 1)
        input.click (page().getInfoPanel().characteristicsToggle);
    ASSERT_EQ (selector.mode, c.mode);

    // Started after all setup, so it records only what the click and the delivery cause.
    librarytest::CodeLog log (lib());
    // A null click leaves only the refresh below, which checks the lights the state alone
    // produces.
    if (c.click != nullptr)
        input.click (*selector.findButton (c.click));
    deliver();

    EXPECT_EQ (lib().getTagFilters(), c.filtersAfter);
    EXPECT_EQ (lib().getCurrentPreset()->tags, c.tagsAfter);
    EXPECT_EQ (litButtons(), c.lit);
    EXPECT_EQ (lib().getCurrentPreset()->modified, c.markedModified);
    if (c.mode == 1)
    {
        // Codes are compared only in tagging mode; filter mode clicks may emit codes that this
        // table does not pin down.
        EXPECT_EQ (log.codes(), c.markedModified ? std::vector<int> { PresetLibraryCode::currentPresetChanged } : std::vector<int> {});
    }

    // A refresh calls nothing in the library and keeps the lights.
    log.clear();
    selector.updateButtonStates();
    EXPECT_TRUE (log.codes().empty());
    EXPECT_EQ (litButtons(), c.lit);
}

// Names each instance after its case, e.g. Table/Selector.ClicksAndRefreshes/filter_bass_on.
INSTANTIATE_TEST_SUITE_P (Table, Selector, ::testing::ValuesIn (selectorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

struct SelectorPage : PageFixture
{
};

// In tagging mode the lights follow the current preset: loading the second written preset drops
// "pad" and lights its own two tags.
TEST_F (SelectorPage, APresetChangeRelightsTaggingMode)
{
    librarytest::Preset a, b;
    a.tags = { "pad" };
    b.tags = { "bass", "1980" };
    write ("B0", "A", a);
    write ("B0", "B", b);
    open();
    input.click (page().getInfoPanel().characteristicsToggle);
    auto& selector = page().getSelector();
    EXPECT_TRUE (selector.findButton ("pad")->getToggleState());
    ASSERT_EQ (lib().loadPreset (1), LoadResult::loaded);
    EXPECT_FALSE (selector.findButton ("pad")->getToggleState());
    EXPECT_TRUE (selector.findButton ("bass")->getToggleState());
    EXPECT_TRUE (selector.findButton ("1980")->getToggleState());
}

// The library is never opened, so there is no current preset; a tagging click must neither light a
// button nor emit a code.
TEST_F (SelectorPage, TaggingWithoutACurrentPresetDoesNothing)
{
    presettest::Library unstarted (root.getFile());
    ASSERT_EQ (unstarted->getCurrentPreset(), nullptr);
    OrvanePresetFilterSelector selector (&*unstarted);
    selector.addVocabulary();
    selector.mode = OrvanePresetFilterSelector::taggingMode;
    selector.setBounds (0, 0, 270, 198);
    // Puts the selector on the desktop so the simulated click reaches it.
    guitest::DesktopHost window (selector);
    librarytest::CodeLog log (*unstarted);
    input.click (*selector.findButton ("bass"));
    EXPECT_FALSE (selector.findButton ("bass")->getToggleState());
    EXPECT_TRUE (log.codes().empty());
}

TEST_F (SelectorPage, LayoutAndTheYellowBackingOfTaggingMode)
{
    write ("B0", "A");
    open();
    auto& selector = page().getSelector();
    for (int c = 0; c < 3; ++c)
    {
        // Columns start 90 pixels apart: c = 2 gives x 188 and a right edge of 264. The seventh
        // button sits at y 162.
        EXPECT_EQ (selector.columns[c]->getBounds(), juce::Rectangle<int> (8 + 90 * c, 0, 76, 198));
        EXPECT_EQ (selector.columns[c]->buttons[6]->getBounds(), juce::Rectangle<int> (0, 162, 76, 17));
    }
    EXPECT_EQ (selector.columns[0]->buttons[1]->getY(), 47);

    // Outside tagging mode, pixel (5, 100) is fully transparent. In tagging mode the backing fills
    // both the margin left of the first column (x 5) and the space right of the last (x 265), but
    // not row 16.
    const juce::Colour backing (0x33FED114);
    EXPECT_EQ (guitest::snapshot (selector).getPixelAt (5, 100).getAlpha(), 0);
    input.click (page().getInfoPanel().characteristicsToggle);
    const auto tagging = guitest::snapshot (selector);
    EXPECT_TRUE (guitest::pixelIs (tagging, 5, 100, backing));
    EXPECT_TRUE (guitest::pixelIs (tagging, 265, 150, backing));
    EXPECT_EQ (tagging.getPixelAt (5, 16).getAlpha(), 0);
}

//==============================================================================
struct InfoPanel : PageFixture
{
    OrvanePresetInfo& info() { return page().getInfoPanel(); }
    juce::String name() { return info().nameLabel.getText(); }

    // Sends characters as key presses to the page, so they reach the focused field through normal
    // key routing; KeyPress (0, {}, c) carries only the character.
    void type (juce::TextEditor& field, const juce::String& text)
    {
        field.grabKeyboardFocus();
        for (auto c : text)
            input.keyPress (page(), juce::KeyPress (0, {}, c));
        deliver();
    }
};

TEST_F (InfoPanel, ShowsTheNameWithAStarWhileModified)
{
    write ("B0", "Warm");
    open();
    EXPECT_EQ (name(), "Warm");
    EXPECT_EQ (info().bankLabel.getText(), "B0");
    lib().markCurrentPresetModified();
    EXPECT_EQ (name(), "Warm*");
}

TEST_F (InfoPanel, ANewPresetShowsNoBankUntilItIsSaved)
{
    // Five presets take indices 0 to 4. A new, unsaved preset shows no bank and a prompt; saved as
    // F it becomes index 5, so it reads Program 5.
    for (auto n : { "A", "B", "C", "D", "E" })
        write ("B0", n);
    open();
    lib().newPreset();
    EXPECT_EQ (info().bankLabel.getText(), "");
    EXPECT_EQ (info().pcLabel.getText(), "save preset to allow pc");
    ASSERT_EQ (lib().savePresetAs ("F", "B0"), SaveResult::saved);
    EXPECT_EQ (info().bankLabel.getText(), "B0");
    EXPECT_EQ (info().pcLabel.getText(), "Bank 0 - Program 5");
}

TEST_F (InfoPanel, The129thPresetReadsBank1Program0)
{
    // Index 128 is the 129th preset: 128 = 1 × 128 + 0, so it shows Bank 1, Program 0.
    for (int i = 0; i < 129; ++i)
        write ("B0", "P" + juce::String (i).paddedLeft ('0', 3));
    open();
    ASSERT_EQ (lib().loadPreset (128), LoadResult::loaded);
    EXPECT_EQ (info().pcLabel.getText(), "Bank 1 - Program 0");
}

TEST_F (InfoPanel, TypingAnAuthorWritesTheRecordAndMarksOnce)
{
    write ("B0", "Warm");
    open();
    librarytest::CodeLog log (lib());
    type (info().authorField, "Ann");
    EXPECT_EQ (lib().getCurrentPreset()->author, "Ann");
    EXPECT_EQ (name(), "Warm*");
    // Three keystrokes still produce a single currentPresetChanged, so marking the preset as
    // modified happens once.
    EXPECT_EQ (log.codes(), (std::vector<int> { PresetLibraryCode::currentPresetChanged }));
}

// Loading a preset fills the fields from its record; that refill must not count as an edit of
// either preset.
TEST_F (InfoPanel, LoadingAnotherPresetMarksNothing)
{
    librarytest::Preset withNote;
    withNote.note = "line one";
    withNote.author = "Bo";
    write ("B0", "A", withNote);
    write ("B0", "B");
    open();
    ASSERT_EQ (lib().loadPreset (1), LoadResult::loaded);
    deliver();
    ASSERT_EQ (lib().loadPreset (0), LoadResult::loaded);
    deliver();
    EXPECT_FALSE (lib().getCurrentPreset()->modified);
    EXPECT_EQ (info().noteField.getText(), "line one");
    EXPECT_EQ (name(), "A");
    EXPECT_FALSE (lib().getPresets()[1]->modified);
}

TEST_F (InfoPanel, ReturnBreaksTheNoteButNotTheAuthor)
{
    write ("B0", "A");
    open();
    type (info().noteField, "x");
    input.keyPress (page(), juce::KeyPress (juce::KeyPress::returnKey));
    type (info().noteField, "y");
    // Return inserts a newline in the note but adds nothing to the author.
    EXPECT_EQ (lib().getCurrentPreset()->note, "x\ny");
    type (info().authorField, "a");
    input.keyPress (page(), juce::KeyPress (juce::KeyPress::returnKey));
    type (info().authorField, "b");
    EXPECT_EQ (lib().getCurrentPreset()->author, "ab");
}

TEST_F (InfoPanel, OnlyCode2Refreshes)
{
    write ("B0", "A");
    open();
    // The record is renamed without any notification, so only a refresh can show the new name.
    lib().getCurrentPreset()->name = "Renamed";
    for (int code : { PresetLibraryCode::filteredListSecondPass, PresetLibraryCode::filteredListRebuilt,
                      PresetLibraryCode::snapshotChanged, PresetLibraryCode::soundApplied })
    {
        info().presetManagerChanged (code, 0);
        EXPECT_EQ (name(), "A") << code;
    }
    info().presetManagerChanged (PresetLibraryCode::currentPresetChanged, 0);
    EXPECT_EQ (name(), "Renamed");
}

TEST_F (InfoPanel, FieldsRefuseTextBeyondTheirLimits)
{
    write ("B0", "A");
    open();
    // The author stops at 64 characters and the note at 100; the rest of the typed keys are
    // dropped.
    type (info().authorField, juce::String::repeatedString ("a", 70));
    EXPECT_EQ (info().authorField.getText().length(), 64);
    type (info().noteField, juce::String::repeatedString ("n", 110));
    EXPECT_EQ (info().noteField.getText().length(), 100);
}
} // namespace
} // namespace selector_and_info_test
