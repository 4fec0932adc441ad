#include "framework/XmlBlob.h"

#include "framework/FolderListing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr uint32_t blobMagic = 0x21324356u;   // "VC2!" little-endian

void writeLittleEndian32 (uint8_t* p, uint32_t value) noexcept
{
    p[0] = (uint8_t) (value & 0xff);
    p[1] = (uint8_t) ((value >> 8) & 0xff);
    p[2] = (uint8_t) ((value >> 16) & 0xff);
    p[3] = (uint8_t) ((value >> 24) & 0xff);
}

uint32_t readLittleEndian32 (const uint8_t* p) noexcept
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

bool contains (const uint8_t* s, std::size_t n, const char* what) noexcept
{
    const std::size_t m = std::strlen (what);
    for (std::size_t i = 0; i + m <= n; ++i)
        if (std::memcmp (s + i, what, m) == 0)
            return true;
    return false;
}

// The depth check. JUCE's parser recurses once per nesting level and overflows
// the stack on deeply nested text, so the nesting is measured before parsing.
// The scanner accepts only well-formed markup of the forms our writer and
// ordinary XML use (elements, quoted attributes, the five named and numeric
// character references, comments, CDATA, and processing instructions before
// the root only: JUCE's parser loops for ever on an instruction followed by
// text inside an element, and our writer never puts one there); on such
// text it consumes exactly what the parser does, so the depth it counts is the
// parser's. Anything else is refused rather than guessed at. Text that ends
// inside a start tag is refused too (the parser would accept it without the
// attributes that were cut off); text that ends elsewhere (a truncated block)
// is left to the parser, which refuses unclosed elements.
class DepthScanner
{
public:
    DepthScanner (const uint8_t* text, std::size_t length) : s (text), n (length) {}

    XmlBlobRefusal check()
    {
        // Prolog: white space, comments, processing instructions, then the root.
        for (;;)
        {
            skipWhiteSpace();
            if (atEnd())
                return XmlBlobRefusal::none;
            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->", 4))
                    return XmlBlobRefusal::none;
                continue;
            }
            if (startsWith ("<?"))
            {
                if (! skipPast ("?>", 2))
                    return XmlBlobRefusal::none;
                continue;
            }
            if (s[i] == '<' && i + 1 < n && isNameChar (s[i + 1]))
                break;
            return XmlBlobRefusal::notStoredDocument;
        }

        int depth = 0;
        for (;;)
        {
            // At '<' + name: an element start.
            ++i;
            if (++depth > maxXmlBlobDepth)
                return XmlBlobRefusal::tooDeep;

            switch (scanTagBody())
            {
                // JUCE's parser completes a start tag cut short and drops
                // the attributes it has not seen: refused, not guessed at.
                case Tag::truncated:   return XmlBlobRefusal::notStoredDocument;
                case Tag::malformed:   return XmlBlobRefusal::notStoredDocument;
                case Tag::empty:       --depth; break;
                case Tag::open:        break;
            }

            if (depth == 0)   // the root was an empty element
                return contains (s + i, n - i, "<?") ? XmlBlobRefusal::processingInstruction
                                                     : XmlBlobRefusal::none;

            // Content until the next element start, or until the root closes.
            for (;;)
            {
                const auto r = scanContent (depth);
                if (r == Content::elementStart)
                    break;
                if (r == Content::truncated)
                    return XmlBlobRefusal::none;
                if (r == Content::rootClosed)
                    return contains (s + i, n - i, "<?") ? XmlBlobRefusal::processingInstruction
                                                         : XmlBlobRefusal::none;
                if (r == Content::instruction)
                    return XmlBlobRefusal::processingInstruction;
                if (r == Content::malformed)
                    return XmlBlobRefusal::notStoredDocument;
            }
        }
    }

