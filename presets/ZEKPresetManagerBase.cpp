/*
 * Keeps an in-memory preset library in step with a presets folder: each subfolder is a bank, and
 * each ".op2" or ".opf" file in it becomes a record read from its XML. The records sit in one list
 * kept in natural name order, and each is numbered into a MIDI bank and program pair by its place.
 * Bank filters, tag filters and search text produce filteredIndices, the list positions that are
 * shown. The current record either points into the list, or, when currentIsNew is set, is owned
 * here outside the list. Any change to the list must clear or re-adopt that pointer. Read problems
 * are kept as skips and handed out once by takeNewSkips, while file errors leave their text in
 * fileProblem.
 */
#include "presets/ZEKPresetManagerBase.h"

#include "framework/ModuleNames.h"
#include "framework/ParameterLayout.h"
#include "framework/AtomicFile.h"
#include "framework/ChildFile.h"
#include "framework/FolderListing.h"
#include "framework/RealNumberText.h"
#include "framework/XmlBlob.h"
#include "presets/ModuleParameterApplier.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace preset_manager_base
{
namespace
{
// MIDI controller numbers run from 0 to 127; a map naming any other number is dropped when it is
// read.
constexpr int numControllers = 128;

// lstat looks at the entry itself, so a link to a folder is told apart from a real folder; a
// missing path gives false.
bool isLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

// lstat does not follow links, so a link whose target is missing still counts as present.
bool existsOrIsLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

// A name as a notice shows it: a control character would break its line.
juce::String shownName (const juce::String& name)
{
    // Characters below 0x20 and DEL (0x7f) become U+FFFD; every other character passes through
    // unchanged.
    juce::String shown;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        shown << ((*p < 0x20 || *p == 0x7f) ? (juce::juce_wchar) 0xfffd : *p);
    return shown;
}

juce::String inBank (const juce::String& bank)
{
    // This is the prefix of each per-bank notice, e.g. In the bank "Pads", "x.op2" is skipped: it
    // is gone.
    return "In the bank \"" + bank + "\", ";
}

juce::String skippedNotUtf8 (int count)
{
    // Only a count of 1 takes the singular; e.g. 3 gives "3 entries are skipped: their names are
    // not UTF-8."
    return count == 1 ? juce::String ("1 entry is skipped: its name is not UTF-8.")
                      : juce::String (count) + " entries are skipped: their names are not UTF-8.";
}

juce::String skippedEntry (const juce::String& fileName, const juce::String& why)
{
    // The file name goes through shownName, while the reason is used as given.
    return "\"" + shownName (fileName) + "\" is skipped: " + why + ".";
}

// What stayed of the bank folder `bank`, as a clause: "it keeps "A.op2",
// "B.op2", "C.op2" and 2 more: the bank "Pads" is read-only". Names that are
// not UTF-8 are never listed, so never deleted; they are counted.
juce::String keptText (const juce::File& folder, const juce::String& bank,
                       const juce::Array<presetfiles::DeleteFailure>& failures)
{
    // The folder is listed again only to count its names that are not UTF-8; the returned entries
    // are not used.
    int notUtf8 = 0;
    folderlisting::list (folder, folderlisting::Kind::both, &notUtf8);

    juce::StringArray names, reasons;
    for (const auto& failure : failures)
    {
        // The folder stays for what it holds.
        if (failure.file == folder && failure.systemError == ENOTEMPTY && notUtf8 > 0)
            continue;
        // Paths are made relative to the bank folder, so a nested failure reads like "Sub/A.op2".
        // Each distinct reason is kept once.
        names.add ("\"" + failure.file.getRelativePathFrom (folder) + "\"");
        reasons.addIfNotAlreadyThere (presetfiles::describeFailure (failure.systemError, bank));
    }
    // A natural sort puts "A2" before "A10", so the first three names shown are the same each
    // time.
    names.sortNatural();

    // At most three names are listed; e.g. five failures give three names followed by " and 2
    // more".
    constexpr int shown = 3;
    juce::StringArray items;
    if (notUtf8 > 0)
        items.add (juce::String (notUtf8) + (notUtf8 == 1 ? " file whose name is" : " files whose names are") + " not UTF-8");
    for (int i = 0; i < juce::jmin (shown, names.size()); ++i)
        items.add (names[i]);
    // No failure is left to name and there are no unreadable names.
    if (items.isEmpty())
        return "the system refused it";

    auto text = "it keeps " + items.joinIntoString (", ");
    if (names.size() > shown)
        text << " and " << (names.size() - shown) << " more";
    if (! reasons.isEmpty())
        text << ": " << reasons.joinIntoString ("; ");
    return text;
}

// The kind of the entry `name` of `folder`, asked by its name (as the
// listing does): a File made of a name such as "~x" leads elsewhere.
bool isFolderIn (const juce::File& folder, const juce::String& name)
{
    struct stat info {};
    // stat follows links, so a link that leads to a folder counts as a folder; a dangling link or
    // a loop does not.
    return ::stat ((folder.getFullPathName() + "/" + name).toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

// A link whose chain of links comes back round: nothing can be reached through it.
bool isLinkLoopIn (const juce::File& folder, const juce::String& name)
{
    const auto path = folder.getFullPathName() + "/" + name;
    struct stat info {};
    // lstat must see a link, and stat must then fail with ELOOP; a dangling link fails with
    // another errno and is not matched.
    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode)
           && ::stat (path.toRawUTF8(), &info) != 0 && errno == ELOOP;
}

// Listings come in the platform's order; this one is the same every time.
void sortByName (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        // This compares code points and is case-sensitive, unlike the natural order used for the
        // preset list.
        return a.getFileName().compare (b.getFileName()) < 0;
    });
}

// "error" (the text of a missing UID) gives a fresh random one.
juce::Uuid readUid (const juce::String& text)
{
    return text == "error" ? juce::Uuid() : juce::Uuid (text);
}

float readBound (const juce::XmlElement& map, const char* name, float fallback)
{
    if (! map.hasAttribute (name))
        return fallback;

    bool isNumber = true;
    const double value = presetvalues::readReal (map.getStringAttribute (name), isNumber);
    if (std::isnan (value))
        return fallback;
    // A missing attribute or a NaN gives the fallback; any other value is passed to
    // limitStoredReal with the range 0 to 1.
    return (float) limitStoredReal (value, 0.0, 1.0);
}

int toInt (juce::int64 value)
{
    // A 64-bit reading is clamped into int range, so e.g. 5000000000 becomes 2147483647 rather
    // than wrapping; the later range checks then reject it.
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

// "Voice" 0, "ProgramVoice" 1, "ProgramEffect" 2, any other text 3.
int programTypeOfText (const juce::String& text)
{
    for (int type = ProgramType::Voice; type <= ProgramType::ProgramEffect; ++type)
        if (text == ProgramTypeNames.text (type))
            return type;
    return ProgramType::Synthesizer;
}

struct NaturalNameOrder
{
    // This comparator is used by OwnedArray::addSorted and compares names naturally, so "Pad 2"
    // sorts before "Pad 10".
    static int compareElements (const ZEKPresetEntry* a, const ZEKPresetEntry* b)
    {
        return a->name.compareNatural (b->name);
    }
};
} // namespace
} // namespace preset_manager_base

