#pragma once

#include "framework/ModuleNames.h"
#include "presets/OrvaneModuleSlotModel.h"
#include "presets/OrvaneSnapshotEntry.h"
#include "presets/ZEKPresetManagerBase.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

class ModuleConfig;
class ModuleIdentifierBase;
class OrvaneSynthesizer;
class ParameterManagerBaseInterface;
class ZEKFolders;
class ZEKMessageBroadcaster;

// What applying a preset document did.
struct PresetApplyResult
{
    bool applied = false;   // false: the document was refused and nothing changed
    int dropped = 0;        // elements left out (unknown slots, kinds, modules, snapshots, bad connections)
    int clamped = 0;        // values limited to their range or replaced by 0
};

// The randomiser's settings, which the settings page edits in place; they
// live as long as the library and are never saved. Groups in order:
// sources, modifiers, modulations, master effects. preserve[0] keeps the
// tuning of the sources, preserve[1..3] the levels of the other groups.
struct RandomiseSettings
{
    bool groupOn[4] { true, true, true, true };
    bool preserve[4] { true, true, true, true };
    float amount[4] { 0.1f, 0.1f, 0.1f, 0.1f };
};

// Where the randomiser draws its numbers.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual float nextFloat() = 0;     // uniform in [0, 1)
    virtual bool nextBool() = 0;
    virtual int nextInt (int n) = 0;   // uniform in 0..n-1, for n > 0
};

// The product's preset library: loading and saving presets, the module slot
// models, the preset document (capture and apply), the snapshots, the
// built-in blank preset, program change and bank select, the current
// preset's own controller mappings, the processor state and the randomiser.
// Message thread only; it takes no lock (the engine operations it calls lock
// inside, each for its own edit).
//
// It listens, on the message thread, to the MIDI processor (bank select,
// program change, mapping changes) and to the parameter store (parameter
// changes, which mark the current preset as modified), from construction to
// destruction.
//
// Applying a sound (a preset file, the blank preset, the processor state)
// runs inside a bracket: the arpeggiator is reset and the output faded (in
// the order each operation states), the parameter store delivers at once,
// host notification is off and the library does not listen. Closing, on
// every path, turns delivery back to queued, host notification on and
// listening on, and tells the arpeggiator. Parameter changes that were queued
// before the closing do not mark the new preset as modified.
class OrvanePresetManager : public ZEKPresetManagerBase
{
public:
    // `folders` gives the application folders (the process-wide ones when null).
    explicit OrvanePresetManager (ZEKAudioProcessorInterface* processor, const ZEKFolders* folders = nullptr);
    ~OrvanePresetManager() override;

    //==============================================================================
    // A LoadResult. An index outside the records starts a new preset
    // (notLoadable). A version other than "1.0" and "2.0", a missing file, one
    // above maxPresetFileSize, or a text that is no preset document is
    // notLoadable; a file that cannot be read (a folder in its place)
    // unreadable. Refusals change nothing. Loaded: currentPresetChanged then
    // soundApplied; dropped or limited items of the document are reported on
    // standard output.
    int loadPreset (int index) override;

    // Inside the filtered list loadPreset; elsewhere, negative positions too,
    // a new preset and notLoadable.
    int loadFilteredPreset (int position) override;

    // Applies the built-in blank preset; the current record stays (newPreset
    // made it); its mappings replace the live ones. No codes.
    void loadInitPreset() override;

    // Loads the first record whose UID text equals `uidText` exactly.
    void loadPresetByUid (const juce::String& uidText) override;

    // Writes the current record and the engine's sound: into the record's own
    // file when that is a ".op2" (any letter case), else <bank>/<name>.op2,
    // which becomes the record's file (an ".opf" stays on disk). The record
    // becomes "2.0" and not modified; currentPresetChanged. A SaveResult:
    // refused without a current record or when its bank or name is refused (a
    // record restored as unsaved has no bank), notWritten when the file is not
    // written, tooLarge when the preset would be larger than the library reads
    // back (a very long note or many tags); all three change nothing.
    int savePreset() override;

    // Saves the current sound as a new preset <bank>/<name>.op2 with a fresh
    // UID: the new current record itself, or else a copy of the current one.
    // A record of that same file is replaced. The record enters the list in
    // name order, the records are renumbered, the filtered list rebuilt
    // (filteredListRebuilt, filteredListSecondPass), currentPresetChanged;
    // saved. refused without a current record or for a refused name or bank,
    // notWritten when the file is not written, tooLarge as for savePreset; all
    // three change nothing.
    int savePresetAs (const juce::String& name, const juce::String& bank) override;
    int savePresetAsWithInfo (const juce::String& name, const juce::String& bank,
                              const juce::String& author, const juce::String& note) override;

    // Rewrites only the "characteristics" of the file of the record at that
    // filtered position from the record's tags. True when written (or when
    // the document has no "info", whose file is left as it is); false for a
    // position outside the list, a file that cannot be read or written, or
    // tags that would make it larger than the library reads back (the file
    // then stays as it was).
    bool writePresetTags (int position) override;

    //==============================================================================
    // Slot operations. Slot ids outside 1..21, and alternatives outside the
    // slot's model, are ignored: no engine change, no listener call.
    int getSlotKind (int slot) override;
    void setSlotKind (int slot, int alternative) override;
    bool getSlotState (int slot) override;
    void setSlotState (int slot, bool on) override;
    void addSlotListener (SlotListener* listener) override;
    void removeSlotListener (SlotListener* listener) override;

    // Start-up: the preset folders, the snapshots, the filtered list (its two
    // codes), the slot models in their start states (no slot listener is told),
    // then preset 0, or a new preset when the library is empty.
    void rescan() override;

