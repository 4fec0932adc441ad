#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The envelope every stored XML document travels in:
//   bytes 0-3   magic 0x21324356 little-endian ("VC2!")
//   bytes 4-7   n, the byte length of the text, little-endian
//   bytes 8..   the document as single-line UTF-8 without declaration
//   then a zero byte and one padding byte (written as 0): n + 10 bytes.

// Replaces the content of block with the envelope of root.
void writeXmlBlob (const juce::XmlElement& root, juce::MemoryBlock& block);

// Removes every text node of the tree. Our documents hold none, but one read
// back from a file may, and JUCE's single-line writer crashes on text before
// an element with long attributes: every rewrite of a read document calls
// this before writeXmlBlob.
void removeTextNodes (juce::XmlElement& element);

// Why a text was refused; each reason has its own message for the user.
enum class XmlBlobRefusal
{
    none,
    notStoredDocument,       // not an envelope, not UTF-8, a DOCTYPE, malformed
    tooDeep,                 // nests deeper than maxXmlBlobDepth elements
    processingInstruction    // an instruction after the root's start tag
};

// The element tree of an envelope, or null when the bytes are not one (null
// data, 8 bytes or fewer, another magic, length 0 or >= 2^31), when the text is
// not valid UTF-8, holds a DOCTYPE, nests deeper than maxXmlBlobDepth elements,
// holds a processing instruction anywhere but before the root, or does not
// parse. Reads at most the bytes present; the text ends at the first zero
// byte. Safe for any input; may run on any thread. `why`, when given, gets
// the reason of a refusal (none on success).
std::unique_ptr<juce::XmlElement> readXmlBlob (const void* data, int sizeInBytes,
                                               XmlBlobRefusal* why = nullptr);

// The same checks and parse for a bare text without the envelope (a file
// that JUCE or a person writes as plain XML).
std::unique_ptr<juce::XmlElement> readXmlText (const void* text, std::size_t sizeInBytes,
                                               XmlBlobRefusal* why = nullptr);

// "not a stored document", "too deep", "holds a processing instruction".
const char* describeXmlBlobRefusal (XmlBlobRefusal reason) noexcept;

// One stderr line naming a file that is left unread, and why.
void reportRefusedFile (const juce::File& file, XmlBlobRefusal reason);

constexpr int maxXmlBlobDepth = 64;
