/*
 * Builds a column of three or four radio buttons bound to one editor parameter. A click writes the
 * button's index scaled over 0..1 through the editor and sends the parameter's OSC name. Editor
 * notifications and refreshParameters go through select, which switches the matching button on
 * without notification, so no write echoes back. The MIDI-learn calls keep midiCC and the overlay
 * in step through the widgetlearn helpers, and alpha and enabled state are handed to every button.
 */
#include "gui/slots/ZEKWaveformSelectComponent.h"

#include "framework/ParameterInfo.h"
#include "gui/framework/ChoiceIndex.h"
#include "gui/framework/WidgetLearnOverlay.h"
#include "gui/framework/ZEKEditorInterface.h"

ZEKWaveformSelectComponent::ZEKWaveformSelectComponent (ZEKEditorInterface* editorIn, int index, bool fourButtons)
    : editor (editorIn), parameterIndex (index), numButtons (fourButtons ? 4 : 3)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    // Buttons sit at a 16-pixel pitch from y = 1 and are 15 tall, leaving a 1-pixel gap. Four
    // buttons end at 1 + 48 + 15 = 64, inside the 65-high background.
    for (int i = 0; i < numButtons; ++i)
    {
        auto* b = new ZEKWaveformSelectButton ("wave selector", i);
        addAndMakeVisible (b);
        b->setRadioGroupId (radioGroup);
        b->setClickingTogglesState (true);
        b->setBounds (1, 1 + 16 * i, 33, 15);
        // Button 0 starts on so the group shows a choice before any parameter value arrives; with
        // no notification, nothing is written.
        if (i == 0)
            b->setToggleState (true, juce::dontSendNotification);
        b->addListener (this);
        buttons.add (b);
    }
    // The listener is only registered when there is an editor, and the destructor checks the same
    // condition before removing it.
    if (editor != nullptr)
        editor->addParameterListener (parameterIndex, this);
    parameterInfo = widgetlearn::findInfo (editor, parameterIndex);
}

ZEKWaveformSelectComponent::~ZEKWaveformSelectComponent()
{
    midiLearnOverlay.reset();
    buttons.clear (true);
    if (editor != nullptr)
        editor->removeParameterListener (parameterIndex, this);
}

void ZEKWaveformSelectComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF070707));
    // The height follows the buttons: three end at 1 + 32 + 15 = 48, four at 64, plus one pixel of
    // frame.
    g.fillRoundedRectangle (0.0f, 0.0f, 35.0f, numButtons == 4 ? 65.0f : 49.0f, 3.0f);
}

void ZEKWaveformSelectComponent::buttonClicked (juce::Button* button)
{
    // The button going off reports a click too: its (current) value is written
    // again before the clicked one's.
    const int i = buttons.indexOf (static_cast<ZEKWaveformSelectButton*> (button));
    // A button that is not in this column, or a missing editor, writes nothing.
    if (i < 0 || editor == nullptr)
        return;
    // Index i of n becomes i / (n - 1): with four buttons, button 2 writes about 0.667; with
    // three, button 1 writes 0.5.
    editor->setParameter (parameterIndex, (float) i / (float) (numButtons - 1));
    widgetlearn::sendOscName (editor, parameterInfo);
}

int ZEKWaveformSelectComponent::getSelectedButton() const noexcept
{
    // The first button found on wins.
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return i;
    return -1;
}

void ZEKWaveformSelectComponent::select (float normalised)
{
    // A negative choice leaves the current selection as it is.
    const int k = choiceindex::ofChoices (normalised, numButtons);
    if (k >= 0)
        buttons[k]->setToggleState (true, juce::dontSendNotification);
}

void ZEKWaveformSelectComponent::refreshParameters()
{
    if (editor != nullptr)
        select (editor->getParameter (parameterIndex));
}

// The index and plain value are ignored because this listener is registered for one parameter
// only.
void ZEKWaveformSelectComponent::parameterChanged (int, float normalised, float)
{
    select (normalised);
}

void ZEKWaveformSelectComponent::midiLearnModeChanged (bool on)
{
    // The helper is handed the overlay, its shown flag, the editor, the parameter, the current
    // controller and the info.
    widgetlearn::setLearnMode (on, midiLearnOverlay, midiLearnShown, *this, editor, parameterIndex, midiCC, parameterInfo);
}

void ZEKWaveformSelectComponent::midiCcAssigned (int, int controller, bool repaintNow)
{
    midiCC = controller;
    widgetlearn::showController (midiLearnOverlay.get(), controller, repaintNow);
}

void ZEKWaveformSelectComponent::midiCcRemoved (int, int, bool repaintNow)
{
    // -1 stands for no controller, in midiCC and in the overlay.
    midiCC = -1;
    widgetlearn::showController (midiLearnOverlay.get(), -1, repaintNow);
}

void ZEKWaveformSelectComponent::refreshMidiCcAssignments()
{
    // The controller is read again from the editor rather than taken from midiCC.
    midiCC = widgetlearn::currentController (editor, parameterIndex);
    widgetlearn::showController (midiLearnOverlay.get(), midiCC, true);
}

void ZEKWaveformSelectComponent::setModuleAlpha (float alpha)
{
    for (auto* b : buttons)
        b->setModuleAlpha (alpha);
}

void ZEKWaveformSelectComponent::setModuleEnabled (bool enabled)
{
    for (auto* b : buttons)
        b->setModuleEnabled (enabled);
}
