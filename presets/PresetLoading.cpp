// Loading and saving presets, program change and mappings, the processor
// state: the parts of the library that move sounds between files, the engine
// and the state.

#include "app/ZEKAudioProcessorInterface.h"
#include "engine/Arpeggiator.h"
#include "engine/MidiMessageProcessorInterface.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/ParameterLayout.h"
#include "framework/RealNumberText.h"
#include "framework/XmlBlob.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "presets/OrvanePresetManager.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"

#include <cmath>

namespace
{
// The library's own message: "a bracket closed", sent behind whatever the
// queues already hold. intParam1 = bracket generation, intParam2 = route.
constexpr int32_t bracketClosedMarker = -20190;
// The route tells handleZEKMessage which pending flag a returning marker clears: queuedRoute the
// one for the message queue, realtimeRoute the one for the real-time route.
constexpr int32_t queuedRoute = 0;
constexpr int32_t realtimeRoute = 1;

// Controller numbers a mapping may name: 0 to 127, the range of a MIDI controller number.
constexpr int numControllers = 128;

// Why a preset file gave no document, in the words the window shows after
// the preset's name.
const char* describeUnread (presetfiles::ReadResult result)
{
    // The ok case is reached when the file was read but readPresetDocument found no XML or a root
    // with another tag; the final empty string is only returned for a value outside the four
    // listed.
    switch (result)
    {
        case presetfiles::ReadResult::ok: return "its file holds no preset";
        case presetfiles::ReadResult::missing: return "its file is gone";
        case presetfiles::ReadResult::unreadable: return "its file cannot be read";
        case presetfiles::ReadResult::tooLarge: return "its file is too large for a preset";
    }
    return "";
}

// Reads a preset file's document; null (with `result` telling why) when the
// file cannot be read or holds no preset document.
std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file, presetfiles::ReadResult& result)
{
    juce::MemoryBlock data;
    // maxPresetFileSize bounds the read, so an oversized file gives tooLarge before any XML is
    // parsed.
    result = presetfiles::readFile (file, ZEKPresetManagerBase::maxPresetFileSize, data);
    if (result != presetfiles::ReadResult::ok)
        return nullptr;

    auto document = readXmlBlob (data.getData(), (int) data.getSize());
    // A file that parses but whose root tag is not the preset root tag still gives null while
    // result stays ok, which describeUnread words as holding no preset.
    if (document == nullptr || ! presetdocument::hasTag (*document, presetdocument::presetRootTag))
        return nullptr;
    return document;
}


// A mapping bound from a message: not a number gives the default, the rest
// is limited to 0..1 (the MIDI processor takes nothing else).
float boundFrom (float value, float fallback)
{
    // Example: NaN with fallback 1 gives 1; any other value, such as 1.7, is passed to
    // limitStoredReal with the bounds 0 and 1.
    return std::isnan (value) ? fallback : limitStoredReal (value, 0.0f, 1.0f);
}

bool isMapping (int parameter, int controller)
{
    // Both must be in range, the parameter in 0..numParameters-1 and the controller in 0..127;
    // adding a mapping checks this, removing one does not.
    return juce::isPositiveAndBelow (parameter, numParameters) && juce::isPositiveAndBelow (controller, numControllers);
}

// Removes every child whose tag is `tag` (ignoring case).
void removeChildren (juce::XmlElement& parent, const char* tag)
{
    // Matches are collected first and removed afterwards, so removing does not disturb the
    // iteration over the children.
    juce::Array<juce::XmlElement*> found;
    for (auto* child : parent.getChildIterator())
        if (presetdocument::hasTag (*child, tag))
            found.add (child);
    for (auto* child : found)
        parent.removeChildElement (child, true);
}
} // namespace

