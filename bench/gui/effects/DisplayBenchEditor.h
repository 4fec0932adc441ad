#pragma once

// An editor interface that answers with fixed values and records nothing,
// and the product look-and-feel for fonts: what the display benchmarks need.

#include "tests/support/gui/QuietEditor.h"
#include "tests/support/gui/SynthesizerBridge.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/ZEKEditorInterface.h"

#include <benchmark/benchmark.h>

#include <map>

namespace displaybench
{
class Editor : public QuietEditor
{
public:
    std::map<int, float> values;
    OrvaneSynthesizer* synthesizer = nullptr;
    juce::Component* mainComponent = nullptr;

    float getParameter (int index) override { auto it = values.find (index); return it != values.end() ? it->second : 0.5f; }
    juce::Component* getMainComponent() override { return mainComponent; }
    OrvaneSynthesizer* getSynthesizer() override { return synthesizer; }
    ZEKAudioProcessorInterface* getProcessorBridge() override { return &bridge; }
    guitest::SynthesizerBridge bridge { synthesizer };
};

struct ProductLook
{
    ProductLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lnf); }
    ~ProductLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    OrvaneLookAndFeel lnf;
};

// One paint of the component (children included) into an image at scale 1 per iteration.
inline void paintRepeatedly (benchmark::State& state, juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
} // namespace displaybench