ZEKPresetManagerBase::ZEKPresetManagerBase (ZEKAudioProcessorInterface* p, const juce::File& folder)
    : processor (p), presetsFolder (folder)
{
}

ZEKPresetManagerBase::~ZEKPresetManagerBase()
{
    // A new record is owned here because it is not in presets; a listed current record is freed by
    // the OwnedArray instead.
    if (currentIsNew)
        delete currentPreset;
    currentPreset = nullptr;
}

void ZEKPresetManagerBase::printDiagnostic (const juce::String& line)
{
    // Standard error: inside a plug-in host standard output may be the host's.
    std::fprintf (stderr, "OrvanePresetManager: %s\n", line.toRawUTF8());
}

//==============================================================================
ZEKPresetEntry* ZEKPresetManagerBase::getFilteredPreset (int position)
{
    // Any position outside the filtered list, including -1, gives nullptr.
    if (! juce::isPositiveAndBelow (position, filteredIndices.size()))
        return nullptr;
    return presets[filteredIndices.getUnchecked (position)];
}

void ZEKPresetManagerBase::addListener (PresetManagerListener* listener)
{
    // Null is never stored, and each listener is held only once, so each notice reaches it once.
    if (listener != nullptr)
        presetListeners.addIfNotAlreadyThere (listener);
}

void ZEKPresetManagerBase::removeListener (PresetManagerListener* listener)
{
    presetListeners.removeAllInstancesOf (listener);
}

void ZEKPresetManagerBase::notifyListeners (int code, int argument)
{
    for (int i = 0; i < presetListeners.size(); ++i)
    {
        auto* listener = presetListeners.getUnchecked (i);
        if (listener == nullptr)
        {
            std::fprintf (stderr, "crash in ZEKPresetManagerBase mListener[i]=%d\n", i);
            continue;
        }
        listener->presetManagerChanged (code, argument);
    }
}

