/*
 * Keeps two owned lists, parameters and their records, filled only in pairs, and passes every
 * index-based call through isValidIndex before touching either. setParameterNormalised is the
 * write path: it cleans the value, maps it through the record's curve, stores both forms in the
 * parameter and then queues a change message. Incoming controller and OSC messages reach that same
 * path through handleZEKMessage, gated by the dispatch mode that setSynchronous sets. The listener
 * methods only forward to the inherited broadcaster.
 */
#include "framework/ParameterManagerBase.h"

#include "framework/ParameterCurve.h"

#include <cmath>

ParameterManagerBase::~ParameterManagerBase()
{
    // Records first, then the parameters; listeners are not told.
    parameterInfos.clear();
    parameters.clear();
}

void ParameterManagerBase::addParameter (ParameterBase* parameter, ParameterInfo* info)
{
    // A debug build stops here; a release build goes on to the check below.
    jassert (parameter != nullptr && info != nullptr);
    if (parameter == nullptr || info == nullptr)
    {
        // Keep the two lists the same length: refuse a half pair.
        delete parameter;
        delete info;
        return;
    }

    parameters.add (parameter);
    parameterInfos.add (info);
}

ParameterBase* ParameterManagerBase::getParameter (int32_t index) const noexcept
{
    // getUnchecked stays in range because isValidIndex bounds the index by the parameter count,
    // and addParameter keeps both lists equally long.
    return isValidIndex (index) ? parameters.getUnchecked (index) : nullptr;
}

long ParameterManagerBase::setParameterNormalised (int32_t index, float value)
{
    if (! isValidIndex (index))
        return ZEKResult::parameterIndexOutOfRange;

    if (! std::isfinite (value))
        value = 0.0f;

    auto& info = *parameterInfos.getUnchecked (index);
    const float plain = mapParameterCurve (info, value);
    // Read once, so setValue gets a single mode for the whole call.
    const bool sync = isSynchronous();

    parameters.getUnchecked (index)->setValue (info, sync, value, plain);

    MessageData changed;
    changed.type = ZEKMessageType::msgParameterChanged;
    changed.intParam1 = index;
    changed.intParam2 = 0;
    changed.floatParam1 = value;
    changed.floatParam2 = plain;
    // Only the address is sent; it points into the record that the manager owns.
    changed.pointerParam = &info.identifier;
    // Sent after setValue, so a listener that reads the parameter back gets the new value.
    sendMessageData (changed, SendMode::queued);

    return ZEKResult::ok;
}

long ParameterManagerBase::getParameterValue (int32_t index, float* out)
{
    if (! isValidIndex (index))
        return ZEKResult::parameterIndexOutOfRange;

    // A null out still returns ok.
    if (out != nullptr)
        *out = parameters.getUnchecked (index)->getPlain();
    return ZEKResult::ok;
}

long ParameterManagerBase::getParameterNormalised (int32_t index, float* out)
{
    if (! isValidIndex (index))
    {
        if (index == -1 && out != nullptr)
            *out = 0.0f;
        return ZEKResult::parameterIndexOutOfRange;
    }

    return parameters.getUnchecked (index)->getNormalisedValue (out);
}

long ParameterManagerBase::setParameterModuleId (int32_t index, int32_t moduleId)
{
    if (! isValidIndex (index))
        return ZEKResult::parameterIndexOutOfRange;
    // The result code comes from the parameter itself.
    return parameters.getUnchecked (index)->setModuleId (moduleId);
}

long ParameterManagerBase::setParameterParameterId (int32_t index, int32_t indexInModule)
{
    if (! isValidIndex (index))
        return ZEKResult::parameterIndexOutOfRange;
    return parameters.getUnchecked (index)->setParameterId (indexInModule);
}

long ParameterManagerBase::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return ZEKResult::nullMessage;

    switch (message->type)
    {
        case ZEKMessageType::msgOscParameterValue:
        case ZEKMessageType::msgMappedControllerValue:
            // While a preset is applied, outside values would overwrite it.
            if (! isSynchronousDispatch())
                setParameterNormalised (message->intParam1, message->floatParam1);
            return ZEKResult::ok;

        default:
            return ZEKResult::messageNotHandled;
    }
}

ParameterInfo* ParameterManagerBase::getParameterInfo (int32_t index)
{
    // Tested against the parameter count, which equals the record count.
    return isValidIndex (index) ? parameterInfos.getUnchecked (index) : nullptr;
}

long ParameterManagerBase::addDirectListener (ZEKMessageListener* listener)
{
    return ZEKMessageBroadcaster::addDirectListener (listener);
}

long ParameterManagerBase::removeDirectListener (ZEKMessageListener* listener)
{
    return ZEKMessageBroadcaster::removeDirectListener (listener);
}

long ParameterManagerBase::addMessageThreadListener (ZEKMessageListener* listener)
{
    // Message-thread listeners go on the broadcaster's ordinary list; direct ones go on its direct
    // list.
    return ZEKMessageBroadcaster::addListener (listener);
}

long ParameterManagerBase::removeMessageThreadListener (ZEKMessageListener* listener)
{
    return ZEKMessageBroadcaster::removeListener (listener);
}

void ParameterManagerBase::setSynchronous (bool shouldBeSynchronous)
{
    synchronous.store (shouldBeSynchronous, std::memory_order_relaxed);
    // Also switches the broadcaster's dispatch mode, which handleZEKMessage reads to ignore
    // outside values.
    setSynchronousDispatch (shouldBeSynchronous);
}
