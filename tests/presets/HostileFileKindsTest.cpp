// Every reader of a stored file against every kind of thing that is not a
// regular file of its size: a named pipe once blocked the start in open(), a
// link to /dev/zero read without end. Each reader gets one in its file's
// place and must end at once, with its default, in a child process with a
// time limit.

#include "app/ZEK_ModelManager.h"
#include "engine/CCMapping.h"
#include "engine/WavetableList.h"
#include "dsp/WavetableEntry.h"
#include "tests/presets/LibraryTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hostile_file_kinds_test
{
namespace
{
// Puts a thing of one kind at `file` (whose folder exists).
struct Kind
{
    const char* what;
    std::function<void (const juce::File& file)> make;
};

void pipeAt (const juce::File& file)
{
    ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
}

void linkAt (const juce::File& file, const char* to)
{
    ::symlink (to, file.getFullPathName().toRawUTF8());
}

// Larger than any stored file may be, without taking the disk.
void sparseAt (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0)
    {
        ::ftruncate (fd, (off_t) 64 * 1024 * 1024);
        ::close (fd);
    }
}

const Kind kinds[] = {
    { "a named pipe", pipeAt },
    { "a link to /dev/zero", [] (const juce::File& f) { linkAt (f, "/dev/zero"); } },
    { "a link to a named pipe", [] (const juce::File& f) { pipeAt (f.getSiblingFile ("pipe")); linkAt (f, "pipe"); } },
    { "a folder", [] (const juce::File& f) { f.createDirectory(); } },
    { "a 64 MiB file", sparseAt },
};

struct Reader
{
    const char* what;
    // Sets up the root with the kind in this reader's file, runs the reader
    // and answers whether it ended with its default.
    std::function<bool (const juce::File& root, const Kind& kind)> run;
};

const Reader readers[] = {
    { "the interface settings",
      [] (const juce::File& root, const Kind& kind) {
          kind.make (root.getChildFile ("settings.xml"));
          ZEK_ModelManager settings (root);
          return settings.settings.getAllProperties().size() == 2 && settings.getZoomFactor() == 1.0f;
      } },
    { "the mapping file",
      [] (const juce::File& root, const Kind& kind) {
          const auto file = root.getChildFile (CCMappingFile::fileName);
          kind.make (file);
          return CCMappingFile::readFile (file).empty();
      } },
    { "the library scan (a preset and a snapshot)",
      [] (const juce::File& root, const Kind& kind) {
          librarytest::writePreset (root, "User", "Good.op2");
          kind.make (root.getChildFile ("Presets/User/Hostile.op2"));
          root.getChildFile ("SubPresets").createDirectory();
          kind.make (root.getChildFile ("SubPresets/Hostile.oxf"));
          librarytest::Started library (root);
          return library.names() == juce::StringArray { "Good" };
      } },
    { "the wavetables",
      [] (const juce::File& root, const Kind& kind) {
          const auto folder = root.getChildFile ("Wavetables");
          folder.createDirectory();
          kind.make (folder.getChildFile ("1 Hostile.wdf"));
          juce::Array<WavetableEntry*> list;
          loadWavetables (folder, list);
          // A file in a table's place keeps its position, silent; a folder is no table.
          bool silent = true;
          for (auto* entry : list)
              for (const auto& level : entry->levels)
                  for (const float sample : level)
                      silent = silent && sample == 0.0f;
          const bool ok = silent && list.size() <= 1;
          deleteWavetables (list);
          return ok;
      } },
};
} // namespace

TEST (HostileFileKinds, EveryReaderEndsAtOnceWithItsDefault)
{
    for (const auto& reader : readers)
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (std::string (reader.what) + " as " + kind.what);
            testsupport::TempFolder root;
            const auto status = testsupport::runInChild ([&] { return reader.run (root.getFile(), kind) ? 0 : 1; }, 120000);
            ASSERT_TRUE (status.has_value()) << "the reader does not end";
            ASSERT_TRUE (WIFEXITED (*status)) << "the reader crashes";
            EXPECT_EQ (WEXITSTATUS (*status), 0) << "the reader does not end with its default";
        }
}

// A link to a regular file is read through, as dotfile managers expect.
TEST (HostileFileKinds, ALinkToARegularFileIsReadThrough)
{
    testsupport::TempFolder root;
    ASSERT_TRUE ((root / "elsewhere").createDirectory().wasOk());
    const auto real = root / "elsewhere/settings.xml";
    ASSERT_TRUE (real.replaceWithText ("<settings><VALUE name=\"interface_zoom_factor\" val=\"1.5\"/></settings>"));
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), (root / "settings.xml").getFullPathName().toRawUTF8()), 0);
    {
        ZEK_ModelManager settings (root.getFile());
        EXPECT_EQ (settings.getZoomFactor(), 1.5f);
        settings.settings.setValue ("x", "y");
    }
    EXPECT_TRUE ((root / "settings.xml").isSymbolicLink());
    EXPECT_TRUE (real.loadFileAsString().contains ("\"x\""));
}
} // namespace hostile_file_kinds_test
