#pragma once

#include "app/ZEKPresetManagerInterface.h"
#include "engine/CCMapping.h"
#include "framework/ZEKMessageListener.h"
#include "presets/PresetManagerListener.h"
#include "presets/ZEKPresetEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

class ZEKAudioProcessorInterface;

// The framework part of the preset library: every record of the library
// folders, the bank names, the bank and tag filters and the search text, the
// filtered list the browser shows, the current record and the listeners.
// It reads the library folders and deletes presets and banks; loading and
// saving sounds belong to the product class. Message thread only; it takes
// no lock.
//
// Every path it builds from a name goes through presetfiles::childFile, so
// no name reaches outside the presets folder. A record remembers the file it
// was read from (ZEKPresetEntry::file); deleting a preset deletes that file,
// and only while it lies within the record's bank folder.
class ZEKPresetManagerBase : public ZEKPresetManagerInterface,
                             public ZEKMessageListener
{
public:
    // The tag filter "fx" is kept as this text. It passes records tagged
    // "fx" (what tagging writes), "fx sounds" or "fx sound", and is an
    // ordinary (all-of) filter. The browser compares against this constant.
    static constexpr const char* fxTag = "fx";
    static constexpr const char* fxFilterTag = "fx sounds";

    // Preset files above this size are neither listed nor loaded, so none is
    // saved either: a save that would make one returns SaveResult::tooLarge.
    static constexpr juce::int64 maxPresetFileSize = 1 << 20;

    // Banks live in `presetsFolder` (none: the library has no folder).
    ZEKPresetManagerBase (ZEKAudioProcessorInterface* processor, const juce::File& presetsFolder = {});
    ~ZEKPresetManagerBase() override;

    const juce::StringArray& getBankNames() override { return bankNames; }
    const juce::OwnedArray<ZEKPresetEntry>& getPresets() override { return presets; }
    int getNumFilteredPresets() override { return filteredIndices.size(); }

    // Null outside the filtered list.
    ZEKPresetEntry* getFilteredPreset (int position) override;
    ZEKPresetEntry* getCurrentPreset() override { return currentPreset; }
    const juce::StringArray& getTagFilters() override { return tagFilters; }
    const juce::StringArray& getBankFilters() override { return bankFilters; }

    // Reads the folders again. The record read from the current record's file
    // becomes current and keeps what was changed in memory (modified flag,
    // mappings, tags, author, note); without one there is no current record.
    // A new, never saved current record stays as it is. The filtered list is
    // emptied, not rebuilt: callers refilter.
    void clearAndRescan() override;

    // A CreateBankResult: existed (nothing else happens), made and listed,
    // refused for the name, notMade when the folder could not be made (not
    // listed; the file problem says why).
    int createBank (const juce::String& name) override;

    // Acts only on a listed bank whose folder is a real folder (not a link).
    // A DeleteBankResult. deleted: its records and folder are gone, the name
    // leaves the bank list and the bank filters, the records are renumbered,
    // the filtered list rebuilt, the first preset loaded when the current one
    // was in the bank, currentPresetChanged. missing: the folder is missing
    // (nothing changes). refused: the name is refused, not listed, or a link.
    // notFullyDeleted: what is left of the folder is read again, then as for
    // deleted. Nothing outside the bank folder is deleted, links inside are
    // removed as links. The file problem says why for refused and
    // notFullyDeleted ("it is a link to another folder", "it keeps "A.op2":
    // the bank "Pads" is read-only"); it is empty otherwise.
    int deleteBank (const juce::String& name) override;

    // deleteBank for each name, in order. The first negative result when any
    // failed, else deleted when a bank was deleted, else missing.
    int deleteBanks (const juce::StringArray& names) override;

    // Lists a bank without touching any folder (the browser's folder drop);
    // currentPresetChanged. AddBankResult::refused, unlisted, when the name is
    // refused.
    int addBankName (const juce::String& name) override;

    // Drops a new current record, makes another one {bank "User", name
    // "untitled"} current, applies the blank preset, currentPresetChanged.
    void newPreset() override;

    // A DeletePresetResult: noCurrentPreset without a current record. A new
    // record is dropped and preset 0 is loaded (deleted). A library record: its
    // file is deleted, the record removed, the records renumbered, the filtered
    // list rebuilt, preset 0 loaded (deleted); a record whose file is gone
    // already goes the same way. notDeleted when the file cannot be deleted (or
    // is no regular file, or does not lie within its bank folder), and nothing
    // changes but the file problem, which says why.
    int deleteCurrentPreset() override;

    // Banks any-of, ordinary tags all-of, reserved tags any-of, the search
    // text in the name or else the author (ignoring case); filteredListRebuilt
    // then filteredListSecondPass.
    void updateFilteredList() override;

    void addBankFilter (const juce::String& bank) override;
    void removeBankFilter (const juce::String& bank) override;

    // Appends a listener unless it is null or already registered.
    void addListener (PresetManagerListener* listener) override;
    void removeListener (PresetManagerListener* listener) override;

    void getBankFilterRows (juce::SparseSet<int>& rows) override;
    bool isBankFiltered (const juce::String& bank) override { return bankFilters.contains (bank); }

    // The filtered position of the current record itself; -1 when there is
    // none or it is not in the filtered list. Records sharing a UID (copied
    // files, .opf and .op2 twins) are told apart.
    int getCurrentFilteredIndex() override;

    // "fx" becomes fxFilterTag, in the caller's string too; then the list is
    // rebuilt (its two codes also when nothing changed).
    void addTagFilter (juce::String& tag) override;
    void removeTagFilter (juce::String& tag) override;

    // Silent edits of the current record's tags: no code, no modified flag,
    // no file; the next save writes them.
    void addTagToCurrentPreset (const juce::String& tag) override;
    void removeTagFromCurrentPreset (const juce::String& tag) override;

    void setSearchText (const juce::String& text, bool refilterNow) override;
    juce::String getSearchText() override { return searchText; }

    // No wrap-around; without a current record in the list, position 0.
    void selectNextPreset() override;
    void selectPreviousPreset() override;

    bool isCurrentPresetNew() override { return currentIsNew; }

    // Any record of exactly that name (case-sensitive).
    bool presetNameExists (const juce::String& name) override;

    int getSlotKind (int) override { return 0; }
    void setSlotKind (int, int) override {}
    bool getSlotState (int) override { return true; }
    void setSlotState (int, bool) override {}
    void addSlotListener (SlotListener*) override {}
    void removeSlotListener (SlotListener*) override {}

    void rescan() override { scanPresetFolders(); }
    void loadInitPreset() override {}
    void loadPresetByUid (const juce::String&) override {}
    long handleZEKMessage (ZEKMessage*) override { return 0; }
    bool isReservedTag (const juce::String&) override { return false; }
    int reservedQuery() override { return 0; }

    // Sets the current record's modified flag; currentPresetChanged when it
    // was clear.
    void markCurrentPresetModified() override;

    juce::String getCurrentPresetName() override;

    juce::String getFileProblem() override { return fileProblem; }
    bool forgetGonePreset (int position) override;
    juce::String getFolderProblem() override;
    juce::StringArray takeNewSkips() override;

    // The record with the state's UID and, when the state names one, its
    // name: a copied file keeps the UID it was copied with, and the first
    // record by UID alone may be another preset. A record whose file is gone
    // (removed since the scan) holds no sound of the state's: -1.
    int findPresetOfState (const juce::XmlElement& element, bool unsaved) override;

    //==============================================================================
    // Adds the banks and records of the presets folder to the lists, sorts
    // the bank names ignoring case and renumbers. Bank folders and preset
    // files whose names cannot be used as such, names that are not UTF-8,
    // banks that are link loops and files that are no preset document are
    // skipped with one line each on standard error, and kept for
    // takeNewSkips.
    void scanPresetFolders();

    // Inserts the record in natural name order; returns its position.
    static int insertSorted (juce::OwnedArray<ZEKPresetEntry>& list, ZEKPresetEntry* record);

    // Removes and deletes the record at that position; outside the list nothing.
    void removePresetAt (int index);

    // Bank = position / 128, program = position % 128, for every record.
    void renumber();

    // Tells every listener, in registration order. The count is read again
    // after each call, so a listener may register or leave meanwhile.
    void notifyListeners (int code, int argument);

    const juce::Array<PresetManagerListener*>& getListeners() const noexcept { return presetListeners; }
    const juce::File& getPresetsFolder() const noexcept { return presetsFolder; }

    // The mapping a "map" element describes, as the mapping file stores it,
    // with min and max limited to 0..1 (not a number: 0 and 1). False when it
    // names no parameter 0..649 or no controller 0..127.
    static bool readMappingElement (const juce::XmlElement& map, CCMappingEntry& mapping);

    // Whether a record passes one tag filter.
    static bool recordHasFilterTag (const ZEKPresetEntry& record, const juce::String& filter);

    // One line on standard error.
    static void printDiagnostic (const juce::String& line);

protected:
    // The record a preset file describes, or null (with one diagnostic line,
    // and the reason in `whySkipped` when given) when the file cannot be read
    // or holds no preset document.
    static ZEKPresetEntry* readPresetRecord (const juce::File& file, const juce::String& bank,
                                             juce::String* whySkipped = nullptr);

    // Lists the preset files of one bank folder into the records; what it
    // skips replaces what the bank's last scan skipped.
    void scanBankFolder (const juce::File& folder, const juce::String& bank);

    // What a scan skipped, one sentence each, by bank (empty: the presets
    // folder itself).
    struct Skip
    {
        juce::String bank;
        juce::String text;
    };
    void forgetSkips (const juce::String& bank);

    // Makes the record read from the same file as `previous` current, with
    // what `previous` held in memory; false when no record has that file.
    bool adoptAsCurrent (const ZEKPresetEntry& previous);

    // Lists the bank name unless it is there, keeping the order.
    void listBank (const juce::String& bank);

    // Sets the file problem and says it on standard error, once, after "what".
    void reportFileProblem (const juce::String& what, const juce::String& problem);

    ZEKAudioProcessorInterface* processor = nullptr;
    // Why the last load, tag rewrite or delete failed; empty after one that worked.
    juce::String fileProblem;
    ZEKPresetEntry* currentPreset = nullptr;
    bool currentIsNew = false;
    juce::Array<int> filteredIndices;
    juce::StringArray bankNames;
    juce::OwnedArray<ZEKPresetEntry> presets;
    juce::String searchText;
    juce::StringArray bankFilters;
    juce::StringArray tagFilters;
    juce::Array<PresetManagerListener*> presetListeners;
    juce::File presetsFolder;
    std::vector<Skip> skips;
    juce::StringArray toldSkips;   // what takeNewSkips handed out and is still skipped

    JUCE_DECLARE_NON_COPYABLE (ZEKPresetManagerBase)
};
