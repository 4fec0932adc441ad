#pragma once

#include "framework/ParameterManagerBaseInterface.h"

#include <map>

namespace guitest
{
// The parameter records a control reads from the store, for controls tested
// against the recording editor: an index the table lacks answers null, as
// the real store does outside its range. Values live in the recording editor.
class ParameterStoreDouble : public ParameterManagerBaseInterface
{
public:
    // A learnable record (host-visible) with the texts controls show.
    ParameterInfo& add (int index, const juce::String& identifier, const juce::String& displayName,
                        const juce::String& unit = {}, bool hostVisible = true);

    std::map<int, ParameterInfo> infos;

    long setParameterNormalised (int32_t, float) override { return 0; }
    long getParameterValue (int32_t, float* out) override { if (out != nullptr) *out = 0.0f; return 0; }
    long getParameterNormalised (int32_t, float* out) override { if (out != nullptr) *out = 0.0f; return 0; }
    long setParameterModuleId (int32_t, int32_t) override { return 0; }
    long setParameterParameterId (int32_t, int32_t) override { return 0; }
    ParameterInfo* getParameterInfo (int32_t index) override;
    long addDirectListener (ZEKMessageListener*) override { return 0; }
    long removeDirectListener (ZEKMessageListener*) override { return 0; }
    long addMessageThreadListener (ZEKMessageListener*) override { return 0; }
    long removeMessageThreadListener (ZEKMessageListener*) override { return 0; }
    void setSynchronous (bool) override {}
};
} // namespace guitest
