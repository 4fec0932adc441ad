#pragma once

#include "gui/framework/ZEKAudioProcessorEditor.h"

class OrvaneAudioProcessor;

namespace guitest
{
// A concrete editor base with no panels, for proving the base on the real
// processor: refreshAll re-reads every registered control and then every
// drop target, the zoom is a plain value (1.0 at the start).
class TestEditor : public ZEKAudioProcessorEditor
{
public:
    explicit TestEditor (ZEKAudioProcessor& processor);

    void refreshAll() override;
    void setInterfaceZoomFactor (float factor) override { zoom = factor; }
    float getInterfaceZoomFactor() override { return zoom; }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    using ZEKAudioProcessorEditor::setMainComponent;
    using ZEKAudioProcessorEditor::getParameterListeners;

    int refreshAllCalls = 0;

private:
    float zoom = 1.0f;
};

// Makes the processor's createEditor build a TestEditor while it lives.
struct TestEditorInstall
{
    TestEditorInstall();
    ~TestEditorInstall();
    TestEditorInstall (const TestEditorInstall&) = delete;
    TestEditorInstall& operator= (const TestEditorInstall&) = delete;
};
} // namespace guitest
