/*
 * Builds the voicing, sync and randomise page: knobs, count boxes and toggles bound to synthesizer
 * parameters, plus four randomise groups whose switches and sliders write straight into a settings
 * record. That record is the preset library's when there is one, otherwise the panel's own
 * ownSettings, and the constructor loads the controls from it without notifications. randomise
 * reads the record and asks the library to re-roll the modules of each enabled group's slots,
 * first picking new source kinds when the sources group is on. Children come from add, which keeps
 * them in children; the destructor removes listeners and children before emptying that list.
 */
#include "gui/editor/OrvaneVoiceProgramPanel.h"

#include "framework/ModuleIdentifier.h"
#include "framework/ModuleParameters.h"
#include "gui/slots/ModuleControlComponentSimple.h"
#include "gui/framework/Orvane2dToggleButton.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEK2dButton.h"
#include "gui/framework/ZEKBPMEditor.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKSliderLabel.h"
#include "gui/framework/ZEKYesNoButton.h"
#include "presets/OrvaneModuleSlotModel.h"

#include <cmath>

namespace
{
namespace synth = SynthesizerModuleParameter;
// Flat parameter indices, fixed at compile time, of the synthesizer parameters the controls below
// bind to.
constexpr int detuneIndex = getParameterIndex (ModuleId::synthesizer, synth::GlobalDetune);
constexpr int masterTuneIndex = getParameterIndex (ModuleId::synthesizer, synth::MasterTune);
constexpr int polyphonyIndex = getParameterIndex (ModuleId::synthesizer, synth::VoicePolyphony);
constexpr int unisonIndex = getParameterIndex (ModuleId::synthesizer, synth::NumUnisonVoices);
constexpr int legatoIndex = getParameterIndex (ModuleId::synthesizer, synth::MonoModeLegato);
constexpr int hostTempoIndex = getParameterIndex (ModuleId::synthesizer, synth::ExternHostSync);
constexpr int timelineIndex = getParameterIndex (ModuleId::synthesizer, synth::TimelineSync);
constexpr int presetTempoIndex = getParameterIndex (ModuleId::synthesizer, synth::PresetBpm);

// Captions of the four randomise groups, in the order used by groupSlots and the settings arrays.
const char* const groupNames[4] = { "sources", "modifiers", "modulations", "master effects" };
} // namespace

// Constructs a T from the arguments, keeps it in children and shows it, returning the pointer for
// further setup.
template <typename T, typename... Args>
T* OrvaneVoiceProgramPanel::add (Args&&... args)
{
    auto* c = new T (std::forward<Args> (args)...);
    children.add (c);
    addAndMakeVisible (c);
    return c;
}

// Slot numbers per group; group 2 (modulations) gives slots 11 to 15. A group outside 0 to 3 gets
// the empty array, so a loop over it does nothing. Both are function-local statics, so the
// returned reference stays valid.
const juce::Array<int>& OrvaneVoiceProgramPanel::groupSlots (int group)
{
    static const juce::Array<int> slots[4] = { { 1, 2, 3, 4, 5, 6 }, { 7, 8, 9, 10, 20 }, { 11, 12, 13, 14, 15 }, { 17, 18, 19 } };
    static const juce::Array<int> none;
    return group >= 0 && group < 4 ? slots[group] : none;
}