//==============================================================================
class OrvanePresetManager::Bracket
{
public:
    // Opens the applying bracket: the arpeggiator is reset and the output faded in the order asked
    // for, then the store goes synchronous, host notification is suppressed and the library stops
    // listening. Each step is reported to noteStep under its name even when the arpeggiator,
    // engine, store or processor is null and the step itself does nothing.
    Bracket (OrvanePresetManager& owner, BracketOrder order) : manager (owner)
    {
        auto* engine = manager.getEngine();
        arpeggiator = engine != nullptr ? engine->getArpeggiator() : nullptr;
        store = manager.processor != nullptr ? manager.processor->getParameterManager() : nullptr;

        const auto reset = [this]
        {
            if (arpeggiator != nullptr)
                arpeggiator->reset (0);
            manager.noteStep ("arpeggiatorReset");
        };
        const auto fade = [this, engine]
        {
            if (engine != nullptr)
                engine->fadeOutput();
            manager.noteStep ("outputFaded");
        };

        // loadPreset resets before fading; loadInitPreset and readStateXml fade first.
        if (order == BracketOrder::resetThenFade)
        {
            reset();
            fade();
        }
        else
        {
            fade();
            reset();
        }

        if (store != nullptr)
            store->setSynchronous (true);
        manager.noteStep ("synchronousOn");

        if (manager.processor != nullptr)
            manager.processor->setSuppressHostNotification (true);
        manager.noteStep ("hostNotificationOff");

        // From here until the destructor, the messages caused by applying a sound reach no handler
        // of the library, which the connection case in handleZEKMessage relies on.
        manager.stopListening();
        manager.noteStep ("listeningOff");
    }

    // Runs on every way out of the operation that opened the bracket.
    ~Bracket()
    {
        // Undoes the constructor's steps except the fade and the reset, tells the arpeggiator to
        // re-read its enabled state, and posts the markers last, so every message queued while the
        // bracket was open lies ahead of them.
        if (store != nullptr)
            store->setSynchronous (false);
        manager.noteStep ("synchronousOff");

        if (manager.processor != nullptr)
            manager.processor->setSuppressHostNotification (false);
        manager.noteStep ("hostNotificationOn");

        manager.startListening();
        manager.noteStep ("listeningOn");

        if (arpeggiator != nullptr)
            arpeggiator->enabledChanged();
        manager.noteStep ("arpeggiatorEnabledChanged");

        manager.postBracketMarkers();
    }

private:
    // The manager, arpeggiator and store are fixed in the constructor and used again by the
    // destructor; the arpeggiator and store may be null.
    OrvanePresetManager& manager;
    Arpeggiator* arpeggiator = nullptr;
    ParameterManagerBaseInterface* store = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Bracket)
};

void OrvanePresetManager::noteStep (const char* step) const
{
    // With no observer set, noting a step does nothing.
    if (stepObserver)
        stepObserver (step);
}

void OrvanePresetManager::replaceLiveMappings (const ZEKPresetEntry& record)
{
    // The processor's MIDI processor takes the record's mappings in place of the ones it had; the
    // step is noted even without a processor.
    if (processor != nullptr)
        if (auto* midi = processor->getMidiMessageProcessor())
            midi->replaceMappings (record.ccMappings);
    noteStep ("mappingsReplaced");
}

void OrvanePresetManager::postBracketMarkers()
{
    // Raising the generation makes markers from an earlier bracket that are still queued stop
    // counting: two brackets closing in a row give generations 5 and 6, and the marker of 5
    // arriving afterwards clears nothing.
    ++bracketGeneration;
    // Both flags stay true until their marker comes back; until then isOldNews treats every change
    // message on that route as made before the sound was applied.
    queuedMarkerPending = true;
    realtimeMarkerPending = true;

    MessageData marker;
    marker.type = bracketClosedMarker;
    marker.intParam1 = bracketGeneration;
    marker.pointerParam = this;

    // Behind everything in the message queue (changes from the interface and
    // OSC) ...
    marker.intParam2 = queuedRoute;
    markerBus->sendMessageData (marker, SendMode::queued);

    // ... and behind everything on the real-time route (changes made by
    // mapped controllers on the audio thread).
    marker.intParam2 = realtimeRoute;
    // realtime lives until the end of the function, so it spans the second send only; the first
    // send is made before it exists.
    const AudioThreadMarker realtime;
    markerBus->sendMessageData (marker, SendMode::queued);
}