//==============================================================================
bool ZEKPresetManagerBase::readMappingElement (const juce::XmlElement& map, CCMappingEntry& mapping)
{
    // A missing type reads as "error", which programTypeOfText turns into type 3. A missing cc
    // reads as -1, which the controller check below rejects.
    const int programType = preset_manager_base::programTypeOfText (map.getStringAttribute ("type", "error"));
    const int moduleType = getModuleTypeFromName (map.getStringAttribute ("kind", "error"));
    const int instance = preset_manager_base::toInt (presetvalues::readInteger (map.getStringAttribute ("instance", "-1")));
    const int controller = preset_manager_base::toInt (presetvalues::readInteger (map.getStringAttribute ("cc", "-1")));

    // A module kind that does not resolve to a non-negative type skips the parameter lookup. The
    // parameter then becomes -1, which is rejected below.
    const int parameter = moduleType >= 0
                              ? getGlobalParameterIndex (programType, moduleType, instance, map.getStringAttribute ("param", "error"))
                              : -1;
    // Only parameters from 0 to numParameters-1 and controllers from 0 to 127 are kept; e.g. a map
    // with cc 128 is dropped.
    if (! juce::isPositiveAndBelow (parameter, numParameters) || ! juce::isPositiveAndBelow (controller, preset_manager_base::numControllers))
        return false;

    mapping.parameter = parameter;
    mapping.controller = controller;
    mapping.scope = 1;
    // When absent or not a number, the bounds default to the full range, 0 and 1.
    mapping.min = preset_manager_base::readBound (map, "min", 0.0f);
    mapping.max = preset_manager_base::readBound (map, "max", 1.0f);
    return true;
}

ZEKPresetEntry* ZEKPresetManagerBase::readPresetRecord (const juce::File& file, const juce::String& bank,
                                                        juce::String* whySkipped)
{
    // Each skip is printed and its reason is handed back, so scanBankFolder can turn it into a
    // notice.
    const auto skip = [&file, whySkipped] (const char* reason) -> ZEKPresetEntry*
    {
        printDiagnostic ("skipped \"" + file.getFullPathName() + "\": " + reason);
        if (whySkipped != nullptr)
            *whySkipped = reason;
        return nullptr;
    };

    juce::MemoryBlock data;
    // At most maxPresetFileSize bytes are read, and each failure kind has its own reason text.
    switch (presetfiles::readFile (file, maxPresetFileSize, data))
    {
        case presetfiles::ReadResult::ok: break;
        case presetfiles::ReadResult::missing: return skip ("it is gone");
        case presetfiles::ReadResult::unreadable: return skip ("it cannot be read");
        case presetfiles::ReadResult::tooLarge: return skip ("it is too large for a preset");
    }

    XmlBlobRefusal refusal = XmlBlobRefusal::none;
    // The refusal set by a failed parse becomes the reason text.
    const auto document = readXmlBlob (data.getData(), (int) data.getSize(), &refusal);
    if (document == nullptr)
        return skip (describeXmlBlobRefusal (refusal));
    // The root tag is checked before any record is built, so other XML files in a bank are skipped
    // rather than listed.
    if (! presetdocument::hasTag (*document, presetdocument::presetRootTag))
        return skip ("it holds no preset");

    auto record = std::make_unique<ZEKPresetEntry>();
    record->bank = bank;
    // The name comes from the file name without its extension and the bank from the folder being
    // scanned, never from the XML.
    record->name = file.getFileNameWithoutExtension();
    record->file = file;

    for (auto* child : document->getChildIterator())
    {
        if (presetdocument::hasTag (*child, "info"))
        {
            // A later info replaces what an earlier one set; the name stays
            // the file's.
            record->uid = preset_manager_base::readUid (child->getStringAttribute ("UID", "error"));
            // A file with no version attribute leaves the version empty, replacing the
            // constructor's default.
            record->version = child->getStringAttribute ("version");
            record->note = child->getStringAttribute ("Note");
            record->author = child->getStringAttribute ("Author");
            // Tags restart at each info, and a repeated characteristics filter is kept once.
            record->tags.clear();
            for (auto* tag : child->getChildIterator())
                if (presetdocument::hasTag (*tag, "characteristics"))
                    record->tags.addIfNotAlreadyThere (tag->getStringAttribute ("filter"));
        }
        else if (presetdocument::hasTag (*child, "map"))
        {
            CCMappingEntry mapping;
            // A map that fails to read is dropped. A second map of the same pair is also dropped
            // by addCCMapping, which keeps the first range.
            if (readMappingElement (*child, mapping))
                record->addCCMapping (mapping.parameter, mapping.controller, mapping.min, mapping.max);
        }
    }

    // Ownership passes to the caller, which inserts the record into presets.
    return record.release();
}

