/*
 * Tests writeXmlBlob and readXmlBlob on blobs laid out as 4 magic bytes, a 4-byte little-endian
 * length, the text, and two zero bytes. blobOf builds such blobs by hand so that read cases can
 * carry wrong magic, lengths that disagree with the bytes, or no tail. The XmlBlobRead table fixes
 * which inputs yield an element and which yield nullptr. XmlBlobInstruction cases run in a child
 * process with a time limit and report the refusal reason through the exit code. The last test
 * removes text nodes from a tree before writing it.
 */
#include "framework/XmlBlob.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace xml_blob_test
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Puts the magic and then the length least significant byte first; withTail false leaves off the
// two zero bytes. The "exact" read case uses the default magic and parses, so the reader accepts
// that default.
Bytes blobOf (const std::string& text, uint32_t length, bool withTail = true, uint32_t magic = 0x21324356u)
{
    Bytes b;
    // Shift 8 * k picks byte k, so a length of 4 is written as 04 00 00 00.
    for (int k = 0; k < 4; ++k)
        b.push_back ((uint8_t) (magic >> (8 * k)));
    for (int k = 0; k < 4; ++k)
        b.push_back ((uint8_t) (length >> (8 * k)));
    b.insert (b.end(), text.begin(), text.end());
    if (withTail)
    {
        b.push_back (0);
        b.push_back (0);
    }
    return b;
}

// The usual case, where the length field equals the text's size.
Bytes blobOf (const std::string& text) { return blobOf (text, (uint32_t) text.size()); }

std::unique_ptr<juce::XmlElement> read (const Bytes& b)
{
    return readXmlBlob (b.data(), (int) b.size());
}

// Builds the deep and wide texts; reserving up front avoids regrowth across 200000 copies.
std::string repeat (const std::string& s, int times)
{
    std::string r;
    r.reserve (s.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        r += s;
    return r;
}

// Copies the written block into a vector so whole blobs can be compared with ==.
Bytes written (const juce::XmlElement& e)
{
    juce::MemoryBlock block;
    writeXmlBlob (e, block);
    auto* p = static_cast<const uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}
} // namespace

TEST (XmlBlob, EmptyElementIsFourteenExactBytes)
{
    juce::XmlElement a ("a");
    // 4 magic bytes, 4 length bytes, the 4 characters of <a/> and 2 zero bytes: 14 in all.
    const Bytes expected { 0x56, 0x43, 0x32, 0x21, 0x04, 0x00, 0x00, 0x00, 0x3C, 0x61, 0x2F, 0x3E, 0x00, 0x00 };
    EXPECT_EQ (written (a), expected);

    auto back = read (expected);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getTagName(), "a");
    EXPECT_EQ (back->getNumAttributes(), 0);
    EXPECT_EQ (back->getNumChildElements(), 0);
}

// The block starts as 4096 bytes of 0xAB, so a size of 14 afterwards shows that writing replaces
// the block rather than appending, and zeros at bytes 12 and 13 show the tail is not left over
// from the fill.
TEST (XmlBlob, WritingReplacesTheBlockAndZeroesThePadding)
{
    juce::MemoryBlock block (4096, false);
    block.fillWith (0xAB);
    juce::XmlElement a ("a");
    writeXmlBlob (a, block);
    ASSERT_EQ (block.getSize(), 14u);
    EXPECT_EQ (static_cast<const uint8_t*> (block.getData())[12], 0);
    EXPECT_EQ (static_cast<const uint8_t*> (block.getData())[13], 0);
}

