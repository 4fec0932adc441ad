/*
 * Serves as a rotary control, either bound to a parameter or unbound. Bound: slider moves reach
 * the editor through sliderValueChanged. The store's change comes back in parameterChanged, which
 * moves the knob only while it is not pressed and updates the value bubble. A press creates the
 * bubble and the release deletes it. A drag opens and closes a host gesture and reports the OSC
 * name first. Learn-mode calls go to the widgetlearn helpers with the shared overlay state.
 */
#include "gui/framework/ZEKKnob.h"

#include "framework/ParameterInfo.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/WidgetLearnOverlay.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"

ZEKKnob::ZEKKnob (const juce::String& name, ZEKEditorInterface* e, int index, bool bipolar)
    : juce::Slider (name), editor (e), parameterIndex (index), isBipolar (bipolar), isBound (true)
{
    initialiseSlider();
    editor->addParameterListener (parameterIndex, this);
    parameterInfo = widgetlearn::findInfo (editor, parameterIndex);
    addListener (this);
}

ZEKKnob::ZEKKnob (const juce::String& name)
    : juce::Slider (name)
{
    initialiseSlider();
}

void ZEKKnob::initialiseSlider()
{
    // The computer keyboard plays notes; the double click is ours.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Turns off the slider's own double-click reset, so mouseDoubleClick alone decides the reset.
    setDoubleClickReturnValue (false, 0.0);
}

ZEKKnob::~ZEKKnob()
{
    // Bubble and overlay go with the knob, also when it dies while pressed.
    valuePopup.reset();
    learnButton.reset();
    // An unbound knob never registered, so there is nothing to remove.
    if (isBound)
    {
        removeListener (this);
        editor->removeParameterListener (parameterIndex, this);
    }
}

double ZEKKnob::sanitise (float normalised)
{
    return widgetvalues::unit (normalised);
}

void ZEKKnob::refreshParameters()
{
    if (isBound)
        setValue (sanitise (editor->getParameter (parameterIndex)), juce::dontSendNotification);
}

void ZEKKnob::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    if (! showValuePopup)
        return;

    // The bubble is made once per press. Later calls during the same press only update its text
    // and position.
    if (valuePopup == nullptr)
    {
        valuePopup = std::make_unique<ZEKPopupDisplayComponent> (this);
        // Placed as a child brought to front when a parent is given, otherwise as its own desktop
        // window.
        if (valuePopupParent != nullptr)
        {
            valuePopupParent->addChildComponent (*valuePopup);
            valuePopup->toFront (false);
        }
        else
        {
            valuePopup->addToDesktop (0);
        }
        // Hides the amount bubbles of the connection targets, so only this bubble shows.
        hideAmountPopups();
        valuePopup->setVisible (true);
    }

    if (isBound)
    {
        valuePopup->nameText = parameterInfo != nullptr ? parameterInfo->displayName : juce::String();
        updateValuePopup (getValueText (getValue(), editor->getParameterValue (parameterIndex)));
    }
    else
    {
        valuePopup->nameText = "Amount";
        // Passes 0 as the plain value. Display kinds 1 to 3 read only the normalised value.
        updateValuePopup (getValueText (getValue(), 0.0));
    }
    placeValuePopup();
}

void ZEKKnob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // Also when the bubble was switched off during the press.
    valuePopup.reset();
}

void ZEKKnob::sliderValueChanged (juce::Slider*)
{
    if (isBound)
        editor->setParameter (parameterIndex, (float) getValue());
}

void ZEKKnob::parameterChanged (int, float normalised, float)
{
    // While the knob is held, the echo does not move it, so the drag is not overridden.
    if (! isMouseButtonDown (false))
        setValue (sanitise (normalised), juce::dontSendNotification);

    if (valuePopup == nullptr)
        return;
    // An unbound bubble keeps its text and is only repainted.
    if (isBound)
    {
        valuePopup->nameText = parameterInfo != nullptr ? parameterInfo->displayName : juce::String();
        updateValuePopup (getValueText (getValue(), editor->getParameterValue (parameterIndex)));
        placeValuePopup();
    }
    valuePopup->repaint();
}