void ZEKPresetManagerBase::scanBankFolder (const juce::File& folder, const juce::String& bank)
{
    // Old notices for this bank are removed first, so a rescan after a delete reports only what is
    // still wrong.
    forgetSkips (bank);
    const auto inThisBank = preset_manager_base::inBank (bank);
    int notUtf8 = 0;
    auto files = folderlisting::list (folder, folderlisting::Kind::files, &notUtf8);
    // The files are sorted so the notices come in a stable order; records are placed by name in
    // any case.
    preset_manager_base::sortByName (files);
    if (notUtf8 > 0)
        skips.push_back ({ bank, inThisBank + preset_manager_base::skippedNotUtf8 (notUtf8) });

    for (const auto& file : files)
    {
        // Matched ignoring case: "Pad.OP2" is a preset too.
        const auto extension = file.getFileExtension();
        if (! extension.equalsIgnoreCase (".op2") && ! extension.equalsIgnoreCase (".opf"))
            continue;

        // Every listed record can be loaded, saved and deleted by its name.
        const auto named = presetfiles::childFile (folder, file.getFileNameWithoutExtension(), extension);
        // When childFile refuses the name, or gives back a different path, the name and the file
        // disagree; such a file is reported and left out.
        if (! named.has_value() || *named != file)
        {
            printDiagnostic ("skipped \"" + file.getFullPathName() + "\": its name cannot be a preset name");
            skips.push_back ({ bank, inThisBank + preset_manager_base::skippedEntry (file.getFileName(),
                                                                                    "its name cannot be a preset name") });
            continue;
        }

        juce::String whySkipped;
        // A readable record is inserted in name order among the records of all banks. A failed one
        // becomes a notice carrying the reason readPresetRecord gave.
        if (auto* record = readPresetRecord (file, bank, &whySkipped))
            insertSorted (presets, record);
        else
            skips.push_back ({ bank, inThisBank + preset_manager_base::skippedEntry (file.getFileName(), whySkipped) });
    }
}

void ZEKPresetManagerBase::scanPresetFolders()
{
    // A full scan rebuilds every notice; takeNewSkips later compares them with the ones already
    // told.
    skips.clear();
    // An unset presets folder, or one that is not a folder, gives an empty library, which is still
    // sorted and renumbered.
    if (presetsFolder != juce::File() && presetsFolder.isDirectory())
    {
        int notUtf8 = 0;
        juce::Array<juce::File> folders;
        // Both kinds are listed and judged by stat, so a link leading to a folder also becomes a
        // bank. Plain files at this level are ignored.
        for (const auto& entry : folderlisting::list (presetsFolder, folderlisting::Kind::both, &notUtf8))
        {
            // A link loop is neither a folder nor a file.
            if (preset_manager_base::isFolderIn (presetsFolder, entry.getFileName()))
                folders.add (entry);
            else if (preset_manager_base::isLinkLoopIn (presetsFolder, entry.getFileName()))
            {
                printDiagnostic ("skipped \"" + entry.getFullPathName() + "\": it is a link that leads back to itself");
                skips.push_back ({ {}, "The bank \"" + preset_manager_base::shownName (entry.getFileName())
                                           + "\" is skipped: it is a link that leads back to itself." });
            }
        }
        preset_manager_base::sortByName (folders);
        if (notUtf8 > 0)
            skips.push_back ({ {}, "In the presets folder, " + preset_manager_base::skippedNotUtf8 (notUtf8) });

        for (const auto& folder : folders)
        {
            const auto bank = folder.getFileName();
            // A name childFile refuses could not be reached by createBank or deleteBank, so it is
            // never listed.
            if (! presetfiles::childFile (presetsFolder, bank).has_value())
            {
                printDiagnostic ("skipped the folder \"" + folder.getFullPathName() + "\": its name cannot be a bank name");
                skips.push_back ({ {}, "The folder \"" + preset_manager_base::shownName (bank)
                                           + "\" is skipped: its name cannot be a bank name." });
                continue;
            }

            // The bank is listed before its scan, so a bank with no readable preset still appears.
            bankNames.add (bank);
            // Left by saves that were interrupted; never through a link out of the folder.
            if (childfile::liesWithin (presetsFolder, folder) && ! preset_manager_base::isLink (folder))
                atomicfile::removeStaleTemporaries (folder);
            scanBankFolder (folder, bank);
        }
    }

    // The true argument makes this sort ignore case. renumber then gives each record its place in
    // the name-sorted list.
    bankNames.sort (true);
    renumber();
}

void ZEKPresetManagerBase::forgetSkips (const juce::String& bank)
{
    const auto ofBank = [&bank] (const Skip& s) { return s.bank == bank; };
    // The erase-remove keeps the remaining notices in their order. Folder-level notices carry an
    // empty bank.
    skips.erase (std::remove_if (skips.begin(), skips.end(), ofBank), skips.end());
}

juce::StringArray ZEKPresetManagerBase::takeNewSkips()
{
    juce::StringArray all, fresh;
    for (const auto& skip : skips)
    {
        all.add (skip.text);
        // Notices are compared by text, so the same notice in a new scan is not reported as new.
        if (! toldSkips.contains (skip.text))
            fresh.add (skip.text);
    }
    // What is no longer skipped is forgotten: skipped again, it is said again.
    toldSkips = all;
    return fresh;
}

