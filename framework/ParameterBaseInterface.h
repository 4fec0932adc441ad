/*
 * Abstract interface for a parameter object: set its values from a record, read its normalised
 * value, and set its module and parameter ids.
 */
#pragma once

#include "framework/ParameterInfo.h"

#include <cstdint>

class ParameterBaseInterface
{
public:
    virtual long setValue (const ParameterInfo& record, bool synchronous, float normalised, float plain) = 0;
    virtual long getNormalisedValue (float* out) = 0;
    virtual ~ParameterBaseInterface() = default;
    virtual long setModuleId (int32_t moduleId) = 0;
    virtual long setParameterId (int32_t indexInModule) = 0;
};
