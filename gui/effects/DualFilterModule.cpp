/*
 * Lays out the dual filter panel at fixed pixel positions: a response display, two frequency and
 * two resonance knobs with captions, a serial/parallel routing toggle and two filter-type
 * selectors. Each control is registered with addFadeComponent. Captions are not kept in members,
 * so setValuePopupParent and setModuleEnabled reach only the knobs, display, selectors and toggle.
 * Every child is made with new and freed together by deleteAllChildren in the destructor.
 */
#include "gui/effects/DualFilterModule.h"

#include "gui/effects/ZEKFilterResponse.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "gui/framework/ZEK3DToggleButton.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/slots/PanelBuilding.h"

namespace
{
// Creates a centred 13-point label, parents it and returns it for addFadeComponent; the panel's
// destructor frees it.
OrvaneLabel* addCaption (juce::Component& panel, const juce::String& name, const juce::String& text,
                         juce::Rectangle<int> bounds)
{
    auto* label = new OrvaneLabel (name, text, juce::Justification::centred, false, 13.0f);
    panel.addAndMakeVisible (label);
    label->setBounds (bounds);
    return label;
}
} // namespace

DualFilterModule::DualFilterModule (ZEKEditorInterface* e)
    : OrvaneModuleComponent (e, "dual filter", "dual filter", engineModule, false)
{
    const auto accent = panelbuild::accent();

    responseDisplay = new ZEKFilterResponse (e, 1);
    addAndMakeVisible (responseDisplay);
    // The display spans the top of the panel, above the row of captions and knobs that starts at y
    // 128.
    responseDisplay->setBounds (13, 32, 327, 95);
    addFadeComponent (responseDisplay);

    addFadeComponent (addCaption (*this, "frequency 1", "freq 1", { 0, 128, 66, 20 }));
    // The two frequency knobs take the same settings apart from name, parameter, index and
    // position.
    filter1FrequencyKnob = panelbuild::addKnob (*this, "Frequency 1", filter1FrequencyParameter, 1, 3, 3, false, accent,
                                                { 5, 145 }, 2);
    addFadeComponent (filter1FrequencyKnob);

    addFadeComponent (addCaption (*this, "reso 1", "reso 1", { 48, 128, 66, 20 }));
    filter1ResonanceKnob = panelbuild::addKnob (*this, "Reso 1", filter1ResonanceParameter, 3, 0, 1, false, accent,
                                                { 57, 145 }, 2);
    // Only filter 1's resonance is set finer; "Reso 2" keeps the knob's 0.01.
    filter1ResonanceKnob->knob->setRange (0.0, 1.0, 0.001);
    addFadeComponent (filter1ResonanceKnob);

    // A two-state toggle bound to routingParameter, labelled "serial" and "parallel", with its
    // font set to 13 px.
    routingToggle = new ZEK3DToggleButton ("serial parallel", e, routingParameter, "serial", "parallel");
    routingToggle->font = getDefaultFontManager().getButtonFont().withHeight (13.0f);
    addAndMakeVisible (routingToggle);
    routingToggle->setBounds (107, 131, 140, 17);
    addFadeComponent (routingToggle);

    filter1TypeSelector = new ZEKFilterTypeSelectComponent (e, filter1TypeParameter, true, accent);
    addAndMakeVisible (filter1TypeSelector);
    filter1TypeSelector->setBounds (107, 147, 69, 49);
    addFadeComponent (filter1TypeSelector);

    // Filter 2's selector is drawn in filter2Colour; every other control uses the panel accent.
    filter2TypeSelector = new ZEKFilterTypeSelectComponent (e, filter2TypeParameter, true, juce::Colour (filter2Colour));
    addAndMakeVisible (filter2TypeSelector);
    filter2TypeSelector->setBounds (178, 147, 69, 49);
    addFadeComponent (filter2TypeSelector);

    addFadeComponent (addCaption (*this, "reso 2", "reso 2", { 242, 128, 66, 20 }));
    filter2ResonanceKnob = panelbuild::addKnob (*this, "Reso 2", filter2ResonanceParameter, 4, 0, 1, false, accent,
                                                { 252, 145 }, 2);
    addFadeComponent (filter2ResonanceKnob);

    addFadeComponent (addCaption (*this, "frequency 2", "freq 2", { 282, 128, 76, 20 }));
    filter2FrequencyKnob = panelbuild::addKnob (*this, "Frequency 2", filter2FrequencyParameter, 2, 3, 3, false, accent,
                                                { 292, 145 }, 2);
    addFadeComponent (filter2FrequencyKnob);
}

DualFilterModule::~DualFilterModule()
{
    // Members are raw pointers that own nothing, so every child made with new above, captions
    // included, is freed here.
    deleteAllChildren();
}

void DualFilterModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    // Only the four knobs take a value bubble; the display, selectors and toggle get none.
    for (auto* knob : { filter1FrequencyKnob, filter1ResonanceKnob, filter2FrequencyKnob, filter2ResonanceKnob })
        panelbuild::setValuePopup (knob, enabled, parent);
}

void DualFilterModule::setModuleEnabled (bool enabled)
{
    for (auto* knob : { filter1FrequencyKnob, filter1ResonanceKnob, filter2FrequencyKnob, filter2ResonanceKnob })
        knob->setModuleEnabled (enabled);
    responseDisplay->setModuleEnabled (enabled);
    filter1TypeSelector->setModuleEnabled (enabled);
    filter2TypeSelector->setModuleEnabled (enabled);
    // The qualified name calls ZEKComponent's version directly, bypassing any override in the
    // toggle's class.
    routingToggle->ZEKComponent::setModuleEnabled (enabled);
}
