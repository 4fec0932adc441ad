#pragma once

#include "framework/ParameterBaseInterface.h"
#include "framework/ParameterMapper.h"
#include "framework/ZEKMessageBroadcaster.h"

#include <atomic>
#include <cstdint>

// One parameter: its module id, its index in the module and its normalised and
// plain values. Its direct list holds the synthesizer, which receives every
// value on the setter's thread before setValue returns.
class ParameterBase : public ParameterBaseInterface,
                      public ZEKMessageBroadcaster
{
public:
    ParameterBase() = default;
    ~ParameterBase() override = default;

    // Stores both values and sends the value message of the record's program
    // type (0 -> -20102, 1 -> -20104, 2 -> -20103, any other -> -20105) to the
    // direct list; synchronous also runs the message-thread list when called
    // on the message thread. Allocation-free on a marked audio thread.
    long setValue (const ParameterInfo& record, bool synchronous, float normalised, float plain) override;
    long getNormalisedValue (float* out) override;   // NaN reads as 0
    long setModuleId (int32_t moduleId) override;
    long setParameterId (int32_t indexInModule) override;   // negative: -10204, unchanged

    float getNormalised() const noexcept { return normalisedValue.load (std::memory_order_relaxed); }
    float getPlain() const noexcept { return plainValue.load (std::memory_order_relaxed); }
    int32_t getModuleId() const noexcept { return moduleId; }
    int32_t getParameterId() const noexcept { return parameterId; }

    static int32_t valueMessageTypeFor (int32_t programType) noexcept;

private:
    ParameterMapper mapper;
    int32_t moduleId = -1;
    int32_t parameterId = -1;
    // Set on the audio, message or host threads, read from any thread.
    std::atomic<float> normalisedValue { 0.0f };
    std::atomic<float> plainValue { 0.0f };
};