TEST (XmlBlob, RoundTripKeepsTagsAttributeOrderValuesAndChildren)
{
    juce::XmlElement root ("Orvane_Preset");
    root.setAttribute ("zeta", "1");
    root.setAttribute ("alpha", juce::String::fromUTF8 ("caf\xc3\xa9 & <\"quoted\"> 'x'\nline"));
    root.setAttribute ("mid", 0.125);
    auto* info = root.createNewChildElement ("info");
    info->setAttribute ("name", juce::String::fromUTF8 ("Gl\xc3\xbc" "ck \xe2\x99\xab"));
    info->createNewChildElement ("characteristics")->setAttribute ("tag", "Bass");
    info->addTextElement ("a note with <brackets> & ampersands");
    root.createNewChildElement ("module");

    const auto bytes = written (root);
    // The text is whatever lies between the 8-byte header and the 2-byte tail.
    const std::string text (bytes.begin() + 8, bytes.end() - 2);
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "one line";
    EXPECT_EQ (text.rfind ("<?xml", 0), std::string::npos) << "no declaration";
    EXPECT_NE (text.find ("caf&#233;"), std::string::npos) << "non-ASCII written as references";
    // Bytes 4 to 7 are read low to high; the top byte is cast to uint32_t before shifting by 24 so
    // the shift stays unsigned.
    const uint32_t n = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    EXPECT_EQ (n, text.size());
    // The blob is the 8-byte header, n bytes of text and the 2-byte tail.
    EXPECT_EQ (bytes.size(), n + 10u);

    auto back = read (bytes);
    ASSERT_NE (back, nullptr);
    // In JUCE, false here means attribute order counts, so zeta must stay ahead of alpha as it was
    // inserted.
    EXPECT_TRUE (back->isEquivalentTo (&root, false));
    ASSERT_EQ (back->getNumAttributes(), 3);
    EXPECT_EQ (back->getAttributeName (0), "zeta");
    EXPECT_EQ (back->getAttributeName (1), "alpha");
    // Checks that the quotes, ampersand, angle brackets, newline and non-ASCII letter all come
    // back unchanged through the escaping.
    EXPECT_EQ (back->getAttributeValue (1), root.getAttributeValue (1));
    EXPECT_EQ (back->getChildByName ("info")->getStringAttribute ("name"), info->getStringAttribute ("name"));
}

TEST (XmlBlob, RootWithoutChildrenRoundTrips)
{
    juce::XmlElement root ("stateinfo");
    root.setAttribute ("oscport", "5123");
    auto back = read (written (root));
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&root, false));
}

//==============================================================================
// The large texts are made when their case runs: made with the list, they
// cost every process of this program a third of a second before its tests.
struct ReadCase
{
    const char* name;
    Bytes bytes;
    bool parses;
    const char* rootTag = nullptr;
    // When make is set, it builds the bytes and the bytes field is ignored; a null rootTag means
    // only success is checked, not the root's name.
    Bytes (*make)() = nullptr;
};

void PrintTo (const ReadCase& c, std::ostream* os) { *os << c.name; }

class XmlBlobRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P (XmlBlobRead, AcceptsOrRefuses)
{
    const auto& c = GetParam();
    // Lazily made rows build their bytes here, only when their case runs.
    auto e = read (c.make != nullptr ? c.make() : c.bytes);
    if (! c.parses)
    {
        EXPECT_EQ (e, nullptr);
        return;
    }
    ASSERT_NE (e, nullptr);
    if (c.rootTag != nullptr)
    {
        EXPECT_EQ (e->getTagName(), c.rootTag);
    }
}

namespace
{
// Keeps the first keep bytes: for blobOf("<a/>"), 8 leaves only the header and 9 leaves "<" as the
// whole text.
Bytes truncated (Bytes b, std::size_t keep) { b.resize (keep); return b; }

// A header with no tail followed by raw bytes, where the length is written only into its lowest
// byte, so each tail must stay under 256 bytes.
Bytes withBytes (std::initializer_list<uint8_t> tail)
{
    Bytes b = blobOf ("", 0, false);
    b.insert (b.end(), tail);
    b[4] = (uint8_t) tail.size();
    return b;
}
} // namespace

