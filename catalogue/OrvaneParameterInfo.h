#pragma once

#include "framework/ParameterInfoBase.h"

// The table of the 650 parameters. Rows are generated on request from the
// per-type parameter definitions and the parameter layout; the object holds no
// state, so any thread may call it.
class OrvaneParameterInfo : public ParameterInfoBase
{
public:
    OrvaneParameterInfo() = default;
    ~OrvaneParameterInfo() override {}

    // Index 0..649: every field of `out` is assigned (texts included, also
    // empty ones) and 0 is returned. Any other index, and a null record, return
    // ZEKResult::parameterIndexOutOfRange and write nothing.
    long getParameterInfo (int index, ParameterInfo* out) const override;
};
