/*
 * Builds parameter rows for tests and implements the engine doubles. The synthesizer double
 * records value messages under a spin lock into preallocated storage. The processor double fills
 * the manager and writes OSC and controller values back into it, and the OSC client records only
 * parameter-change news. The preset applier sets stored values while listening is paused.
 */
#include "tests/support/EngineDoubles.h"

#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"

namespace testsupport
{
namespace
{
ParameterInfo row (const char* shortName, const char* unit, const char* display, const char* identifier,
                   int32_t curve, float minimum, float maximum, float defaultValue, int32_t hostVisible,
                   float numSteps, int32_t moduleId, int32_t indexInModule, int32_t programType)
{
    ParameterInfo info;
    info.shortName = juce::String::fromUTF8 (shortName);
    info.unitLabel = juce::String::fromUTF8 (unit);
    info.displayName = juce::String::fromUTF8 (display);
    info.identifier = juce::String::fromUTF8 (identifier);
    // Every row gets extraName "None", whatever the other fields are.
    info.extraName = "None";
    info.curve = curve;
    info.minimum = minimum;
    info.maximum = maximum;
    info.defaultValue = defaultValue;
    info.hostVisible = hostVisible;
    info.numSteps = numSteps;
    info.moduleId = moduleId;
    info.indexInModule = indexInModule;
    info.programType = programType;
    return info;
}
} // namespace

ParameterInfo testParameterRow (int index)
{
    switch (index)
    {
        case 3:   return row ("ADSR1 Attack", "seconds", "Attack Time", "AdsrEnv1/Attack", 24, 0.001f, 10.0f, 0.5f, 1, 1.0f, 2, 0, 0);
        case 56:  return row ("AnaOsc1 Wave", "Type", " ", "AnalogOscil1/WaveType", 0, 1.0f, 4.0f, 1.0f, 1, 4.0f, 11, 0, 0);
        case 196: return row ("Keyb1 Glide1", "Amount", "Keyb Follow Glide 1 Time", "KeyboardFollow1/Glide1_Time", 29, 0.0f, 0.99999f, 0.0f, 1, 1.0f, 45, 0, 1);
        case 443: return row ("FxPhaser2Sync", "Level", "Sequence", "Phaser2/HostSync", 0, -1.0f, 1.0f, 0.0f, 1, 1.0f, 70, 7, 2);
        case 637: return row ("Synthesizer1 PrestBpm", "N/A", "Prest Bpm", "Synthesizer1/PresetBpm", 30, 0.0f, 1.0f, 0.0f, 0, 1.0f, 92, 6, 3);
        case 643: return row ("Arp 1 Mode", " ", "Arpegg Mode", "Arpeggiator1/Mode", 0, 1.0f, 5.0f, 0.0f, 0, 5.0f, 93, 9, 3);
        default: break;
    }

    // A filler row for index 10 gets short and display name "Filler10", identifier "Filler1/P10",
    // module 0 and index in module 10. It is host-visible below index 575 and hidden from 575 on.
    const auto name = "Filler" + juce::String (index);
    return row (name.toRawUTF8(), "", name.toRawUTF8(), ("Filler1/P" + juce::String (index)).toRawUTF8(),
                0, 0.0f, 1.0f, 0.0f, index < 575 ? 1 : 0, 1.0f, 0, index, 0);
}

//==============================================================================
SynthesizerDouble::SynthesizerDouble (std::size_t capacity)
{
    received.reserve (capacity);
}

long SynthesizerDouble::handleZEKMessage (ZEKMessage* message)
{
    int32_t programType = -1;
    // Codes map to program types 0 voice, 1 program voice, 2 program effect and 3 synthesizer. Any
    // other code counts as unhandled and records nothing.
    switch (message->type)
    {
        case ZEKMessageType::msgVoiceParameterValue:         programType = 0; break;
        case ZEKMessageType::msgProgramEffectParameterValue: programType = 2; break;
        case ZEKMessageType::msgProgramVoiceParameterValue:  programType = 1; break;
        case ZEKMessageType::msgSynthesizerParameterValue:   programType = 3; break;
        default:
            ++unhandled;
            return ZEKResult::messageNotHandled;
    }

    Value v;
    v.moduleId = message->intParam1;
    v.indexInModule = message->intParam2;
    v.programType = programType;
    v.normalised = message->floatParam1;
    v.plain = message->floatParam2;
    v.thread = juce::Thread::getCurrentThreadId();
    v.sequence = nextEventSequence();

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        // Pushing only below the reserved capacity keeps push_back from reallocating. Once the
        // storage is full, further values are dropped but total still counts them, so count() can
        // exceed values().size().
        if (received.size() < received.capacity())
            received.push_back (v);
    }
    ++total;
    return ZEKResult::ok;
}

