// The interface settings file: written through the one file writer, checked
// before JUCE's parser reads it, and its stale temporary files cleared.

#include "app/ZEK_ModelManager.h"
#include "framework/AtomicFile.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace settings_file_test
{
namespace
{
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

atomicfile::WriteStep failingStep = atomicfile::WriteStep::open;
} // namespace

// A rename the file system refused made JUCE copy over the old file and
// report success even when the copy was cut short.
TEST (SettingsFile, AFailedSaveKeepsTheOldFileByteForByte)
{
    for (const auto step : { atomicfile::WriteStep::open, atomicfile::WriteStep::write,
                             atomicfile::WriteStep::flush, atomicfile::WriteStep::rename })
    {
        SCOPED_TRACE ((int) step);
        testsupport::TempFolder root;
        std::string before;
        {
            ZEK_ModelManager settings (root.getFile());
            settings.settings.setValue (ZEK_ModelManager::zoomKey, "1.5");
            ASSERT_TRUE (settings.save());
            before = bytesOf (settings.getSettingsFile());

            for (int i = 0; i < 450; ++i)
                settings.settings.setValue ("key" + juce::String (i), juce::String (i));

            failingStep = step;
            atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep s) { return s == failingStep; });
            testsupport::StderrCapture errors;
            EXPECT_FALSE (settings.save());
            atomicfile::setWriteFailureHook (nullptr);
            EXPECT_EQ (countLines (errors.text()), 1) << errors.text();
            EXPECT_EQ (bytesOf (settings.getSettingsFile()), before);
            EXPECT_EQ (root.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

            settings.settings.clear();
            settings.settings.setValue (ZEK_ModelManager::zoomKey, "1.5");
        }
        ZEK_ModelManager again (root.getFile());
        EXPECT_EQ (again.getZoomFactor(), 1.5);
    }
}

// JUCE's parser loops for ever on an instruction followed by text inside an
// element, so the text is checked first; each case runs in a child process
// with a time limit. The file is named once and acts as a missing one; the
// next save moves it aside (never over one set aside earlier) and writes a
// new file in its place.
TEST (SettingsFile, AFileTheChecksRefuseIsNamedOnceAndMovedAsideAtTheNextSave)
{
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        { "<settings><?x?>t<VALUE name=\"a\" val=\"1\"/></settings>", "holds a processing instruction" },
        { "<settings><VALUE name=\"a\" val=\"1\"/><?x?> </settings>", "holds a processing instruction" },
        { "not xml", "not a stored document" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        testsupport::TempFolder root;
        const auto file = root / "settings.xml";
        const auto earlier = root / "settings.xml.bad";
        ASSERT_TRUE (earlier.replaceWithText ("refused in an earlier session"));
        ASSERT_TRUE (file.replaceWithText (c.text));

        testsupport::StderrCapture errors;
        const auto status = testsupport::runInChild ([&] {
            int keys = -1;
            {
                ZEK_ModelManager settings (root.getFile());
                keys = settings.settings.getAllProperties().size();
                settings.settings.setValue ("x", "y");
            }   // the closing save moves the refused file aside first
            return keys;
        }, 4000);
        if (! status)
        {
            ADD_FAILURE() << "reading the settings hangs";
            continue;
        }
        ASSERT_TRUE (WIFEXITED (*status));
        EXPECT_EQ (WEXITSTATUS (*status), 2);   // the two defaults

        // One line names the file and why; one names where it went.
        const auto text = errors.text();
        EXPECT_EQ (countLines (text), 2) << text;
        EXPECT_NE (text.find (c.reason), std::string::npos) << text;
        EXPECT_NE (text.find (file.getFullPathName().toStdString()), std::string::npos) << text;
        EXPECT_NE (text.find ("settings.xml.bad.1"), std::string::npos) << text;

        EXPECT_EQ (bytesOf (root / "settings.xml.bad.1"), c.text);
        EXPECT_EQ (bytesOf (earlier), "refused in an earlier session");
        const auto written = juce::parseXML (file);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getNumChildElements(), 3);
        EXPECT_EQ (written->getChildElement (2)->getStringAttribute ("name"), "x");
    }
}

// Another instance (a second plug-in) wrote a new file after this one
// refused the old: the new file is no refused file and is not moved.
TEST (SettingsFile, AFileWrittenByAnotherInstanceSinceIsNotMovedAside)
{
    testsupport::TempFolder root;
    const auto file = root / "settings.xml";
    ASSERT_TRUE (file.replaceWithText ("not xml"));

    testsupport::StderrCapture errors;
    ZEK_ModelManager first (root.getFile());
    {
        ZEK_ModelManager second (root.getFile());
    }   // moves the refused file aside and writes the defaults
    ASSERT_TRUE ((root / "settings.xml.bad").exists());
    first.settings.setValue ("x", "y");
    EXPECT_TRUE (first.save());
    EXPECT_FALSE ((root / "settings.xml.bad.1").exists());
    EXPECT_NE (bytesOf (file).find ("\"x\""), std::string::npos);
}