private:
    enum class Tag { open, empty, truncated, malformed };
    enum class Content { elementStart, rootClosed, truncated, instruction, malformed };

    const uint8_t* s;
    std::size_t n;
    std::size_t i = 0;

    bool atEnd() const noexcept { return i >= n; }

    static bool isWhiteSpace (uint8_t c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameChar (uint8_t c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.' || c >= 0x80;
    }

    bool startsWith (const char* what) const noexcept
    {
        const std::size_t m = std::strlen (what);
        return n - i >= m && std::memcmp (s + i, what, m) == 0;
    }

    void skipWhiteSpace() noexcept
    {
        while (! atEnd() && isWhiteSpace (s[i]))
            ++i;
    }

    // Skips the opening (openLength bytes) and everything up to and including
    // `close`. False when the text ends first.
    bool skipPast (const char* close, std::size_t openLength) noexcept
    {
        const std::size_t m = std::strlen (close);
        for (std::size_t k = i + openLength; k + m <= n; ++k)
            if (std::memcmp (s + k, close, m) == 0)
            {
                i = k + m;
                return true;
            }
        i = n;
        return false;
    }

    static uint8_t toLowerAscii (uint8_t c) noexcept
    {
        return (c >= 'A' && c <= 'Z') ? (uint8_t) (c + ('a' - 'A')) : c;
    }

    static int hexValue (uint8_t c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // At '&'. Accepts &amp; &quot; &apos; &lt; &gt; (any case, as the parser
    // does), &#digits; (1-12 digits) and &#xhex; (1-8 digits) naming a valid
    // character. 1 = consumed, 0 = malformed, -1 = text ended.
    int scanReference() noexcept
    {
        ++i;
        static const char* const named[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };
        for (auto* name : named)
        {
            const std::size_t m = std::strlen (name);
            if (n - i < m)
                continue;
            std::size_t k = 0;
            while (k < m && toLowerAscii (s[i + k]) == (uint8_t) name[k])
                ++k;
            if (k == m)
            {
                i += m;
                return 1;
            }
        }

        if (atEnd())
            return -1;
        if (s[i] != '#')
            return 0;
        ++i;

        const bool hex = ! atEnd() && (s[i] == 'x' || s[i] == 'X');
        if (hex)
            ++i;

        uint64_t code = 0;
        int digits = 0;
        for (;;)
        {
            if (atEnd())
                return -1;
            if (s[i] == ';')
                break;
            const int d = hex ? hexValue (s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
            if (d < 0 || ++digits > (hex ? 8 : 12))
                return 0;
            code = code * (hex ? 16 : 10) + (uint64_t) d;
            ++i;
        }
        ++i;

        if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return 0;
        return 1;
    }

    // After '<': name, attributes, then '>' or "/>".
    Tag scanTagBody() noexcept
    {
        while (! atEnd() && isNameChar (s[i]))
            ++i;

        for (;;)
        {
            skipWhiteSpace();
            if (atEnd())
                return Tag::truncated;

            if (s[i] == '>')
            {
                ++i;
                return Tag::open;
            }
            if (s[i] == '/')
            {
                if (i + 1 >= n)
                    return Tag::truncated;
                if (s[i + 1] != '>')
                    return Tag::malformed;
                i += 2;
                return Tag::empty;
            }
            if (! isNameChar (s[i]))
                return Tag::malformed;

            while (! atEnd() && isNameChar (s[i]))
                ++i;
            skipWhiteSpace();
            if (atEnd())
                return Tag::truncated;
            if (s[i] != '=')
                return Tag::malformed;
            ++i;
            skipWhiteSpace();
            if (atEnd())
                return Tag::truncated;
            const uint8_t quote = s[i];
            if (quote != '"' && quote != '\'')
                return Tag::malformed;
            ++i;

            for (;;)
            {
                if (atEnd())
                    return Tag::truncated;
                const uint8_t c = s[i];
                if (c == quote)
                {
                    ++i;
                    break;
                }
                if (c == '<')
                    return Tag::malformed;
                if (c == '&')
                {
                    const int r = scanReference();
                    if (r < 0)
                        return Tag::truncated;
                    if (r == 0)
                        return Tag::malformed;
                    continue;
                }
                ++i;
            }
        }
    }

    // Text and markup inside an element at `depth`; stops at the next element
    // start (leaving i on its '<'), or when the root has closed.
    Content scanContent (int& depth) noexcept
    {
        for (;;)
        {
            if (atEnd())
                return Content::truncated;

            const uint8_t c = s[i];
            if (c == '&')
            {
                // A reference cut off by the end of the text is refused, not
                // left to the parser: it reads past the end looking for ';'.
                const int r = scanReference();
                if (r <= 0)
                    return Content::malformed;
                continue;
            }
            if (c != '<')
            {
                ++i;
                continue;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->", 4))
                    return Content::truncated;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>", 9))
                    return Content::truncated;
            }
            else if (startsWith ("<?"))
            {
                return Content::instruction;
            }
            else if (startsWith ("</"))
            {
                // The parser takes everything up to the next '>' as the closing
                // tag; a text ending inside it closes the element all the same.
                const bool closed = skipPast (">", 2);
                if (--depth == 0)
                    return Content::rootClosed;
                if (! closed)
                    return Content::truncated;
            }
            else if (i + 1 < n && isNameChar (s[i + 1]))
            {
                return Content::elementStart;
            }
            else if (i + 1 >= n)
            {
                return Content::truncated;
            }
            else
            {
                return Content::malformed;
            }
        }
    }
};
} // namespace

void removeTextNodes (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextNodes (*child);
}

void writeXmlBlob (const juce::XmlElement& root, juce::MemoryBlock& block)
{
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto n = text.getNumBytesAsUTF8();
    jassert (n < 0x80000000u);

    block.setSize (n + 10, false);
    block.fillWith (0);   // terminator and padding: no stale heap bytes in stored files

    auto* p = static_cast<uint8_t*> (block.getData());
    writeLittleEndian32 (p, blobMagic);
    writeLittleEndian32 (p + 4, (uint32_t) n);
    std::memcpy (p + 8, text.toRawUTF8(), n);
}

std::unique_ptr<juce::XmlElement> readXmlText (const void* data, std::size_t sizeInBytes, XmlBlobRefusal* why)
{
    auto refuse = [why] (XmlBlobRefusal reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (why != nullptr)
            *why = reason;
        return nullptr;
    };
    if (why != nullptr)
        *why = XmlBlobRefusal::none;

    if (data == nullptr || sizeInBytes >= 0x80000000u)
        return refuse (XmlBlobRefusal::notStoredDocument);

    const auto* text = static_cast<const uint8_t*> (data);
    std::size_t count = sizeInBytes;
    if (const void* zero = std::memchr (text, 0, count))
        count = (std::size_t) (static_cast<const uint8_t*> (zero) - text);

    if (count == 0 || ! folderlisting::isValidUtf8 (text, count))
        return refuse (XmlBlobRefusal::notStoredDocument);

    // JUCE expands entities a DTD declares; no document of ours has one.
    if (contains (text, count, "<!DOCTYPE"))
        return refuse (XmlBlobRefusal::notStoredDocument);

    if (const auto verdict = DepthScanner (text, count).check(); verdict != XmlBlobRefusal::none)
        return refuse (verdict);

    // Parsed from a string only: an XmlDocument built on a file or stream
    // would resolve external entities.
    juce::XmlDocument document (juce::String::fromUTF8 ((const char*) text, (int) count));
    auto root = document.getDocumentElement();
    if (root == nullptr)
        return refuse (XmlBlobRefusal::notStoredDocument);
    return root;
}

std::unique_ptr<juce::XmlElement> readXmlBlob (const void* data, int sizeInBytes, XmlBlobRefusal* why)
{
    if (why != nullptr)
        *why = XmlBlobRefusal::notStoredDocument;
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (readLittleEndian32 (bytes) != blobMagic)
        return nullptr;

    const uint32_t length = readLittleEndian32 (bytes + 4);
    if (length == 0 || length >= 0x80000000u)
        return nullptr;

    const std::size_t count = std::min ((std::size_t) (sizeInBytes - 8), (std::size_t) length);
    return readXmlText (bytes + 8, count, why);
}

const char* describeXmlBlobRefusal (XmlBlobRefusal reason) noexcept
{
    switch (reason)
    {
        case XmlBlobRefusal::none:                   return "accepted";
        case XmlBlobRefusal::notStoredDocument:      return "not a stored document";
        case XmlBlobRefusal::tooDeep:                return "too deep";
        case XmlBlobRefusal::processingInstruction:  return "holds a processing instruction";
    }
    return "not a stored document";
}

void reportRefusedFile (const juce::File& file, XmlBlobRefusal reason)
{
    std::fprintf (stderr, "\"%s\" is not read: %s\n", file.getFullPathName().toRawUTF8(),
                  describeXmlBlobRefusal (reason));
    std::fflush (stderr);
}
