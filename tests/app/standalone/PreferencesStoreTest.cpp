// The standalone application's preferences, read and written by the
// program's own code: JUCE's parser never meets a text it would hang on, a
// save never leaves a truncated file, links are kept, and a refused file is
// kept beside under a name that never replaces an earlier one.

#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "app/standalone/PreferencesStore.h"
#include "framework/AtomicFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace preferences_store_test
{
namespace
{
// The application's options, with the file in a folder of the test's own.
juce::PropertiesFile::Options optionsIn (const testsupport::TempFolder& folder)
{
    auto options = OrvaneStandaloneWindowApplication::getPreferencesOptions();
    options.folderName = folder.getFile().getFullPathName();
    options.millisecondsBeforeSaving = -1;
    return options;
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

int countLines (const std::string& text)
{
    return (int) std::count (text.begin(), text.end(), '\n');
}

std::vector<std::string> namesIn (const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.push_back (f.getFileName().toStdString());
    std::sort (names.begin(), names.end());
    return names;
}

// The first round's reproducer: JUCE's parser loops for ever on an
// instruction followed by text inside an element. Written as JUCE keeps a
// value, escaped in an attribute, it passes the check of the file itself.
const char* const hangingValue = "<DEVICESETUP><?x?>t</DEVICESETUP>";

void writeFile (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& key : values.getAllKeys())
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", key);
        value->setAttribute ("val", values[key]);
    }
    file.getParentDirectory().createDirectory();
    root.writeTo (file);
}

void age (const juce::File& file, int seconds)
{
    struct timeval times[2] {};
    ::gettimeofday (&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::utimes (file.getFullPathName().toRawUTF8(), times);
}

// The body in a child with a time limit: its exit code, or a failure.
int inChild (const std::function<int()>& body)
{
    const auto status = testsupport::runInChild (body, 10000);
    if (! status.has_value())
    {
        ADD_FAILURE() << "it hangs";
        return -1;
    }
    if (! WIFEXITED (*status))
    {
        ADD_FAILURE() << "it crashes";
        return -1;
    }
    return WEXITSTATUS (*status);
}
} // namespace

// At start (the window parses the device state) and at quit (JUCE parsed
// every value again when it saved), the application hung at 100 % CPU.
TEST (PreferencesStore, AValueJucesParserWouldHangOnIsDroppedWithOneLineEach)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    juce::StringPairArray values;
    values.set ("audioDeviceState", hangingValue);
    values.set ("windowX", hangingValue);
    values.set ("windowY", "40");
    values.set ("filterState", "VC2!base64text");
    values.set ("other", "<ok depth=\"1\"/>");
    writeFile (options.getDefaultFile(), values);

    testsupport::StderrCapture errors;
    const int kept = inChild ([&] {
        PreferencesStore preferences (options);
        auto* settings = preferences.getUserSettings();
        // What the window does with the device state, and JUCE with every
        // value it takes for XML.
        for (const auto& value : settings->getAllProperties().getAllValues())
            juce::parseXML (value);
        if (settings->containsKey ("audioDeviceState") || settings->containsKey ("windowX"))
            return 90;
        if (settings->getValue ("windowY") != "40" || settings->getValue ("filterState") != "VC2!base64text"
            || settings->getValue ("other") != "<ok depth=\"1\"/>")
            return 91;
        settings->setValue ("windowY", 41);
        return preferences.save() ? settings->getAllProperties().size() : 92;
    });
    EXPECT_EQ (kept, 3);

    const auto text = errors.text();
    EXPECT_EQ (countLines (text), 2) << text;
    for (const char* key : { "\"audioDeviceState\"", "\"windowX\"", "holds a processing instruction" })
        EXPECT_NE (text.find (key), std::string::npos) << text;

    // The file is the refused one no longer; the dropped values are gone.
    const auto root = juce::parseXML (options.getDefaultFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 3);
    EXPECT_FALSE (options.getDefaultFile().getSiblingFile ("Orvane2.settings.bad").exists());
}

// A value set while running that JUCE would hang on is written as text (an
// attribute), and the next start drops it.
TEST (PreferencesStore, AValueSetThatJucesParserWouldHangOnIsWrittenAsTextAtQuit)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);

    const int written = inChild ([&] {
        PreferencesStore preferences (options);
        preferences.getUserSettings()->setValue ("windowY", hangingValue);
        preferences.getUserSettings()->setValue ("device", "<DEVICESETUP deviceType=\"JACK\"/>");
        preferences.closeFiles();   // the quit
        return options.getDefaultFile().existsAsFile() ? 0 : 1;
    });
    EXPECT_EQ (written, 0);

    const auto text = bytesOf (options.getDefaultFile());
    EXPECT_NE (text.find ("val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;t&lt;/DEVICESETUP&gt;\""), std::string::npos) << text;
    EXPECT_NE (text.find ("<DEVICESETUP deviceType=\"JACK\"/>"), std::string::npos) << text;   // as JUCE keeps XML

    testsupport::StderrCapture errors;
    const int keys = inChild ([&] {
        PreferencesStore preferences (options);
        return preferences.getUserSettings()->getAllProperties().size();
    });
    EXPECT_EQ (keys, 1);
    EXPECT_EQ (countLines (errors.text()), 1) << errors.text();
}