OrvaneVoiceProgramPanel::OrvaneVoiceProgramPanel (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    auto* library = editor != nullptr ? editor->getPresetLibrary() : nullptr;
    // Without an editor or library the switches and sliders still work, writing into ownSettings,
    // but randomise returns early and never reads it.
    settings = library != nullptr ? library->getRandomiseSettings() : &ownSettings;

    const auto accent = ZEKPalette::colour (ZEKPalette::accent);

    // Makes a dim-coloured label at the given bounds and returns it so a caller can recolour it,
    // as the range scale does.
    auto caption = [this] (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                           juce::Justification j) {
        auto* l = add<OrvaneLabel> (name, text, j, false, 13.0f);
        l->setBounds (bounds);
        l->setCustomColour (ZEKPalette::colour (ZEKPalette::dimText), true);
        return l;
    };
    const auto centred = juce::Justification::centred;
    const auto centredLeft = juce::Justification::centredLeft;

    {
        auto* header = add<ModuleControlComponentSimple> ("Name", editor, false);
        header->setTitle ("voicing", true);
        header->setPosition (9, 2);
    }
    caption ("global detune", "global detune", { 0, 40, 93, 15 }, centred);
    caption ("master tune", "master tune", { 85, 40, 93, 15 }, centred);

    detuneKnob = add<OrvaneKnob> ("Global Detune", editor, detuneIndex, 3, false, accent);
    detuneKnob->placeAt (27, 56);
    detuneKnob->setRange (0.0, 1.0, 0.01);
    masterTuneKnob = add<OrvaneKnob> ("", editor, masterTuneIndex, 3, true, accent);
    masterTuneKnob->placeAt (112, 56);
    masterTuneKnob->setRange (0.0, 1.0, 0.001);

    // Each box runs from 1 to maxVoices in whole steps and starts with its limit at maxVoices;
    // limitIndex is passed through, -1 for polyphony and polyphony's index for unison.
    auto countBox = [this] (const char* name, int index, int limitIndex, juce::Rectangle<int> bounds) {
        auto* box = add<ZEKSliderLabel> (name, editor, index, limitIndex);
        box->rangeMinimum = 1.0f;
        box->rangeMaximum = (float) maxVoices;
        box->interval = 1.0f;
        box->limit = (float) maxVoices;
        box->font = getDefaultFontManager().getLabelFont().withHeight (11.0f);
        box->justification = juce::Justification::centred;
        box->setBounds (bounds);
        box->addListener (this);
        return box;
    };

    caption ("numvoice", "polyphony", { 12, 112, 200, 15 }, centredLeft);
    polyphony = countBox ("numvoice", polyphonyIndex, -1, { 127, 112, 35, 17 });
    // Polyphony notifies so sliderLabelValueChanged can lower unison's limit; unison does not,
    // since nothing here reacts to it.
    polyphony->setNotifyListeners (true);

    caption ("unison", "unison", { 12, 136, 200, 15 }, centredLeft);
    unison = countBox ("numunsion", unisonIndex, polyphonyIndex, { 127, 136, 35, 17 });
    unison->setNotifyListeners (false);

    caption ("legato", "legato", { 12, 160, 200, 15 }, centredLeft);
    auto* legato = add<Orvane2dToggleButton> ("On", editor, legatoIndex, "off", "on");
    legato->setBounds (127, 160, 35, 17);
    legato->textHeight = 10.0f;

    {
        auto* header = add<ModuleControlComponentSimple> ("Name", editor, false);
        header->setTitle ("sync", true);
        header->setPosition (184, 2);
    }
    caption ("host bpm sync", "host bpm sync", { 188, 40, 160, 15 }, centredLeft);
    auto* hostTempo = add<Orvane2dToggleButton> ("On", editor, hostTempoIndex, "off", "on");
    hostTempo->setBounds (303, 40, 35, 17);
    hostTempo->textHeight = 11.0f;

    caption ("host timeline sync", "host timeline sync", { 188, 64, 120, 15 }, centredLeft);
    auto* timeline = add<Orvane2dToggleButton> ("On", editor, timelineIndex, "off", "on");
    timeline->setBounds (303, 64, 35, 17);
    timeline->textHeight = 11.0f;

    caption ("preset bpm", "preset bpm", { 188, 88, 120, 15 }, centredLeft);
    auto* tempo = add<ZEKBPMEditor> (editor, presetTempoIndex);
    tempo->setBounds (304, 88, 33, 17);
    tempo->font = getDefaultFontManager().getLabelFont().withHeight (11.0f);

    resetSizeButton = add<ZEK2dButton> ("reset interface size");
    resetSizeButton->setButtonText ("reset interface size");
    resetSizeButton->setBounds (200, 150, 140, 20);
    resetSizeButton->addListener (this);

    randomiseButton = add<ZEK2dButton> ("randomize");
    randomiseButton->setButtonText ("randomize");
    randomiseButton->setBounds (661, 7, 90, 20);
    randomiseButton->addListener (this);

    for (int g = 0; g < numGroups; ++g)
    {
        // Group columns start 175 px apart: group 3 (master effects) starts at x 889, its switches
        // at 1005.
        const int x = 364 + 175 * g;
        caption (groupNames[g], groupNames[g], { x, 40, 117, 15 }, centredLeft);

        groupSwitches[g] = add<ZEKYesNoButton> ("On");
        groupSwitches[g]->setBounds (x + 116, 40, 35, 17);
        groupSwitches[g]->addListener (this);

        // Only the sources group offers to preserve tune; the others preserve levels, and the
        // caption and switch name follow that.
        const bool tune = g == 0;
        caption (tune ? "preserve tune" : "preserve levels", tune ? "preserve tune" : "preserve levels",
                 { x, 64, 135, 15 }, centredLeft);
        preserveSwitches[g] = add<ZEKYesNoButton> (tune ? "Tune" : "Level");
        preserveSwitches[g]->setBounds (x + 116, 64, 35, 17);
        preserveSwitches[g]->addListener (this);

        caption ("range", "range", { x, 88, 135, 15 }, centredLeft);

        amountSliders[g] = add<OrvaneSlider> ("amount", accent);
        amountSliders[g]->setBounds (x + 2, 112, 146, 11);
        amountSliders[g]->setRange (0.0, 1.0, 0.01);
        amountSliders[g]->addListener (this);

        auto* scale = caption ("0%      100%", "0%                            100%", { x, 136, 151, 15 }, centredLeft);
        scale->setCustomColour (juce::Colour (0xFF9D9D9D), true);
    }

    // Loaded only after every control exists, with dontSendNotification so loading does not write
    // back into settings through buttonClicked or sliderValueChanged.
    for (int g = 0; g < numGroups; ++g)
    {
        preserveSwitches[g]->setToggleState (settings->preserve[g], juce::dontSendNotification);
        amountSliders[g]->setValue (settings->amount[g], juce::dontSendNotification);
        groupSwitches[g]->setToggleState (settings->groupOn[g], juce::dontSendNotification);
    }
}

