/*
 * Declares what others may ask of the parameter store by index: reading and writing values,
 * setting a parameter's module and parameter ids, fetching its record, registering direct or
 * message-thread listeners, and switching synchronous mode.
 */
#pragma once

#include "framework/ParameterInfo.h"

#include <cstdint>

class ZEKMessageListener;

// What other objects may ask of the parameter store.
class ParameterManagerBaseInterface
{
public:
    // Each call that returns long reports a result code; the manager returns an out-of-range code
    // for a bad index.
    virtual long setParameterNormalised (int32_t index, float value) = 0;
    virtual long getParameterValue (int32_t index, float* out) = 0;
    virtual long getParameterNormalised (int32_t index, float* out) = 0;
    virtual long setParameterModuleId (int32_t index, int32_t moduleId) = 0;
    virtual long setParameterParameterId (int32_t index, int32_t indexInModule) = 0;
    virtual ParameterInfo* getParameterInfo (int32_t index) = 0;
    virtual long addDirectListener (ZEKMessageListener* listener) = 0;
    virtual long removeDirectListener (ZEKMessageListener* listener) = 0;
    virtual long addMessageThreadListener (ZEKMessageListener* listener) = 0;
    virtual long removeMessageThreadListener (ZEKMessageListener* listener) = 0;
    virtual void setSynchronous (bool shouldBeSynchronous) = 0;

protected:
    // Not deletable through the interface: the owner deletes the manager.
    ~ParameterManagerBaseInterface() = default;
};
