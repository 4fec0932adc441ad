#pragma once

// A small frame holding one vertical bound slider in the accent colour, for
// the effect panels. It passes the fade on to the slider even while it is
// locked itself; the slider's own lock decides there.

#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEKComponent.h"

#include <memory>

class FxSliderFrame : public juce::Component, public ZEKComponent
{
public:
    FxSliderFrame (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex);
    ~FxSliderFrame() override;

    void paint (juce::Graphics&) override {}
    void setModuleEnabled (bool enabled) override;
    void setModuleAlpha (float alpha) override;

    std::unique_ptr<OrvaneSlider> heldSlider;  // a child; the panel places it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSliderFrame)
};