void ZEKKnob::showSyncedChange (float normalised, const juce::String& valueText)
{
    // No notification: an echo would round a loaded value to the slider's interval.
    if (! isMouseButtonDown (false))
        setValue (sanitise (normalised), juce::dontSendNotification);

    if (valuePopup == nullptr)
        return;
    valuePopup->nameText = parameterInfo != nullptr ? parameterInfo->displayName : juce::String();
    updateValuePopup (valueText);
    placeValuePopup();
    valuePopup->repaint();
    // Each synced change hides the target bubbles again while this bubble is shown.
    hideAmountPopups();
}

void ZEKKnob::updateValuePopup (const juce::String& valueText)
{
    // Repaints only when the text actually changes.
    if (valuePopup != nullptr && valuePopup->valueText != valueText)
    {
        valuePopup->valueText = valueText;
        valuePopup->repaint();
    }
}

void ZEKKnob::placeValuePopup()
{
    if (valuePopup != nullptr)
        valuePopup->setPosition (this, ZEKPopupDisplayComponent::distance, ZEKPopupDisplayComponent::arrowLength);
}

void ZEKKnob::hideAmountPopups()
{
    if (! isBound)
        return;
    // Without a connection manager no amount bubbles are hidden.
    if (auto* connections = editor->getConnectionManager())
        for (auto* target : connections->connectionListeners)
            target->hideAmountPopup();
}

void ZEKKnob::midiLearnModeChanged (bool on)
{
    if (isBound)
        widgetlearn::setLearnMode (on, learnButton, learnModeOn, *this, editor, parameterIndex, assignedCc, parameterInfo);
}

void ZEKKnob::midiCcAssigned (int, int cc, bool repaint)
{
    assignedCc = cc;
    widgetlearn::showController (learnButton.get(), cc, repaint);
}

void ZEKKnob::midiCcRemoved (int, int, bool repaint)
{
    assignedCc = -1;
    widgetlearn::showController (learnButton.get(), -1, repaint);
}

void ZEKKnob::refreshMidiCcAssignments()
{
    if (! isBound)
        return;
    assignedCc = widgetlearn::currentController (editor, parameterIndex);
    widgetlearn::showController (learnButton.get(), assignedCc, true);
}

void ZEKKnob::startedDragging()
{
    if (! isBound)
        return;
    // Reports the OSC address before the host gesture opens.
    widgetlearn::sendOscName (editor, parameterInfo);
    editor->beginParameterGesture (parameterIndex);
}

void ZEKKnob::stoppedDragging()
{
    if (isBound)
        editor->endParameterGesture (parameterIndex);
}

juce::String ZEKKnob::getValueText (double normalised, double plain)
{
    const double n = widgetvalues::unit (normalised);
    switch (displayKind)
    {
        case 1:
        {
            const double span = (double) semitoneMaximum - (double) semitoneMinimum;
            // With a range of -24 to 24 and n of 0.75, 48 * 0.75 = 36 gives -24 + 36 = 12
            // Semitones. The clamp keeps the int cast in range.
            const int k = semitoneMinimum + (int) widgetvalues::clamped (span * n, -1.0e6, 1.0e6);
            return juce::String (k) + " Semitones";
        }
        case 2:
            // Truncates, so 0.999 shows 99 %.
            return juce::String ((int) (n * 100.0)) + " %";
        case 3:
            // Maps to -100..100 and truncates toward zero, so n 0.25 shows -50 and n 0.2549 shows
            // -49.
            return juce::String ((int) ((n - 0.5) * 200.0));
        default:
        {
            // Unbound, or outside the store: no unit to read.
            const juce::String unit = parameterInfo != nullptr ? parameterInfo->unitLabel : juce::String();
            // The plain value is shown with two decimals, so 440 shows as "440.00" followed by the
            // unit.
            return juce::String (widgetvalues::finiteOrZero (plain), 2) + " " + unit;
        }
    }
}

void ZEKKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    // A bipolar knob resets to the centre, other knobs to 0. Bound, the reset goes to the store
    // and returns through parameterChanged. Unbound, it notifies listeners asynchronously.
    const double reset = isBipolar ? 0.5 : 0.0;
    if (isBound)
        editor->setParameter (parameterIndex, (float) reset);
    else
        setValue (reset, juce::sendNotificationAsync);
}