int ZEKPresetManagerBase::insertSorted (juce::OwnedArray<ZEKPresetEntry>& list, ZEKPresetEntry* record)
{
    preset_manager_base::NaturalNameOrder order;
    // Returns the index where the record was placed.
    return list.addSorted (order, record);
}

void ZEKPresetManagerBase::removePresetAt (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    // The pointer is cleared before the remove because the OwnedArray frees the record, which
    // would leave currentPreset dangling.
    if (presets.getUnchecked (index) == currentPreset)
        currentPreset = nullptr;
    presets.remove (index);
}

void ZEKPresetManagerBase::renumber()
{
    for (int i = 0; i < presets.size(); ++i)
    {
        auto* record = presets.getUnchecked (i);
        // A record's place in the name-sorted list becomes its MIDI bank and program; e.g. index
        // 300 gives bank 2, program 44.
        record->midiBank = i / 128;
        record->midiProgram = i % 128;
    }
}

bool ZEKPresetManagerBase::adoptAsCurrent (const ZEKPresetEntry& previous)
{
    // A record never saved has no file to match, so it cannot be found again.
    if (previous.file == juce::File())
        return false;

    for (auto* record : presets)
    {
        // Records are matched by file, not by name or UID.
        if (record->file != previous.file)
            continue;

        // The rescan read the file afresh. Edits held in memory (modified, mappings, tags, note
        // and author) are put back, while name, bank, UID and version come from the file.
        record->modified = previous.modified;
        record->ccMappings = previous.ccMappings;
        record->tags = previous.tags;
        record->note = previous.note;
        record->author = previous.author;
        currentPreset = record;
        return true;
    }
    // This is false when the file is not in the new scan; currentPreset then stays null.
    return false;
}

void ZEKPresetManagerBase::listBank (const juce::String& bank)
{
    // A bank already listed is left alone, with no new sort.
    if (bankNames.contains (bank))
        return;
    bankNames.add (bank);
    bankNames.sort (true);
}

void ZEKPresetManagerBase::clearAndRescan()
{
    std::unique_ptr<ZEKPresetEntry> previous;
    if (currentPreset != nullptr && ! currentIsNew)
    {
        // The listed current record is taken out of presets before the list is cleared, so its
        // in-memory edits survive the rescan and can be copied onto the new record.
        previous.reset (presets.removeAndReturn (presets.indexOf (currentPreset)));
        currentPreset = nullptr;
    }

    filteredIndices.clearQuick();
    bankNames.clear();
    presets.clear();
    scanPresetFolders();

    // When the file is gone, previous is freed and there is no current record.
    if (previous != nullptr)
        adoptAsCurrent (*previous);
}

//==============================================================================
int ZEKPresetManagerBase::createBank (const juce::String& name)
{
    // childFile refuses names that cannot be a bank folder name under the presets folder.
    const auto folder = presetfiles::childFile (presetsFolder, name);
    if (! folder.has_value())
        return CreateBankResult::refused;

    // An existing folder returns existed without adding anything to bankNames.
    if (folder->isDirectory())
        return CreateBankResult::existed;

    const auto what = "cannot make the bank folder \"" + folder->getFullPathName() + "\"";
    if (const auto problem = getFolderProblem(); problem.isNotEmpty())
    {
        reportFileProblem (what, problem);
        return CreateBankResult::notMade;
    }

    // Something already sits at that name, even if it is only a broken link, so createDirectory
    // could not give a folder there.
    if (preset_manager_base::existsOrIsLink (*folder))
    {
        reportFileProblem (what, "\"" + name + "\" is a file, not a folder");
        return CreateBankResult::notMade;
    }

    // errno is cleared so the value read after a failure comes from this attempt.
    errno = 0;
    const auto made = folder->createDirectory();
    if (made.failed() || ! folder->isDirectory())
    {
        const int error = errno;
        // Permission and read-only errors are reported as the presets folder being read-only; any
        // other error goes through describeFailure.
        reportFileProblem (what, error == EACCES || error == EPERM || error == EROFS
                                     ? "the folder \"" + presetsFolder.getFileName() + "\" is read-only"
                                     : presetfiles::describeFailure (error, name));
        return CreateBankResult::notMade;
    }

    // A success clears any problem left by an earlier action.
    fileProblem = {};
    listBank (name);
    return CreateBankResult::made;
}

juce::String ZEKPresetManagerBase::getFolderProblem()
{
    // There is a problem only when something exists at the presets path and is not a folder. An
    // unset path, a missing path or a real folder give none.
    if (presetsFolder == juce::File() || presetsFolder.isDirectory() || ! preset_manager_base::existsOrIsLink (presetsFolder))
        return {};
    return "\"" + presetsFolder.getFileName() + "\" is a file, not a folder";
}

