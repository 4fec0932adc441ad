#pragma once

// Small helpers the module panels share when they build and wire their
// controls: labels of the usual form, modulatable knobs placed with their
// pop-up side, and the value-bubble hand-over.

#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneModuleComponent.h"

namespace panelbuild
{
// A centred single-line caption of height 13, added to the panel and placed.
inline OrvaneLabel* addLabel (juce::Component& panel, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* label = new OrvaneLabel (text, text, juce::Justification::centred, false, 13.0f);
    panel.addAndMakeVisible (label);
    label->setBounds (bounds);
    return label;
}

// A plain-form modulatable knob on the panel's own module, placed, its drop
// zones opening their amount pop-ups on `popupSide` (0: leave them at 0).
inline OrvaneModKnob* addKnob (OrvaneModuleComponent& panel, const juce::String& name, int parameter, int input,
                               int style, int zones, bool bipolar, juce::Colour colour, juce::Point<int> at,
                               int popupSide)
{
    auto* knob = new OrvaneModKnob (name, panel.owner, parameter, panel.identifier, input, style, zones, bipolar,
                                    colour);
    panel.addAndMakeVisible (knob);
    knob->placeAt (at.x, at.y);
    if (popupSide != 0)
        for (int i = 0; i < knob->numTargets; ++i)
            knob->targets[(size_t) i]->setPopupSide (popupSide);
    return knob;
}

// The value bubble of the knob and of each of its drop zones.
inline void setValuePopup (OrvaneModKnob* knob, bool enabled, juce::Component* parent)
{
    if (knob == nullptr)
        return;
    if (knob->knob != nullptr)
    {
        knob->knob->showValuePopup = enabled;
        knob->knob->valuePopupParent = parent;
    }
    for (int i = 0; i < knob->numTargets; ++i)
        if (auto* zone = knob->targets[(size_t) i])
        {
            zone->valuePopupEnabled = enabled;
            zone->valuePopupParent = parent;
        }
}

inline juce::Colour accent() { return ZEKPalette::colour (ZEKPalette::accent); }
} // namespace panelbuild
