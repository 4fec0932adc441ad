#pragma once

#include "framework/ParameterInfo.h"

// A source of parameter records: fills the record of a parameter index. The
// audio processor owns one and fills the parameter store from it at start-up.
class ParameterInfoBaseInterface
{
public:
    // Overwrites every field of `out` with the row of `index` and returns 0; any
    // index outside the table returns ZEKResult::parameterIndexOutOfRange and
    // leaves `out` untouched.
    virtual long getParameterInfo (int index, ParameterInfo* out) const = 0;

    virtual ~ParameterInfoBaseInterface() = default;
};

class ParameterInfoBase : public ParameterInfoBaseInterface
{
};
