/*
 * Builds an LFO panel and moves its play-position marker. The constructor fetches the bridged
 * synthesizer from the owner. It then lays out the wave selector, the rate and level knobs, the
 * sliders, labels, wave-mix drop zone and sync/retrig pair, and registers all of them except the
 * source for fading. moduleEnabledChanged starts or stops the display clock. Each tick reads the
 * phase the synthesizer publishes for this channel, converts it to a pixel x and hands that to the
 * mix display.
 */
#include "gui/slots/OrvaneWavetableLFO.h"

#include "engine/BusTable.h"
#include "engine/PublishedValue.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/PanelBuilding.h"

#include <cmath>

namespace
{
namespace lfo = WavetableLfoParameter;
} // namespace

// Unlike the other panels, this one asks the base for a sub-preset button (true).
OrvaneWavetableLFO::OrvaneWavetableLFO (ZEKEditorInterface* e, int k)
    : OrvaneModuleComponent (e, "lfo", "lfo", ModuleId::lfo (k + 1), true), channel (k)
{
    // Without an owner, synthesizer stays null and displayTick returns at once.
    if (owner != nullptr)
        synthesizer = owner->getBridgedSynthesizer();
    // Channel 4 puts every drop-zone pop-up on side 1; every other channel uses side 2.
    const int side = k == 4 ? 1 : 2;
    // The colour is looked up from the slot tables by engine module id, not from ZEKPalette as in
    // the oscillator panels.
    const auto colour = juce::Colour (SlotColourTable[(size_t) ModuleColourIndex[(size_t) moduleId]]);

    connectionSource = new ConnectionSource (owner, identifier, 0);
    addAndMakeVisible (connectionSource);
    connectionSource->setBounds (1, 2, 26, 26);

    waveSelector = new LFOWavetableSelector (owner, colour, k, parameterOf (lfo::WaveType1), parameterOf (lfo::WaveType2),
                                             parameterOf (lfo::WaveMix), parameterOf (lfo::Phase1),
                                             parameterOf (lfo::Phase2));
    addAndMakeVisible (waveSelector);
    waveSelector->setBounds (13, 28, 192, 70);

    rateLabel = panelbuild::addLabel (*this, "rate", { 213, 44, 56, 20 });
    // Built on both Rate1 and HostSync; HostSync is also the sync half of syncRetrigToggle.
    rateKnob = new OrvaneModKnob ("Rate", owner, parameterOf (lfo::Rate1), parameterOf (lfo::HostSync), identifier,
                                  1, 1, colour);
    addAndMakeVisible (rateKnob);
    rateKnob->placeAt (213, 61);

    levelLabel = panelbuild::addLabel (*this, "level", { 273, 44, 56, 20 });
    levelKnob = new OrvaneModKnob ("Level", owner, parameterOf (lfo::Level), identifier, 5, 3, 1, false, colour);
    addAndMakeVisible (levelKnob);
    levelKnob->placeAt (273, 61);

    // Each knob's own drop zones (numTargets of them) get the same pop-up side as the wave-mix
    // zone.
    for (auto* knob : { rateKnob, levelKnob })
        for (int i = 0; i < knob->numTargets; ++i)
            knob->targets[(size_t) i]->setPopupSide (side);

    fadeInSlider = new OrvaneSlider ("fade in", owner, parameterOf (lfo::FadeInTime), false,
                                     juce::Slider::LinearHorizontal, colour);
    addAndMakeVisible (fadeInSlider);
    fadeInSlider->setBounds (59, 102, 43, 11);
    // Range 0..1 in 0.001 steps, the same as the delay slider below.
    fadeInSlider->setRange (0.0, 1.0, 0.001);

    delaySlider = new OrvaneSlider ("delay", owner, parameterOf (lfo::DelayStartTime), false,
                                    juce::Slider::LinearHorizontal, colour);
    addAndMakeVisible (delaySlider);
    delaySlider->setBounds (161, 102, 45, 11);
    delaySlider->setRange (0.0, 1.0, 0.001);

    fadeInLabel = new OrvaneLabel ("fade in", "fade in", juce::Justification::centredLeft, false, 13.0f);
    addAndMakeVisible (fadeInLabel);
    fadeInLabel->setBounds (3, 101, 48, 12);
    delayLabel = new OrvaneLabel ("delay", "delay", juce::Justification::centredLeft, false, 13.0f);
    addAndMakeVisible (delayLabel);
    delayLabel->setBounds (115, 101, 40, 12);
    // Their texts end next to their sliders.
    fadeInLabel->setJustificationType (juce::Justification::right);
    delayLabel->setJustificationType (juce::Justification::right);

    waveMixTarget = new ConnectionTarget (owner, identifier, 6, 0);
    addAndMakeVisible (waveMixTarget);
    waveMixTarget->setBounds (104, 102, 12, 12);
    waveMixTarget->setPopupSide (side);

    syncRetrigToggle = new OrvaneDualToggleButton_V2 (owner, parameterOf (lfo::HostSync), parameterOf (lfo::Retrigg),
                                                      "sync", "retrig");
    addAndMakeVisible (syncRetrigToggle);
    syncRetrigToggle->setBounds (334, 47, 35, 34);

    // The source is left out of this list, so it stays visible when the slot fades.
    addFadeComponent (waveSelector);
    addFadeComponent (rateLabel);
    addFadeComponent (rateKnob);
    addFadeComponent (levelLabel);
    addFadeComponent (levelKnob);
    addFadeComponent (fadeInSlider);
    addFadeComponent (delaySlider);
    addFadeComponent (fadeInLabel);
    addFadeComponent (delayLabel);
    addFadeComponent (waveMixTarget);
    addFadeComponent (syncRetrigToggle);
}

