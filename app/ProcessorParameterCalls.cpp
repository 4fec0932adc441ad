// The index-based parameter calls of JUCE's processor, which JUCE 7 marks
// deprecated. They are the host interface here (the processor adds no
// AudioProcessorParameter objects, so JUCE routes them to the overrides
// below), and this file is the only one that uses them.

#include "app/OrvaneAudioProcessor.h"

#include "framework/ParameterManagerBase.h"
#include "framework/RealNumberText.h"
#include "framework/AudioThreadMarker.h"

#include <cmath>
#include <limits>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

//==============================================================================
// The host's view of the values.

float ZEKAudioProcessor::toHostValue (int index, float storeValue) noexcept
{
    const float value = index == presetTempoIndex ? storeValue / maximumPresetTempo : storeValue;
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

float ZEKAudioProcessor::fromHostValue (int index, float hostValue) noexcept
{
    const float limited = juce::jlimit (0.0f, 1.0f, hostValue);
    return index == presetTempoIndex ? limited * maximumPresetTempo : limited;
}

void ZEKAudioProcessor::startHostValues()
{
    if (numEngineParameters <= 0 || hostValues != nullptr)
        return;

    hostValues.reset (new HostValue[(size_t) numEngineParameters]);
    for (int i = 0; i < numEngineParameters; ++i)
        hostValues[(size_t) i].value.store (toHostValue (i, getParameterValue (i)));
}

void ZEKAudioProcessor::writeMarked (int index, float storeValue, float hostValue)
{
    if (hostValues == nullptr)
    {
        parameterManager->setParameterNormalised (index, storeValue);
        return;
    }

    auto& host = hostValues[(size_t) index];
    host.writes.fetch_add (1);
    host.value.store (hostValue);
    parameterManager->setParameterNormalised (index, storeValue);
    host.writes.fetch_add (1);
}

void ZEKAudioProcessor::writeFromHost (int index, float hostValue)
{
    if (! isParameterIndex (index) || std::isnan (hostValue))
        return;

    // The host has what it wrote; a value outside 0..1 differs from what the
    // store holds, so the host is told the limited one.
    const float storeValue = fromHostValue (index, hostValue);
    const bool inRange = hostValue >= 0.0f && hostValue <= 1.0f;
    writeMarked (index, storeValue, inRange ? toHostValue (index, storeValue) : hostValue);
}

void ZEKAudioProcessor::tellHost (int index, bool withGesture)
{
    const float value = getParameterValue (index);
    const float hostValue = toHostValue (index, value);
    if (hostValues != nullptr)
        hostValues[(size_t) index].value.store (hostValue);

    if (withGesture)
        beginParameterChangeGesture (index);
    sendParamChangeMessageToListeners (index, hostValue);
    if (withGesture)
        endParameterChangeGesture (index);
}

void ZEKAudioProcessor::tellHostIfChanged (int index)
{
    if (hostValues == nullptr || ! isParameterIndex (index) || AudioThreadMarker::isCurrentThreadMarked()
        || isStandalone())
        return;

    auto& host = hostValues[(size_t) index];
    const auto writes = host.writes.load();
    if ((writes & 1) != 0)
        return;

    const float hostValue = toHostValue (index, getParameterValue (index));
    if (host.value.load() == hostValue || host.writes.load() != writes)
        return;

    host.value.store (hostValue);
    sendParamChangeMessageToListeners (index, hostValue);
}

void ZEKAudioProcessor::tellHostEveryValue()
{
    if (hostValues == nullptr)
        return;

    // A value is never equal to NaN.
    for (int i = 0; i < numEngineParameters; ++i)
        hostValues[(size_t) i].value.store (std::numeric_limits<float>::quiet_NaN());
    tellHostChangedValues();
}

void ZEKAudioProcessor::tellHostChangedValues()
{
    for (int i = 0; i < numEngineParameters; ++i)
        tellHostIfChanged (i);
}

//==============================================================================
// The bridge.

void ZEKAudioProcessor::setParameterFromUI (int index, float normalised)
{
    if (isHostNotificationSuppressed() || ! isParameterIndex (index))
        return;

    parameterManager->setParameterNormalised (index, normalised);
    if (! isStandalone())
        tellHost (index, false);
}

long ZEKAudioProcessor::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

    if (message->type == ZEKMessageType::msgParameterChanged)
    {
        tellHostIfChanged (message->intParam1);
        return 0;
    }

    if (message->type != ZEKMessageType::msgOscParameterValue
        && message->type != ZEKMessageType::msgMappedControllerValue)
        return 0;

    if (isHostNotificationSuppressed())
        return 0;

    // JUCE ignores other indexes too, but asserts on them in debug builds.
    const int index = message->intParam1;
    if (! isParameterIndex (index))
        return 0;

    if (message->pointerParam == &hostGestureRoute)
    {
        // Relayed from the audio thread: the value is set already, and may
        // have moved on since; the host hears the current one.
        tellHost (index, true);
        return 0;
    }

    const float value = message->floatParam1;
    if (! isStandalone() && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        // A host drops gestures that do not come from its message thread.
        writeMarked (index, value, toHostValue (index, value));
        MessageData relay;
        relay.type = message->type;
        relay.intParam1 = index;
        relay.pointerParam = &hostGestureRoute;
        hostGestureRoute.sendMessageData (relay, SendMode::queued);
        return 0;
    }

    // Also for the standalone application: there the host listeners are none.
    parameterManager->setParameterNormalised (index, value);
    tellHost (index, true);
    return 0;
}

juce::String ZEKAudioProcessor::getIndexedParameterName (int index)
{
    return getParameterName (index);
}

juce::String ZEKAudioProcessor::getIndexedParameterText (int index)
{
    return getParameterText (index);
}

void ZEKAudioProcessor::beginIndexedParameterGesture (int index)
{
    // JUCE asserts on other indexes in debug builds.
    if (isParameterIndex (index))
        beginParameterChangeGesture (index);
}

void ZEKAudioProcessor::endIndexedParameterGesture (int index)
{
    if (isParameterIndex (index))
        endParameterChangeGesture (index);
}

//==============================================================================
// The host calls.

int OrvaneAudioProcessor::getNumParameters()
{
    return numParameters;
}

const juce::String OrvaneAudioProcessor::getParameterName (int index)
{
    if (index < 0)
        return " ";
    if (! isParameterIndex (index))
        return {};
    return parameterManager->getParameterInfo (index)->shortName;
}

float OrvaneAudioProcessor::getParameter (int index)
{
    return isParameterIndex (index) ? toHostValue (index, getParameterValue (index)) : 0.0f;
}

void OrvaneAudioProcessor::setParameter (int index, float normalised)
{
    if (isHostNotificationSuppressed())
        return;

    writeFromHost (index, normalised);
}

const juce::String OrvaneAudioProcessor::getParameterText (int index)
{
    return formatRealNumber (static_cast<double> (getParameter (index)), 3);
}

float OrvaneAudioProcessor::getParameterDefaultValue (int index)
{
    return getParameter (index);
}

bool OrvaneAudioProcessor::isParameterAutomatable (int) const
{
    return true;
}

juce::String OrvaneAudioProcessor::getParameterID (int index)
{
    // The LV2 manifest names each parameter by its id, and a name there must
    // not start with a digit: the bare index would turn 0..9 into one name
    // "_" and 10, 20, ... into "_0", so hosts could not tell them apart.
    // Other formats keep the framework's ids, which hosts store automation by.
    if (wrapperType == wrapperType_LV2)
        return "p" + juce::String (index);

    return juce::AudioProcessor::getParameterID (index);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
