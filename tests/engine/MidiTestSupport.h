#pragma once

#include "engine/MidiMessageProcessor.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TempFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace miditest
{
using Bytes = std::vector<uint8_t>;

struct TimedEvent
{
    int position;
    Bytes bytes;
};

// A MIDI buffer holding the events given, each stored with exactly its bytes.
juce::MidiBuffer makeBuffer (std::initializer_list<TimedEvent> events);
void addEvent (juce::MidiBuffer& buffer, int position, const Bytes& bytes);

// A mapping document in the stored envelope.
juce::MemoryBlock blobOf (const juce::String& xmlText);

// A mapping file with one "map" element per text given, e.g.
// R"(type="Voice" kind="AdsrEnvelope" instance="1" param="Attack" cc="74")".
juce::MemoryBlock mappingFile (std::initializer_list<const char*> maps);

CCMappingEntry entry (int controller, int parameter, float min = 0.0f, float max = 1.0f, int scope = 1);

// A MIDI processor on a temporary application root, with one recorder on its
// direct list and one on its message-thread list.
class ProcessorFixture
{
public:
    ProcessorFixture();
    ~ProcessorFixture();

    MidiMessageProcessor& operator*() const noexcept { return *processor; }
    MidiMessageProcessor* operator->() const noexcept { return processor.get(); }

    // Destroys the processor and builds a new one on the same root.
    void restart();

    juce::File rootFolder() const { return root.getFile().getChildFile ("ZEK").getChildFile ("Orvane-2"); }
    juce::File mappingFile() const { return rootFolder().getChildFile ("CCMapping.ccm"); }
    void writeMappingFile (const juce::MemoryBlock& data) const;
    juce::MemoryBlock readMappingFile() const;

    // What the recorders saw; the queued one after everything queued so far
    // has been delivered.
    std::vector<MessageData> directMessages() const;
    std::vector<MessageData> queuedMessages() const;
    void clearRecords();

    testsupport::TempFolder root;
    testsupport::RecordingListener direct;
    testsupport::RecordingListener queued;
    std::unique_ptr<MidiMessageProcessor> processor;

private:
    void build();
};

// Messages of one type among those given.
std::vector<MessageData> ofType (const std::vector<MessageData>& messages, int32_t type);
} // namespace miditest