int ZEKPresetManagerBase::deleteBank (const juce::String& name)
{
    const auto folder = presetfiles::childFile (presetsFolder, name);
    fileProblem = {};
    if (! folder.has_value() || ! bankNames.contains (name))
    {
        // A name must be both valid and listed; e.g. a folder made outside the program and not yet
        // scanned is refused.
        fileProblem = folder.has_value() ? "it is not a listed bank" : "its name cannot be a bank name";
        return DeleteBankResult::refused;
    }

    // When nothing is on disk, missing is returned and nothing in memory changes.
    if (! preset_manager_base::existsOrIsLink (*folder))
        return DeleteBankResult::missing;

    // Only a real folder: deleting through a link would empty its target.
    if (preset_manager_base::isLink (*folder) || ! folder->isDirectory())
    {
        reportFileProblem ("cannot delete the bank \"" + folder->getFullPathName() + "\"",
                           preset_manager_base::isLink (*folder) ? "it is a link to another folder"
                                                                 : "it is a file, not a folder");
        return DeleteBankResult::refused;
    }

    // The current record leaves the list at once, so listeners told meanwhile
    // never see a record that is about to go.
    std::unique_ptr<ZEKPresetEntry> previous;
    // The list is walked backwards, so removing index i leaves the lower indices valid.
    for (int i = presets.size(); --i >= 0;)
    {
        auto* record = presets.getUnchecked (i);
        if (record->bank != name)
            continue;

        // The listed current record is kept alive so it can be adopted again if its file survives.
        if (record == currentPreset && ! currentIsNew)
        {
            previous.reset (presets.removeAndReturn (i));
            currentPreset = nullptr;
        }
        else
        {
            presets.remove (i);
        }
    }

    juce::Array<presetfiles::DeleteFailure> failures;
    // deleteFolder receives the presets folder along with the bank folder and fills failures with
    // what it could not remove.
    const bool deleted = presetfiles::deleteFolder (presetsFolder, *folder, &failures);
    const auto problem = deleted ? juce::String() : preset_manager_base::keptText (*folder, name, failures);
    if (! deleted)
        printDiagnostic ("the bank folder \"" + folder->getFullPathName() + "\" was not fully deleted: " + problem);

    // A folder that no longer exists is taken off the lists even when some deletes failed.
    if (deleted || ! folder->isDirectory())
    {
        bankNames.removeString (name);
        bankFilters.removeString (name);
        forgetSkips (name);
    }
    else
    {
        // What could not be deleted is still a bank.
        scanBankFolder (*folder, name);
    }

    renumber();

    // Only when the deletion failed can the current record's file still exist; when it is found
    // again, that record stays current.
    if (previous != nullptr && ! deleted && adoptAsCurrent (*previous))
        previous.reset();

    updateFilteredList();

    // The current record's file is gone, so its edits are dropped and loadPreset(0) is called.
    if (previous != nullptr)
    {
        previous.reset();
        loadPreset (0);
    }

    // Listeners are told even when nothing was current, since banks and records changed.
    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
    // Set last: the load above starts with a clear problem.
    fileProblem = problem;
    return deleted ? DeleteBankResult::deleted : DeleteBankResult::notFullyDeleted;
}

int ZEKPresetManagerBase::deleteBanks (const juce::StringArray& names)
{
    // The first failure code is kept and later ones are ignored, but every name is still tried.
    int failure = 0;
    bool anyDeleted = false;
    for (const auto& name : names)
    {
        const int result = deleteBank (name);
        if (result < 0 && failure == 0)
            failure = result;
        anyDeleted = anyDeleted || result == DeleteBankResult::deleted || result == DeleteBankResult::notFullyDeleted;
    }

    if (failure != 0)
        return failure;
    // With no failure and no bank deleted, for example when all were missing, the result is
    // missing.
    return anyDeleted ? DeleteBankResult::deleted : DeleteBankResult::missing;
}

int ZEKPresetManagerBase::addBankName (const juce::String& name)
{
    // Only the name is checked and no folder is made; the name stays listed until clearAndRescan
    // rebuilds bankNames.
    if (! presetfiles::childFile (presetsFolder, name).has_value())
        return AddBankResult::refused;

    listBank (name);
    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
    return AddBankResult::listed;
}

//==============================================================================
void ZEKPresetManagerBase::newPreset()
{
    // An earlier unsaved record is freed; a listed one stays owned by presets.
    if (currentIsNew && currentPreset != nullptr)
        delete currentPreset;
    currentPreset = nullptr;
    currentIsNew = false;

    auto* record = new ZEKPresetEntry();
    // The bank "User" is only a label here; no folder is checked or made.
    record->bank = "User";
    record->name = "untitled";

    currentPreset = record;
    currentIsNew = true;

    // loadInitPreset runs after currentPreset points at the new record, and listeners are told
    // after it.
    loadInitPreset();
    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
}

