// The stored-document envelope: any bytes either read as nothing or as a
// tree that writes, reads back equivalent (less its text), and writes again
// to the same bytes.
#include "framework/XmlBlob.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
// Our documents hold no text; the writer leaves text nodes out.
void dropText (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        dropText (*child);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    const auto document = readXmlBlob (data, (int) size);
    if (document == nullptr)
        return 0;

    juce::MemoryBlock written;
    writeXmlBlob (*document, written);
    const auto again = readXmlBlob (written.getData(), (int) written.getSize());
    FUZZ_CHECK (again != nullptr, "a document we wrote reads back");
    juce::XmlElement expected (*document);
    dropText (expected);
    FUZZ_CHECK (again->isEquivalentTo (&expected, false),
                "read back as " + again->toString() + "\ninstead of " + expected.toString());

    juce::MemoryBlock rewritten;
    writeXmlBlob (*again, rewritten);
    FUZZ_CHECK (rewritten == written, "writing the same tree twice gives the same bytes");
    return 0;
}
