// The index-based parameter calls of JUCE's processor, which JUCE 7 marks
// deprecated. They are the host interface here (the processor adds no
// AudioProcessorParameter objects, so JUCE routes them to the overrides
// below), and this file is the only one that uses them.

#include "app/OrvaneAudioProcessor.h"

#include "framework/ParameterManagerBase.h"
#include "framework/RealNumberText.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

//==============================================================================
// The bridge.

void ZEKAudioProcessor::setParameterFromUI (int index, float normalised)
{
    if (isHostNotificationSuppressed())
        return;

    if (isStandalone())
        setParameter (index, normalised);
    else
        setParameterNotifyingHost (index, normalised);
}

long ZEKAudioProcessor::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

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
        beginParameterChangeGesture (index);
        sendParamChangeMessageToListeners (index, getParameter (index));
        endParameterChangeGesture (index);
        return 0;
    }

    if (! isStandalone() && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        // A host drops gestures that do not come from its message thread.
        setParameter (index, message->floatParam1);
        ZEKMessageData relay;
        relay.type = message->type;
        relay.intParam1 = index;
        relay.pointerParam = &hostGestureRoute;
        hostGestureRoute.sendMessageData (relay, SendMode::queued);
        return 0;
    }

    // Also for the standalone application: there the host listeners are none.
    beginParameterChangeGesture (index);
    setParameterNotifyingHost (index, message->floatParam1);
    endParameterChangeGesture (index);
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
    return getParameterValue (index);
}

void OrvaneAudioProcessor::setParameter (int index, float normalised)
{
    if (index < 0 || isHostNotificationSuppressed() || parameterManager == nullptr)
        return;

    // The store refuses indexes above its last one.
    parameterManager->setParameterNormalised (index, normalised);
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
