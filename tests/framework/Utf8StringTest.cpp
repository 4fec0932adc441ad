// JUCE's String made from bytes that are not valid UTF-8, as file names are
// (a directory listing, the font scan, a dropped file): the build mends
// JUCE so that the buffer holds every byte it copies.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <malloc.h>
#include <string>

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

        // So are the strings JUCE makes of them on its own. (What they say
        // is another matter: JUCE decodes an over-long slash as a slash.)
        const auto path = juce::File ("/tmp/" + fromPointer).getFullPathName();
        EXPECT_GE (bytesOfBlockAfterText (path), std::strlen (path.toRawUTF8()) + 1);
        const auto fileName = juce::File ("/tmp/" + fromPointer).getFileName();
        EXPECT_GE (bytesOfBlockAfterText (fileName), std::strlen (fileName.toRawUTF8()) + 1);
    }
}
} // namespace utf8_string_test
