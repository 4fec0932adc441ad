/*
 * Binds a juce toggle button to one editor parameter. Each constructor registers the button as a
 * parameter listener and as its own click listener, then shows the parameter's current value
 * without sending a notification. A click writes 1.0 or 0.0 through the editor. A change reported
 * by the editor only sets the shown state and, when both texts are given, the off or on text.
 * MIDI-learn calls go to widgetlearn helpers, which work on the overlay, shown flag and controller
 * number kept here. The destructor unregisters both listeners.
 */
#include "gui/framework/ZEKToggleButton.h"

#include "gui/framework/WidgetLearnOverlay.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

ZEKToggleButton::ZEKToggleButton (const juce::String& name, ZEKEditorInterface* e, int index)
    : juce::ToggleButton (name), editor (e), parameterIndex (index)
{
    initialise();
    // An exact test: a stored 0.5 shows off here, while parameterChanged would show it on because
    // it tests for anything above zero.
    setToggleState (editor->getParameter (parameterIndex) == 1.0f, juce::dontSendNotification);
}

ZEKToggleButton::ZEKToggleButton (const juce::String& name, ZEKEditorInterface* e, int index,
                                  const juce::String& offText, const juce::String& onText)
    : juce::ToggleButton (name), editor (e), parameterIndex (index), hasTexts (true)
{
    // The texts must be filled before showState runs, because showState indexes them by state.
    texts.add (offText);
    texts.add (onText);
    initialise();
    showState (editor->getParameter (parameterIndex) > 0.0f);
}

void ZEKToggleButton::initialise()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Paired with the removal in the destructor, so the editor never calls a destroyed button.
    editor->addParameterListener (parameterIndex, this);
    addListener (this);
    font = getDefaultFontManager().getButtonFont();
    parameterInfo = widgetlearn::findInfo (editor, parameterIndex);
}

ZEKToggleButton::~ZEKToggleButton()
{
    midiLearnOverlay.reset();
    removeListener (this);
    editor->removeParameterListener (parameterIndex, this);
}

void ZEKToggleButton::showState (bool on)
{
    // NaN compares false and shows off.
    setToggleState (on, juce::dontSendNotification);
    if (! hasTexts)
        return;
    const int wanted = on ? 1 : 0;
    // Index 1 is the on text and index 0 the off text; a shorter list yields an empty string
    // instead of reading out of range.
    const juce::String text = wanted < texts.size() ? texts[wanted] : juce::String();
    // Setting the same text again is skipped.
    if (text != getButtonText())
        setButtonText (text);
}

void ZEKToggleButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::buttonBackground));
    g.drawRect (0, 0, w, h, 1);
    // With texts, the label itself tells the state, so it is always white; without them, white
    // marks on.
    g.setColour (hasTexts || getToggleState() ? juce::Colours::white : juce::Colour (0xFF7F7F7F));
    g.setFont (font);
    // While pressed, the text is drawn one pixel right and one pixel down.
    const int shift = down ? 1 : 0;
    // Allows up to 10 lines at a minimum horizontal scale of 1.0, so the text is never squeezed.
    g.drawFittedText (getButtonText(), shift, shift, w, h, juce::Justification::centred, 10, 1.0f);
}

void ZEKToggleButton::refreshParameters()
{
    setToggleState (editor->getParameter (parameterIndex) == 1.0f, juce::dontSendNotification);
}

void ZEKToggleButton::buttonClicked (juce::Button*)
{
    widgetlearn::sendOscName (editor, parameterInfo);
    // JUCE has already flipped the toggle state before listeners hear the click, so this writes
    // the new state.
    editor->setParameter (parameterIndex, getToggleState() ? 1.0f : 0.0f);
}

void ZEKToggleButton::parameterChanged (int, float normalised, float)
{
    // The editor's echo of the write above lands here; showState uses dontSendNotification, so no
    // second click follows.
    showState (normalised > 0.0f);
    repaint();
}

void ZEKToggleButton::midiLearnModeChanged (bool on)
{
    widgetlearn::setLearnMode (on, midiLearnOverlay, midiLearnShown, *this, editor, parameterIndex, midiCC, parameterInfo);
}

void ZEKToggleButton::midiCcAssigned (int, int cc, bool repaint)
{
    midiCC = cc;
    widgetlearn::showController (midiLearnOverlay.get(), cc, repaint);
}

void ZEKToggleButton::midiCcRemoved (int, int, bool repaint)
{
    // -1 means no controller, the same value midiCC starts with.
    midiCC = -1;
    widgetlearn::showController (midiLearnOverlay.get(), -1, repaint);
}

void ZEKToggleButton::refreshMidiCcAssignments()
{
    midiCC = widgetlearn::currentController (editor, parameterIndex);
    widgetlearn::showController (midiLearnOverlay.get(), midiCC, true);
}

void ZEKToggleButton::resized()
{
    juce::ToggleButton::resized();
    // The overlay exists only after learn mode created it.
    if (midiLearnOverlay != nullptr)
        midiLearnOverlay->setBounds (getLocalBounds());
}