    // Bank select, program change, the mapping messages and the parameter
    // messages; always 0.
    long handleZEKMessage (ZEKMessage* message) override;

    // "1970", "1980", "1990", "2000", "2010", "fx", "favorites", exactly.
    bool isReservedTag (const juce::String& tag) override;

    // The current preset's document; false, with nothing touched, without a
    // current record. `unsaved` is whether it is a new, never saved record.
    bool writeStateXml (juce::XmlElement& element, bool& unsaved) override;

    // Restores the sound of a state's preset element. The record
    // findPresetOfState gives becomes current; without one a new record
    // (name, tags, note, author and mappings from the state, "untitled"
    // without a name; no bank) does, and the library's records and files stay
    // as they are. The state's sound is applied either way; codes 2, 9. An
    // element that is no preset document changes nothing.
    void readStateXml (const juce::XmlElement& element, bool unsaved) override;

    //==============================================================================
    // Varies the module's parameters around their present values by up to
    // `amount`, through the parameter store; the preserve flags keep tuning
    // and levels as the settings page asks. Nothing for a module the current
    // sound has no configuration for.
    void randomiseModule (int moduleId, bool preserveSourceTune, bool preserveModifierLevels,
                          bool preserveModulationLevels, bool preserveMasterEffectLevels, float amount);

    RandomiseSettings* getRandomiseSettings() noexcept { return &randomiseSettings; }

    // The randomiser's numbers come from `source` (not owned), or from the
    // program-wide generator when null.
    void setRandomSource (RandomSource* source) noexcept { randomSource = source; }

    // The source set by setRandomSource, or the program-wide generator when
    // none is, so one scripted source drives everything the randomiser draws.
    RandomSource& getRandomSource() noexcept;

    // The last bank select (0 until one arrives).
    int getCurrentMidiBank() const noexcept { return currentMidiBank; }

    // Whether parameter changes mark the current preset as modified now: not
    // until what was queued before the last bracket closed has arrived.
    bool isTrackingModifications() const noexcept { return ! queuedMarkerPending && ! realtimeMarkerPending; }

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

    // The same into `file`.
    bool writePresetFileTo (const ZEKPresetEntry& record, const juce::File& file);

    // How a preset document went to its file.
    enum class PresetWrite
    {
        written,
        notWritten,   // built or written it could not be; the old file stays
        tooLarge      // larger than the library scan reads; nothing written
    };

    // Writes a preset document (text nodes removed) into `file`, unless its
    // file would be larger than maxPresetFileSize: the next scan would skip
    // it, so it is refused before anything is written, with one diagnostic
    // line.
    static PresetWrite writePresetDocument (juce::XmlElement& document, const juce::File& file,
                                            int* systemError = nullptr);
    // Builds and writes the record's document; the file problem says why not.
    PresetWrite writeRecordTo (const ZEKPresetEntry& record, const juce::File& file);

    // Appends one "map" element per mapping of the record to `document`.
    void appendMapElements (const ZEKPresetEntry& record, juce::XmlElement& document);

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
    // marks the alternative and tells the listeners (snapshotChanged). An index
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

    const juce::File& getSubPresetsFolder() const noexcept { return subPresetsFolder; }

    // One snapshot list per module type.
    static constexpr int numSnapshotLists = ModuleType::count;

    // Tests watch the steps of a load through this seam
    // (tests/support/PresetsTestSeams.h).
    struct TestSeam;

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
    class Bracket;

    enum class BracketOrder
    {
        resetThenFade,
        fadeThenReset
    };

    // Tells the step observer each step of the applying bracket and of the
    // sound it applies ("arpeggiatorReset", "outputFaded", "synchronousOn",
    // "hostNotificationOff", "listeningOff", "connectionsCleared",
    // "documentApplied", "voicesPrepared", "mappingsReplaced",
    // "synchronousOff", "hostNotificationOn", "listeningOn",
    // "arpeggiatorEnabledChanged").
    void noteStep (const char* step) const;
    void replaceLiveMappings (const ZEKPresetEntry& record);
    void postBracketMarkers();
    bool writePresetMappings (const ZEKPresetEntry& record);
    int saveAs (const juce::String& name, const juce::String& bank, const juce::String* author, const juce::String* note);
    void handleMappingMessage (const ZEKMessage& message);
    void markModifiedFromMessage();

    void checkConfiguration (const juce::XmlElement& configuration, Plan& plan) const;
    void checkModule (const juce::XmlElement& module, Plan& plan) const;
    void checkConnection (const juce::XmlElement& connection, Plan& plan) const;

    juce::File subPresetsFolder;

    int currentMidiBank = 0;
    std::function<void (const char* step)> stepObserver;   // set only through the TestSeam
    RandomiseSettings randomiseSettings;
    RandomSource* randomSource = nullptr;

    // Where the library listens; borrowed from the processor.
    ZEKMessageBroadcaster* midiBroadcaster = nullptr;
    ParameterManagerBaseInterface* parameterStore = nullptr;
    ZEKMessageBroadcaster* engineBroadcaster = nullptr;

    // Markers the closing of a bracket sends behind what is queued, one
    // through the message queue and one through the real-time route. Until a
    // route's marker of the last bracket has arrived, parameter and mapping
    // changes arriving by that route were made before the sound was applied.
    std::unique_ptr<ZEKMessageBroadcaster> markerBus;
    int bracketGeneration = 0;
    bool queuedMarkerPending = false;
    bool realtimeMarkerPending = false;

    bool isOldNews() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (OrvanePresetManager)
};
