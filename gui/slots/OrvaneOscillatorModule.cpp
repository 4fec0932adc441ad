/*
 * Builds the three panels an oscillator slot holds, and the slot itself. Helpers in the anonymous
 * namespace add the slot-dependent toggles, set the coarse and fine knob modes and place the
 * connection source, so the three constructors differ only in their own controls. Each panel
 * registers its widgets for fading in a fixed order. Only the analog panel listens to a parameter,
 * its wave type, and it re-applies the pulse-width rule on each change and on selection. The index
 * k (0..3) picks both the engine module number k + 1 and the slot colour.
 */
#include "gui/slots/OrvaneOscillatorModule.h"

#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/PanelBuilding.h"
#include "gui/slots/WaveformComponent.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"

#include <cmath>

namespace
{
namespace analog = AnalogOscillatorParameter;
namespace wavetable = WavetableOscillatorParameter;
namespace vps = VPSOscillatorParameter;

// addToggles sets exactly one of these two pointers, depending on the oscillator index; the other
// stays null.
struct Toggles
{
    OrvaneDualToggleButton_V2* dual = nullptr;
    OrvaneToggleButton_V2* single = nullptr;
};

// OSC1 and OSC3 get "sync" above "lfo"; OSC2 and OSC4 only "lfo".
Toggles addToggles (OrvaneModuleComponent& panel, int k, int syncParameter, int subParameter)
{
    // The callers copy both pointers into their members, so a panel always has one null and one
    // non-null toggle member.
    Toggles t;
    if (k == 0 || k == 2)
    {
        t.dual = new OrvaneDualToggleButton_V2 (panel.owner, syncParameter, subParameter, "sync", "lfo");
        panel.addAndMakeVisible (t.dual);
        t.dual->setBounds (273, 29, 35, 65);
        panel.addFadeComponent (t.dual);
    }
    else
    {
        t.single = new OrvaneToggleButton_V2 ("lfo", panel.owner, subParameter);
        t.single->style = 0;
        t.single->font = t.single->font.withHeight (11.0f);
        panel.addAndMakeVisible (t.single);
        t.single->setBounds (274, 29, 35, 17);
        panel.addFadeComponent (t.single);
    }
    return t;
}

// Gives the inner knob display kind 1 and a semitone span of -24..24. The coarse knobs of all
// three panels share this setup.
void setSemitones (OrvaneModKnob* knob)
{
    knob->knob->displayKind = 1;
    knob->knob->semitoneMinimum = -24;
    knob->knob->semitoneMaximum = 24;
}

// Gives a 0..1 range in 0.001 steps (1001 positions) and display kind 3. The fine knobs of all
// three panels share this setup.
void setFine (OrvaneModKnob* knob)
{
    knob->knob->setRange (0.0, 1.0, 0.001);
    knob->knob->displayKind = 3;
}

// Every oscillator panel puts its source dot at the same 26×26 spot. No caller adds it to the fade
// list, so the source stays fully visible when the slot fades.
ConnectionSource* addSource (OrvaneModuleComponent& panel)
{
    auto* source = new ConnectionSource (panel.owner, panel.identifier, 0);
    panel.addAndMakeVisible (source);
    source->setBounds (1, 2, 26, 26);
    return source;
}
} // namespace

AnalogOscillatorModule::AnalogOscillatorModule (ZEKEditorInterface* e, int k)
    : OrvaneModuleComponent (e, "analog", "analog oscillator", ModuleId::analogOscillator (k + 1), false)
{
    // Read first because applyWidthRule, the selector and the listener registration below all key
    // on this index.
    waveTypeParameter = parameterOf (analog::WaveType);
    // Every knob is bipolar, in the oscillator slot's colour.
    const auto colour = ZEKPalette::colour (ZEKPalette::slotOsc1 + k);

    widthLabel = panelbuild::addLabel (*this, "width", { 77, 25, 46, 20 });
    widthKnob = panelbuild::addKnob (*this, "Width", parameterOf (analog::PulseWidth), 2, 0, 1, true, colour,
                                     { 77, 42 }, 2);
    widthKnob->knob->displayKind = 2;
    coarseLabel = panelbuild::addLabel (*this, "coarse", { 133, 25, 56, 20 });
    coarseKnob = panelbuild::addKnob (*this, "Coarse", parameterOf (analog::CoarseTune), 0, 3, 3, true, colour,
                                      { 133, 42 }, 2);
    setSemitones (coarseKnob);
    fineLabel = panelbuild::addLabel (*this, "fine", { 198, 25, 46, 20 });
    fineKnob = panelbuild::addKnob (*this, "Fine", parameterOf (analog::FineTune), 1, 0, 1, true, colour,
                                    { 198, 42 }, 2);
    setFine (fineKnob);
    connectionSource = addSource (*this);

    waveShapeSelector = new ZEKWaveformSelectComponent (owner, waveTypeParameter, true);
    addAndMakeVisible (waveShapeSelector);
    waveShapeSelector->setBounds (12, 29, 35, 65);

    auto t = addToggles (*this, k, parameterOf (analog::SyncOn), parameterOf (analog::SubOn));
    syncLfoToggle = t.dual;
    lfoToggle = t.single;
    // The toggle fades first, then the selector.
    addFadeComponent (waveShapeSelector);

    // Knobs before labels; this sets their order in fadeComponents, after the toggle and the
    // selector.
    for (ZEKComponent* c : std::initializer_list<ZEKComponent*> { widthKnob, coarseKnob, fineKnob, widthLabel,
                                                                  coarseLabel, fineLabel })
        addFadeComponent (c);

    // Registered only after widthLabel and widthKnob exist, because parameterChanged dereferences
    // both.
    if (owner != nullptr)
        owner->addParameterListener (waveTypeParameter, this);
}