//==============================================================================
int OrvanePresetManager::loadPreset (int index)
{
    // An index outside the list starts a new preset instead and reports notLoadable.
    if (! juce::isPositiveAndBelow (index, presets.size()))
    {
        newPreset();
        return LoadResult::notLoadable;
    }

    auto* record = presets.getUnchecked (index);
    // Loading the current preset again does nothing, so its unsaved edits stay in the engine.
    if (record == currentPreset)
        return LoadResult::alreadyCurrent;

    // Only format versions "1.0" and "2.0" are loaded; any other leaves the current sound and
    // preset as they were.
    if (record->version != "1.0" && record->version != "2.0")
    {
        reportFileProblem ("cannot load \"" + record->name + "\"", "its format version \"" + record->version + "\" is unknown");
        return LoadResult::notLoadable;
    }

    presetfiles::ReadResult read;
    auto document = readPresetDocument (record->file, read);
    if (document == nullptr)
    {
        reportFileProblem ("cannot load \"" + record->file.getFullPathName() + "\"", describeUnread (read));
        // Only an unreadable file maps to LoadResult::unreadable; a missing, oversized or
        // non-preset file gives notLoadable.
        return read == presetfiles::ReadResult::unreadable ? LoadResult::unreadable : LoadResult::notLoadable;
    }
    // The problem text is cleared once the document is in hand, before the engine check that can
    // still end the load.
    fileProblem = {};

    auto* engine = getEngine();
    if (engine == nullptr)
        return LoadResult::notLoadable;

    {
        // The bracket lives in this inner block, so its destructor restores listening and posts
        // the markers before loaded is returned; the notifications below are sent while it is
        // still open.
        const Bracket bracket (*this, BracketOrder::resetThenFade);

        engine->clearConnections();
        noteStep ("connectionsCleared");
        const auto result = applyPresetXml (*document);
        noteStep ("documentApplied");
        engine->prepareVoices();
        noteStep ("voicesPrepared");
        document.reset();

        // Items left out or values limited only produce a line on the diagnostic output; the load
        // still counts as loaded.
        if (result.dropped > 0 || result.clamped > 0)
            printDiagnostic ("loaded \"" + record->file.getFullPathName() + "\" with " + juce::String (result.dropped)
                             + " items left out and " + juce::String (result.clamped) + " values limited");

        // A new preset is owned by the manager, not by the list, so it is deleted here when a list
        // record replaces it.
        if (currentIsNew)
        {
            delete currentPreset;
            currentIsNew = false;
        }

        currentPreset = record;
        // The list record becomes unmodified because the engine now holds the sound just read from
        // its file.
        record->modified = false;
        replaceLiveMappings (*record);

        notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
        notifyListeners (PresetLibraryCode::soundApplied, 0);
    }

    return LoadResult::loaded;
}

int OrvanePresetManager::loadFilteredPreset (int position)
{
    // position indexes the filtered list, whose entry is an index into the full list; outside it a
    // new preset is started, as loadPreset does.
    if (juce::isPositiveAndBelow (position, filteredIndices.size()))
        return loadPreset (filteredIndices.getUnchecked (position));

    newPreset();
    return LoadResult::notLoadable;
}

void OrvanePresetManager::loadInitPreset()
{
    // The blank document replaces the sound, but currentPreset and its modified flag are left as
    // they are and no listener is notified.
    auto document = createBlankPresetDocument();
    auto* engine = getEngine();
    if (document == nullptr || engine == nullptr)
        return;

    const Bracket bracket (*this, BracketOrder::fadeThenReset);

    engine->clearConnections();
    noteStep ("connectionsCleared");
    applyPresetXml (*document);
    noteStep ("documentApplied");
    document.reset();

    // The live mappings are set again from the current record; with none current they stay as they
    // were.
    if (currentPreset != nullptr)
        replaceLiveMappings (*currentPreset);
}

