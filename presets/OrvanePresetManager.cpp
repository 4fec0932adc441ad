/*
 * Wires the preset library to the processor's MIDI broadcaster, parameter store and engine at
 * construction, and detaches from them in reverse at destruction. It also drives the module slot
 * models, which are built once from the engine: it switches their alternatives and on/off states,
 * tells the slot listeners, and marks the preset modified only when something really changed. It
 * keeps one snapshot list per module type, read from the sub-presets folder. A snapshot save
 * checks the name against the other types' lists and against the file already on disk, writes
 * atomically, and only then replaces that name's entry in the list.
 */
#include "presets/OrvanePresetManager.h"

#include "app/ZEKAudioProcessorInterface.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/SynthesizerSound.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIdentifier.h"
#include "framework/AtomicFile.h"
#include "framework/FolderListing.h"
#include "framework/RegularFile.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "presets/BlankPreset.h"
#include "presets/ModuleParameterApplier.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"

#include <cerrno>


namespace
{
// A null pointer selects the process-wide folders; the constructor calls this twice, once for each
// folder it takes.
const ZEKFolders& foldersOrDefault (const ZEKFolders* folders)
{
    return folders != nullptr ? *folders : *ZEKFolders::getInstance();
}
} // namespace

OrvanePresetManager::OrvanePresetManager (ZEKAudioProcessorInterface* p, const ZEKFolders* folders)
    : ZEKPresetManagerBase (p, foldersOrDefault (folders).presetsFolder),
      subPresetsFolder (foldersOrDefault (folders).subPresetsFolder),
      markerBus (std::make_unique<ZEKMessageBroadcaster>())
{
    // The marker bus is created just above, so it is never null here or in the destructor.
    markerBus->addListener (this);

    // Without a processor nothing is listened to except the marker bus, and getEngine also returns
    // null.
    if (processor != nullptr)
    {
        // Bank select, program change and the mapping messages.
        midiBroadcaster = dynamic_cast<ZEKMessageBroadcaster*> (processor->getMidiMessageProcessor());
        if (midiBroadcaster != nullptr)
            midiBroadcaster->addListener (this);

        // Parameter changes, which mark the current preset as modified.
        parameterStore = processor->getParameterManager();
        if (parameterStore != nullptr)
            parameterStore->addMessageThreadListener (this);
    }

    // Connections made, moved and removed in the interface mark it too; the
    // engine tells of them at once, on the message thread.
    engineBroadcaster = getEngine();
    if (engineBroadcaster != nullptr)
        engineBroadcaster->addDirectListener (this);
}

OrvanePresetManager::~OrvanePresetManager()
{
    // Nothing queued reaches the library once it is gone: it leaves the
    // lists (the queues deliver to the lists as they are at delivery), and
    // the marker bus goes with it.
    if (engineBroadcaster != nullptr)
        engineBroadcaster->removeDirectListener (this);
    if (parameterStore != nullptr)
        parameterStore->removeMessageThreadListener (this);
    if (midiBroadcaster != nullptr)
        midiBroadcaster->removeListener (this);
    // Removals run in the reverse order of the constructor's additions.
    markerBus->removeListener (this);
}

OrvaneSynthesizer* OrvanePresetManager::getEngine() const noexcept
{
    if (processor == nullptr)
        return nullptr;
    // A synthesizer of any other class casts to null, which every caller treats as having no
    // engine.
    return dynamic_cast<OrvaneSynthesizer*> (processor->getSynthesizer());
}

//==============================================================================
void OrvanePresetManager::rescan()
{
    clearAndRescan();

    // scanSnapshots appends, so the lists are emptied first; otherwise each rescan would duplicate
    // every snapshot entry.
    for (auto& list : snapshotLists)
        list.clear();
    scanSnapshots();

    updateFilteredList();

    // The slot models in their start states; no slot listener is told.
    createSlotModels();

    loadPreset (0);
}

