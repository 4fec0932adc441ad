/*
 * Tests the file helpers behind presets: the name check in childFile, atomic writes, deletes that
 * stay inside their folder, and the words describeFailure gives for system error codes. Failures
 * are forced in two ways. Hook functions set with setWriteFailureHook and setDeleteFailureHook
 * make a chosen step or file fail, and real file-system states do the rest: a folder where a file
 * should go, a file where a folder should go, or a read-only folder. After each failure the tests
 * count what is left in the folder, to show that no temporary file remains and the old content
 * survives.
 */
#include "presets/PresetFiles.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/HostileEntries.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace preset_files_test
{
using presetfiles::WriteStep;

namespace
{
struct NameCase
{
    const char* name;
    bool accepted;
};

// The empty string, "." and "..", names with a separator, and names with tab, DEL or newline are
// refused. "~" and "~root" are accepted as ordinary names, and so are a leading dot and ".."
// inside a name.
const NameCase nameCases[] = {
    { "", false }, { ".", false }, { "..", false }, { "a/b", false }, { "/x", false }, { "\\x", false },
    { "~", true }, { "~root", true }, { "x\ty", false }, { "x\x7fy", false }, { "line\nbreak", false },
    { "Pad v1.2", true }, { ".hidden", true }, { "Bright", true }, { "a~b", true }, { "x..y", true }
};
} // namespace

TEST (ChildName, AcceptsPlainNamesOnlyAndStaysInTheFolder)
{
    testsupport::TempFolder folder;
    for (const auto& c : nameCases)
    {
        // fromUTF8 passes the control bytes through unchanged, so the check sees them.
        const auto child = presetfiles::childFile (folder.getFile(), juce::String::fromUTF8 (c.name));
        EXPECT_EQ (child.has_value(), c.accepted) << "\"" << c.name << "\"";
        if (child.has_value())
        {
            // An accepted name must resolve directly under the folder with the same file name, so
            // "~" is not turned into a home folder.
            EXPECT_EQ (child->getParentDirectory(), folder.getFile()) << c.name;
            EXPECT_EQ (child->getFileName(), juce::String::fromUTF8 (c.name));
        }
    }
}

TEST (ChildName, TheExtensionIsAddedAfterTheCheck)
{
    testsupport::TempFolder folder;
    // The empty and ".." names stay refused even though the extension would make them look
    // different.
    EXPECT_FALSE (presetfiles::childFile (folder.getFile(), "", ".op2").has_value());
    EXPECT_FALSE (presetfiles::childFile (folder.getFile(), "..", ".oxf").has_value());

    const auto file = presetfiles::childFile (folder.getFile(), "Pad v1.2", ".op2");
    ASSERT_TRUE (file.has_value());
    EXPECT_EQ (file->getFileName(), "Pad v1.2.op2");
    EXPECT_EQ (file->getParentDirectory(), folder.getFile());

    // No folder, no child.
    EXPECT_FALSE (presetfiles::childFile (juce::File(), "Bright").has_value());
}

//==============================================================================
namespace
{
juce::MemoryBlock bytes (const char* text)
{
    // The terminating null byte is not included.
    return juce::MemoryBlock (text, std::strlen (text));
}

int filesIn (const juce::File& folder)
{
    // Hidden files count too: the temporary files are hidden.
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
}

// The hook takes no context of its own, so the step it should fail at is kept in this variable.
WriteStep failingStep = WriteStep::open;
bool failAtChosenStep (WriteStep step) { return step == failingStep; }

struct HookGuard
{
    // The destructor clears the hook, so later writes are not made to fail even if a check in the
    // scope fails.
    HookGuard (WriteStep step) { failingStep = step; presetfiles::setWriteFailureHook (failAtChosenStep); }
    ~HookGuard() { presetfiles::setWriteFailureHook (nullptr); }
};
} // namespace

TEST (AtomicWriter, ReplacesTheWholeFileAndLeavesNothingElse)
{
    testsupport::TempFolder folder;
    // The write itself creates the missing Bank folder.
    const auto target = folder / "Bank/Soft.op2";   // the bank folder is made

    ASSERT_TRUE (presetfiles::writeFileAtomically (target, bytes ("a much longer first content")));
    // The shorter second content shows that the whole file is replaced, with no tail left from the
    // first content.
    ASSERT_TRUE (presetfiles::writeFileAtomically (target, bytes ("short")));

    EXPECT_EQ (presettest::readBytes (target), bytes ("short"));
    EXPECT_EQ (filesIn (target.getParentDirectory()), 1);
}

TEST (AtomicWriter, EveryFailedStepKeepsTheOldFileAndRemovesTheTemporary)
{
    // Each step gets a fresh folder holding one written file.
    for (const auto step : { WriteStep::open, WriteStep::write, WriteStep::flush, WriteStep::rename })
    {
        testsupport::TempFolder folder;
        const auto target = folder / "Soft.op2";
        ASSERT_TRUE (presetfiles::writeFileAtomically (target, bytes ("old content")));

        {
            // The hook is active only in this block and is cleared before the checks.
            HookGuard failing (step);
            EXPECT_FALSE (presetfiles::writeFileAtomically (target, bytes ("new")));
        }

        EXPECT_EQ (presettest::readBytes (target), bytes ("old content")) << (int) step;
        // The target is the only entry left, so the temporary file was removed.
        EXPECT_EQ (filesIn (folder.getFile()), 1) << (int) step;
    }
}

TEST (AtomicWriter, RealFailuresReturnFalseAndChangeNothing)
{
    testsupport::TempFolder folder;

    // A folder where the file goes.
    const auto occupied = folder / "Taken.op2";
    ASSERT_TRUE (occupied.createDirectory().wasOk());
    // A directory stands at the target path; the write fails and the directory remains.
    EXPECT_FALSE (presetfiles::writeFileAtomically (occupied, bytes ("x")));
    EXPECT_TRUE (occupied.isDirectory());

    // A file where the bank folder goes.
    const auto notAFolder = folder / "Bank";
    ASSERT_TRUE (notAFolder.replaceWithText ("I am a file"));
    EXPECT_FALSE (presetfiles::writeFileAtomically (notAFolder.getChildFile ("Soft.op2"), bytes ("x")));
    EXPECT_EQ (notAFolder.loadFileAsString(), "I am a file");

    // The two entries are the Taken.op2 folder and the Bank file; the failed writes created
    // nothing else.
    EXPECT_EQ (filesIn (folder.getFile()), 2);
}

// A bank that is really read-only: the write and the delete fail with the
// system's reason, which the words for the window turn into the bank's.
TEST (AtomicWriter, AReadOnlyBankGivesItsReasonToTheCaller)
{
    testsupport::TempFolder folder;
    const auto target = folder / "Pads/Soft.op2";
    ASSERT_TRUE (presetfiles::writeFileAtomically (target, bytes ("old content")));
    int writeError = 0, deleteError = 0;
    bool written = true, deleted = true;
    {
        // The folder is read-only only within this block, and the checks run after the block ends.
        const testsupport::ReadOnlyFolder readOnly (target.getParentDirectory());
        // The test is skipped when ReadOnlyFolder reports it could not make the folder read-only.
        if (! readOnly.isReal())
            GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
        written = presetfiles::writeFileAtomically (target, bytes ("new"), &writeError);
        deleted = presetfiles::deleteFile (folder.getFile(), target, &deleteError);
    }
    EXPECT_FALSE (written);
    EXPECT_FALSE (deleted);
    EXPECT_EQ (presettest::readBytes (target), bytes ("old content"));
    EXPECT_EQ (filesIn (target.getParentDirectory()), 1);
    // The write error and the delete error both map to the read-only words for the bank.
    EXPECT_EQ (presetfiles::describeFailure (writeError, "Pads"), "the bank \"Pads\" is read-only") << writeError;
    EXPECT_EQ (presetfiles::describeFailure (deleteError, "Pads"), "the bank \"Pads\" is read-only") << deleteError;

    int missingError = 0;
    EXPECT_FALSE (presetfiles::deleteFile (folder.getFile(), folder / "Pads/Gone.op2", &missingError));
    // Deleting a file that does not exist reports ENOENT.
    EXPECT_EQ (missingError, ENOENT);
}

// The second guard: whatever path reaches a delete, only what lies within
// the folder it works on goes, and each entry left is named with its cause.
TEST (Deleting, NothingOutsideTheFolderGoesAndEachRefusalIsNamed)
{
    // The home folder that "~" reaches holds a canary file, whose presence at the end shows
    // nothing there was deleted.
    const testsupport::SandboxHome home;
    testsupport::TempFolder root;
    ASSERT_TRUE ((root / "Bank/Sub").createDirectory().wasOk());
    ASSERT_TRUE ((root / "Other").createDirectory().wasOk());
    ASSERT_TRUE ((root / "Bank/Own").replaceWithText ("own"));
    ASSERT_TRUE ((root / "Other/Theirs").replaceWithText ("theirs"));
    const auto bank = root / "Bank";
    const auto before = testsupport::treeBytes (root.getFile());

    int error = 0;
    // A file in a sibling folder is refused with notWithinFolder.
    EXPECT_FALSE (presetfiles::deleteFile (bank, root / "Other/Theirs", &error));
    EXPECT_EQ (error, presetfiles::notWithinFolder);
    EXPECT_EQ (presetfiles::describeFailure (error, "Bank"), "it does not lie within its folder");
    // bank.getChildFile("~") resolves to the home folder, which lies outside the bank.
    EXPECT_FALSE (presetfiles::deleteFile (bank, bank.getChildFile ("~"), &error));   // the home folder
    EXPECT_EQ (error, presetfiles::notWithinFolder);

    juce::Array<presetfiles::DeleteFailure> failures;
    // Each refusal is appended to failures, with the file and notWithinFolder.
    EXPECT_FALSE (presetfiles::deleteFolder (bank, root / "Other", &failures));
    EXPECT_FALSE (presetfiles::deleteFolder (bank, bank.getChildFile ("~"), &failures));
    ASSERT_EQ (failures.size(), 2);
    EXPECT_EQ (failures[0].file, root / "Other");
    EXPECT_EQ (failures[1].file, home.getFolder());
    for (const auto& failure : failures)
        EXPECT_EQ (failure.systemError, presetfiles::notWithinFolder);

    EXPECT_EQ (testsupport::treeBytes (root.getFile()), before);
    EXPECT_TRUE (home.canaryIsThere());

    // What stays in a folder being deleted is named, not its folders.
    ASSERT_TRUE ((root / "Bank/Sub/Deep").replaceWithText ("deep"));
    // The hook fails only the file named Deep. Deleting the bank removes Own, leaves Sub because
    // it is not empty, and reports only Deep. That is why the remaining tree is "Sub" and
    // "Sub/Deep 4", where 4 is the size in bytes of "deep".
    presetfiles::setDeleteFailureHook ([] (const juce::File& file) { return file.getFileName() == "Deep"; });
    failures.clear();
    EXPECT_FALSE (presetfiles::deleteFolder (root.getFile(), bank, &failures));
    presetfiles::setDeleteFailureHook (nullptr);
    ASSERT_EQ (failures.size(), 1);
    EXPECT_EQ (failures[0].file, root / "Bank/Sub/Deep");
    EXPECT_EQ (testsupport::treeBytes (bank), (std::vector<std::string> { "Sub", "Sub/Deep 4" }));
}

struct FailureWordsRow
{
    const char* name;
    int systemError;
    const char* words;
};

// EACCES, EPERM and EROFS read as the bank being read-only, and ENOSPC and EDQUOT as a full disk.
// ENOENT means the file is gone, 0 gets a general refusal, and any other code falls back to the
// system's own words, such as EIO.
const FailureWordsRow failureWordsRows[] = {
    { "no permission", EACCES, "the bank \"Pads\" is read-only" },
    { "not permitted", EPERM, "the bank \"Pads\" is read-only" },
    { "read-only file system", EROFS, "the bank \"Pads\" is read-only" },
    { "no space", ENOSPC, "the disk is full" },
    { "quota", EDQUOT, "the disk is full" },
    { "gone", ENOENT, "its file is gone" },
    { "no reason given", 0, "the system refused it" },
    { "another reason in the system's words", EIO, "input/output error" },
};

struct FailureWords : ::testing::TestWithParam<FailureWordsRow> {};

TEST_P (FailureWords, SayTheCauseInPlainWords)
{
    EXPECT_EQ (presetfiles::describeFailure (GetParam().systemError, "Pads"), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P (Table, FailureWords, ::testing::ValuesIn (failureWordsRows), testsupport::RowName());
} // namespace preset_files_test
