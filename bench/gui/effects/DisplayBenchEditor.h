#pragma once

// An editor interface that answers with fixed values and records nothing,
// and the product look-and-feel for fonts: what the display benchmarks need.

#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "gui/framework/ZEKEditorInterface.h"

#include <benchmark/benchmark.h>

#include <map>

namespace displaybench
{
class Editor : public ZEKEditorInterface
{
public:
    std::map<int, float> values;
    OrvaneSynthesizer* synthesizer = nullptr;
    juce::Component* mainComponent = nullptr;

    void setParameter (int, float) override {}
    void parameterChanged (int, float, float) override {}
    float getParameter (int index) override { auto it = values.find (index); return it != values.end() ? it->second : 0.5f; }
    void addParameterListener (int, ZEKGUIParameterListener*) override {}
    void removeParameterListener (int, ZEKGUIParameterListener*) override {}
    void addConnectionListener (ZEKGUIConnectionListener*) override {}
    void addMessageListener (ZEKMessageListener*) override {}
    void removeConnectionListener (ZEKGUIConnectionListener*) override {}
    float queryProcessorValue() override { return 0.0f; }
    ZEKPresetManagerInterface* getPresetManager() override { return nullptr; }
    OrvanePresetManager* getPresetLibrary() override { return nullptr; }
    void setMidiLearnMode (bool) override {}
    bool isMidiLearnMode() override { return false; }
    void setMidiChannel (int) override {}
    void setMidiLearnTarget (MidiLearnToggleButton*, int) override {}
    MidiMessageProcessorInterface* getMidiMessageProcessor() override { return nullptr; }
    void* getAuxiliaryObject() override { return nullptr; }
    juce::Component* getMainComponent() override { return mainComponent; }
    float getDefaultAlpha() override { return 0.5f; }
    void emptyHookA() override {}
    juce::String getParameterText (int) override { return {}; }
    juce::String getParameterName (int) override { return {}; }
    OrvaneSynthesizer* getSynthesizer() override { return synthesizer; }
    ParameterManagerBaseInterface* getParameterManager() override { return nullptr; }
    float getParameterValue (int) override { return 0.0f; }
    void refreshAll() override {}
    void emptyHookB() override {}
    void sendOscControlName (const juce::String&) override {}
    void addOscTextListener (OSCTextListener*) override {}
    void removeOscTextListener (OSCTextListener*) override {}
    OscServerInterface* getOscServer() override { return nullptr; }
    OscClient* getOscClient() override { return nullptr; }
    ZEKGUIConnectionManager* getConnectionManager() override { return &connections; }
    void beginParameterGesture (int) override {}
    void endParameterGesture (int) override {}
    void setInterfaceZoomFactor (float) override {}
    float getInterfaceZoomFactor() override { return 1.0f; }

    ZEKGUIConnectionManager connections;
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