// Rules these rows fix: the length must be nonzero and is refused at 2^31 and above; a length
// running past the bytes is cut to what is there; a zero byte inside the counted bytes ends the
// text; bytes after the counted text are ignored; 64 levels of nesting parse and 65 do not, while
// width does not count toward depth; a text cut inside the root's closing tag still parses;
// DOCTYPE anywhere, unknown entities, &#0;, references beyond Unicode and invalid UTF-8 are
// refused.
INSTANTIATE_TEST_SUITE_P (XmlBlob, XmlBlobRead, ::testing::ValuesIn (std::vector<ReadCase> {
    { "exact", blobOf ("<a b=\"1\"><c/></a>"), true, "a" },
    { "empty block", {}, false },
    { "eight bytes", truncated (blobOf ("<a/>"), 8), false },
    { "nine bytes", truncated (blobOf ("<a/>"), 9), false },        // "<" alone
    { "big-endian magic", blobOf ("<a/>", 4, true, 0x56433221u), false },
    { "other magic", blobOf ("<a/>", 4, true, 0x21324357u), false },
    { "length zero", blobOf ("<a/>", 0), false },
    { "length 2^31", blobOf ("<a/>", 0x80000000u), false },
    { "length 2^32-1", blobOf ("<a/>", 0xffffffffu), false },
    { "length beyond the bytes, no terminator", blobOf ("<a/>", 1000, false), true, "a" },
    { "length beyond the bytes, text cut", truncated (blobOf ("<a><b/></a>", 1000, false), 8 + 7), false },
    { "length one more than the text", blobOf ("<a/>", 5), true, "a" },
    { "bytes after the counted text ignored", blobOf ("<a/>junk<<<", 4), true, "a" },
    { "zero inside the counted bytes ends the text", blobOf (std::string ("<a/>\0<b/>", 9)), true, "a" },
    { "zero first byte", blobOf (std::string ("\0<a/>", 5)), false },
    { "ends inside the root's closing tag", blobOf ("<a><b/></a"), true, "a" },
    { "ends inside the root's closing tag name", blobOf ("<a><b/></"), true, "a" },
    { "unclosed element", blobOf ("<a><b>"), false },
    { "ends inside the root's start tag", blobOf ("<a v=\"1\" w"), false },
    { "ends inside an attribute value", blobOf ("<a v=\"1\" w=\"2"), false },
    { "ends after the root's name", blobOf ("<a"), false },
    { "ends inside a child's start tag", blobOf ("<a><b v=\"1\""), false },
    { "mismatched nesting", blobOf ("<a><b></a>"), false },
    { "not xml", blobOf ("hello"), false },
    { "white space only", blobOf ("   "), false },
    { "declaration and comment before the root", blobOf ("<?xml version=\"1.0\"?><!-- c --><a/>"), true, "a" },
    { "cdata and comment inside", blobOf ("<a><![CDATA[</a></a>]]><!-- </a> --><b/></a>"), true, "a" },
    { "character references", blobOf ("<a v=\"&#233;&#x41;&AMP;&lt;\">&gt;&quot;&apos;</a>"), true, "a" },
    { "unknown entity", blobOf ("<a>&nbsp;</a>"), false },
    { "reference to nothing", blobOf ("<a v=\"&#0;\"/>"), false },
    { "reference beyond unicode", blobOf ("<a v=\"&#x110000;\"/>"), false },
    { "DOCTYPE", blobOf ("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"), false },
    { "DOCTYPE later in the text", blobOf ("<a><!DOCTYPE b></a>"), false },
    { "invalid UTF-8: lone continuation", withBytes ({ '<', 'a', ' ', 'v', '=', '"', 0x80, '"', '/', '>' }), false },
    { "invalid UTF-8: overlong slash", withBytes ({ '<', 'a', ' ', 'v', '=', '"', 0xc0, 0xaf, '"', '/', '>' }), false },
    { "invalid UTF-8: surrogate", withBytes ({ '<', 'a', ' ', 'v', '=', '"', 0xed, 0xa0, 0x80, '"', '/', '>' }), false },
    { "invalid UTF-8: cut sequence", withBytes ({ '<', 'a', ' ', 'v', '=', '"', 0xe2, 0x99 }), false },
    { "valid UTF-8 text", blobOf ("<a v=\"Gl\xc3\xbc" "ck \xe2\x99\xab \xf0\x9f\x8e\xb9\"/>"), true, "a" },
    { "64 levels", blobOf (repeat ("<a>", 64) + repeat ("</a>", 64)), true, "a" },
    { "65 levels", blobOf (repeat ("<a>", 65) + repeat ("</a>", 65)), false },
    { "64 levels ending in an empty element", blobOf (repeat ("<a>", 63) + "<b/>" + repeat ("</a>", 63)), true, "a" },
    { "a wide document is not deep", {}, true, "a", [] { return blobOf ("<a>" + repeat ("<b x=\"1\"><c/></b>", 5000) + "</a>"); } },
    // Texts that would crash the parser by recursion, some dressed to fool a
    // scanner that ignores quotes, comments or CDATA.
    { "200k open tags", {}, false, nullptr, [] { return blobOf (repeat ("<a>", 200000)); } },
    { "deep with closing tags in attributes", {}, false, nullptr, [] { return blobOf (repeat ("<a x=\"</a></a>\">", 100000)); } },
    { "deep with empty-tag marks in attributes", {}, false, nullptr, [] { return blobOf (repeat ("<a x=\"/>/>\">", 100000)); } },
    { "deep with closing tags in comments", {}, false, nullptr, [] { return blobOf (repeat ("<a><!--</a></a>-->", 100000)); } },
    { "deep with closing tags in cdata", {}, false, nullptr, [] { return blobOf (repeat ("<a><![CDATA[</a></a>]]>", 100000)); } },
    { "deep with an entity swallowing closing tags", {}, false, nullptr, [] { return blobOf (repeat ("<a>&x</a></a>;", 100000)); } },
    { "deep with a quote hiding elements", {}, false, nullptr, [] { return blobOf (repeat ("<a x=\"&z\" />;\">", 100000)); } },
}), testsupport::RowName());