void OrvanePresetManager::loadPresetByUid (const juce::String& uidText)
{
    // The first record whose uid text equals uidText is loaded; no match changes nothing.
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getUnchecked (i)->uid.toString() == uidText)
        {
            loadPreset (i);
            return;
        }
}

//==============================================================================
int OrvanePresetManager::savePreset()
{
    if (currentPreset == nullptr)
        return SaveResult::refused;

    auto* record = currentPreset;

    std::optional<juce::File> target;
    // A record already in the preset extension is written over its own file; any other, such as
    // one read from an older format, is written to the path getPresetFile derives for it.
    if (record->file != juce::File() && record->file.getFileExtension().equalsIgnoreCase (presetdocument::presetExtension))
        target = record->file;
    else
        target = getPresetFile (*record);

    if (! target.has_value())
    {
        fileProblem = "its name or bank cannot be a file name";
        return SaveResult::refused;
    }

    // Written as a "2.0" preset; the record changes only once it is on disk.
    const ZEKPresetEntry saved (*record);
    // The copy, not the record, is written, so a failed write leaves version, file and modified
    // untouched.
    if (const auto written = writeRecordTo (saved, *target); written != PresetWrite::written)
        return written == PresetWrite::tooLarge ? SaveResult::tooLarge : SaveResult::notWritten;

    // Only after a successful write are version, path and modified updated and the record's bank
    // listed again.
    record->version = kPresetFormatVersion;
    record->file = *target;
    record->modified = false;
    listBank (record->bank);

    // One record per file: the twin read from the ".op2" just written beside
    // an ".opf" would keep the old info, and deleting it would delete the
    // sound just saved.
    bool twinDropped = false;
    // The scan runs backwards so removing an entry does not skip the next one; it is skipped while
    // the current record is new.
    if (! currentIsNew)
        for (int i = presets.size(); --i >= 0;)
            if (presets.getUnchecked (i) != record && presets.getUnchecked (i)->file == *target)
            {
                presets.remove (i);
                twinDropped = true;
            }

    // Positions and the filtered list are rebuilt only when a record left the list.
    if (twinDropped)
    {
        renumber();
        updateFilteredList();
    }

    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
    return SaveResult::saved;
}

int OrvanePresetManager::savePresetAs (const juce::String& name, const juce::String& bank)
{
    return saveAs (name, bank, nullptr, nullptr);
}

int OrvanePresetManager::savePresetAsWithInfo (const juce::String& name, const juce::String& bank,
                                               const juce::String& author, const juce::String& note)
{
    return saveAs (name, bank, &author, &note);
}

