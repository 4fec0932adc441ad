#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

// Message codes carried in ZEKMessage::type.
namespace ZEKMessageType
{
enum : int32_t
{
    msgVoiceParameterValue = -20102,         // parameter of program type Voice
    msgProgramEffectParameterValue = -20103, // parameter of program type ProgramEffect
    msgProgramVoiceParameterValue = -20104,  // parameter of program type ProgramVoice
    msgSynthesizerParameterValue = -20105,   // parameter of program type Synthesizer (or any other)
    msgNoteOn = -20106,
    msgNoteOff = -20107,
    msgMappedControllerValue = -20108,
    msgPitchWheel = -20109,
    msgMappingAdded = -20110,
    msgMappingRemoved = -20111,
    msgParameterChanged = -20112,
    msgOscParameterValue = -20114,
    msgConnectionAdded = -20115,
    msgConnectionRemoved = -20116,
    msgMappingRangeChanged = -20118,
    msgMappingScopeChanged = -20119,
    msgMappingsReplaced = -20120,
    msgProgramChange = -20121,
    msgBankSelect = -20122,
    msgArpeggiatorNoteOn = -20123,
    msgArpeggiatorNoteOff = -20124
};
} // namespace ZEKMessageType

// The fields of a message without the JUCE part. Plain data: the real-time
// route copies it into a preallocated queue, and the allocation-free send form
// (ZEKMessageBroadcaster::sendMessageData) takes it by reference. Fields a code
// does not use stay 0/null.
struct MessageData
{
    int32_t type = 0;             // a ZEKMessageType code
    int32_t intParam1 = 0;
    int32_t intParam2 = 0;
    float floatParam1 = 0.0f;
    float floatParam2 = 0.0f;
    void* pointerParam = nullptr; // borrowed from the sender, never owned by the message
    int32_t intParam3 = 0;
};

// A message of the bus. Created with new by the sender for the pointer send
// form; once ZEKMessageBroadcaster::sendMessage accepted it, it belongs to the bus.
class ZEKMessage : public juce::Message,
                   public MessageData
{
public:
    ZEKMessage() noexcept = default;
    explicit ZEKMessage (const MessageData& data) noexcept : MessageData (data) {}

    const MessageData& getData() const noexcept { return *this; }

    JUCE_DECLARE_NON_COPYABLE (ZEKMessage)
};