// Unregisters before deleting children, so no parameterChanged call can reach the freed width
// controls.
AnalogOscillatorModule::~AnalogOscillatorModule()
{
    if (owner != nullptr)
        owner->removeParameterListener (waveTypeParameter, this);
    deleteAllChildren();
}

// Unclamped: 0.16 → 0.48 → 0, 0.5 → 1.5 → 2 (the tie goes to even), 1.0 → 3, and 1.2 would give 4.
int AnalogOscillatorModule::waveIndexOf (float normalised) noexcept
{
    return (int) std::nearbyint (normalised * 3.0f);
}

// Has three outcomes. A non-pulse shape (index 0 or 1, or a non-finite value) sets alpha to 0,
// dims the controls and locks them. A pulse shape on a disabled module sets alpha to 0 and dims
// the controls but leaves them unlocked. A pulse shape on an enabled module shows them at alpha 1.
// For example, 0.3 → 0.9 → 1 is inactive, and 0.7 → 2.1 → 2 is active.
void AnalogOscillatorModule::applyWidthRule (float v)
{
    widthLabel->setLocked (false);
    widthKnob->setLocked (false);
    // isfinite keeps NaN and infinity away from the int conversion in waveIndexOf.
    const bool active = std::isfinite (v) && waveIndexOf (v) >= 2;
    const bool lit = active && moduleEnabled;
    const float alpha = lit ? 1.0f : 0.0f;
    widthLabel->setModuleAlpha (alpha);
    widthKnob->setModuleAlpha (alpha);
    widthLabel->setModuleEnabled (lit);
    widthKnob->setModuleEnabled (lit);
    widthKnob->knob->dimmed = ! lit;
    if (! active)
    {
        widthLabel->setLocked (true);
        widthKnob->setLocked (true);
    }
    widthLabel->repaint();
    widthKnob->repaint();
}

// The flag is ignored: selecting or deselecting both re-apply the width rule, which also picks up
// the current moduleEnabled.
void AnalogOscillatorModule::moduleSelected (bool)
{
    refreshParameters();
}

void AnalogOscillatorModule::refreshParameters()
{
    // With no owner there is no value to read, so the width controls keep their current state.
    if (owner != nullptr)
        applyWidthRule (owner->getParameter (waveTypeParameter));
}

void AnalogOscillatorModule::parameterChanged (int index, float normalised, float)
{
    // The value arrives normalised, which is the form waveIndexOf expects.
    if (index == waveTypeParameter)
        applyWidthRule (normalised);
}

// Only the three knobs take value pop-ups; the selector and the toggles get none.
void AnalogOscillatorModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    panelbuild::setValuePopup (widthKnob, enabled, parent);
    panelbuild::setValuePopup (coarseKnob, enabled, parent);
    panelbuild::setValuePopup (fineKnob, enabled, parent);
}

WavetableOscillatorModule::WavetableOscillatorModule (ZEKEditorInterface* e, int k)
    : OrvaneModuleComponent (e, "wavetable", "wavetable oscillator", ModuleId::wavetableOscillator (k + 1), false)
{
    // Every knob is bipolar, in the oscillator slot's colour.
    const auto colour = ZEKPalette::colour (ZEKPalette::slotOsc1 + k);

    // The display takes both table indices and the table fader, in place of the analog panel's
    // wave-shape selector.
    waveform = new WaveformComponent (owner, k, colour, parameterOf (wavetable::WaveTableIndex1),
                                      parameterOf (wavetable::WaveTableIndex2), parameterOf (wavetable::TableFader));
    addAndMakeVisible (waveform);
    waveform->setBounds (8, 27, 114, 70);

    coarseLabel = panelbuild::addLabel (*this, "coarse", { 133, 25, 56, 20 });
    coarseKnob = panelbuild::addKnob (*this, "Coarse", parameterOf (wavetable::CoarseTune), 0, 3, 3, true, colour,
                                      { 133, 42 }, 2);
    setSemitones (coarseKnob);
    fineLabel = panelbuild::addLabel (*this, "fine", { 198, 25, 46, 20 });
    // Only OSC1's fine zone opens centred; the others stay level with the handle.
    fineKnob = panelbuild::addKnob (*this, "fine", parameterOf (wavetable::FineTune), 1, 0, 1, true, colour,
                                    { 198, 42 }, k == 0 ? 2 : 0);
    setFine (fineKnob);

    auto t = addToggles (*this, k, parameterOf (wavetable::SyncOn), parameterOf (wavetable::SubOn));
    syncLfoToggle = t.dual;
    lfoToggle = t.single;
    // Fade order here: toggle, display, knobs, labels, then the three drop zones.
    addFadeComponent (waveform);

    // Three drop zones at x 110, where y = 30 + 26·slot gives 30, 56 and 82. They are kept in
    // faderTargets so that setValuePopupParent can reach them.
    for (int slot = 0; slot < 3; ++slot)
    {
        auto* zone = new ConnectionTarget (owner, identifier, 4, slot);
        addAndMakeVisible (zone);
        zone->setPopupSide (2);
        zone->setBounds (110, 30 + 26 * slot, 12, 12);
        faderTargets[(size_t) slot] = zone;
    }
    connectionSource = addSource (*this);

    addFadeComponent (coarseKnob);
    addFadeComponent (fineKnob);
    addFadeComponent (coarseLabel);
    addFadeComponent (fineLabel);
    for (auto* zone : faderTargets)
        addFadeComponent (zone);
}

