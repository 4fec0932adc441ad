/*
 * Implements a parameter's value setter, its guarded normalised reader and its two id setters;
 * setValue stores the values before it broadcasts them.
 */
#include "framework/ParameterBase.h"

#include <cmath>

int32_t ParameterBase::valueMessageTypeFor (int32_t programType) noexcept
{
    // ProgramVoice is -20104 and ProgramEffect -20103: the order is inverted.
    switch (programType)
    {
        case 0:  return ZEKMessageType::msgVoiceParameterValue;
        case 1:  return ZEKMessageType::msgProgramVoiceParameterValue;
        case 2:  return ZEKMessageType::msgProgramEffectParameterValue;
        default: return ZEKMessageType::msgSynthesizerParameterValue;
    }
}

long ParameterBase::setValue (const ParameterInfo& record, bool synchronous, float normalised, float plain)
{
    // Stored before the message goes out, so a listener reading getNormalised or getPlain during
    // direct dispatch sees the new values.
    plainValue.store (plain, std::memory_order_relaxed);
    normalisedValue.store (normalised, std::memory_order_relaxed);

    MessageData data;
    // The ids go in the integer fields and the normalised and plain values in the float fields.
    data.type = valueMessageTypeFor (record.programType);
    data.intParam1 = moduleId;
    data.intParam2 = parameterId;
    data.floatParam1 = normalised;
    data.floatParam2 = plain;

    // Synchronous without touching the broadcaster's shared flag, which
    // another thread may be reading.
    return synchronous ? sendMessageData (data, SendMode::queued, true)
                       : sendMessageData (data, SendMode::direct, isSynchronousDispatch());
}

long ParameterBase::getNormalisedValue (float* out)
{
    // A null pointer is skipped and the call still returns ok.
    if (out != nullptr)
    {
        const float v = normalisedValue.load (std::memory_order_relaxed);
        *out = std::isnan (v) ? 0.0f : v;
    }
    return ZEKResult::ok;
}

long ParameterBase::setModuleId (int32_t newModuleId)
{
    moduleId = newModuleId;
    return ZEKResult::ok;
}

long ParameterBase::setParameterId (int32_t indexInModule)
{
    // A negative index is rejected and the previous id kept.
    if (indexInModule < 0)
        return ZEKResult::negativeParameterId;

    parameterId = indexInModule;
    return ZEKResult::ok;
}