OrvaneWavetableLFO::~OrvaneWavetableLFO()
{
    // Stops the clock first, because a later tick would read waveSelector's mix display after
    // deleteAllChildren has freed it.
    stopTicking();
    deleteAllChildren();
}

void OrvaneWavetableLFO::setValuePopupParent (bool enabled, juce::Component* parent)
{
    panelbuild::setValuePopup (rateKnob, enabled, parent);
    panelbuild::setValuePopup (levelKnob, enabled, parent);
    for (auto* slider : { fadeInSlider, delaySlider })
    {
        slider->showValuePopup = enabled;
        slider->valuePopupParent = parent;
    }
    waveSelector->fader->showValuePopup = enabled;
    waveSelector->fader->valuePopupParent = parent;
    waveMixTarget->valuePopupEnabled = enabled;
    waveMixTarget->valuePopupParent = parent;
}

// The slot also calls this with false when it stops showing the panel, so a hidden LFO stops
// polling.
void OrvaneWavetableLFO::moduleEnabledChanged (bool on)
{
    if (on)
        startTicking (timerIntervalMs);
    else
        stopTicking();
}

// Negative values give 0. Larger values are capped at 255, scaled by width / 255 and truncated,
// then limited to 0..width. With width 84: 127.5 → 42, 300 → 84, -3 → 0, and NaN → -1.
int OrvaneWavetableLFO::markerXFor (float published, int width) noexcept
{
    if (! std::isfinite (published))
        return -1;
    const float p = published < 0.0f ? 0.0f : juce::jmin (published, 255.0f) / 255.0f;
    return juce::jlimit (0, width, (int) ((float) width * p));
}

void OrvaneWavetableLFO::displayTick()
{
    if (synthesizer == nullptr)
        return;
    auto* display = waveSelector->mixDisplay.get();
    // Uses the laid-out display width, or mixDisplayWidth (84) before layout or when there is no
    // display.
    const int width = display != nullptr && display->getWidth() > 0 ? display->getWidth() : mixDisplayWidth;
    // channel is zero-based here and passed as channel + 1, the same as in ModuleId::lfo.
    const float phase = synthesizer->getPublishedValue (BusChannel::programLfoPhase (channel + 1), PublishedValue::programBus);
    const int x = markerXFor (phase, width);
    // A non-finite phase leaves markerX and the display untouched, so the marker holds its last
    // position.
    if (x < 0)
        return;
    // markerX is updated even when there is no display, so it always holds the latest position.
    markerX = x;
    if (display != nullptr)
        display->setMarkerX (x);
}
