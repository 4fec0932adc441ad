#pragma once

// A processor bridge for editor doubles: it offers the synthesizer the
// double holds (read when asked, so a test may set it late) and nothing else.

#include "engine/OrvaneSynthesizer.h"
#include "tests/support/QuietProcessorBridge.h"

namespace guitest
{
class SynthesizerBridge final : public QuietProcessorBridge
{
public:
    explicit SynthesizerBridge (OrvaneSynthesizer* const& synthesizerToOffer) : synthesizer (synthesizerToOffer) {}

    ZEKSynthesizerInterface* getSynthesizer() override { return synthesizer; }

private:
    OrvaneSynthesizer* const& synthesizer;
};
} // namespace guitest
