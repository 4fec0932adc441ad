// JUCE's String made from bytes that are not valid UTF-8, as file names and
// paths are (a directory listing, the font scan, a dropped file, a home
// folder named in Latin-1): the build mends JUCE so that the buffer holds
// every byte it copies, and so that every byte comes back out unchanged.

#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/stat.h>

namespace utf8_string_test
{
namespace
{
// What String keeps in front of its text: a reference count and the size of
// its buffer. The text is the end of one heap block.
constexpr size_t holderHeader = 2 * sizeof (size_t);

size_t bytesOfBlockAfterText (const juce::String& s)
{
    auto* text = const_cast<char*> (s.toRawUTF8());
    return malloc_usable_size (text - holderHeader) - holderHeader;
}
} // namespace

TEST (Utf8String, EveryByteOfANameThatIsNotUtf8FitsItsBuffer)
{
    const std::string tail (200, 'a');
    const struct
    {
        const char* what;
        std::string bytes;
    } names[] = {
        { "an over-long slash", "x\xc0\xaf" + tail },
        { "an over-long four-byte letter", "\xf0\x80\x80\x41" + tail },
        { "a stray continuation byte", "\x80" + tail },
        { "a sequence cut short", "ab\xe2\x82" + tail },
        { "a lead byte that leads nowhere", "\xff\xfe" + tail },
        { "valid UTF-8", "caf\xc3\xa9 \xe2\x82\xac" + tail },
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.what);
        const juce::String fromPointer (juce::CharPointer_UTF8 (name.bytes.c_str()));

        // The bytes come back as they were (a name must still name its file)...
        EXPECT_EQ (std::string (fromPointer.toRawUTF8()), name.bytes);
        // ...and they were written into a block that holds them all.
        EXPECT_GE (bytesOfBlockAfterText (fromPointer), name.bytes.size() + 1);

        // So are the strings JUCE makes of them on its own.
        const auto path = juce::File ("/tmp/" + fromPointer).getFullPathName();
        EXPECT_GE (bytesOfBlockAfterText (path), std::strlen (path.toRawUTF8()) + 1);
        const auto fileName = juce::File ("/tmp/" + fromPointer).getFileName();
        EXPECT_GE (bytesOfBlockAfterText (fileName), std::strlen (fileName.toRawUTF8()) + 1);
    }
}
} // namespace utf8_string_test

namespace utf8_string_test
{
namespace
{
// A folder name as a home restored from an older system may hold it.
struct NameRow
{
    const char* name;
    std::string bytes;
};

void PrintTo (const NameRow& row, std::ostream* os) { *os << row.name; }

const NameRow nameRows[] = {
    { "latin1_letter_before_a_slash", "lat\xe9" },
    { "latin1_letters_inside_a_word", "H\xe9l\xe8ne" },
    { "stray_byte_once_read_as_a_slash", "x\xafy" },
    { "stray_byte_once_read_as_the_end", "x\x80y" },
    { "stray_byte_once_read_as_a_space", "x\xa0" },
    { "over_long_slash", "a\xc0\xaf" "b" },
    { "encoded_surrogate", "s\xed\xb3\xa9" },
    { "sequence_cut_short", "ab\xe2\x82" },
    { "lead_bytes_that_lead_nowhere", "\xff\xfe" "z" },
    { "valid_utf8", "caf\xc3\xa9 \xe2\x82\xac" },
};

std::string bytesOf (const juce::String& s) { return s.toStdString(); }

bool isFolderOnDisk (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}
} // namespace

class Utf8Path : public ::testing::TestWithParam<NameRow> {};

// Paths are bytes: every byte of a folder's name survives JUCE's String and
// File on its way to the system and back, so what is saved under such a
// folder lands there.
TEST_P (Utf8Path, AFolderNameKeepsEveryByteThroughFileAndString)
{
    const auto& row = GetParam();
    const juce::String name (juce::CharPointer_UTF8 (row.bytes.c_str()));
    ASSERT_EQ (bytesOf (name), row.bytes);
    EXPECT_EQ (bytesOf (name.trim()), row.bytes);

    testsupport::TempFolder temp;
    const auto base = temp.getFile().getChildFile (name);
    const auto presets = base.getChildFile ("Presets").getChildFile ("User");
    const auto expected = bytesOf (temp.getFile().getFullPathName()) + "/" + row.bytes + "/Presets/User";

    EXPECT_EQ (bytesOf (presets.getFullPathName()), expected);
    EXPECT_EQ (presets.getParentDirectory().getParentDirectory(), base);
    EXPECT_EQ (bytesOf (base.getFileName()), row.bytes);
    EXPECT_EQ (presets.getFileName(), "User");
    EXPECT_EQ (bytesOf (base.getSiblingFile (name + ".old").getFileName()), row.bytes + ".old");
    EXPECT_TRUE (presets.isAChildOf (base));

    ASSERT_TRUE (presets.createDirectory().wasOk());
    EXPECT_TRUE (isFolderOnDisk (expected));
    EXPECT_TRUE (presets.isDirectory());

    const auto file = presets.getChildFile ("A Sound.op2");
    ASSERT_TRUE (file.replaceWithText ("sound"));
    EXPECT_EQ (file.loadFileAsString(), "sound");
    EXPECT_EQ (bytesOf (file.getFileNameWithoutExtension()), "A Sound");

    // The characters agree with the bytes: counting, cutting and searching.
    const auto path = presets.getFullPathName();
    EXPECT_EQ (bytesOf (path.substring (0, path.length())), expected);
    EXPECT_EQ (bytesOf (path.substring (0, path.lastIndexOfChar ('/'))), expected.substr (0, expected.rfind ('/')));
    EXPECT_EQ (bytesOf (path.fromLastOccurrenceOf ("/", false, false)), "User");
    EXPECT_EQ (path.indexOf ("/Presets"), path.length() - (int) std::strlen ("/Presets/User"));
    EXPECT_EQ (bytesOf (path.dropLastCharacters (5)), expected.substr (0, expected.size() - 5));
    EXPECT_EQ (bytesOf (path.trim()), expected);

    // Through the wide characters of the system's calls and a stored XML
    // attribute, and back.
    EXPECT_EQ (bytesOf (juce::String (path.toUTF32())), expected);
    EXPECT_EQ (bytesOf (juce::String (path.toWideCharPointer())), expected);
    juce::XmlElement element ("state");
    element.setAttribute ("folder", path);
    const auto parsed = juce::parseXML (element.toString());
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (bytesOf (parsed->getStringAttribute ("folder")), expected);
}

INSTANTIATE_TEST_SUITE_P (Names, Utf8Path, ::testing::ValuesIn (nameRows), testsupport::RowName());
} // namespace utf8_string_test
