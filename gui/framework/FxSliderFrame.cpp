/*
 * Holds one vertical slider in the palette accent colour and forwards module enabled and alpha
 * changes to it, after updating the frame's own state.
 */
#include "gui/framework/FxSliderFrame.h"

#include "gui/framework/ZEKPalette.h"

FxSliderFrame::FxSliderFrame (const juce::String& name, ZEKEditorInterface* editor, int index)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // The frame owns the slider through a unique_ptr, so the default destructor deletes it.
    heldSlider = std::make_unique<OrvaneSlider> (name, editor, index, false, juce::Slider::LinearVertical,
                                                 ZEKPalette::colour (ZEKPalette::accent));
    addAndMakeVisible (*heldSlider);
}

FxSliderFrame::~FxSliderFrame() = default;

void FxSliderFrame::setModuleEnabled (bool enabled)
{
    // The frame's own state is set first, then the slider's.
    ZEKComponent::setModuleEnabled (enabled);
    heldSlider->setModuleEnabled (enabled);
}

void FxSliderFrame::setModuleAlpha (float alpha)
{
    ZEKComponent::setModuleAlpha (alpha);
    heldSlider->setModuleAlpha (alpha);
}