// Every instance saves its settings when it goes, and the editor at each
// zoom step: a file that already says the same is not written again (its
// inode and time stay), one that would change is.
TEST (SettingsFile, IsWrittenOnlyWhenItWouldChange)
{
    proctest::resetApplicationFiles();
    const auto root = proctest::applicationRoot();
    const auto file = proctest::settingsFile();
    {
        ZEK_ModelManager settings (root);
        settings.settings.setValue (ZEK_ModelManager::zoomKey, "1.5");
    }
    ASSERT_TRUE (file.existsAsFile());

    struct Row
    {
        const char* what;
        std::function<void()> act;
        bool written;
    };
    const Row rows[] = {
        { "a save with nothing changed", [&] { ZEK_ModelManager settings (root); EXPECT_TRUE (settings.save()); }, false },
        { "a store made and deleted", [&] { ZEK_ModelManager settings (root); }, false },
        { "a processor made and deleted", [] { proctest::makeProcessor(); }, false },
        { "a value set back to what the file says", [&] {
              ZEK_ModelManager settings (root);
              settings.settings.setValue (ZEK_ModelManager::zoomKey, "2");
              settings.settings.setValue (ZEK_ModelManager::zoomKey, "1.5");
          }, false },
        { "a changed value", [&] {
              ZEK_ModelManager settings (root);
              settings.settings.setValue (ZEK_ModelManager::zoomKey, "2");
              EXPECT_TRUE (settings.save());
          }, true },
        { "a new key", [&] {
              ZEK_ModelManager settings (root);
              settings.settings.setValue (ZEK_ModelManager::openGLDisabledKey, "1");
          }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // An old time: a write gives the file a new inode and the time of now.
        struct timeval old[2] {};
        old[0].tv_sec = 1000000000;
        old[1] = old[0];
        ASSERT_EQ (::utimes (file.getFullPathName().toRawUTF8(), old), 0);
        struct stat before {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);
        const auto text = bytesOf (file);

        row.act();

        struct stat after {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &after), 0);
        const bool written = after.st_ino != before.st_ino || after.st_mtime != before.st_mtime;
        EXPECT_EQ (written, row.written);
        EXPECT_EQ (bytesOf (file) != text, row.written);
    }
}

TEST (SettingsFile, StaleTemporaryFilesAreRemovedAtStart)
{
    testsupport::TempFolder root;
    const auto stale = root / ".tmpAbC123";
    const auto juceOne = root / ".settings_temp1a2b3c4d.xml";
    const auto young = root / ".tmpXyZ789";
    for (const auto& f : { stale, juceOne, young })
        ASSERT_TRUE (f.replaceWithText ("partial"));

    struct timeval old[2] {};
    ::gettimeofday (&old[0], nullptr);
    old[0].tv_sec -= 300;
    old[1] = old[0];
    for (const auto& f : { stale, juceOne })
        ASSERT_EQ (::utimes (f.getFullPathName().toRawUTF8(), old), 0);

    ZEK_ModelManager settings (root.getFile());
    EXPECT_FALSE (stale.exists());
    EXPECT_FALSE (juceOne.exists());
    EXPECT_TRUE (young.exists());
}

// A nearly full disk (a file size limit): the write fails part way and the
// old file stays whole.
TEST (SettingsFile, AFullDiskKeepsTheOldFile)
{
    testsupport::TempFolder root;
    ZEK_ModelManager settings (root.getFile());
    settings.settings.setValue (ZEK_ModelManager::zoomKey, "1.5");
    ASSERT_TRUE (settings.save());
    const auto before = bytesOf (settings.getSettingsFile());

    for (int i = 0; i < 450; ++i)
        settings.settings.setValue ("key" + juce::String (i), juce::String (i));

    bool saved = true;
    {
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit previous {};
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = (rlim_t) before.size() + 64;
        ::setrlimit (RLIMIT_FSIZE, &limit);
        testsupport::StderrCapture errors;
        saved = settings.save();
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    EXPECT_FALSE (saved);
    EXPECT_EQ (bytesOf (settings.getSettingsFile()), before);
    EXPECT_EQ (root.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    settings.settings.clear();
}
} // namespace settings_file_test
