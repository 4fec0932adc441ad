/*
 * Puts the shared right-hand frame on an insert panel: captions "mix" and "out" above two slider
 * columns at x 280 and 323, the divider lines, and the bubble hand-over of the columns' inner
 * sliders. buildFrame writes each new child through the Frame's references straight into the
 * panel's own fields, so the panel can use them as soon as it returns.
 */
#include "gui/effects/OrvaneInsertFxFrame.h"

#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/slots/OrvaneModuleComponent.h"

namespace insertfx
{
namespace
{
OrvaneLabel* caption (OrvaneModuleComponent& panel, const char* text, juce::Rectangle<int> bounds)
{
    auto* label = new OrvaneLabel (text, text, juce::Justification::centred, false, 13.0f);
    panel.addAndMakeVisible (label);
    label->setBounds (bounds);
    panel.addFadeComponent (label);
    return label;
}

// Does not touch the fade list; buildFrame adds both columns after them, keeping the order
// captions first, then sliders.
OrvaneInsertFxSlider* column (OrvaneModuleComponent& panel, const char* name, int parameter, juce::Rectangle<int> bounds)
{
    auto* slider = new OrvaneInsertFxSlider (name, panel.owner, parameter);
    panel.addAndMakeVisible (slider);
    slider->setBounds (bounds);
    // Inner slider position is relative to its 16 by 63 column: x 2, y 12, 10 by 51.
    slider->heldSlider->setBounds (2, 12, 10, 51);
    slider->heldSlider->displayKind = 2;  // "50 %"
    return slider;
}
} // namespace

void buildFrame (OrvaneModuleComponent& panel, int mixParameter, int outParameter, Frame frame)
{
    frame.mixLabel = caption (panel, "mix", { 272, 25, 30, 20 });
    frame.outLabel = caption (panel, "out", { 315, 25, 30, 20 });
    frame.mixSlider = column (panel, "Mix", mixParameter, { 280, 31, 16, 63 });
    frame.outSlider = column (panel, "Out", outParameter, { 323, 31, 16, 63 });
    panel.addFadeComponent (frame.mixSlider);
    panel.addFadeComponent (frame.outSlider);
}

void paintDividers (juce::Graphics& g, bool moduleEnabled, bool withEffectDivider)
{
    // Each line runs vertically from y 30.4 to 93.25 with a 2 px butt-ended stroke.
    g.setColour (juce::Colour (moduleEnabled ? dividerOnColour : dividerOffColour));
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    auto line = [&] (float x) {
        juce::Path p;
        p.startNewSubPath (x, 30.4f);
        p.lineTo (x, 93.25f);
        g.strokePath (p, stroke);
    };
    if (withEffectDivider)
        line (266.0f);
    line (308.75f);
}

void setSliderPopups (OrvaneInsertFxSlider* mixSlider, OrvaneInsertFxSlider* outSlider, bool enabled,
                      juce::Component* parent)
{
    // A null column or a column without a held slider is skipped.
    for (auto* frame : { mixSlider, outSlider })
        if (frame != nullptr && frame->heldSlider != nullptr)
        {
            frame->heldSlider->showValuePopup = enabled;
            frame->heldSlider->valuePopupParent = parent;
        }
}
} // namespace insertfx
