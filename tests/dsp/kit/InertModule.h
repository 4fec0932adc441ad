#pragma once

#include "framework/ModuleBase.h"

namespace dspkit
{
// A module with nothing of its own: for tests of what every module inherits
// (the input sums).
class InertModule final : public ModuleBase
{
public:
    void reset() override {}
    void setConfig (ModuleConfig*) override {}
    float* getOutput (int32_t) override { return nullptr; }
    void setInput (int32_t, ConnectionEntry*) override {}
    void setActive (int32_t) override {}
    void process() override {}
};
} // namespace dspkit
