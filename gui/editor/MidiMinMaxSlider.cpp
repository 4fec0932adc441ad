/*
 * Wraps one OrvaneSlider as the mapping table's min/max cell editor. The table re-points it
 * through show on each refresh. A drag's values reach userChangedRange under the row and column
 * last shown.
 */
#include "gui/editor/MidiMinMaxSlider.h"

#include "gui/editor/MidiCCEditor.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEKPalette.h"

MidiMinMaxSlider::MidiMinMaxSlider (MidiCCEditor& table)
    : owner (table), slider (std::make_unique<OrvaneSlider> ("minmaxslider", ZEKPalette::colour (ZEKPalette::accent)))
{
    slider->setSliderStyle (juce::Slider::LinearBar);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setRange (0.0, 1.0, 0.001);
    slider->addListener (this);
    addAndMakeVisible (*slider);
}

MidiMinMaxSlider::~MidiMinMaxSlider()
{
    // Removed here because the slider is still alive until the members are destroyed after this
    // body.
    slider->removeListener (this);
}

juce::Slider& MidiMinMaxSlider::getSlider() noexcept
{
    return *slider;
}

void MidiMinMaxSlider::show (int rowNumber, int columnId, float value)
{
    row = rowNumber;
    column = columnId;
    // Without a notification, showing a value never reaches sliderValueChanged.
    slider->setValue (value, juce::dontSendNotification);
}

void MidiMinMaxSlider::resized()
{
    slider->setBounds (getLocalBounds().reduced (4));
}

void MidiMinMaxSlider::sliderValueChanged (juce::Slider*)
{
    // Only the user's drag writes; a value set by anything else only shows.
    if (userDragging)
        owner.userChangedRange (row, column, (float) slider->getValue());
}
