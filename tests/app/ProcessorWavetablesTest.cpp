// A first start finds the factory wavetables: the processor installs the set
// into a wavetable folder that is missing or holds no table, before the
// engine reads the folder; a folder with tables is left as it is, and when
// the install fails the engine's notice says why.

#include "dsp/WavetableEntry.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ZEKFolders.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tools/FactoryWavetables.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace processor_wavetables_test
{
namespace
{
juce::File wavetablesFolder()
{
    return ZEKFolders::getInstance()->wavetablesFolder;
}

// A folder of its own for each test: emptied (and made) first.
juce::File emptyWavetablesFolder()
{
    proctest::resetApplicationFiles();
    const auto folder = wavetablesFolder();
    folder.deleteRecursively();
    EXPECT_TRUE (folder.createDirectory().wasOk());
    return folder;
}
} // namespace

TEST (ProcessorWavetables, AFirstStartInstallsTheFactorySetBeforeTheListIsRead)
{
    for (const bool folderMade : { false, true })
    {
        SCOPED_TRACE (folderMade ? "empty folder" : "no folder");
        const auto folder = emptyWavetablesFolder();
        if (! folderMade)
            ASSERT_TRUE (folder.deleteRecursively());

        auto processor = proctest::makeProcessor();
        const auto* synth = processor->getSynthesizerObject();
        const auto& tables = synth->getWavetables();
        ASSERT_EQ (tables.size(), factorywavetables::count);
        EXPECT_EQ (synth->getWavetablesNotice(), "");
        for (int32_t i = 0; i < factorywavetables::count; ++i)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (folder.getChildFile (factorywavetables::fileNameOf (i)).loadFileAsData (bytes));
            EXPECT_TRUE (bytes == factorywavetables::fileBytes (*factorywavetables::makeTable (i))) << i;
            EXPECT_EQ (tables[i]->displayName, factorywavetables::nameOf (i));
            EXPECT_EQ (tables[i]->levels[0], factorywavetables::makeTable (i)->levels[0]) << i;
        }
    }
}

TEST (ProcessorWavetables, AFolderWithATableOfTheUsersIsLeftAsItIs)
{
    const auto folder = emptyWavetablesFolder();
    const juce::MemoryBlock mine ((size_t) factorywavetables::wholeFileSize, true);
    ASSERT_TRUE (folder.getChildFile ("1 Mine.wdf").replaceWithData (mine.getData(), mine.getSize()));

    auto processor = proctest::makeProcessor();
    EXPECT_EQ (processor->getSynthesizerObject()->getWavetables().size(), 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

// A folder that cannot be written (read-only, as a shared installation may
// have it): the processor starts without tables, says why on standard error,
// and the engine keeps the cause for the chooser.
TEST (ProcessorWavetables, AFailedInstallLeavesTheEngineSayingWhy)
{
    const auto folder = emptyWavetablesFolder();
    testsupport::ReadOnlyFolder readOnly (folder);
    if (! readOnly.isReal())
        GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();

    testsupport::StderrCapture errors;
    auto processor = proctest::makeProcessor();
    const auto* synth = processor->getSynthesizerObject();
    EXPECT_TRUE (synth->getWavetables().isEmpty());

    const auto notice = synth->getWavetablesNotice();
    EXPECT_TRUE (notice.startsWith ("Factory wavetables not installed in " + folder.getFullPathName() + ": ")) << notice;
    EXPECT_TRUE (notice.contains (std::strerror (EROFS)) || notice.contains (std::strerror (EACCES))) << notice;
    EXPECT_TRUE (notice.endsWith ("; the folder is as it was")) << notice;
    EXPECT_NE (errors.text().find (notice.toStdString()), std::string::npos) << errors.text();
}
} // namespace processor_wavetables_test
