/*
 * Binds a number box to one editor parameter, plus a second, optional limit parameter that caps
 * the value. Incoming normalised values are mapped onto the range, snapped by constrain and shown.
 * A drag computes a new value, and takeValue notifies the listeners if enabled, then sends the
 * value back normalised. Listeners therefore hear only values the box takes itself, not values
 * arriving from the editor.
 */
#include "gui/framework/ZEKSliderLabel.h"

#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

ZEKSliderLabel::ZEKSliderLabel (const juce::String& name, ZEKEditorInterface* e, int index, int limitIndex)
    : juce::Component (name), editor (e), parameterIndex (index), limitParameterIndex (limitIndex)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    editor->addParameterListener (parameterIndex, this);
    // A limit index of -1 means no limit parameter, and the same check guards removal in the
    // destructor.
    if (limitParameterIndex != -1)
        editor->addParameterListener (limitParameterIndex, this);
    font = getDefaultFontManager().getLabelFont().withHeight (11.0f);
}

ZEKSliderLabel::~ZEKSliderLabel()
{
    editor->removeParameterListener (parameterIndex, this);
    if (limitParameterIndex != -1)
        editor->removeParameterListener (limitParameterIndex, this);
}

void ZEKSliderLabel::addListener (SliderLabelListener* listener)
{
    // Duplicates are ignored; the listeners are not owned.
    listeners.addIfNotAlreadyThere (listener);
}

void ZEKSliderLabel::setNotifyListeners (bool notify)
{
    notifyListeners = notify;
}

// Lowering the limit below the shown value pulls the value down to the limit and sends it on.
void ZEKSliderLabel::setLimit (float value)
{
    limit = value;
    if (displayedValue > value)
        takeValue (value);
}

// Example: range 0 to 10 with interval 1 snaps 3.6 to 4. Values at or below the minimum, or any
// value when the range is empty, give the minimum; values at or above the maximum give the limit.
float ZEKSliderLabel::constrain (double x) const noexcept
{
    x = widgetvalues::finiteOrZero (x);
    if (interval > 0.0f)
        x = std::floor ((x - rangeMinimum) / interval + 0.5) * interval + rangeMinimum;
    if (x <= rangeMinimum || rangeMaximum <= rangeMinimum)
        return rangeMinimum;
    if (x >= rangeMaximum)
        return limit;
    return (float) x;
}

void ZEKSliderLabel::takeValue (float value)
{
    displayedValue = value;
    if (notifyListeners)
        for (auto* listener : listeners)
            listener->sliderLabelValueChanged (this);
    const float span = rangeMaximum - rangeMinimum;
    // An empty range sends 0 instead of dividing by it.
    editor->setParameter (parameterIndex, span > 0.0f ? (value - rangeMinimum) / span : 0.0f);
}

void ZEKSliderLabel::refreshParameters()
{
    // Only the main parameter is re-read here; the limit keeps its current value.
    parameterChanged (parameterIndex, editor->getParameter (parameterIndex), 0.0f);
}

void ZEKSliderLabel::parameterChanged (int index, float normalised, float)
{
    const double span = (double) rangeMaximum - (double) rangeMinimum;
    const double n = widgetvalues::finiteOrZero (normalised);
    if (index == parameterIndex)
    {
        // Example: range 0 to 16 with normalised 0.5 shows 8.
        displayedValue = constrain (span * n + rangeMinimum);
    }
    else if (index == limitParameterIndex)
    {
        // Ties to even, as the FPU rounds.
        limit = (float) (std::nearbyint (widgetvalues::clamped (span * n, -1.0e9, 1.0e9)) + rangeMinimum);
        if (displayedValue > limit)
            takeValue (limit);
    }
    repaint();
}

void ZEKSliderLabel::mouseDown (const juce::MouseEvent&)
{
    dragStartValue = displayedValue;
}

void ZEKSliderLabel::mouseDrag (const juce::MouseEvent& e)
{
    const int dy = e.y - juce::roundToInt (e.mouseDownPosition.y);
    // Each 5 pixels of upward drag adds one unit: 10 pixels up from 3 asks for 5, before snapping.
    // Results that are unchanged or above the limit are dropped.
    const float x = constrain ((double) dragStartValue - dy / 5.0);
    if (x == displayedValue || x > limit)
        return;
    takeValue (x);
}

juce::String ZEKSliderLabel::getText() const
{
    return juce::String ((double) displayedValue);
}

void ZEKSliderLabel::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (isMouseOver() ? juce::Colour (0xFF565656) : juce::Colour (0xFF353535));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 3.0f);
    g.setColour (ZEKPalette::colour (ZEKPalette::text));
    g.drawFittedText (getText(), 0, 1, getWidth(), getHeight(), juce::Justification (justification), 1);
}