//==============================================================================
// An instruction inside an element makes JUCE's parser loop for ever, so each
// case runs in a child process with a time limit: a hang fails the case
// instead of the whole run.
struct InstructionCase
{
    const char* name;
    std::string text;
    XmlBlobRefusal expected;
};

void PrintTo (const InstructionCase& c, std::ostream* os) { *os << c.name; }

class XmlBlobInstruction : public ::testing::TestWithParam<InstructionCase> {};

TEST_P (XmlBlobInstruction, IsRefusedBeforeTheParserSeesIt)
{
    const auto& c = GetParam();
    const auto bytes = blobOf (c.text);

    // The child exits with 100 plus the refusal code if an element came back, or with the refusal
    // code alone if not, so every refusal value must be below 100 for code % 100 to recover it.
    const auto status = testsupport::runInChild ([&] {
        XmlBlobRefusal why = XmlBlobRefusal::none;
        const bool parsed = readXmlBlob (bytes.data(), (int) bytes.size(), &why) != nullptr;
        return (parsed ? 100 : 0) + (int) why;
    }, 4000);
    // No status means the child outran the time limit of 4000.
    if (! status)
        FAIL() << "reading hangs";

    ASSERT_TRUE (WIFEXITED (*status));
    const int code = WEXITSTATUS (*status);
    // An element must come back exactly when no refusal is expected.
    EXPECT_EQ (code >= 100, c.expected == XmlBlobRefusal::none);
    EXPECT_EQ ((XmlBlobRefusal) (code % 100), c.expected);
}