// A rename the file system refuses made JUCE copy over the old file and
// stop part way (16,384 of 27,770 bytes): every setting lost at the next
// start. The project's writer keeps the old file whole and says so.
TEST (PreferencesStore, AFailedSaveKeepsTheOldFileByteForByteAndSaysSo)
{
    for (const auto step : { atomicfile::WriteStep::open, atomicfile::WriteStep::write,
                             atomicfile::WriteStep::flush, atomicfile::WriteStep::rename })
    {
        SCOPED_TRACE ((int) step);
        testsupport::TempFolder folder;
        const auto options = optionsIn (folder);
        PreferencesStore preferences (options);
        auto* settings = preferences.getUserSettings();
        settings->setValue ("windowX", 10);
        ASSERT_TRUE (preferences.save());
        const auto before = bytesOf (options.getDefaultFile());

        settings->setValue ("filterState", juce::String::repeatedString ("A", 27000));
        static atomicfile::WriteStep failing;
        failing = step;
        atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep s) { return s == failing; });
        {
            testsupport::StderrCapture errors;
            EXPECT_FALSE (preferences.saveIfNeeded());
            EXPECT_EQ (countLines (errors.text()), 1) << errors.text();
            EXPECT_NE (errors.text().find ("Orvane2.settings"), std::string::npos) << errors.text();
        }
        atomicfile::setWriteFailureHook (nullptr);

        EXPECT_EQ (bytesOf (options.getDefaultFile()), before);
        EXPECT_EQ (namesIn (folder.getFile()), std::vector<std::string> { "Orvane2.settings" });

        // Still unsaved: the next save writes it.
        EXPECT_TRUE (settings->needsToBeSaved());
        EXPECT_TRUE (preferences.saveIfNeeded());
        EXPECT_NE (bytesOf (options.getDefaultFile()).find (std::string (27000, 'A')), std::string::npos);
    }
}

// A quit whose save fails says so once: closing does not write the same
// values again (and say so again); a change since the failure is written.
TEST (PreferencesStore, ClosingAfterAFailedSaveOfTheSameValuesSaysNothingMore)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    for (const bool changedSince : { false, true })
    {
        SCOPED_TRACE (changedSince ? "changed since" : "unchanged since");
        options.getDefaultFile().deleteFile();
        PreferencesStore preferences (options);
        auto* settings = preferences.getUserSettings();
        settings->setValue ("windowX", 10);

        testsupport::StderrCapture errors;
        atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep s) { return s == atomicfile::WriteStep::rename; });
        EXPECT_FALSE (preferences.saveIfNeeded());
        atomicfile::setWriteFailureHook (nullptr);
        if (changedSince)
            settings->setValue ("windowY", 20);
        preferences.closeFiles();

        EXPECT_EQ (countLines (errors.text()), 1) << errors.text();
        EXPECT_EQ (options.getDefaultFile().existsAsFile(), changedSince);
    }
}

// Kills during a save left JUCE's temporary files (19 after 30 kills), which
// no start removed.
TEST (PreferencesStore, TemporaryFilesOfInterruptedSavesAreRemovedAtStart)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    const char* stale[] = { "Orvane2_temp1a2b3c4d.settings", "Orvane2_tempFFFF.settings", ".tmpAbC123" };
    const char* young[] = { "Orvane2_temp0badcafe.settings", ".tmpXyZ789" };
    for (const char* name : stale)
    {
        ASSERT_TRUE ((folder / name).replaceWithText ("<PROPERTIES"));
        age (folder / name, 120);
    }
    for (const char* name : young)
        ASSERT_TRUE ((folder / name).replaceWithText ("<PROPERTIES"));

    PreferencesStore preferences (options);
    EXPECT_EQ (namesIn (folder.getFile()), (std::vector<std::string> { ".tmpXyZ789", "Orvane2_temp0badcafe.settings" }));
}