int ZEKPresetManagerBase::deleteCurrentPreset()
{
    if (currentPreset == nullptr)
        return DeletePresetResult::noCurrentPreset;

    // An unsaved record has no file, so deleting it only frees it and calls loadPreset(0).
    if (currentIsNew)
    {
        delete currentPreset;
        currentPreset = nullptr;
        currentIsNew = false;
        loadPreset (0);
        return DeletePresetResult::deleted;
    }

    const int index = presets.indexOf (currentPreset);
    const auto file = currentPreset->file;
    // A current record that is not in the list is not deleted.
    if (index < 0)
        return DeletePresetResult::notDeleted;

    // A file that is gone already leaves its record behind: it goes too.
    if (preset_manager_base::existsOrIsLink (file))
    {
        int error = 0;
        // Anything isRegularFile rejects is left on disk and reported.
        if (! presetfiles::isRegularFile (file))
        {
            reportFileProblem ("cannot delete \"" + file.getFullPathName() + "\"", "its file is not a regular file");
            return DeletePresetResult::notDeleted;
        }
        // Only a file in the record's own bank folder.
        const auto bankFolder = presetfiles::childFile (presetsFolder, currentPreset->bank);
        // The error number that deleteFile sets is turned into text by describeFailure.
        if (! presetfiles::deleteFile (bankFolder.value_or (juce::File()), file, &error))
        {
            reportFileProblem ("cannot delete \"" + file.getFullPathName() + "\"",
                               presetfiles::describeFailure (error, currentPreset->bank));
            return DeletePresetResult::notDeleted;
        }
    }

    fileProblem = {};
    // removePresetAt clears currentPreset before the record is freed; numbering and the filter are
    // then redone.
    removePresetAt (index);
    renumber();
    updateFilteredList();
    loadPreset (0);
    return DeletePresetResult::deleted;
}

bool ZEKPresetManagerBase::forgetGonePreset (int position)
{
    auto* record = getFilteredPreset (position);
    // Only a record whose file, or link, no longer exists is forgotten.
    if (record == nullptr || preset_manager_base::existsOrIsLink (record->file))
        return false;

    // The load or rewrite that found it gone has said so on standard error.
    const int index = presets.indexOf (record);
    const bool wasCurrent = record == currentPreset;
    if (wasCurrent)
    {
        // The sound stays; it is in no file now.
        presets.removeAndReturn (index);
        currentIsNew = true;
        record->modified = true;
    }
    else
    {
        removePresetAt (index);
    }

    renumber();
    updateFilteredList();
    if (wasCurrent)
        notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
    return true;
}

int ZEKPresetManagerBase::findPresetOfState (const juce::XmlElement& element, bool unsaved)
{
    // An unsaved state never matches a listed record.
    if (unsaved)
        return -1;

    // A later info replaces what an earlier one said, as in a preset file.
    const juce::XmlElement* info = nullptr;
    for (auto* child : element.getChildIterator())
        if (presetdocument::hasTag (*child, "info"))
            info = child;
    if (info == nullptr)
        return -1;

    // A missing UID reads as "error", which matches no record's UID text.
    const auto uidText = info->getStringAttribute ("UID", "error");
    // The name is compared only when the state carries one; e.g. the same UID with a different
    // name does not match.
    const bool named = info->hasAttribute ("name");
    const auto name = info->getStringAttribute ("name");

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& record = *presets.getUnchecked (i);
        // The first record that has the UID, the name when one is given, and a regular file wins;
        // its index in presets is returned.
        if (record.uid.toString() == uidText && (! named || record.name == name) && presetfiles::isRegularFile (record.file))
            return i;
    }
    return -1;
}

void ZEKPresetManagerBase::reportFileProblem (const juce::String& what, const juce::String& problem)
{
    // The text stays readable until the next action sets or clears it, and it is also printed.
    fileProblem = problem;
    printDiagnostic (what + ": " + problem);
}

//==============================================================================
bool ZEKPresetManagerBase::recordHasFilterTag (const ZEKPresetEntry& record, const juce::String& filter)
{
    // The fx filters, fxFilterTag and "fx sound", each match a record holding any of the three fx
    // spellings.
    if (filter == fxFilterTag || filter == "fx sound")
        return record.tags.contains (fxTag) || record.tags.contains (fxFilterTag) || record.tags.contains ("fx sound");
    return record.tags.contains (filter);
}

