/*
 * Draws a level bar and animates its fall through the display clock. setLevel jumps up at once and
 * arms a hold. Each displayTick first spends the hold, then decays toward the target and stops
 * ticking on arrival.
 */
#include "gui/framework/MeterComponent.h"

#include "BinaryData.h"
#include "gui/framework/WidgetValues.h"

#include <cmath>

MeterComponent::MeterComponent()
    : juce::Component ("Meter Component")
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::meterBackground_png, BinaryData::meterBackground_pngSize);
}

MeterComponent::~MeterComponent() = default;

void MeterComponent::setLevel (float value)
{
    // A NaN from outside counts as silence.
    const float v = (float) widgetvalues::unit (value);
    // A rise resets the hold to holdTicks. Since level then equals targetLevel, no ticking starts,
    // so the hold is spent only once a later, lower value starts the clock.
    if (v > level)
    {
        holdCounter = holdTicks;
        level = v;
        repaint();
    }
    targetLevel = v;
    // Ticks only while there is a fall to show.
    if (level != targetLevel && ! isTicking())
        startTicking (timerPeriodMs);
}

void MeterComponent::displayTick()
{
    if (holdCounter != 0)
    {
        --holdCounter;
        return;
    }
    // Closes about 29 % of the gap per tick: level 0.8 with target 0.2 gives about 0.624, then
    // about 0.500; once the gap is at most 0.01 it snaps to the target.
    level = (level - targetLevel) * decayFactor + targetLevel;
    if (level - targetLevel > 0.01f)
    {
        repaint();
    }
    else if (level != targetLevel)
    {
        level = targetLevel;
        repaint();
    }
    if (level == targetLevel)
        stopTicking();
}

void MeterComponent::paint (juce::Graphics& g)
{
    if (std::isnan (level))
        level = 0.0f;
    if (! backgroundImage.isValid())
        return;

    g.setOpacity (0.2f);
    g.drawImage (backgroundImage, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight(),
                 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    g.setOpacity (1.0f);
    // At level 0.5 on a 100 px meter the lit width is 50 px, then cut to the picture's width.
    const int w = (int) ((float) getWidth() * (float) widgetvalues::unit (level));
    // Only the rows the picture has.
    const int h = juce::jmin (getHeight(), backgroundImage.getHeight());
    const int sw = juce::jmin (w, backgroundImage.getWidth());
    if (sw > 0 && h > 0)
        g.drawImage (backgroundImage, 0, 0, sw, h, 0, 0, sw, h);
}