int OrvanePresetManager::saveAs (const juce::String& name, const juce::String& bank,
                                 const juce::String* author, const juce::String* note)
{
    if (currentPreset == nullptr)
        return SaveResult::refused;

    // Both the bank and the name must pass childFile, the name with the preset extension appended;
    // "..", "a/b" or an empty name refuses the save before anything is written.
    const auto bankFolder = presetfiles::childFile (presetsFolder, bank);
    const auto target = bankFolder.has_value() ? presetfiles::childFile (*bankFolder, name, presetdocument::presetExtension)
                                               : std::nullopt;
    if (! target.has_value())
        return SaveResult::refused;

    // Everything is prepared aside: until the file is written nothing changes.
    ZEKPresetEntry saved (*currentPreset);
    saved.name = name;
    saved.bank = bank;
    if (author != nullptr)
        saved.author = *author;
    if (note != nullptr)
        saved.note = *note;
    // A fresh uid makes the copy a preset of its own, distinct from the one it was saved from.
    saved.uid = juce::Uuid();
    saved.modified = false;

    if (const auto written = writeRecordTo (saved, *target); written != PresetWrite::written)
        return written == PresetWrite::tooLarge ? SaveResult::tooLarge : SaveResult::notWritten;

    const bool savingNewRecord = currentIsNew;
    ZEKPresetEntry* record = nullptr;
    // A new preset's own object becomes the saved record, since the list does not hold it yet;
    // otherwise the current record stays untouched and a copy is made for the new file.
    if (savingNewRecord)
    {
        record = currentPreset;
        record->name = saved.name;
        record->bank = saved.bank;
        record->author = saved.author;
        record->note = saved.note;
        record->uid = saved.uid;
        record->version = kPresetFormatVersion;
    }
    else
    {
        record = new ZEKPresetEntry (saved);
    }
    record->file = *target;
    record->modified = false;

    // One record per file: one that was read from the file just written goes.
    for (int i = presets.size(); --i >= 0;)
    {
        // When the entry being dropped is the current one, currentPreset moves to the new record
        // first, so it never points at a removed entry.
        if (presets.getUnchecked (i)->file != *target)
            continue;
        if (presets.getUnchecked (i) == currentPreset)
            currentPreset = record;
        presets.remove (i);
    }

    listBank (bank);
    // The record joins the list in its sorted place after its bank has been listed.
    insertSorted (presets, record);

    // The list owns the record now: a listener starting a new preset must not
    // delete it.
    if (savingNewRecord)
        currentIsNew = false;

    // Listeners may run during these calls, which is why ownership was settled just above.
    renumber();
    updateFilteredList();

    // A listener may have started a new preset meanwhile; the saved record
    // becomes current all the same.
    if (currentIsNew && currentPreset != record)
        delete currentPreset;

    // The flags are set again after the listeners ran, so the saved record ends up current and
    // unmodified whatever they did.
    record->modified = false;
    currentPreset = record;
    currentIsNew = false;

    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
    return SaveResult::saved;
}

bool OrvanePresetManager::writePresetTags (int position)
{
    // position indexes the filtered list; null when it is out of range.
    auto* record = getFilteredPreset (position);
    if (record == nullptr)
        return false;

    presetfiles::ReadResult read;
    auto document = readPresetDocument (record->file, read);
    if (document == nullptr)
    {
        reportFileProblem ("cannot rewrite the tags of \"" + record->file.getFullPathName() + "\"", describeUnread (read));
        return false;
    }

    bool hasInfo = false;
    // Every info element gets its characteristics children replaced by one per record tag, each
    // holding the tag in its filter attribute; the rest of the document is written back as read.
    for (auto* info : document->getChildIterator())
    {
        if (! presetdocument::hasTag (*info, "info"))
            continue;

        hasInfo = true;
        removeChildren (*info, "characteristics");
        for (const auto& tag : record->tags)
            info->createNewChildElement ("characteristics")->setAttribute ("filter", tag);
    }

    // Without an info element there is nothing to rewrite.
    fileProblem = {};
    if (! hasInfo)
        return true;

    // The writer has said what failed on standard error.
    int error = 0;
    // error receives the system's errno from the writer, which describeFailure turns into the text
    // shown for the bank.
    const auto written = writePresetDocument (*document, record->file, &error);
    if (written == PresetWrite::tooLarge)
        fileProblem = "the preset would be too large";
    else if (written != PresetWrite::written)
        fileProblem = presetfiles::describeFailure (error, record->bank);
    return written == PresetWrite::written;
}

bool OrvanePresetManager::writePresetMappings (const ZEKPresetEntry& record)
{
    presetfiles::ReadResult read;
    auto document = readPresetDocument (record.file, read);
    if (document == nullptr)
    {
        // The reason goes only to the diagnostic output; fileProblem is not touched here.
        printDiagnostic ("cannot rewrite the mappings of \"" + record.file.getFullPathName() + "\"");
        return false;
    }

    // Root-level map children are replaced by elements built from the record's mappings.
    removeChildren (*document, "map");
    appendMapElements (record, *document);
    return writePresetDocument (*document, record.file) == PresetWrite::written;
}