void OrvanePresetManager::createSlotModels()
{
    // A filled first slot means an earlier rescan built the table, so its alternatives and states
    // are kept. With no engine the table stays empty, and a later rescan tries again.
    if (slotModels[ModuleSlotId::first] != nullptr)
        return;

    if (auto* engine = getEngine())
        slotModels = buildSlotModels (*engine);
}

OrvaneModuleSlotModel* OrvanePresetManager::getSlotModel (int slot) const noexcept
{
    // The table has ModuleSlotId::count (22) entries indexed by slot id, so index 0 and ids above
    // 21 give null.
    return ModuleSlotId::isValid (slot) ? slotModels[(size_t) slot].get() : nullptr;
}

ModuleAlternative* OrvanePresetManager::findAlternative (int moduleId) const noexcept
{
    // Slots are searched from the lowest index, so the lowest slot holding the module wins.
    for (const auto& model : slotModels)
        if (model != nullptr)
            if (const int k = model->findAlternativeOfModule (moduleId); k >= 0)
                return model->alternatives.getUnchecked (k);
    return nullptr;
}

int OrvanePresetManager::getSlotKind (int slot)
{
    auto* model = getSlotModel (slot);
    // An unknown slot reports 0, the same as a slot at its first alternative.
    return model != nullptr ? model->currentAlternative : 0;
}

void OrvanePresetManager::setSlotKind (int slot, int alternative)
{
    auto* model = getSlotModel (slot);
    if (model == nullptr || ! model->isValidAlternative (alternative))
        return;

    // Taken before switchKind, which updates currentAlternative. Listeners are told even when
    // nothing changed; e.g. setSlotKind (10, 1) with slot 10 already at 1 notifies but does not
    // mark the preset modified.
    const bool changed = alternative != model->currentAlternative;
    model->switchKind (alternative);
    notifySlotListeners (slot, alternative, model->isOn);
    // A save stores the slot's module kind: a new one is a change of the sound.
    if (changed)
        markCurrentPresetModified();
}

bool OrvanePresetManager::getSlotState (int slot)
{
    auto* model = getSlotModel (slot);
    return model != nullptr && model->isOn;
}

void OrvanePresetManager::setSlotState (int slot, bool on)
{
    auto* model = getSlotModel (slot);
    if (model == nullptr)
        return;

    // Read before setState records the new state; as with kinds, listeners always hear and only a
    // real change marks the preset.
    const bool changed = on != model->isOn;
    model->setState (on);
    notifySlotListeners (slot, model->currentAlternative, model->isOn);
    if (changed)
        markCurrentPresetModified();
}

void OrvanePresetManager::addSlotListener (SlotListener* listener)
{
    // Nulls are ignored and duplicates are added once, so each listener gets one call per
    // notification.
    if (listener != nullptr)
        slotListeners.addIfNotAlreadyThere (listener);
}

void OrvanePresetManager::removeSlotListener (SlotListener* listener)
{
    slotListeners.removeAllInstancesOf (listener);
}

void OrvanePresetManager::notifySlotListeners (int slot, int alternative, bool on)
{
    for (int i = 0; i < slotListeners.size(); ++i)
        if (auto* listener = slotListeners.getUnchecked (i))
            listener->slotChanged (slot, alternative, on);
}

