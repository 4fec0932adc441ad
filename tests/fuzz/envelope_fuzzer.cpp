// The stored-document envelope: any bytes either read as nothing or as a
// tree that, rid of its text as a rewrite does, writes, reads back
// equivalent, and writes again to the same bytes.
#include "framework/XmlBlob.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    const auto document = readXmlBlob (data, (int) size);
    if (document == nullptr)
        return 0;

    // As every rewrite of a read document does.
    removeTextNodes (*document);

    juce::MemoryBlock written;
    writeXmlBlob (*document, written);
    const auto again = readXmlBlob (written.getData(), (int) written.getSize());
    FUZZ_CHECK (again != nullptr, "a document we wrote reads back");
    FUZZ_CHECK (again->isEquivalentTo (document.get(), false),
                "read back as " + again->toString() + "\ninstead of " + document->toString());

    juce::MemoryBlock rewritten;
    writeXmlBlob (*again, rewritten);
    FUZZ_CHECK (rewritten == written, "writing the same tree twice gives the same bytes");
    return 0;
}
