/*
 * Builds one envelope panel for channel k: the curve editor, a connection source, the snap label
 * and slider, and four labelled connection targets for the A, D, S and R inputs, all at fixed
 * pixel bounds. Every child but the source is registered as a fade component. Turning the module
 * on starts display-clock ticks, and each tick moves the curve editor's voice dots.
 */
#include "gui/slots/EnvelopeModule.h"

#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/EnvelopeComponent.h"

namespace
{
namespace adsr = AdsrEnvelopeParameter;
} // namespace

// The module id is one-based while k is zero-based, so channel 0 becomes envelope 1.
EnvelopeModule::EnvelopeModule (ZEKEditorInterface* e, int k)
    : OrvaneModuleComponent (e, "envelope", "envelope", ModuleId::envelope (k + 1), false), channel (k)
{
    const auto colour = juce::Colour (SlotColourTable[(size_t) ModuleColourIndex[(size_t) moduleId]]);
    // Channel 4 opens its drop-zone popups on side 1; every other channel uses side 2.
    const int side = k == 4 ? 1 : 2;
    envelopeComponent = new EnvelopeComponent (owner, parameterOf (adsr::Attack), parameterOf (adsr::Decay),
                                               parameterOf (adsr::Sustain), parameterOf (adsr::Release),
                                               parameterOf (adsr::Snap), colour, k);
    addAndMakeVisible (envelopeComponent);
    envelopeComponent->setBounds (13, 32, 302, 78);

    connectionSource = new ConnectionSource (owner, identifier, 0);
    addAndMakeVisible (connectionSource);
    connectionSource->setBounds (1, 2, 26, 26);

    snapLabel = new OrvaneLabel ("snap", "snap", juce::Justification::centred, false, 13.0f);
    addAndMakeVisible (snapLabel);
    snapLabel->setBounds (332, 33, 55, 10);

    snapSlider = new OrvaneSlider ("Snap", owner, parameterOf (adsr::Snap), false, juce::Slider::LinearVertical,
                                   colour);
    addAndMakeVisible (snapSlider);
    snapSlider->setBounds (354, 46, 10, 65);

    const char* const letters[4] = { "a", "d", "s", "r" };
    // Rows sit 22 pixels apart, with label i at y 28 + 22i and its target at y 33 + 22i. The r row
    // (i = 3) has its label at 94 and its target at 99. Targets take input numbers 1 to 4.
    for (int i = 0; i < 4; ++i)
    {
        auto* label = new OrvaneLabel (letters[i], letters[i], juce::Justification::centredLeft, false, 13.0f);
        addAndMakeVisible (label);
        label->setBounds (333, 28 + 22 * i, i == 3 ? 10 : 15, 20);
        inputLabels[(size_t) i] = label;

        auto* zone = new ConnectionTarget (owner, identifier, i + 1, 0);
        addAndMakeVisible (zone);
        zone->setBounds (321, 33 + 22 * i, 12, 12);
        zone->setPopupSide (side);
        inputTargets[(size_t) i] = zone;
    }

    addFadeComponent (envelopeComponent);
    addFadeComponent (snapLabel);
    addFadeComponent (snapSlider);
    for (int i = 0; i < 4; ++i)
    {
        addFadeComponent (inputLabels[(size_t) i]);
        addFadeComponent (inputTargets[(size_t) i]);
    }
}

EnvelopeModule::~EnvelopeModule()
{
    // Ticks stop before the children are deleted, since displayTick calls into envelopeComponent.
    stopTicking();
    deleteAllChildren();
}

void EnvelopeModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    envelopeComponent->showValuePopup = enabled;
    envelopeComponent->popupParent = parent;
    snapSlider->showValuePopup = enabled;
    snapSlider->valuePopupParent = parent;
    for (auto* zone : inputTargets)
    {
        zone->valuePopupEnabled = enabled;
        zone->valuePopupParent = parent;
    }
}

void EnvelopeModule::moduleEnabledChanged (bool on)
{
    if (on)
        startTicking (timerIntervalMs);
    else
    {
        stopTicking();
        // With no more ticks the dots would stay frozen where they were, so they are hidden.
        envelopeComponent->hideVoiceDots();
    }
}

void EnvelopeModule::displayTick()
{
    envelopeComponent->updateVoiceDots();
}