// A processing instruction anywhere from the root's start tag onward is refused as
// processingInstruction, even unterminated, while instructions before the root are read. A
// question mark alone is harmless, but "<?" inside an attribute value gives notStoredDocument, as
// do references cut off before their ';'.
INSTANTIATE_TEST_SUITE_P (XmlBlob, XmlBlobInstruction, ::testing::ValuesIn (std::vector<InstructionCase> {
    { "instruction then text", "<a><?x?>t</a>", XmlBlobRefusal::processingInstruction },
    { "instruction then space and text", "<a><?x?> t</a>", XmlBlobRefusal::processingInstruction },
    { "instruction at the root's end", "<a>t<?x?></a>", XmlBlobRefusal::processingInstruction },
    { "instruction in a child", "<a><b v=\"1\"><?x y?></b></a>", XmlBlobRefusal::processingInstruction },
    { "instruction after the root", "<a/><?x?>", XmlBlobRefusal::processingInstruction },
    { "unterminated instruction inside", "<a><?x", XmlBlobRefusal::processingInstruction },
    { "comment then text still read", "<a><!-- c -->t</a>", XmlBlobRefusal::none },
    { "instructions before the root still read", "<?xml version=\"1.0\"?><?x?><a>t</a>", XmlBlobRefusal::none },
    { "question mark in text and attributes", "<a v=\"<?\">?&gt;t?</a>", XmlBlobRefusal::notStoredDocument },
    { "question mark in text", "<a v=\"?\">?t?</a>", XmlBlobRefusal::none },
    { "too deep", repeat ("<a>", 65) + repeat ("</a>", 65), XmlBlobRefusal::tooDeep },
    { "not xml", "hello", XmlBlobRefusal::notStoredDocument },
    // The parser reads past the end of the text looking for a cut-off reference's ';'.
    { "hex reference cut off", "<O>&#x", XmlBlobRefusal::notStoredDocument },
    { "hex reference cut off after digits", "<O>t&#x4A", XmlBlobRefusal::notStoredDocument },
    { "decimal reference cut off", "<O>&#12", XmlBlobRefusal::notStoredDocument },
    { "named reference cut off", "<O>&am", XmlBlobRefusal::notStoredDocument },
    { "whole reference still read", "<O>&#x4A;&amp;</O>", XmlBlobRefusal::none },
}), testsupport::RowName());

// Each refusal has its own text, so logs tell them apart.
TEST (XmlBlob, RefusalsReadDistinctly)
{
    EXPECT_STREQ (describeXmlBlobRefusal (XmlBlobRefusal::notStoredDocument), "not a stored document");
    EXPECT_STREQ (describeXmlBlobRefusal (XmlBlobRefusal::tooDeep), "too deep");
    EXPECT_STREQ (describeXmlBlobRefusal (XmlBlobRefusal::processingInstruction), "holds a processing instruction");
}

//==============================================================================
// JUCE's single-line writer crashes on text before an element with long
// attributes; a tree read back from a file may hold such text, and rewrites
// take it out first.
TEST (XmlBlob, RemovingTextNodesKeepsEveryElementAndAttribute)
{
    const std::string longValue (80, 'v');
    const auto text = "<a>before<info name=\"" + longValue + "\" note=\"" + longValue
                      + "\"><c>inner</c></info>after<b x=\"1\"/></a>";
    // JUCE's own parser is used so the tree holds text nodes before, inside and after elements.
    auto tree = juce::parseXML (juce::String (text));
    ASSERT_NE (tree, nullptr);
    // Confirms the tree starts with text, the shape the single-line writer trips on.
    ASSERT_TRUE (tree->getFirstChildElement()->isTextElement());

    removeTextNodes (*tree);
    const auto bytes = written (*tree);
    auto back = read (bytes);
    ASSERT_NE (back, nullptr);

    // The expected tree has no text at all, so the text "inner" inside the nested c is also
    // removed, not just text directly under the root.
    juce::XmlElement expected ("a");
    auto* info = expected.createNewChildElement ("info");
    info->setAttribute ("name", juce::String (longValue));
    info->setAttribute ("note", juce::String (longValue));
    info->createNewChildElement ("c");
    expected.createNewChildElement ("b")->setAttribute ("x", 1);
    EXPECT_TRUE (back->isEquivalentTo (&expected, false)) << back->toString();
    // Equal bytes show the rewrite keeps no trace of the removed text.
    EXPECT_EQ (bytes, written (expected));
}
} // namespace xml_blob_test
