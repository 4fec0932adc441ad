/*
 * Builds the shared "mix" and "out" columns of a master-effect panel and maps a module id back to
 * its effect set. The constructor gives each column a caption, a vertical level slider and one
 * drop zone at fixed x positions, adding each to the fade list in that order. The destructor
 * deletes them with the rest of the children. setOfModule inverts the per-set id arithmetic, and
 * handValuePopupToControls pushes one popup flag and parent onto each direct child of a known
 * control kind.
 */
#include "gui/effects/OrvaneMasterFxModule.h"

#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneMasterFxSlider.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/PanelBuilding.h"

namespace
{
OrvaneLabel* columnCaption (juce::Component& panel, const juce::String& text, int x)
{
    auto* label = new OrvaneLabel (text, text, juce::Justification::left, false, 13.0f);
    panel.addAndMakeVisible (label);
    label->setBounds (x, 29, 30, 15);
    return label;
}

OrvaneMasterFxSlider* columnSlider (juce::Component& panel, const juce::String& name, ZEKEditorInterface* owner,
                                    int parameter, int x)
{
    auto* slider = new OrvaneMasterFxSlider (name, owner, parameter);
    panel.addAndMakeVisible (slider);
    slider->setBounds (x, 35, 20, 172);
    // The held slider's bounds are relative to the 20 by 172 column, leaving 6 pixels on its left
    // and 13 above.
    slider->heldSlider->setBounds (6, 13, 10, 130);
    slider->heldSlider->displayKind = 2;
    return slider;
}

ConnectionTarget* columnZone (OrvaneModuleComponent& panel, int input, int x)
{
    auto* zone = new ConnectionTarget (panel.owner, panel.identifier, input, 0);
    panel.addAndMakeVisible (zone);
    zone->setBounds (x, 184, 12, 12);
    return zone;
}
} // namespace

OrvaneMasterFxModule::OrvaneMasterFxModule (ZEKEditorInterface* e, int id, const juce::String& displayName,
                                            int mixParameter, int outParameter, int mixInput, int outInput)
    : OrvaneModuleComponent (e, displayName, displayName, id, true)
{
    mixLabel = columnCaption (*this, "mix", 275);
    addFadeComponent (mixLabel);
    outLabel = columnCaption (*this, "out", 319);
    addFadeComponent (outLabel);

    mixSlider = columnSlider (*this, "Mix", owner, mixParameter, 275);
    addFadeComponent (mixSlider);
    outSlider = columnSlider (*this, "Out", owner, outParameter, 319);
    addFadeComponent (outSlider);

    mixTarget = columnZone (*this, mixInput, 281);
    addFadeComponent (mixTarget);
    mixTarget->setPopupSide (1);
    outTarget = columnZone (*this, outInput, 325);
    addFadeComponent (outTarget);
    outTarget->setPopupSide (1);
}

OrvaneMasterFxModule::~OrvaneMasterFxModule()
{
    deleteAllChildren();
}

// Ids before the first module of set 1 give -1; otherwise the quotient by modulesPerSet is the set
// and the remainder the place within it. With nine effects per set, a remainder of 9 or more falls
// on a set's non-effect modules and also gives -1, as does any quotient above 2.
int OrvaneMasterFxModule::setOfModule (int id) noexcept
{
    const int offset = id - firstModuleOfSet1;
    if (offset < 0)
        return -1;
    const int set = offset / modulesPerSet;
    if (set > 2 || offset % modulesPerSet >= effectsPerSet)
        return -1;
    return set;
}

void OrvaneMasterFxModule::handValuePopupToControls (bool enabled, juce::Component* parent)
{
    // The first matching cast wins, so the branch order decides how a child that matches several
    // types is handled; children of other kinds, and controls nested deeper than one level, are
    // left alone.
    for (auto* child : getChildren())
    {
        if (auto* column = dynamic_cast<OrvaneMasterFxSlider*> (child))
        {
            column->heldSlider->showValuePopup = enabled;
            column->heldSlider->valuePopupParent = parent;
        }
        else if (auto* modKnob = dynamic_cast<OrvaneModKnob*> (child))
        {
            panelbuild::setValuePopup (modKnob, enabled, parent);
        }
        else if (auto* knob = dynamic_cast<ZEKKnob*> (child))
        {
            knob->showValuePopup = enabled;
            knob->valuePopupParent = parent;
        }
        else if (auto* zone = dynamic_cast<ConnectionTarget*> (child))
        {
            zone->valuePopupEnabled = enabled;
            zone->valuePopupParent = parent;
        }
    }
}