// This also frees the drop zones held in faderTargets.
WavetableOscillatorModule::~WavetableOscillatorModule()
{
    deleteAllChildren();
}

// The waveform's fader and the drop zones take the flag and the parent as plain fields, not
// through panelbuild.
void WavetableOscillatorModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    panelbuild::setValuePopup (coarseKnob, enabled, parent);
    panelbuild::setValuePopup (fineKnob, enabled, parent);
    waveform->fader->showValuePopup = enabled;
    waveform->fader->valuePopupParent = parent;
    for (auto* zone : faderTargets)
    {
        zone->valuePopupEnabled = enabled;
        zone->valuePopupParent = parent;
    }
}

VPSOscillatorModule::VPSOscillatorModule (ZEKEditorInterface* e, int k)
    : OrvaneModuleComponent (e, "vps", "vps oscillator", ModuleId::vpsOscillator (k + 1), false)
{
    // Every knob is bipolar, in the oscillator slot's colour.
    const auto colour = ZEKPalette::colour (ZEKPalette::slotOsc1 + k);
    horizontalLabel = panelbuild::addLabel (*this, "horizontal", { 14, 25, 60, 20 });
    horizontalKnob = panelbuild::addKnob (*this, "Horizontal", parameterOf (vps::Horizontal), 3, 0, 1, true, colour,
                                          { 19, 42 }, 2);
    // Horizontal and vertical use display kind 2, like the analog width knob.
    horizontalKnob->knob->displayKind = 2;
    verticalLabel = panelbuild::addLabel (*this, "vertical", { 75, 25, 50, 20 });
    verticalKnob = panelbuild::addKnob (*this, "Vertical", parameterOf (vps::Vertical), 4, 0, 1, true, colour,
                                        { 77, 42 }, 2);
    verticalKnob->knob->displayKind = 2;
    coarseLabel = panelbuild::addLabel (*this, "coarse", { 133, 25, 56, 20 });
    coarseKnob = panelbuild::addKnob (*this, "Coarse", parameterOf (vps::CoarseTune), 0, 3, 3, true, colour,
                                      { 133, 42 }, 2);
    setSemitones (coarseKnob);
    fineLabel = panelbuild::addLabel (*this, "fine", { 198, 25, 46, 20 });
    fineKnob = panelbuild::addKnob (*this, "fine", parameterOf (vps::FineTune), 1, 0, 1, true, colour, { 198, 42 }, 2);
    setFine (fineKnob);
    connectionSource = addSource (*this);

    for (ZEKComponent* c : std::initializer_list<ZEKComponent*> { horizontalKnob, verticalKnob, coarseKnob, fineKnob,
                                                                  horizontalLabel, verticalLabel, coarseLabel, fineLabel })
        addFadeComponent (c);
}

VPSOscillatorModule::~VPSOscillatorModule()
{
    deleteAllChildren();
}

// refreshParameters is empty for this panel, so selection changes nothing here.
void VPSOscillatorModule::moduleSelected (bool)
{
    refreshParameters();
}

void VPSOscillatorModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    for (auto* knob : { horizontalKnob, verticalKnob, coarseKnob, fineKnob })
        panelbuild::setValuePopup (knob, enabled, parent);
}

OrvaneOscillatorModule::OrvaneOscillatorModule (ZEKEditorInterface* e, ViewPortListener* listener, int k, int id)
    : ModuleSlot (e, listener, id, true, false)
{
    // jassert only checks in debug builds; in release builds an out-of-range k still reaches the
    // colour and module numbers.
    jassert (k >= 0 && k <= 3);
    addModule (new AnalogOscillatorModule (e, k));
    addModule (new WavetableOscillatorModule (e, k));
    addModule (new VPSOscillatorModule (e, k));
}

OrvaneOscillatorModule::~OrvaneOscillatorModule() = default;