// Dotfile managers make the preferences a link: it was set aside as "not a
// stored document" and replaced by a new file, the user's settings dropped.
TEST (PreferencesStore, ALinkIsReadThroughAndWrittenToWhereItLeads)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    ASSERT_TRUE ((folder / "dotfiles").createDirectory().wasOk());
    const auto real = folder / "dotfiles/Orvane2.settings";
    juce::StringPairArray values;
    values.set ("windowX", "5");
    writeFile (real, values);
    ASSERT_EQ (::symlink ("dotfiles/Orvane2.settings", options.getDefaultFile().getFullPathName().toRawUTF8()), 0);

    {
        testsupport::StderrCapture errors;
        PreferencesStore preferences (options);
        EXPECT_EQ (preferences.getUserSettings()->getValue ("windowX"), "5");
        preferences.getUserSettings()->setValue ("windowY", 6);
        EXPECT_TRUE (preferences.save());
        EXPECT_EQ (errors.text(), "");
    }
    EXPECT_TRUE (options.getDefaultFile().isSymbolicLink());
    EXPECT_NE (bytesOf (real).find ("windowY"), std::string::npos);
    EXPECT_EQ (namesIn (folder.getFile()), (std::vector<std::string> { "Orvane2.settings", "dotfiles" }));
}

// What is not a regular file of at most 16 MiB is refused at once (a pipe
// blocked the start, a link to /dev/zero read without end) and moved aside
// as it is; the defaults are used and saved in a new file.
TEST (PreferencesStore, WhatIsNoRegularFileIsMovedAsideAtOnce)
{
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        const char* reason;
    } kinds[] = {
        { "a named pipe", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); }, "not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()); },
          "not a regular file" },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, "not a regular file" },
        { "a file of 17 MiB", [] (const juce::File& f) {
              const int fd = ::open (f.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0644);
              ::ftruncate (fd, 17 << 20);
              ::close (fd);
          }, "too large" },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        testsupport::TempFolder folder;
        const auto options = optionsIn (folder);
        const auto file = options.getDefaultFile();
        kind.make (file);
        struct stat before {};
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &before), 0);

        testsupport::StderrCapture errors;
        const int keys = inChild ([&] {
            PreferencesStore preferences (options);
            const int n = preferences.getUserSettings()->getAllProperties().size();
            preferences.getUserSettings()->setValue ("windowX", 3);
            return preferences.save() ? n : 99;
        });
        EXPECT_EQ (keys, 0);
        EXPECT_EQ (countLines (errors.text()), 1) << errors.text();
        EXPECT_NE (errors.text().find (kind.reason), std::string::npos) << errors.text();

        // Moved as it is: the same thing (a link as the link) under the new name.
        struct stat after {};
        ASSERT_EQ (::lstat ((folder / "Orvane2.settings.bad").getFullPathName().toRawUTF8(), &after), 0);
        EXPECT_EQ (after.st_ino, before.st_ino);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_FALSE (file.isSymbolicLink());
    }
}

// A second refused file once replaced the first ".bad".
TEST (PreferencesStore, ASecondRefusedFileNeverReplacesTheFirst)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    const auto file = options.getDefaultFile();
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><?x?>t" + juce::String (round) + "</PROPERTIES>"));
        testsupport::StderrCapture errors;
        inChild ([&] { PreferencesStore preferences (options); return 0; });
        const auto expected = round == 0 ? juce::String ("Orvane2.settings.bad") : "Orvane2.settings.bad." + juce::String (round);
        EXPECT_NE (errors.text().find (expected.toStdString()), std::string::npos) << errors.text();
    }
    for (int round = 0; round < 3; ++round)
    {
        const auto name = round == 0 ? juce::String ("Orvane2.settings.bad") : "Orvane2.settings.bad." + juce::String (round);
        EXPECT_EQ (bytesOf (folder / name), "<PROPERTIES><?x?>t" + std::to_string (round) + "</PROPERTIES>");
    }
}

// The values a store writes read back as they were, in JUCE's format (a
// value that is XML is kept as an element).
TEST (PreferencesStore, WhatItWritesReadsBackTheSame)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    juce::StringPairArray written;
    {
        PreferencesStore preferences (options);
        auto* settings = preferences.getUserSettings();
        settings->setValue ("windowX", -20);
        settings->setValue ("audioDeviceState", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"/>");
        settings->setValue ("text", "caf\xc3\xa9 & <b> \"quoted\"\nline");
        settings->setValue ("empty", "");
        EXPECT_TRUE (preferences.save());
        written = settings->getAllProperties();
    }
    PreferencesStore again (options);
    const auto& read = again.getUserSettings()->getAllProperties();
    EXPECT_EQ (read["windowX"], "-20");
    EXPECT_EQ (read["audioDeviceState"], "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"/>");
    EXPECT_EQ (read["text"], written["text"]);
    EXPECT_TRUE (read.containsKey ("empty"));
    EXPECT_FALSE (again.getUserSettings()->needsToBeSaved());
}