// Listeners come off first; children leave the component tree before the owning list is emptied
// from its end.
OrvaneVoiceProgramPanel::~OrvaneVoiceProgramPanel()
{
    for (int g = 0; g < numGroups; ++g)
    {
        groupSwitches[g]->removeListener (this);
        preserveSwitches[g]->removeListener (this);
        amountSliders[g]->removeListener (this);
    }
    randomiseButton->removeListener (this);
    resetSizeButton->removeListener (this);

    removeAllChildren();
    for (int i = children.size(); --i >= 0;)
        children.remove (i);
}

void OrvaneVoiceProgramPanel::setValuePopupParent (bool show, juce::Component* parent)
{
    // Only the two knobs get value pop-ups; the other controls are left as they are.
    for (auto* knob : { detuneKnob, masterTuneKnob })
    {
        knob->showValuePopup = show;
        knob->valuePopupParent = parent;
    }
}

void OrvaneVoiceProgramPanel::buttonClicked (juce::Button* button)
{
    if (button == resetSizeButton)
    {
        if (editor != nullptr)
            editor->setInterfaceZoomFactor (1.0f);
        return;
    }
    if (button == randomiseButton)
    {
        randomise();
        return;
    }
    // A group or preserve switch copies its toggle state into the matching settings entry; a
    // button that matches none is ignored.
    for (int g = 0; g < numGroups; ++g)
    {
        if (button == groupSwitches[g])
            settings->groupOn[g] = button->getToggleState();
        else if (button == preserveSwitches[g])
            settings->preserve[g] = button->getToggleState();
    }
}

void OrvaneVoiceProgramPanel::sliderValueChanged (juce::Slider* slider)
{
    for (int g = 0; g < numGroups; ++g)
        if (slider == amountSliders[g])
            settings->amount[g] = (float) slider->getValue();
}

void OrvaneVoiceProgramPanel::sliderLabelValueChanged (ZEKSliderLabel* label)
{
    if (label != polyphony)
        return;

    // The unison display writes its own parameter when its value drops.
    const int n = (int) std::trunc (polyphony->displayedValue);
    unison->setLimit ((float) n);
}

void OrvaneVoiceProgramPanel::randomise()
{
    auto* library = editor != nullptr ? editor->getPresetLibrary() : nullptr;
    if (library == nullptr)
        return;

    // Every module call receives all four preserve flags, not only its own group's, while the
    // amount is per group: a modifier module re-rolled with "preserve tune" on in sources gets
    // that flag as true.
    const bool preserve[4] = { settings->preserve[0], settings->preserve[1], settings->preserve[2], settings->preserve[3] };

    auto randomiseSlots = [&] (int group) {
        for (int slot : groupSlots (group))
        {
            auto* model = library->getSlotModel (slot);
            // Slots with no valid current alternative, or whose alternative has no module, are
            // skipped.
            if (model == nullptr || ! model->isValidAlternative (model->currentAlternative))
                continue;
            auto* module = model->alternatives[model->currentAlternative]->module;
            if (module == nullptr)
                continue;
            library->randomiseModule (module->moduleId, preserve[0], preserve[1], preserve[2], preserve[3],
                                      settings->amount[group]);
        }
    };

    // Only slots 1 to 4 get a random kind, an index in 0 to alternatives.size() - 1; slots 5 and 6
    // of the group keep theirs. The kinds are set before randomiseSlots (0) reads each slot's
    // current alternative.
    if (settings->groupOn[0])
    {
        // Every source slot is set, also to its present kind: the slot
        // widgets hear all four either way.
        auto& random = library->getRandomSource();
        for (int slot = 1; slot <= 4; ++slot)
            if (auto* model = library->getSlotModel (slot); model != nullptr && model->alternatives.size() > 0)
                library->setSlotKind (slot, random.nextInt (model->alternatives.size()));
        randomiseSlots (0);
    }

    // The other groups follow sources in group order, each only when switched on.
    for (int g = 1; g < numGroups; ++g)
        if (settings->groupOn[g])
            randomiseSlots (g);
}

void OrvaneVoiceProgramPanel::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::panelBackground));
    // The background's width is fixed at 1054.5 whatever the component's width.
    g.fillRoundedRectangle (0.0f, 0.0f, 1054.5f, (float) h, 10.0f);

    g.setColour (juce::Colours::black);
    // The guards keep the line heights h - 10 and h - 40 positive; the three lines below fall
    // between the randomise group columns.
    if (h > 10)
    {
        g.fillRect (179, 5, 1, h - 10);
        g.fillRect (355, 5, 1, h - 10);
    }
    if (h > 40)
        for (int x : { 527, 703, 878 })
            g.fillRect (x, 35, 1, h - 40);
    // A rule across the sync column at y 114, under the preset bpm row (ending at 105) and above
    // the reset button at 150.
    g.fillRect (juce::Rectangle<float> (185.25f, 114.0f, 342.0f - 185.25f, 1.0f));
}
