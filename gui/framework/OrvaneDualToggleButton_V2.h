#pragma once

// Two small switches stacked in one frame, one parameter each. The pair's
// own fade values never change: it passes them on to both switches.

#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEKComponent.h"

#include <memory>

class OrvaneDualToggleButton_V2 : public juce::Component, public ZEKComponent
{
public:
    OrvaneDualToggleButton_V2 (ZEKEditorInterface* editor, int upperIndex, int lowerIndex,
                               const juce::String& upperName, const juce::String& lowerName);
    ~OrvaneDualToggleButton_V2() override;

    void paint (juce::Graphics& g) override;
    void setModuleAlpha (float alpha) override;
    void setModuleEnabled (bool enabled) override;

    std::unique_ptr<OrvaneToggleButton_V2> upperToggle;
    std::unique_ptr<OrvaneToggleButton_V2> lowerToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneDualToggleButton_V2)
};
