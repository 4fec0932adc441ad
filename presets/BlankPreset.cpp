/*
 * Builds the blank preset's envelope once from the embedded XML text, and decodes a fresh document
 * from that envelope on each request.
 */
#include "presets/BlankPreset.h"

#include "framework/XmlBlob.h"

namespace blankpreset
{
extern const char* const xmlText;

const juce::MemoryBlock& getBlob()
{
    // This function-local static is built on first use only. If the text fails to parse, the block
    // stays empty.
    static const juce::MemoryBlock blob = []
    {
        juce::MemoryBlock block;
        if (auto document = juce::parseXML (juce::String::fromUTF8 (xmlText)))
            writeXmlBlob (*document, block);
        return block;
    }();
    return blob;
}

std::unique_ptr<juce::XmlElement> createDocument()
{
    const auto& blob = getBlob();
    return readXmlBlob (blob.getData(), (int) blob.getSize());
}
} // namespace blankpreset
