/*
 * A vertical drag control that edits one connection's amount inside its pop-up. mouseDown records
 * the pointer's y and may open a value bubble. Each mouseDrag turns the move since the last event
 * into a new value through stepValue, then writes it into the zone's record, the bridged
 * synthesizer and the zone's shown amount. mouseUp asks the zone to delete the pop-up, which also
 * destroys this slider. The value field is both the drag state and what paint draws.
 */
#include "gui/slots/AmountSlider.h"

#include "app/ZEKPresetManagerInterface.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ConnectionRecord.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"
#include "gui/slots/ConnectionAmountPopup.h"
#include "gui/slots/ConnectionTarget.h"

#include <cmath>

AmountSlider::AmountSlider (ConnectionAmountPopup* p, juce::Colour c) : popup (p), colour (c)
{
    ZEKComponent::refuseKeyboardFocus (*this);
}

AmountSlider::~AmountSlider()
{
    valueBubble.reset();
}

void AmountSlider::mouseDown (const juce::MouseEvent& e)
{
    lastY = e.position.y;
    // At most one bubble per press; an existing bubble is kept.
    if (! showValueBubble || valueBubble != nullptr)
        return;

    valueBubble = std::make_unique<ZEKPopupDisplayComponent> (this);
    if (bubbleParent != nullptr)
        bubbleParent->addChildComponent (*valueBubble);
    else
        valueBubble->addToDesktop (0);
    valueBubble->setVisible (true);
}

double AmountSlider::stepValue (float y) const
{
    const float h = (float) juce::jmax (1, getHeight());
    // One full height of movement changes the value by 2, and upward is positive. With h = 73, a
    // drag 36.5 px up gives -36.5 * -2 / 73 = +1.0.
    double v = value + (double) ((y - lastY) * (-2.0f) / h);

    if (interval > 0.0f)
        v = std::floor ((v - minimum) / interval + 0.5) * interval + minimum;

    if (v <= minimum)
        return minimum;
    // An empty or inverted range always yields minimum.
    if (minimum >= maximum)
        return minimum;
    if (v >= maximum)
        return maximum;
    return v;
}

void AmountSlider::mouseDrag (const juce::MouseEvent& e)
{
    const float y = e.position.y;
    const double v = stepValue (y);
    value = v;

    // The record is read anew each step: a report may have replaced it.
    auto* target = popup->target;
    if (auto* record = target->record)
    {
        // Compared before writing, so only a real change marks the preset as modified.
        const bool changed = record->amount != (float) v;
        record->amount = (float) v;
        // The synthesizer gets a copy taken after the new amount is written.
        const ConnectionRecord copy = *record;
        if (auto* synth = target->owner->getBridgedSynthesizer())
            synth->setConnectionAmount (copy, (float) v);
        // A save stores the amount; the engine tells nobody of it.
        if (changed)
            if (auto* library = target->owner->getPresetManager())
                library->markCurrentPresetModified();
    }
    // The zone's own amount follows even without a record, so its arc keeps pace with the drag.
    target->amount = (float) v;
    target->repaint();

    // The next step is measured from here, so steps add up over the drag.
    lastY = y;

    if (valueBubble != nullptr)
    {
        valueBubble->nameText = "amount";
        // With the default three places, 0.123 shows as "0.123"; with zero places, the value is
        // rounded to a whole number.
        const auto text = numDecimalPlaces > 0 ? juce::String (v, numDecimalPlaces) : juce::String (juce::roundToInt (v));
        if (valueBubble->valueText != text)
        {
            valueBubble->valueText = text;
            valueBubble->repaint();
        }
        valueBubble->setPosition (this, ZEKPopupDisplayComponent::distance, ZEKPopupDisplayComponent::arrowLength);
        valueBubble->repaint();
    }
    repaint();
}

void AmountSlider::mouseUp (const juce::MouseEvent&)
{
    lastY = 0.0f;
    valueBubble.reset();
    // Deletes the pop-up and this slider: nothing may follow.
    popup->target->hideAmountPopup();
}

void AmountSlider::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int half = h / 2;

    g.setColour (juce::Colour (0xFF090909u));
    g.drawRect (0, 0, w, h, 1);

    g.setColour (juce::Colour (0xFF111111u));
    // Single pixels over the outline's four corners.
    g.fillRect (0, 0, 1, 1);
    g.fillRect (w - 1, 0, 1, 1);
    g.fillRect (0, h - 1, 1, 1);
    g.fillRect (w - 1, h - 1, 1, 1);

    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    g.fillRect (1, 1, w - 2, h - 2);

    g.setColour (colour.withAlpha ((juce::uint8) 0x55));
    // The fill grows from the middle: h = 73 and value 0.5 give e = 71 * 0.5 * 0.5 = 17 pixels
    // upward. A negative value fills downward.
    const int e = (int) ((double) (h - 2) * value * 0.5);
    if (e > 0)
        g.fillRect (1, half - e, w - 2, e);
    else
        g.fillRect (1, half, w - 2, -e);

    g.setColour (colour);
    // A 4-pixel handle. Value 1.0 with h = 73 gives k = 67 and a top of 36 - 33 - 2 = 1; value -1
    // gives a top of 67.
    const int k = (int) ((float) value * (float) (h - 6));
    g.fillRect (1, half - k / 2 - 2, w - 2, 4);
}
