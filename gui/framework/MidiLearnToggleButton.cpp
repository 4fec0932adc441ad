/*
 * Drives a MIDI-learn overlay. A click on the overlay arms it and starts a 100 ms timer whose
 * ticks move blinkAlpha and repaint. A click on its child remove button asks the MIDI processor to
 * drop the mapping. The overlay listens to itself and to that child, so both clicks arrive in
 * buttonClicked and are told apart by the sender. setCC keeps the child in step with the
 * controller number, and paintButton draws the fill, label and CC text from this state.
 */
#include "gui/framework/MidiLearnToggleButton.h"

#include "engine/MidiMessageProcessorInterface.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/MidiLearnRemoveButton.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"

namespace
{
constexpr juce::uint32 yellow = 0xFFFED114;   // palette entry 34
} // namespace

MidiLearnToggleButton::MidiLearnToggleButton (ZEKEditorInterface* editorInterface, int index, int mappedController,
                                              const juce::String& text)
    : juce::Button ("MidiLearnToggleButton"),
      editor (editorInterface),
      parameterIndex (index),
      controller (mappedController),
      label (text)
{
    // A click must not take the keyboard from the notes it plays.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Stays above the control it covers.
    setAlwaysOnTop (true);
    addListener (this);
    font = getDefaultFontManager().getMidiLearnFont();

    // No repaint yet, since the overlay is still being built.
    if (controller != -1)
        setCC (controller, false);
}

MidiLearnToggleButton::~MidiLearnToggleButton()
{
    // Stopped first so no blink tick fires while the members are torn down.
    stopTimer();
    removeListener (this);
    if (removeButton != nullptr)
        removeChildComponent (removeButton.get());
    removeButton.reset();
}

void MidiLearnToggleButton::setCC (int newController, bool repaintNow)
{
    controller = newController;

    if (controller == -1)
    {
        if (removeButton != nullptr)
        {
            removeChildComponent (removeButton.get());
            removeButton.reset();
        }
    }
    else if (removeButton == nullptr)
    {
        removeButton = std::make_unique<MidiLearnRemoveButton>();
        // The top-left corner, 7 x 7, the area its cross is drawn for.
        removeButton->setBounds (1, 1, 7, 7);
        removeButton->addListener (this);
        addAndMakeVisible (removeButton.get());
    }

    if (repaintNow)
        repaint();
}

void MidiLearnToggleButton::timerCallback()
{
    // Single precision on purpose: the sequence 0.15 ... 0.5 ... 0.15 relies on it.
    if (rising)
        blinkAlpha += blinkStep;
    else
        blinkAlpha -= blinkStep;

    if (blinkAlpha > 0.5f)
        rising = false;
    if (blinkAlpha < 0.2f)
        rising = true;

    repaint();
}

void MidiLearnToggleButton::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == removeButton.get())
    {
        if (editor != nullptr)
            if (auto* midi = editor->getMidiMessageProcessor())
                midi->removeMapping (controller, parameterIndex);
        // A running blink repaints on its own.
        if (! isTimerRunning())
            repaint();
        return;
    }

    // Ignores other senders and an already armed overlay, so a second click does not restart the
    // blink.
    if (button != this || getToggleState())
        return;

    setToggleState (true, juce::dontSendNotification);
    startTimer (blinkIntervalMs);
    if (editor != nullptr)
        editor->setMidiLearnTarget (this, parameterIndex);
}

void MidiLearnToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto area = getLocalBounds();
    // An armed overlay uses the blinking alpha; otherwise a fixed half alpha.
    const auto alpha = getToggleState() ? juce::uint8 (alphaByte (blinkAlpha)) : juce::uint8 (0x7F);
    g.setColour (juce::Colour (yellow).withAlpha (alpha));
    g.fillRoundedRectangle (area.toFloat(), 2.0f);

    g.setColour (juce::Colour (0xFF000000));
    if (label.isNotEmpty())
    {
        g.setFont (font);
        g.drawFittedText (label, area, juce::Justification (36), 2);
    }

    if (controller != -1)
    {
        g.setFont (font.withHeight (10.0f));
        g.drawFittedText ("CC" + juce::String (controller), area, juce::Justification (20), 4, 1.0f);
    }
}