// A value kept as an element sits two levels down in the file: one nested as
// deep as a stored document may be made the next start refuse the whole
// file, every preference with it. Written as text instead, it reads back.
TEST (PreferencesStore, AValueNestedAsDeepAsAllowedKeepsTheFileReadable)
{
    testsupport::TempFolder folder;
    const auto options = optionsIn (folder);
    for (const int depth : { 61, 62, 63, 64 })
    {
        SCOPED_TRACE (depth);
        juce::String value;
        for (int i = 0; i < depth; ++i)
            value << "<E>";
        for (int i = 0; i < depth; ++i)
            value << "</E>";
        ASSERT_TRUE (PreferencesStore::isSafeXml (value));
        {
            PreferencesStore preferences (options);
            preferences.getUserSettings()->setValue ("audioDeviceState", value);
            preferences.getUserSettings()->setValue ("windowX", 7);
            ASSERT_TRUE (preferences.save());
        }
        testsupport::OutputCapture errors (STDERR_FILENO);
        PreferencesStore again (options);
        EXPECT_EQ (again.getUserSettings()->getValue ("windowX"), "7");
        const auto back = again.getUserSettings()->getValue ("audioDeviceState");
        EXPECT_TRUE (PreferencesStore::isSafeXml (back));
        // As an element it comes back as JUCE writes one; as text, as it was.
        EXPECT_TRUE (back == value || back == value.replace ("<E></E>", "<E/>")) << back;
        EXPECT_EQ (errors.text(), "");
        EXPECT_FALSE (folder.getFile().getChildFile ("Orvane2.settings.bad").exists());
    }
}

// A value whose bytes are not UTF-8 was kept in memory as those bytes but
// written as the characters JUCE decodes from them: the next start read
// another value (an over-long ':' came back as ':'), or refused the whole file
// (a surrogate written as a character reference). Such a value cannot be
// stored as it is, so setting it is refused: one line, and the key keeps
// what it held.
TEST (PreferencesStore, AValueThatIsNotUtf8IsRefusedWhenSetAndTheKeyKeepsItsValue)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } rows[] = {
        { "the fuzzer's value: an over-long ':' in text that looks like XML",
          std::string ("<a/>y&&<\xc0\xba%IC<a>t<a>tES<b R", 27) },
        { "an over-long ':' in plain text", "left\xc0\xbaright" },
        { "an over-long zero, where JUCE's writer stops", "ab\xc0\x80" "cd" },
        { "a surrogate", "half \xed\xa0\x80 pair" },
        { "a lone continuation byte", "x\x80y" },
        { "a sequence cut short at the end", "caf\xc3" },
        { "a byte that is never UTF-8", "\xff<DEVICESETUP/>" },
        { "above U+10FFFF", "\xf4\x90\x80\x80" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        testsupport::TempFolder folder;
        const auto options = optionsIn (folder);
        {
            PreferencesStore preferences (options);
            auto* settings = preferences.getUserSettings();
            settings->setValue ("windowX", 5);
            settings->setValue ("windowY", "40");
            ASSERT_TRUE (preferences.save());

            const auto value = juce::String (juce::CharPointer_UTF8 (row.bytes.c_str()));
            ASSERT_EQ (std::string (value.toRawUTF8()), row.bytes);   // JUCE keeps the bytes
            testsupport::StderrCapture errors;
            settings->setValue ("windowY", value);
            settings->setValue ("lastFolder", value);
            const auto text = errors.text();
            EXPECT_EQ (countLines (text), 2) << text;
            for (const char* part : { "\"windowY\"", "\"lastFolder\"", "not UTF-8" })
                EXPECT_NE (text.find (part), std::string::npos) << text;

            EXPECT_EQ (std::string (settings->getValue ("windowY").toRawUTF8()), "40");
            EXPECT_FALSE (settings->containsKey ("lastFolder"));
            EXPECT_FALSE (settings->needsToBeSaved());
            settings->setValue ("windowX", 6);
        }

        testsupport::StderrCapture errors;
        PreferencesStore again (options);
        const auto& read = again.getUserSettings()->getAllProperties();
        EXPECT_EQ (read.size(), 2);
        EXPECT_EQ (read["windowX"], "6");
        EXPECT_EQ (read["windowY"], "40");
        EXPECT_EQ (errors.text(), "");
        EXPECT_EQ (namesIn (folder.getFile()), std::vector<std::string> { "Orvane2.settings" });
    }
}
} // namespace preferences_store_test