//==============================================================================
long OrvanePresetManager::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

    switch (message->type)
    {
        case bracketClosedMarker:
            // Markers from another manager or from an earlier bracket are ignored.
            if (message->pointerParam == this && message->intParam1 == bracketGeneration)
            {
                if (message->intParam2 == realtimeRoute)
                    realtimeMarkerPending = false;
                else
                    queuedMarkerPending = false;
            }
            break;

        case ZEKMessageType::msgBankSelect:
            // The bank stays until the next bank select and is used by every later program change.
            currentMidiBank = message->intParam1;
            break;

        case ZEKMessageType::msgProgramChange:
        {
            // Widened to 64 bits before multiplying: bank 2 with program 5 gives 2 * 128 + 5 =
            // 261, loaded only when the list holds more than 261 records and ignored otherwise.
            const auto index = (juce::int64) currentMidiBank * 128 + message->intParam1;
            if (index >= 0 && index < presets.size())
                loadPreset ((int) index);
            break;
        }

        case ZEKMessageType::msgMappingAdded:
        case ZEKMessageType::msgMappingRemoved:
        case ZEKMessageType::msgMappingRangeChanged:
        case ZEKMessageType::msgMappingScopeChanged:
            handleMappingMessage (*message);
            break;

        // Told directly by the engine while it changes its list; outside an
        // applying bracket (the library does not listen there) only an
        // edit of the sound does that.
        case ZEKMessageType::msgConnectionAdded:
        case ZEKMessageType::msgConnectionRemoved:
            // Unlike the parameter messages below, connection changes are not checked against
            // isOldNews here.
            markCurrentPresetModified();
            break;

        case ZEKMessageType::msgVoiceParameterValue:
        case ZEKMessageType::msgProgramEffectParameterValue:
        case ZEKMessageType::msgProgramVoiceParameterValue:
        case ZEKMessageType::msgSynthesizerParameterValue:
        case ZEKMessageType::msgParameterChanged:
            markModifiedFromMessage();
            break;

        default:
            break;
    }

    return 0;
}

bool OrvanePresetManager::isOldNews() const noexcept
{
    // The flag checked is the one for the route being delivered, so a real-time message is judged
    // by the real-time marker alone.
    return ZEKMessageBroadcaster::isDeliveringRealtimeQueue() ? realtimeMarkerPending : queuedMarkerPending;
}

void OrvanePresetManager::markModifiedFromMessage()
{
    // Changes queued before the last sound was applied are not changes of it.
    if (isOldNews() || currentPreset == nullptr || currentPreset->modified)
        return;

    // Only the change from unmodified to modified is notified; later changes return early.
    currentPreset->modified = true;
    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
}

void OrvanePresetManager::handleMappingMessage (const ZEKMessage& message)
{
    // A change queued before the last sound was applied was made to the
    // mappings that sound replaced, not to the current preset's.
    if (currentPreset == nullptr || isOldNews())
        return;

    auto& record = *currentPreset;
    const int parameter = message.intParam1;
    const int controller = message.intParam2;
    const int scope = message.intParam3;
    // NaN bounds fall back to the full range 0..1.
    const float min = boundFrom (message.floatParam1, 0.0f);
    const float max = boundFrom (message.floatParam2, 1.0f);

    switch (message.type)
    {
        case ZEKMessageType::msgMappingAdded:
            // Messages with any scope but 1 leave the record unchanged.
            if (scope == 1 && isMapping (parameter, controller))
                record.addCCMapping (parameter, controller, min, max);
            break;

        case ZEKMessageType::msgMappingRemoved:
            if (scope == 1)
                record.removeCCMapping (parameter, controller);
            break;

        case ZEKMessageType::msgMappingRangeChanged:
            // Every mapping with this controller and parameter takes the new range.
            if (scope == 1)
                for (auto& mapping : record.ccMappings)
                    if (mapping.controller == controller && mapping.parameter == parameter)
                    {
                        mapping.min = min;
                        mapping.max = max;
                    }
            break;

        case ZEKMessageType::msgMappingScopeChanged:
            if (scope == 0)
            {
                // The mapping became global: the preset's file loses it at
                // once. Only its mappings are rewritten, not its sound.
                if (record.removeCCMapping (parameter, controller) && ! currentIsNew)
                    writePresetMappings (record);
            }
            else if (scope == 1 && isMapping (parameter, controller))
            {
                // Turning to scope 1 adds the mapping to the record only; nothing is written to
                // the file here.
                record.addCCMapping (parameter, controller, min, max);
            }
            break;

        default:
            break;
    }
}

