#pragma once

#include "framework/ParameterBase.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/ParameterMapper.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "framework/ZEKMessageListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// The parameter store: owns one ParameterBase and one ParameterInfo per
// parameter index (entry i of both lists is index i). Setting a value maps it
// through the record's curve, hands both values to the parameter (whose direct
// list reaches the synthesizer at once) and announces -20112 on the manager's
// message-thread list. Values are not range-tested: "Synthesizer1/PresetBpm"
// carries its tempo (e.g. 120) as its normalised value.
class ParameterManagerBase : public ZEKMessageBroadcaster,
                             public ParameterManagerBaseInterface,
                             public ZEKMessageListener
{
public:
    ParameterManagerBase() = default;
    ~ParameterManagerBase() override;

    // Any thread; allocation-free on a marked audio thread. NaN and +-inf are
    // stored as 0. Bad index: -10991, nothing changed, nothing sent.
    long setParameterNormalised (int32_t index, float value) override;
    long getParameterValue (int32_t index, float* out) override;
    // Index -1 writes 0.0 and fails; other bad indexes leave out untouched.
    long getParameterNormalised (int32_t index, float* out) override;
    long setParameterModuleId (int32_t index, int32_t moduleId) override;
    long setParameterParameterId (int32_t index, int32_t indexInModule) override;
    // -20114 and -20108 set the parameter unless synchronous; others -10207.
    long handleZEKMessage (ZEKMessage* message) override;
    // Null for an index outside the store.
    ParameterInfo* getParameterInfo (int32_t index) override;
    long addDirectListener (ZEKMessageListener* listener) override;
    long removeDirectListener (ZEKMessageListener* listener) override;
    long addMessageThreadListener (ZEKMessageListener* listener) override;
    long removeMessageThreadListener (ZEKMessageListener* listener) override;
    void setSynchronous (bool shouldBeSynchronous) override;

    // Used by the owner while filling the store; takes ownership of both.
    void addParameter (ParameterBase* parameter, ParameterInfo* info);

    int getNumParameters() const noexcept { return parameters.size(); }
    ParameterBase* getParameter (int32_t index) const noexcept;
    bool isSynchronous() const noexcept { return synchronous.load (std::memory_order_relaxed); }

private:
    bool isValidIndex (int32_t index) const noexcept { return index >= 0 && index < parameters.size(); }

    juce::OwnedArray<ParameterBase> parameters;
    juce::OwnedArray<ParameterInfo> parameterInfos;
    ParameterMapper mapper;
    std::atomic<bool> synchronous { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterManagerBase)
};