std::vector<SynthesizerDouble::Value> SynthesizerDouble::values() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Returns a copy taken under the lock, so the caller can read it while recording goes on.
    return received;
}

void SynthesizerDouble::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // vector::clear keeps the reserved capacity, so recording after a clear still allocates
    // nothing.
    received.clear();
    total = 0;
    unhandled = 0;
}

//==============================================================================
long OscClientDouble::handleZEKMessage (ZEKMessage* message)
{
    // Only parameter-changed news is recorded; every code, recorded or not, returns ok.
    if (message->type == ZEKMessageType::msgParameterChanged)
        RecordingListener::handleZEKMessage (message);
    return ZEKResult::ok;
}

//==============================================================================
ProcessorDouble::ProcessorDouble (ParameterManagerBase& m, ZEKMessageListener& synth, OscClientDouble& osc)
    : manager (m), synthesizer (synth), oscClient (osc)
{
}

ProcessorDouble::~ProcessorDouble()
{
    // Both listeners added by fill are removed, so the manager holds no pointer to this double or
    // the client after destruction.
    manager.removeMessageThreadListener (this);
    manager.removeMessageThreadListener (&oscClient);
}

void ProcessorDouble::fill (int numRows, const std::function<ParameterInfo (int)>& rowSource)
{
    for (int i = 0; i < numRows; ++i)
    {
        auto* parameter = new ParameterBase();
        auto* info = new ParameterInfo (rowSource (i));
        // Module id and parameter id come from the row before addParameter, so the store files
        // each parameter under the row's numbers.
        parameter->setModuleId (info->moduleId);
        parameter->setParameterId (info->indexInModule);
        manager.addParameter (parameter, info);
        parameter->addDirectListener (&synthesizer);
    }

    // The listeners are registered only after every row has been added.
    manager.addMessageThreadListener (this);
    manager.addMessageThreadListener (&oscClient);
}

long ProcessorDouble::handleZEKMessage (ZEKMessage* message)
{
    // Every message is recorded before any action is taken on it.
    RecordingListener::handleZEKMessage (message);

    // A value from OSC or a mapped controller is written back by index intParam1 with the
    // normalised floatParam1. suppressHostNotification lets a test cut this path.
    if ((message->type == ZEKMessageType::msgOscParameterValue
         || message->type == ZEKMessageType::msgMappedControllerValue)
        && ! suppressHostNotification.load())
        manager.setParameterNormalised (message->intParam1, message->floatParam1);

    return ZEKResult::ok;
}

//==============================================================================
void PresetApplyDouble::apply (const std::vector<std::pair<int, juce::String>>& values)
{
    // Synchronous mode is set before listening stops, and listening resumes only after synchronous
    // mode is off again.
    manager.setSynchronous (true);
    stopListening();

    for (auto& [index, text] : values)
    {
        // The stored text goes through getFloatValue unchanged, so "0.5" sets 0.5.
        manager.setParameterNormalised (index, text.getFloatValue());
        // The hook runs while the manager is still synchronous and this double is not listening.
        if (afterEachValue)
            afterEachValue (index);
    }

    manager.setSynchronous (false);
    startListening();
}
} // namespace testsupport