//==============================================================================
ModuleConfig* OrvanePresetManager::findModuleConfig (ZEKAudioProcessorInterface* p, ModuleIdentifierBase* identifier)
{
    if (p == nullptr || identifier == nullptr)
        return nullptr;

    auto* synth = p->getSynthesizer();
    auto* sound = synth != nullptr ? synth->getCurrentSound() : nullptr;
    const int programType = identifier->programType;
    // Only program types 0 to 3 are looked up; any other value, or no current sound, gives null.
    if (sound == nullptr || programType < 0 || programType > 3)
        return nullptr;

    // The first configuration of that program type whose identifier has the same ModuleId is
    // returned.
    for (int i = 0; i < sound->getNumModuleConfigs (programType); ++i)
        if (auto* config = sound->getModuleConfig (i, programType))
            if (auto* id = config->getIdentifier(); id != nullptr && id->moduleId == identifier->moduleId)
                return config;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> OrvanePresetManager::createBlankPresetDocument()
{
    return blankpreset::createDocument();
}

//==============================================================================
SnapshotList& OrvanePresetManager::getSnapshotList (int moduleType)
{
    jassert (juce::isPositiveAndBelow (moduleType, numSnapshotLists));
    // Debug builds stop on the assertion; release builds clamp, so -1 gives list 0 and any type at
    // or above numSnapshotLists gives the last list.
    return snapshotLists[juce::jlimit (0, numSnapshotLists - 1, moduleType)];
}

std::optional<juce::File> OrvanePresetManager::getSnapshotFile (const juce::String& name) const
{
    // An empty result means the name is refused, which saveSnapshot reports as nameRefused.
    return presetfiles::childFile (subPresetsFolder, name, presetdocument::snapshotExtension);
}

namespace
{
std::unique_ptr<juce::XmlElement> readSnapshotDocument (const juce::File& file)
{
    // Only regular files are read: a pipe or device would block or never end.
    juce::MemoryBlock data;
    // Files above maxSnapshotFileSize (1 << 20 = 1048576 bytes) are not read.
    if (regularfile::read (file, OrvanePresetManager::maxSnapshotFileSize, data) != regularfile::Status::ok)
        return nullptr;

    XmlBlobRefusal refusal = XmlBlobRefusal::none;
    auto document = readXmlBlob (data.getData(), (int) data.getSize(), &refusal);
    // Only a failed parse is reported; a parsed document with another root tag is dropped
    // silently.
    if (document == nullptr)
        reportRefusedFile (file, refusal);
    if (document == nullptr || ! presetdocument::hasTag (*document, presetdocument::snapshotRootTag))
        return nullptr;
    return document;
}
} // namespace

void OrvanePresetManager::scanSnapshots()
{
    // A default File means no snapshot folder is set.
    if (subPresetsFolder == juce::File() || ! subPresetsFolder.isDirectory())
        return;

    atomicfile::removeStaleTemporaries (subPresetsFolder);   // left by saves that were interrupted
    auto files = folderlisting::list (subPresetsFolder, folderlisting::Kind::files);

    // A stable order: the platform's listing order is not.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compare (b.getFileName()) < 0;
    });

    for (const auto& file : files)
    {
        // Only files with the snapshot extension, in any letter case, are read.
        if (! file.getFileExtension().equalsIgnoreCase (presetdocument::snapshotExtension))
            continue;

        const auto document = readSnapshotDocument (file);
        if (document == nullptr)
            continue;

        const auto name = file.getFileNameWithoutExtension();
        // Each child becomes one entry named after the file, so a file with three children adds
        // three entries. Children whose type lies outside the lists are skipped.
        for (auto* child : document->getChildIterator())
        {
            const int type = getModuleTypeFromName (child->getStringAttribute ("name", "error"));
            if (juce::isPositiveAndBelow (type, numSnapshotLists))
                snapshotLists[type].add (new OrvaneSnapshotEntry (name, type, *child));
        }
    }
}

