#pragma once

#include "framework/AtomicFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <optional>

// The standalone application's preferences: a JUCE PropertiesFile holds the
// values the window reads and sets, in JUCE's XML format, but JUCE never
// reads or writes the file. JUCE's parser loops for ever on some texts and
// parses every value again when it saves, and its writer falls back to
// copying over the old file when a rename fails. So the file is read here,
// through the program's one reader and the stored-document checks, each value
// JUCE would take for XML is checked too, and the file is written by the
// program's one atomic writer (through a symbolic link to its target).
//
// The calls are those of the juce::ApplicationProperties it replaces.
// Message thread only.
class PreferencesStore : private juce::ChangeListener,
                         private juce::Timer
{
public:
    // Files larger than this are not read (a real one is a few kilobytes).
    static constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

    // Reads the file `options` name (getDefaultFile). Temporary files of
    // interrupted saves older than a minute are removed first. A file that
    // cannot be used (not a regular file, too large, unreadable, refused by
    // the document checks, not a preferences document) is moved aside to
    // "<name>.bad" (".bad.1", ... when taken) with one stderr line, and the
    // defaults are used; when it cannot be moved, the session keeps its
    // preferences in memory only and never writes over it. A value that JUCE
    // would parse as XML but that the checks refuse is dropped, with one
    // stderr line. The values are saved `options.millisecondsBeforeSaving`
    // after a change (never when it is negative or options.doNotSave is set).
    explicit PreferencesStore (const juce::PropertiesFile::Options& options);

    // Writes unsaved changes.
    ~PreferencesStore() override;

    // The values; null after closeFiles. Setting a key or a value that is
    // not UTF-8 is refused with one stderr line naming the key, which keeps
    // what it held (the file holds text only, as JUCE writes it).
    juce::PropertiesFile* getUserSettings() noexcept;

    // Writes the values when they changed since the last write. False when a
    // write was needed and failed (the failure is on stderr; the old file is
    // unchanged and the temporary file removed).
    bool saveIfNeeded();

    // Writes now, whether or not anything changed.
    bool save();

    // Writes unsaved changes and drops the values. Values whose write failed
    // just before, with no change since, are not written (nor reported) again.
    void closeFiles();

    // The same for the values of a store, given as the window holds them
    // (JUCE's own saveIfNeeded on them writes nothing).
    static bool saveIfNeeded (juce::PropertiesFile* settings);

    const juce::File& getFile() const noexcept { return file; }

    // The file of the store whose values these are (the values themselves
    // have none); no file for values of another kind.
    static juce::File fileOf (const juce::PropertiesFile* settings);

    // The text of the file the values make, in JUCE's format: each value
    // that is XML passing the checks kept as an element, every other value as
    // text.
    static juce::String toFileText (const juce::StringPairArray& values);

    // Whether JUCE's parser would take a value for XML (its first character
    // after white space is '<'), and whether such a value passes the checks.
    static bool looksLikeXml (const juce::String& value);
    static bool isSafeXml (const juce::String& value, const char** reason = nullptr);

private:
    class Values;

    void load();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::PropertiesFile::Options options;
    juce::File file;
    bool writable = true;
    std::unique_ptr<Values> values;
    // Changes of the values so far, and the count a write last failed at.
    juce::uint64 numChanges = 0;
    std::optional<juce::uint64> failedAtChange;

    JUCE_DECLARE_NON_COPYABLE (PreferencesStore)
};
