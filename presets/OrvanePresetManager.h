#pragma once

#include "presets/OrvaneModuleSlotModel.h"
#include "presets/OrvaneSnapshotEntry.h"
#include "presets/ZEKPresetManagerBase.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

class ModuleConfig;
class ModuleIdentifierBase;
class OrvaneSynthesizer;
class ZEKFolders;

// What applying a preset document did.
struct PresetApplyResult
{
    bool applied = false;   // false: the document was refused and nothing changed
    int dropped = 0;        // elements left out (unknown slots, kinds, modules, snapshots, bad connections)
    int clamped = 0;        // values limited to their range or replaced by 0
};

// The product's preset library: the module slot models, the preset document
// (capture and apply), the snapshots and the built-in blank preset. Loading,
// saving and the processor state arrive with the library folder scan; until
// then those operations change nothing. Message thread only.
class OrvanePresetManager : public ZEKPresetManagerBase
{
public:
    // `folders` gives the application folders (the process-wide ones when null).
    explicit OrvanePresetManager (ZEKAudioProcessorInterface* processor, const ZEKFolders* folders = nullptr);
    ~OrvanePresetManager() override;

    int loadPreset (int) override { return 5; }
    int loadFilteredPreset (int) override { return 5; }
    int savePreset() override { return 0; }
    int savePresetAs (const juce::String&, const juce::String&) override { return 0; }
    int savePresetAsWithInfo (const juce::String&, const juce::String&, const juce::String&, const juce::String&) override { return 0; }

    //==============================================================================
    // Slot operations. Slot ids outside 1..21, and alternatives outside the
    // slot's model, are ignored: no engine change, no listener call.
    int getSlotKind (int slot) override;
    void setSlotKind (int slot, int alternative) override;
    bool getSlotState (int slot) override;
    void setSlotState (int slot, bool on) override;
    void addSlotListener (SlotListener* listener) override;
    void removeSlotListener (SlotListener* listener) override;

    bool writePresetTags (int) override { return false; }

    // The snapshot scan and the slot models with their start states.
    void rescan() override;

    bool writeStateXml (juce::XmlElement& element, bool& unsaved) override;
    void readStateXml (const juce::XmlElement&, bool) override {}

    //==============================================================================
    // Builds the slot models over the engine's modules, once; calls no listener.
    void createSlotModels();

    OrvaneModuleSlotModel* getSlotModel (int slot) const noexcept;

    // The first alternative of any slot model holding this ModuleId, searching
    // the models by slot id; null when no slot holds the module.
    ModuleAlternative* findAlternative (int moduleId) const noexcept;

    //==============================================================================
    // Appends the children of a preset document for `record` and the engine's
    // present sound to `element`. False, with the element untouched, when
    // there is no engine, no sound, no slot models or a module lacks its
    // configuration.
    bool buildPresetXml (const ZEKPresetEntry& record, juce::XmlElement& element);

    // Stores the record's document as <Presets>/<bank>/<name>.op2, atomically.
    // False when a name is refused, the document cannot be built or the file
    // cannot be written; the old file then stays as it was.
    bool writePresetFile (const ZEKPresetEntry& record);

    // The file writePresetFile writes for a record, if its names are allowed.
    std::optional<juce::File> getPresetFile (const ZEKPresetEntry& record) const;

    // Checks the whole document first, then applies it in document order:
    // slots, module values or snapshots, connections. A root other than
    // "Orvane_Preset" is refused and changes nothing.
    PresetApplyResult applyPresetXml (const juce::XmlElement& root);

    //==============================================================================
    // Reads the snapshot folder into the 51 snapshot lists (appending).
    void scanSnapshots();

    // Saves the alternative's module values as a snapshot file and entry.
    // Returns a SnapshotResult; on failure nothing changes.
    int saveSnapshot (ModuleAlternative& alternative, const juce::String& name);

    // Sets the alternative's module from entry `index` of its type's list,
    // marks the alternative and tells the listeners (code 8). An index
    // outside the list does nothing.
    void applySnapshot (ModuleAlternative& alternative, int index);

    // Removes and deletes entry `index`; an index outside the list does nothing.
    void removeSnapshotAt (SnapshotList& list, int index);

    SnapshotList& getSnapshotList (int moduleType);
    std::optional<juce::File> getSnapshotFile (const juce::String& name) const;

    // The current sound's configuration of the module, or null.
    static ModuleConfig* findModuleConfig (ZEKAudioProcessorInterface* processor, ModuleIdentifierBase* identifier);

    // The built-in blank preset's document, decoded.
    static std::unique_ptr<juce::XmlElement> createBlankPresetDocument();

    const juce::File& getPresetsFolder() const noexcept { return presetsFolder; }
    const juce::File& getSubPresetsFolder() const noexcept { return subPresetsFolder; }

    static constexpr int numSnapshotLists = 51;

    // Snapshot files above this size are not read.
    static constexpr juce::int64 maxSnapshotFileSize = 1 << 20;

protected:
    OrvaneSynthesizer* getEngine() const noexcept;
    void notifySlotListeners (int slot, int alternative, bool on);

    SlotModelTable slotModels;
    SnapshotList snapshotLists[numSnapshotLists];
    juce::Array<SlotListener*> slotListeners;

private:
    struct Action;
    struct Plan;

    void checkConfiguration (const juce::XmlElement& configuration, Plan& plan) const;
    void checkModule (const juce::XmlElement& module, Plan& plan) const;
    void checkConnection (const juce::XmlElement& connection, Plan& plan) const;

    juce::File presetsFolder;
    juce::File subPresetsFolder;

    JUCE_DECLARE_NON_COPYABLE (OrvanePresetManager)
};
