/*
 * Helpers for the MIDI tests. They build MIDI buffers from raw bytes, wrap mapping XML in the
 * stored blob format and fill mapping entries. ProcessorFixture owns a MidiMessageProcessor on a
 * temporary root, with one recorder on its direct list and one on its message-thread list. It
 * delivers pending message-thread messages before reading the queued recorder, clearing records,
 * rebuilding or destroying the processor. Posted messages therefore reach the recorders while the
 * processor that sent them still exists.
 */
#include "tests/engine/MidiTestSupport.h"

#include "framework/XmlBlob.h"
#include "tests/support/MessageManagerFixture.h"

namespace miditest
{
void addEvent (juce::MidiBuffer& buffer, int position, const Bytes& bytes)
{
    // Each event is stored with exactly these bytes at the given sample position.
    buffer.addEvent (bytes.data(), static_cast<int> (bytes.size()), position);
}

juce::MidiBuffer makeBuffer (std::initializer_list<TimedEvent> events)
{
    juce::MidiBuffer buffer;
    for (const auto& e : events)
        addEvent (buffer, e.position, e.bytes);
    return buffer;
}

juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    const auto document = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    // XML that fails to parse yields an empty block.
    if (document != nullptr)
        writeXmlBlob (*document, block);
    return block;
}

juce::MemoryBlock mappingFile (std::initializer_list<const char*> maps)
{
    // Each given text becomes the attributes of one map element inside the root element.
    juce::String text ("<Orvane_CCMapping>");
    for (const auto* m : maps)
        text << "<map " << m << "/>";
    text << "</Orvane_CCMapping>";
    return blobOf (text);
}

CCMappingEntry entry (int controller, int parameter, float min, float max, int scope)
{
    CCMappingEntry e;
    e.min = min;
    e.max = max;
    e.parameter = parameter;
    e.scope = scope;
    e.controller = controller;
    return e;
}

ProcessorFixture::ProcessorFixture()
{
    build();
}

ProcessorFixture::~ProcessorFixture()
{
    // Delivers what the processor posted before it is destroyed.
    testsupport::drainMessages();
    processor.reset();
}

void ProcessorFixture::build()
{
    processor = std::make_unique<MidiMessageProcessor> (nullptr, rootFolder());
    processor->addDirectListener (&direct);
    processor->addListener (&queued);
}

void ProcessorFixture::restart()
{
    testsupport::drainMessages();
    processor.reset();
    build();
}

void ProcessorFixture::writeMappingFile (const juce::MemoryBlock& data) const
{
    // The folder must exist before the file is written into it.
    rootFolder().createDirectory();
    mappingFile().replaceWithData (data.getData(), data.getSize());
}

juce::MemoryBlock ProcessorFixture::readMappingFile() const
{
    juce::MemoryBlock data;
    mappingFile().loadFileAsData (data);
    return data;
}

std::vector<MessageData> ProcessorFixture::directMessages() const
{
    std::vector<MessageData> out;
    for (const auto& r : direct.received())
        out.push_back (r.data);
    return out;
}

std::vector<MessageData> ProcessorFixture::queuedMessages() const
{
    // Delivers everything queued so far, so the recorder holds all posted messages.
    testsupport::drainMessages();
    std::vector<MessageData> out;
    for (const auto& r : queued.received())
        out.push_back (r.data);
    return out;
}

void ProcessorFixture::clearRecords()
{
    testsupport::drainMessages();
    direct.clear();
    queued.clear();
}

std::vector<MessageData> ofType (const std::vector<MessageData>& messages, int32_t type)
{
    std::vector<MessageData> out;
    for (const auto& m : messages)
        if (m.type == type)
            out.push_back (m);
    return out;
}
} // namespace miditest
