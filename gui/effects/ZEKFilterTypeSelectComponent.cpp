/*
 * Creates six type buttons, places them for the chosen layout and then reorders the owned array so
 * that an array position equals the type value. A click turns its array position i into i / 5 and
 * writes it to the owner. A notification rounds the normalised value back to a position and
 * toggles that button without notification. The widgetlearn helpers handle the MIDI-learn calls
 * using the shared overlay, the flag and the stored controller. Module alpha and enabled state go
 * to every button.
 */
#include "gui/effects/ZEKFilterTypeSelectComponent.h"

#include "framework/ParameterInfo.h"
#include "gui/framework/ChoiceIndex.h"
#include "gui/framework/WidgetLearnOverlay.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"

namespace
{
constexpr int buttonCount = 6;

// Created position -> bounds: three columns of two rows, or two columns of three.
juce::Rectangle<int> boundsFor (int i, bool dualLayout)
{
    const int columns = dualLayout ? 2 : 3;
    // Buttons are 33 x 15 with a one-pixel gap. For example, i = 4 sits at (35, 17) in the single
    // layout and at (1, 33) in the dual one.
    return { 1 + 34 * (i % columns), 1 + 16 * (i / columns), 33, 15 };
}
} // namespace

ZEKFilterTypeSelectComponent::ZEKFilterTypeSelectComponent (ZEKEditorInterface* ownerIn, int index, bool dual,
                                                            juce::Colour colour)
    : owner (ownerIn), parameterIndex (index), dualLayout (dual)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    // The single layout ignores the colour argument.
    const auto accent = dual ? colour : ZEKPalette::colour (ZEKPalette::accent);
    for (int i = 0; i < buttonCount; ++i)
    {
        auto* b = new ZEKFilterTypeSelectButton (i, dual, accent);
        addAndMakeVisible (b);
        b->setClickingTogglesState (true);
        // All six buttons share one radio group, so turning one on turns the others off.
        b->setRadioGroupId (radioGroup);
        b->setBounds (boundsFor (i, dual));
        // Clicks reach buttonClicked, which looks the button up in the array.
        b->addListener (this);
        buttons.add (b);
    }
    // The array runs in value order; created positions 1..4 of the dual layout are not.
    if (dual)
    {
        // Created dual positions show types 0,3,4,1,2,5. Swapping 1 with 3 and 2 with 4 gives
        // 0,1,2,3,4,5, and each button keeps its bounds.
        buttons.swap (1, 3);
        buttons.swap (2, 4);
    }

    if (owner != nullptr)
        owner->addParameterListener (parameterIndex, this);
    // parameterInfo can be null, and the widgetlearn calls receive it as it is.
    parameterInfo = widgetlearn::findInfo (owner, parameterIndex);
}

ZEKFilterTypeSelectComponent::~ZEKFilterTypeSelectComponent()
{
    // The overlay is released first, then clear (true) deletes the buttons, and only then does the
    // listener registration end.
    midiLearnOverlay.reset();
    buttons.clear (true);
    if (owner != nullptr)
        owner->removeParameterListener (parameterIndex, this);
}

void ZEKFilterTypeSelectComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF070707));
    if (dualLayout)
        g.fillRoundedRectangle (0.0f, 0.0f, 69.0f, 49.0f, 3.0f);
    else
        g.fillRoundedRectangle (0.0f, 0.0f, 103.0f, 33.0f, 3.0f);
}

void ZEKFilterTypeSelectComponent::buttonClicked (juce::Button* button)
{
    // The index comes from the reordered array, so i is the type value, not the created position.
    const int i = buttons.indexOf (static_cast<ZEKFilterTypeSelectButton*> (button));
    if (i < 0 || owner == nullptr)
        return;
    // With six buttons, i = 3 writes 3 / 5 = 0.6.
    owner->setParameter (parameterIndex, (float) i / (float) (buttons.size() - 1));
    // The OSC name is sent after the value is written.
    widgetlearn::sendOscName (owner, parameterInfo);
}

int ZEKFilterTypeSelectComponent::getSelectedPosition() const noexcept
{
    // The result is an array position, so it equals the selected type value.
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return i;
    return -1;
}

void ZEKFilterTypeSelectComponent::select (float normalised)
{
    // For example, 0.6 gives position 3, 0.5 gives 2.5, which rounds to 2, and NaN or any
    // out-of-range value gives -1, leaving the selection as it was.
    const int p = choiceindex::ofChoices (normalised, buttons.size());
    if (p >= 0)
        buttons[p]->setToggleState (true, juce::dontSendNotification);
}

void ZEKFilterTypeSelectComponent::refreshParameters()
{
    // Reads the stored value so the selection matches it without waiting for a change.
    if (owner != nullptr)
        select (owner->getParameter (parameterIndex));
}

void ZEKFilterTypeSelectComponent::parameterChanged (int, float normalised, float)
{
    // Only one parameter is registered, so the index and plain value are not needed.
    select (normalised);
}

void ZEKFilterTypeSelectComponent::midiLearnModeChanged (bool on)
{
    // The overlay, the flag and the controller are passed by reference so the helper can update
    // them.
    widgetlearn::setLearnMode (on, midiLearnOverlay, midiLearnShown, *this, owner, parameterIndex,
                               assignedController, parameterInfo);
}

void ZEKFilterTypeSelectComponent::midiCcAssigned (int, int controller, bool repaintNow)
{
    // The controller is stored even when no overlay exists, so a later learn mode can show it.
    assignedController = controller;
    widgetlearn::showController (midiLearnOverlay.get(), controller, repaintNow);
}

void ZEKFilterTypeSelectComponent::midiCcRemoved (int, int, bool repaintNow)
{
    // -1 marks no assigned controller.
    assignedController = -1;
    widgetlearn::showController (midiLearnOverlay.get(), -1, repaintNow);
}

void ZEKFilterTypeSelectComponent::refreshMidiCcAssignments()
{
    // Asks the owner again instead of trusting the stored controller.
    assignedController = widgetlearn::currentController (owner, parameterIndex);
    widgetlearn::showController (midiLearnOverlay.get(), assignedController, true);
}

void ZEKFilterTypeSelectComponent::setModuleAlpha (float alpha)
{
    for (auto* b : buttons)
        b->setModuleAlpha (alpha);
}

void ZEKFilterTypeSelectComponent::setModuleEnabled (bool enabled)
{
    for (auto* b : buttons)
        b->setModuleEnabled (enabled);
}
