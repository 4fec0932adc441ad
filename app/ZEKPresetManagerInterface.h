#pragma once

#include "framework/ZEKMessage.h"

#include <juce_core/juce_core.h>

class ZEKPresetEntry;
class PresetManagerListener;
class SlotListener;

// What the library's operations answer. Callers compare against these names;
// the values are fixed.
namespace LoadResult
{
enum : int
{
    loaded = 4,
    notLoadable = 5,      // no such record, an unknown format version, a file missing or holding no document
    unreadable = 6,       // the file exists but cannot be read
    alreadyCurrent = 7    // nothing happens
};
} // namespace LoadResult

namespace SaveResult
{
enum : int
{
    saved = 0,
    refused = -1,         // no current record, or a name or bank refused
    notWritten = -2,
    tooLarge = -3         // larger than the library reads back
};
} // namespace SaveResult

namespace CreateBankResult
{
enum : int
{
    made = 0,
    existed = 1,
    refused = -1,         // the name is refused
    notMade = -2          // the folder could not be made
};
} // namespace CreateBankResult

namespace DeleteBankResult
{
enum : int
{
    deleted = 3,
    missing = 2,          // the bank's folder does not exist
    refused = -1,         // the name is refused, not listed, or a link
    notFullyDeleted = -2
};
} // namespace DeleteBankResult

namespace AddBankResult
{
enum : int
{
    listed = 0,
    refused = -1
};
} // namespace AddBankResult

namespace DeletePresetResult
{
enum : int
{
    deleted = 0,
    noCurrentPreset = -1,
    notDeleted = -2       // the file is missing or cannot be deleted
};
} // namespace DeletePresetResult

// What the editor, the browser, the toolbar, the module panels and the audio
// processor may ask of the preset library. The library itself (records,
// listeners, files) lives above the processor; the processor holds it only
// through this interface. Operations are in their fixed slot order.
class ZEKPresetManagerInterface
{
public:
    virtual const juce::StringArray& getBankNames() = 0;
    virtual const juce::OwnedArray<ZEKPresetEntry>& getPresets() = 0;
    virtual int getNumFilteredPresets() = 0;
    virtual ZEKPresetEntry* getFilteredPreset (int position) = 0;
    virtual ZEKPresetEntry* getCurrentPreset() = 0;
    virtual const juce::StringArray& getTagFilters() = 0;
    virtual const juce::StringArray& getBankFilters() = 0;
    virtual void clearAndRescan() = 0;
    virtual int createBank (const juce::String& name) = 0;            // a CreateBankResult
    virtual int deleteBank (const juce::String& name) = 0;            // a DeleteBankResult
    virtual int addBankName (const juce::String& name) = 0;           // an AddBankResult
    virtual void newPreset() = 0;
    virtual int deleteCurrentPreset() = 0;                            // a DeletePresetResult
    virtual void updateFilteredList() = 0;
    virtual void addBankFilter (const juce::String& bank) = 0;
    virtual void removeBankFilter (const juce::String& bank) = 0;
    virtual void addListener (PresetManagerListener* listener) = 0;
    virtual void removeListener (PresetManagerListener* listener) = 0;
    virtual void getBankFilterRows (juce::SparseSet<int>& rows) = 0;
    virtual bool isBankFiltered (const juce::String& bank) = 0;
    virtual int loadPreset (int index) = 0;                           // a LoadResult
    virtual int loadFilteredPreset (int position) = 0;                // a LoadResult
    virtual int savePreset() = 0;                                     // a SaveResult, as the two below
    virtual int savePresetAs (const juce::String& name, const juce::String& bank) = 0;
    virtual int savePresetAsWithInfo (const juce::String& name, const juce::String& bank,
                                      const juce::String& author, const juce::String& note) = 0;
    virtual int getCurrentFilteredIndex() = 0;
    virtual void addTagFilter (juce::String& tag) = 0;
    virtual void removeTagFilter (juce::String& tag) = 0;
    virtual void addTagToCurrentPreset (const juce::String& tag) = 0;
    virtual void removeTagFromCurrentPreset (const juce::String& tag) = 0;
    virtual void setSearchText (const juce::String& text, bool refilterNow) = 0;
    virtual juce::String getSearchText() = 0;
    virtual void selectNextPreset() = 0;
    virtual void selectPreviousPreset() = 0;
    virtual bool isCurrentPresetNew() = 0;
    virtual bool presetNameExists (const juce::String& name) = 0;
    virtual int getSlotKind (int slot) = 0;
    virtual void setSlotKind (int slot, int alternative) = 0;
    virtual bool getSlotState (int slot) = 0;
    virtual void setSlotState (int slot, bool on) = 0;
    virtual void addSlotListener (SlotListener* listener) = 0;
    virtual void removeSlotListener (SlotListener* listener) = 0;
    virtual bool writePresetTags (int position) = 0;
    virtual ~ZEKPresetManagerInterface() = default;
    virtual void rescan() = 0;
    virtual void loadInitPreset() = 0;
    virtual void loadPresetByUid (const juce::String& uidText) = 0;
    virtual long handleZEKMessage (ZEKMessage* message) = 0;
    virtual bool isReservedTag (const juce::String& tag) = 0;
    virtual bool writeStateXml (juce::XmlElement& element, bool& unsaved) = 0;
    virtual void readStateXml (const juce::XmlElement& element, bool unsaved) = 0;
    virtual int reservedQuery() = 0;

    // Deletes each named bank in order, as deleteBank does; the browser passes
    // the selected bank names as they are (names may hold commas). A
    // DeleteBankResult.
    virtual int deleteBanks (const juce::StringArray& names) = 0;

    // Marks the current preset as changed and tells the listeners
    // (PresetLibraryCode::currentPresetChanged): for edits the library does
    // not see, such as its author or note.
    virtual void markCurrentPresetModified() = 0;

    // The current preset's name; empty when there is none. Message thread.
    virtual juce::String getCurrentPresetName() = 0;

    // Why the last load, save, tag rewrite or delete of a library preset, or
    // the last deleteBank, failed, in plain words that the window puts after
    // the preset's or bank's name ("the bank "Pads" is read-only", "its file
    // is gone"); empty after one that worked.
    virtual juce::String getFileProblem() = 0;

    // Takes the record at that filtered position off the list when its file is
    // gone (deleted or moved since the scan): records renumbered, filtered
    // list rebuilt (codes 1, 0). A current record stays current, as a changed
    // preset that is in no file (code 2). False, and nothing changes, while
    // something is at its path.
    virtual bool forgetGonePreset (int position) = 0;

    // Why no bank can be listed or made, in plain words ("\"Presets\" is a
    // file, not a folder"); empty while the presets folder is a folder or
    // is missing (it is made with the first bank).
    virtual juce::String getFolderProblem() = 0;

    // What the scans skipped that has not been handed out yet, one sentence
    // each naming the bank and why ("In the bank "Pads", 2 entries are
    // skipped: their names are not UTF-8."); empty when nothing is new.
    // What was handed out once is not again while it stays skipped.
    virtual juce::StringArray takeNewSkips() = 0;

    // The position in getPresets() of the library preset whose sound a
    // state's preset element holds, or -1 when the sound comes back as a new,
    // never saved preset: the state says it is one (`unsaved`), or no record
    // has its UID and name, or that record's file is gone. readStateXml and
    // the standalone's start both go by this answer.
    virtual int findPresetOfState (const juce::XmlElement& element, bool unsaved) = 0;
};
