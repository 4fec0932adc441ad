/*
 * Tests the preset entry record and the preset manager's listener list. makeRecord gives every
 * field a non-default value, so a copy can be compared field by field. The entry tests cover the
 * version set on construction and on copy, unique uids, and the rules for adding and removing CC
 * mappings. The listener tests use two small listener types: one logs which listener heard which
 * code into a shared vector, and the other removes itself from the manager during its own
 * notification.
 */
#include "presets/ZEKPresetManagerBase.h"
#include "tests/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace preset_entry_test
{
namespace
{
// Every field differs from its default, so a field the copy fails to take shows up. The version is
// "1.0", so the copy can be seen to become "2.0".
ZEKPresetEntry makeRecord()
{
    ZEKPresetEntry record;
    record.version = "1.0";
    record.bank = "Pads";
    record.name = "Soft";
    record.tags = { "pad", "1980" };
    record.midiBank = 1;
    record.midiProgram = 2;
    record.modified = true;
    record.note = "a note";
    record.author = "someone";
    record.addCCMapping (12, 74, 0.25f, 0.75f);
    return record;
}
} // namespace

TEST (PresetEntry, NewRecordIsCurrentVersionWithItsOwnUid)
{
    ZEKPresetEntry a, b;
    // Each default-constructed entry reports the current format version and gets its own non-null
    // uid.
    EXPECT_EQ (a.version, "2.0");
    EXPECT_EQ (juce::String (kPresetFormatVersion), "2.0");
    EXPECT_NE (a.uid, b.uid);
    EXPECT_FALSE (a.uid.isNull());
}

TEST (PresetEntry, CopyTakesEveryFieldButBecomesCurrentVersion)
{
    const auto source = makeRecord();
    const ZEKPresetEntry copy (source);

    // The version is rewritten, but the uid is copied, so a copy keeps the identity of its source.
    EXPECT_EQ (copy.version, "2.0");
    EXPECT_EQ (copy.bank, source.bank);
    EXPECT_EQ (copy.name, source.name);
    EXPECT_EQ (copy.uid, source.uid);
    EXPECT_EQ (copy.tags, source.tags);
    EXPECT_EQ (copy.midiBank, 1);
    EXPECT_EQ (copy.midiProgram, 2);
    EXPECT_TRUE (copy.modified);
    EXPECT_EQ (copy.note, source.note);
    EXPECT_EQ (copy.author, source.author);
    EXPECT_EQ (copy.ccMappings, source.ccMappings);
}

TEST (PresetEntry, AddingAMappingTwiceKeepsTheFirstRange)
{
    auto record = makeRecord();
    // Adding the same pair again leaves the single existing entry untouched: its range stays 0.25
    // to 0.75, and its scope is 1.
    record.addCCMapping (12, 74, 0.0f, 1.0f);
    ASSERT_EQ (record.ccMappings.size(), 1);
    EXPECT_EQ (record.ccMappings[0].min, 0.25f);
    EXPECT_EQ (record.ccMappings[0].max, 0.75f);
    EXPECT_EQ (record.ccMappings[0].scope, 1);

    // Same controller for another parameter, and another controller: new entries.
    record.addCCMapping (13, 74, 0.0f, 1.0f);
    record.addCCMapping (12, 75, 0.0f, 1.0f);
    EXPECT_EQ (record.ccMappings.size(), 3);
}

TEST (PresetEntry, RemovingReportsWhetherItRemoved)
{
    auto record = makeRecord();
    // Only the exact pair is removed. The call returns false when nothing matched, including a
    // second removal of the same pair.
    EXPECT_FALSE (record.removeCCMapping (12, 75));
    EXPECT_FALSE (record.removeCCMapping (13, 74));
    EXPECT_EQ (record.ccMappings.size(), 1);
    EXPECT_TRUE (record.removeCCMapping (12, 74));
    EXPECT_TRUE (record.ccMappings.isEmpty());
    EXPECT_FALSE (record.removeCCMapping (12, 74));
}

//==============================================================================
namespace
{
struct OrderListener : PresetManagerListener
{
    OrderListener (std::vector<std::pair<int, int>>& log, int who) : log (log), who (who) {}
    // Logs the listener's number with the code; the second argument is ignored.
    void presetManagerChanged (int code, int) override { log.emplace_back (who, code); }
    std::vector<std::pair<int, int>>& log;
    int who;
};

// Leaves the library while being told.
struct LeavingListener : PresetManagerListener
{
    explicit LeavingListener (ZEKPresetManagerBase& m) : manager (m) {}
    // The listener removes itself before counting, so the test can show that the caller neither
    // skips the next listener nor calls this one again.
    void presetManagerChanged (int, int) override { manager.removeListener (this); ++calls; }
    ZEKPresetManagerBase& manager;
    int calls = 0;
};
} // namespace

TEST (PresetManagerListeners, EveryListenerHearsACodeBeforeAnyHearsTheNext)
{
    presettest::FreshLibrary library;
    std::vector<std::pair<int, int>> log;
    OrderListener first (log, 1), second (log, 2);

    library->addListener (&first);
    library->addListener (&second);
    library->addListener (&first);   // no duplicate
    library->addListener (nullptr);  // refused
    // Only first and second are registered.
    EXPECT_EQ (library->getListeners().size(), 2);

    library->notifyListeners (2, 0);
    library->notifyListeners (9, 0);
    // Each code reaches every listener, in the order they were added, before the next code is
    // sent.
    const std::vector<std::pair<int, int>> expected { { 1, 2 }, { 2, 2 }, { 1, 9 }, { 2, 9 } };
    EXPECT_EQ (log, expected);

    library->removeListener (&first);
    log.clear();
    library->notifyListeners (8, 7);
    EXPECT_EQ (log, (std::vector<std::pair<int, int>> { { 2, 8 } }));
}

TEST (PresetManagerListeners, AListenerMayLeaveWhileBeingTold)
{
    presettest::FreshLibrary library;
    LeavingListener leaving (*library.library);
    presettest::RecordingPresetListener after;
    library->addListener (&leaving);
    library->addListener (&after);

    library->notifyListeners (8, 3);
    EXPECT_EQ (leaving.calls, 1);
    // After the first notification only after remains, yet it heard both codes.
    EXPECT_TRUE (library->getListeners().size() == 1);
    library->notifyListeners (8, 4);
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (after.calls.back(), std::make_pair (8, 4));
}
} // namespace preset_entry_test
