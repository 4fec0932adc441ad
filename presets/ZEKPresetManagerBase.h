#pragma once

#include "app/ZEKPresetManagerInterface.h"
#include "framework/ZEKMessageListener.h"
#include "presets/PresetManagerListener.h"
#include "presets/ZEKPresetEntry.h"

#include <juce_core/juce_core.h>

class ZEKAudioProcessorInterface;

// The framework part of the preset library: the records, banks, filters and
// the current record, and the listeners it notifies. The operations over
// records and banks arrive with the library folder scan; until then they
// change nothing and answer as for an empty library. Message thread only.
class ZEKPresetManagerBase : public ZEKPresetManagerInterface,
                             public ZEKMessageListener
{
public:
    explicit ZEKPresetManagerBase (ZEKAudioProcessorInterface* processor);
    ~ZEKPresetManagerBase() override;

    const juce::StringArray& getBankNames() override { return bankNames; }
    const juce::OwnedArray<ZEKPresetEntry>& getPresets() override { return presets; }
    int getNumFilteredPresets() override { return filteredIndices.size(); }
    ZEKPresetEntry* getFilteredPreset (int position) override;
    ZEKPresetEntry* getCurrentPreset() override { return currentPreset; }
    const juce::StringArray& getTagFilters() override { return tagFilters; }
    const juce::StringArray& getBankFilters() override { return bankFilters; }
    void clearAndRescan() override {}
    bool createBank (const juce::String&) override { return true; }
    int deleteBank (const juce::String&) override { return 2; }
    int addBankName (const juce::String&) override { return 0; }
    void newPreset() override {}
    int deleteCurrentPreset() override { return currentPreset == nullptr ? -1 : 0; }
    void updateFilteredList() override {}
    void addBankFilter (const juce::String&) override {}
    void removeBankFilter (const juce::String&) override {}

    // Appends a listener unless it is null or already registered.
    void addListener (PresetManagerListener* listener) override;
    void removeListener (PresetManagerListener* listener) override;

    void getBankFilterRows (juce::SparseSet<int>& rows) override { rows.clear(); }
    bool isBankFiltered (const juce::String& bank) override { return bankFilters.contains (bank); }
    int getCurrentFilteredIndex() override { return -1; }
    void addTagFilter (juce::String&) override {}
    void removeTagFilter (juce::String&) override {}
    void addTagToCurrentPreset (const juce::String&) override {}
    void removeTagFromCurrentPreset (const juce::String&) override {}
    void setSearchText (const juce::String& text, bool) override { searchText = text; }
    juce::String getSearchText() override { return searchText; }
    void selectNextPreset() override {}
    void selectPreviousPreset() override {}
    bool isCurrentPresetNew() override { return currentIsNew; }
    bool presetNameExists (const juce::String&) override { return false; }

    int getSlotKind (int) override { return 0; }
    void setSlotKind (int, int) override {}
    bool getSlotState (int) override { return true; }
    void setSlotState (int, bool) override {}
    void addSlotListener (SlotListener*) override {}
    void removeSlotListener (SlotListener*) override {}

    void rescan() override {}
    void loadInitPreset() override {}
    void loadPresetByUid (const juce::String&) override {}
    long handleZEKMessage (ZEKMessage*) override { return 0; }
    bool isReservedTag (const juce::String&) override { return false; }
    int reservedQuery() override { return 0; }

    // Tells every listener, in registration order. The count is read again
    // after each call, so a listener may register or leave meanwhile.
    void notifyListeners (int code, int argument);

    const juce::Array<PresetManagerListener*>& getListeners() const noexcept { return presetListeners; }

protected:
    ZEKAudioProcessorInterface* processor = nullptr;
    ZEKPresetEntry* currentPreset = nullptr;
    bool currentIsNew = false;
    juce::Array<int> filteredIndices;
    juce::StringArray bankNames;
    juce::OwnedArray<ZEKPresetEntry> presets;
    juce::String searchText;
    juce::StringArray bankFilters;
    juce::StringArray tagFilters;
    juce::Array<PresetManagerListener*> presetListeners;

    JUCE_DECLARE_NON_COPYABLE (ZEKPresetManagerBase)
};