//==============================================================================
void OrvanePresetManager::readStateXml (const juce::XmlElement& element, bool unsaved)
{
    // Anything but a preset root element is ignored, as is a call without an engine.
    if (! presetdocument::hasTag (element, presetdocument::presetRootTag))
        return;

    auto* engine = getEngine();
    if (engine == nullptr)
        return;

    // The state holds the whole sound: without a library preset of its own
    // it comes back as a new one rather than not at all.
    const int index = findPresetOfState (element, unsaved);
    // A negative index means no library record matches the state.
    ZEKPresetEntry* chosen = index >= 0 ? presets.getUnchecked (index) : nullptr;
    std::unique_ptr<ZEKPresetEntry> restored;

    if (chosen == nullptr)
    {
        // A record of the state's own; its name comes from outside and never
        // reaches a path: it has no bank, so it cannot be saved in place.
        restored = std::make_unique<ZEKPresetEntry>();
        restored->version = {};
        restored->name = "untitled";

        for (auto* child : element.getChildIterator())
        {
            if (presetdocument::hasTag (*child, "info"))
            {
                // A missing UID attribute reads as "error" and gives a fresh uid.
                const auto uidText = child->getStringAttribute ("UID", "error");
                restored->uid = uidText == "error" ? juce::Uuid() : juce::Uuid (uidText);
                restored->name = child->getStringAttribute ("name", "untitled");
                restored->version = child->getStringAttribute ("version");
                restored->note = child->getStringAttribute ("Note");
                restored->author = child->getStringAttribute ("Author");
                // A filter value that repeats is kept once.
                for (auto* tag : child->getChildIterator())
                    if (presetdocument::hasTag (*tag, "characteristics"))
                        restored->tags.addIfNotAlreadyThere (tag->getStringAttribute ("filter"));
            }
            else if (presetdocument::hasTag (*child, "map"))
            {
                CCMappingEntry mapping;
                // Only map elements that readMappingElement accepts are added.
                if (readMappingElement (*child, mapping))
                    restored->addCCMapping (mapping.parameter, mapping.controller, mapping.min, mapping.max);
            }
        }
        chosen = restored.get();
    }

    // The bracket opens only once the record is ready; the sound is applied from the state element
    // itself, not from any file.
    const Bracket bracket (*this, BracketOrder::fadeThenReset);

    engine->clearConnections();
    noteStep ("connectionsCleared");
    applyPresetXml (element);
    noteStep ("documentApplied");

    // The previous new preset is deleted even when a library record is chosen; a list record never
    // is.
    if (currentIsNew && currentPreset != nullptr)
        delete currentPreset;

    // Ownership passes from restored to the manager here, marked by currentIsNew.
    currentIsNew = restored != nullptr;
    currentPreset = restored != nullptr ? restored.release() : chosen;
    currentPreset->modified = false;
    replaceLiveMappings (*currentPreset);

    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
    notifyListeners (PresetLibraryCode::soundApplied, 0);
}

bool OrvanePresetManager::isReservedTag (const juce::String& tag)
{
    // Matching is exact and case-sensitive.
    static const char* const reserved[] = { "1970", "1980", "1990", "2000", "2010", "fx", "favorites" };
    for (const char* text : reserved)
        if (tag == text)
            return true;
    return false;
}