void ZEKPresetManagerBase::updateFilteredList()
{
    filteredIndices.clearQuick();

    // Whether a filter is reserved is worked out once per filter, not once per record.
    juce::Array<bool> reserved;
    for (const auto& filter : tagFilters)
        reserved.add (isReservedTag (filter));

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& record = *presets.getUnchecked (i);

        if (! bankFilters.isEmpty() && ! bankFilters.contains (record.bank))
            continue;

        bool passes = true;
        bool anyReserved = false, reservedMatched = false;
        // Every non-reserved filter must be held, while one reserved filter is enough. E.g. with
        // filters {A, R1, R2}, where R1 and R2 are reserved, a record holding A and R2 passes.
        for (int f = 0; f < tagFilters.size(); ++f)
        {
            const bool held = recordHasFilterTag (record, tagFilters[f]);
            if (reserved.getUnchecked (f))
            {
                anyReserved = true;
                reservedMatched = reservedMatched || held;
            }
            else if (! held)
            {
                passes = false;
                break;
            }
        }
        if (! passes || (anyReserved && ! reservedMatched))
            continue;

        // The search matches the name or the author, ignoring case; an empty search passes every
        // record.
        if (searchText.isNotEmpty() && ! record.name.containsIgnoreCase (searchText)
            && ! record.author.containsIgnoreCase (searchText))
            continue;

        filteredIndices.add (i);
    }

    // Both notices are sent in this order on every rebuild.
    notifyListeners (PresetLibraryCode::filteredListRebuilt, 0);
    notifyListeners (PresetLibraryCode::filteredListSecondPass, 0);
}

void ZEKPresetManagerBase::addBankFilter (const juce::String& bank)
{
    if (bankFilters.contains (bank))
        return;
    bankFilters.add (bank);
    updateFilteredList();
}

void ZEKPresetManagerBase::removeBankFilter (const juce::String& bank)
{
    if (! bankFilters.contains (bank))
        return;
    bankFilters.removeString (bank);
    updateFilteredList();
}

void ZEKPresetManagerBase::getBankFilterRows (juce::SparseSet<int>& rows)
{
    rows.clear();
    // Rows are positions in bankNames; a filter naming an unlisted bank adds no row.
    for (const auto& filter : bankFilters)
        for (int j = 0; j < bankNames.size(); ++j)
            if (bankNames[j] == filter)
                rows.addRange ({ j, j + 1 });
}

int ZEKPresetManagerBase::getCurrentFilteredIndex()
{
    if (currentPreset == nullptr)
        return -1;

    // This is a linear search; -1 means the current record is filtered out or is not in the list.
    for (int p = 0; p < filteredIndices.size(); ++p)
        if (presets[filteredIndices.getUnchecked (p)] == currentPreset)
            return p;
    return -1;
}

void ZEKPresetManagerBase::addTagFilter (juce::String& tag)
{
    // fxTag is stored as fxFilterTag, and because the string is passed by reference, the caller's
    // string changes too.
    if (tag == fxTag)
        tag = fxFilterTag;
    tagFilters.addIfNotAlreadyThere (tag);
    updateFilteredList();
}

void ZEKPresetManagerBase::removeTagFilter (juce::String& tag)
{
    if (tag == fxTag)
        tag = fxFilterTag;
    tagFilters.removeString (tag);
    updateFilteredList();
}

void ZEKPresetManagerBase::addTagToCurrentPreset (const juce::String& tag)
{
    // Only the record in memory changes; nothing is written, marked modified or refiltered here.
    if (currentPreset != nullptr)
        currentPreset->tags.addIfNotAlreadyThere (tag);
}

void ZEKPresetManagerBase::removeTagFromCurrentPreset (const juce::String& tag)
{
    if (currentPreset != nullptr)
        currentPreset->tags.removeString (tag);
}

void ZEKPresetManagerBase::setSearchText (const juce::String& text, bool refilterNow)
{
    // With refilterNow false, the text is stored but the filtered list stays as it was.
    searchText = text;
    if (refilterNow)
        updateFilteredList();
}

void ZEKPresetManagerBase::selectNextPreset()
{
    const int p = getCurrentFilteredIndex();
    // With no current record in the filtered list, the first filtered preset is loaded; at the
    // last one nothing happens.
    if (p < 0)
        loadFilteredPreset (0);
    else if (p + 1 < getNumFilteredPresets())
        loadFilteredPreset (p + 1);
}

void ZEKPresetManagerBase::selectPreviousPreset()
{
    const int p = getCurrentFilteredIndex();
    if (p < 0)
        loadFilteredPreset (0);
    else if (p >= 1)
        loadFilteredPreset (p - 1);
}

bool ZEKPresetManagerBase::presetNameExists (const juce::String& name)
{
    // Every bank is searched, not only the filtered ones, and names must match exactly, case
    // included.
    for (const auto* record : presets)
        if (record->name == name)
            return true;
    return false;
}

juce::String ZEKPresetManagerBase::getCurrentPresetName()
{
    return currentPreset != nullptr ? currentPreset->name : juce::String();
}

void ZEKPresetManagerBase::markCurrentPresetModified()
{
    // Only the change is news: typing an author marks once, not per key.
    if (currentPreset == nullptr || currentPreset->modified)
        return;
    currentPreset->modified = true;
    notifyListeners (PresetLibraryCode::currentPresetChanged, 0);
}
