#pragma once

#include "app/ZEKPresetManagerInterface.h"
#include "framework/ZEKMessageListener.h"

#include <array>

class ZEKAudioProcessorInterface;

// The preset library of test programs that do not link the real one
// (installed through OrvaneAudioProcessor::setPresetLibraryFactory). It knows
// one sound, the built-in blank preset, and applies it the way a preset load
// does:
// suppression on, arpeggiator reset, output fade, connections cleared, the
// 650 values (649 excepted, which no preset carries) through the parameter
// store, the slots, the six connections, voices prepared, arpeggiator told,
// preset mappings emptied, suppression off.
//
// It sits on the MIDI processor's message-thread list like the real library
// but ignores program change and bank select. Message thread only.
class StandInPresetManager : public ZEKPresetManagerInterface,
                             public ZEKMessageListener
{
public:
    // The UID the stand-in's one preset carries in documents and state.
    static constexpr const char* blankUid = "b1a4c0de0000000000000000000000b1";

    explicit StandInPresetManager (ZEKAudioProcessorInterface& processor);
    ~StandInPresetManager() override;

    // Makes the processors created from now on use a StandInPresetManager.
    static void install();

    // Parameters 0..648; 649 (a switch of the unsaved global configuration)
    // is not part of a preset.
    static constexpr int numPresetParameters = 649;

    // The sound of the built-in blank preset: the normalised value of each
    // parameter index, and the slots and connections as module ids.
    static const std::array<float, numPresetParameters>& getBlankValues();

    struct Slot
    {
        const char* name;
        int id;                // slot id (1..21)
        int alternatives[9];   // module ids, -1 after the last
        int bypass;            // module id, -1 when the slot has none
        int chosen;            // index into alternatives
        bool on;
    };
    static constexpr int numSlots = 17;
    static const Slot blankSlots[numSlots];

    struct Connection
    {
        int sourceModule, sourcePin, destinationModule, destinationPin;
    };
    static constexpr int numConnections = 6;
    static const Connection blankConnections[numConnections];

    // Times the blank sound was applied, for diagnostics and tests.
    int getNumSoundsApplied() const noexcept { return numApplied; }

    //==============================================================================
    const juce::StringArray& getBankNames() override { return emptyList; }
    const juce::OwnedArray<ZEKPresetEntry>& getPresets() override;
    int getNumFilteredPresets() override { return 0; }
    ZEKPresetEntry* getFilteredPreset (int) override { return nullptr; }
    ZEKPresetEntry* getCurrentPreset() override { return nullptr; }
    const juce::StringArray& getTagFilters() override { return emptyList; }
    const juce::StringArray& getBankFilters() override { return emptyList; }
    void clearAndRescan() override { applyBlankSound(); }
    int createBank (const juce::String&) override { return CreateBankResult::made; }
    int deleteBank (const juce::String&) override { return 0; }
    int addBankName (const juce::String&) override { return AddBankResult::listed; }
    void newPreset() override { applyBlankSound(); }
    int deleteCurrentPreset() override { return DeletePresetResult::deleted; }
    void updateFilteredList() override {}
    void addBankFilter (const juce::String&) override {}
    void removeBankFilter (const juce::String&) override {}
    void addListener (PresetManagerListener*) override {}
    void removeListener (PresetManagerListener*) override {}
    void getBankFilterRows (juce::SparseSet<int>& rows) override { rows.clear(); }
    bool isBankFiltered (const juce::String&) override { return false; }
    int loadPreset (int) override;
    int loadFilteredPreset (int) override;
    int savePreset() override { return SaveResult::saved; }
    int savePresetAs (const juce::String&, const juce::String&) override { return SaveResult::saved; }
    int savePresetAsWithInfo (const juce::String&, const juce::String&, const juce::String&,
                              const juce::String&) override { return SaveResult::saved; }
    int getCurrentFilteredIndex() override { return -1; }
    void addTagFilter (juce::String&) override {}
    void removeTagFilter (juce::String&) override {}
    void addTagToCurrentPreset (const juce::String&) override {}
    void removeTagFromCurrentPreset (const juce::String&) override {}
    void setSearchText (const juce::String& text, bool) override { searchText = text; }
    juce::String getSearchText() override { return searchText; }
    void selectNextPreset() override {}
    void selectPreviousPreset() override {}
    bool isCurrentPresetNew() override { return true; }
    bool presetNameExists (const juce::String&) override { return false; }
    int getSlotKind (int slot) override;
    void setSlotKind (int, int) override {}
    bool getSlotState (int slot) override;
    void setSlotState (int, bool) override {}
    void addSlotListener (SlotListener*) override {}
    void removeSlotListener (SlotListener*) override {}
    bool writePresetTags (int) override { return false; }

    // Starts a new blank preset.
    void rescan() override { applyBlankSound(); }
    void loadInitPreset() override { applyBlankSound(); }

    // Applies the blank sound for the stand-in's UID; any other text does nothing.
    void loadPresetByUid (const juce::String& uidText) override;

    // Program change and bank select are not acted on; always 0.
    long handleZEKMessage (ZEKMessage* message) override;

    bool isReservedTag (const juce::String&) override { return false; }

    // Fills `element` as an "Orvane_Preset" document with only its "info"
    // child (name "blank", the stand-in's UID, version "2.0"); unsaved is true.
    bool writeStateXml (juce::XmlElement& element, bool& unsaved) override;

    // Applies the blank sound, whatever the element holds.
    void readStateXml (const juce::XmlElement& element, bool unsaved) override;

    int reservedQuery() override { return 0; }
    int deleteBanks (const juce::StringArray&) override { return DeleteBankResult::missing; }
    void markCurrentPresetModified() override {}
    juce::String getCurrentPresetName() override { return {}; }
    juce::String getFileProblem() override { return {}; }
    bool forgetGonePreset (int) override { return false; }
    juce::String getFolderProblem() override { return {}; }
    juce::StringArray takeNewSkips() override { return {}; }
    int findPresetOfState (const juce::XmlElement&, bool) override { return -1; }

private:
    void applyBlankSound();

    ZEKAudioProcessorInterface& processor;
    juce::StringArray emptyList;
    juce::String searchText;
    int numApplied = 0;

    JUCE_DECLARE_NON_COPYABLE (StandInPresetManager)
};
