#include "gui/framework/OrvaneFxSliderFrame.h"

#include "gui/framework/ZEKPalette.h"

OrvaneFxSliderFrame::OrvaneFxSliderFrame (const juce::String& name, ZEKEditorInterface* editor, int index)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    heldSlider = std::make_unique<OrvaneSlider> (name, editor, index, false, juce::Slider::LinearVertical,
                                                 ZEKPalette::colour (ZEKPalette::accent));
    addAndMakeVisible (*heldSlider);
}

OrvaneFxSliderFrame::~OrvaneFxSliderFrame() = default;

void OrvaneFxSliderFrame::setModuleEnabled (bool enabled)
{
    ZEKComponent::setModuleEnabled (enabled);
    heldSlider->setModuleEnabled (enabled);
}

void OrvaneFxSliderFrame::setModuleAlpha (float alpha)
{
    ZEKComponent::setModuleAlpha (alpha);
    heldSlider->setModuleAlpha (alpha);
}