int OrvanePresetManager::saveSnapshot (ModuleAlternative& alternative, const juce::String& name)
{
    // Cleared so that a reason left by an earlier failure is not reported after this call.
    fileProblem = {};
    const auto file = getSnapshotFile (name);
    if (! file.has_value())
        return SnapshotResult::nameRefused;

    // What stops a snapshot being written is said, as for presets.
    const auto notWritten = [this] (const juce::String& why)
    {
        fileProblem = why;
        return SnapshotResult::notWritten;
    };

    auto* module = alternative.module;
    if (module == nullptr || ! isValidModuleId (module->moduleId))
        return notWritten ("the module cannot be stored");

    const int moduleId = module->moduleId;
    const int type = getModuleTypeOfModuleId (moduleId);
    // Indexing is only reached after isValidModuleId has accepted the id.
    const auto typeName = ModuleTypeNames[type];

    // The name may not stand for a snapshot of another module type.
    for (int other = 0; other < numSnapshotLists; ++other)
        if (other != type)
            for (auto* entry : snapshotLists[other])
                if (entry->name == name)
                    return SnapshotResult::nameInUse;

    if (file->isDirectory())
        return notWritten ("a folder of that name stands in the snapshots folder");

    // The existing file must parse, have children, and have every child of this type. An
    // unreadable or mixed file counts as in use and is left untouched.
    if (file->exists())
    {
        const auto existing = readSnapshotDocument (*file);
        bool sameType = existing != nullptr && existing->getNumChildElements() > 0;
        if (existing != nullptr)
            for (auto* child : existing->getChildIterator())
                sameType = sameType && child->getStringAttribute ("name") == typeName;
        if (! sameType)
            return SnapshotResult::nameInUse;
    }

    auto* config = findModuleConfig (processor, module);
    // Without the current sound's configuration there are no values to write.
    if (config == nullptr)
        return notWritten ("the module cannot be stored");

    juce::XmlElement root (presetdocument::snapshotRootTag);
    auto* element = root.createNewChildElement ("module");
    element->setAttribute ("name", typeName);
    presetdocument::appendParameterAttributes (*element, *config, type);

    juce::MemoryBlock block;
    writeXmlBlob (root, block);
    int error = 0;
    // EACCES, EPERM and EROFS are reported as a read-only folder; any other error number is
    // described by presetfiles.
    if (! presetfiles::writeFileAtomically (*file, block, &error))
        return notWritten (error == EACCES || error == EPERM || error == EROFS
                               ? juce::String ("the snapshots folder is read-only")
                               : presetfiles::describeFailure (error, {}));

    // The list changes only after the write succeeded, so a failed save leaves it as it was. The
    // old entry of that name is removed and the new one appended at the end, so the list order can
    // differ from the name order a scan gives.
    auto& list = snapshotLists[type];
    for (int i = 0; i < list.size(); ++i)
        if (list.getUnchecked (i)->name == name)
        {
            removeSnapshotAt (list, i);
            break;
        }

    list.add (new OrvaneSnapshotEntry (name, type, *element));
    alternative.usesSnapshot = true;
    alternative.snapshotName = name;
    // Listeners learn which module's snapshot changed through its ModuleId.
    notifyListeners (PresetLibraryCode::snapshotChanged, moduleId);
    return SnapshotResult::saved;
}

void OrvanePresetManager::applySnapshot (ModuleAlternative& alternative, int index)
{
    auto* module = alternative.module;
    if (module == nullptr || ! isValidModuleId (module->moduleId))
        return;

    const int moduleId = module->moduleId;
    // The ModuleId's row gives the module type that picks the list, and the program type and
    // instance that address the parameters.
    const auto& row = ModuleIdTable[moduleId];
    auto& list = snapshotLists[row.moduleType];
    // An index outside this type's list returns before any parameter or alternative changes.
    if (! juce::isPositiveAndBelow (index, list.size()))
        return;

    const auto* entry = list.getUnchecked (index);
    // The entry's element is applied to the module's parameters in the processor.
    applyPresetModuleToParameters (processor, ProgramTypeNames[row.programType], row.moduleType, row.instance,
                                   entry->element);

    // Marked only after the values are applied, matching what saveSnapshot records.
    alternative.usesSnapshot = true;
    alternative.snapshotName = entry->name;
    notifyListeners (PresetLibraryCode::snapshotChanged, moduleId);
}

void OrvanePresetManager::removeSnapshotAt (SnapshotList& list, int index)
{
    // An index outside the list does nothing; otherwise the entry is removed from the list.
    if (juce::isPositiveAndBelow (index, list.size()))
        list.remove (index);
}
