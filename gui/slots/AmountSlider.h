#pragma once

// The vertical bar of the amount pop-up: dragging up raises the amount, one
// slider height spans the whole range -1..+1 in steps of 0.001. Each step
// writes the zone's current record (read anew every step, so a replaced
// record is the one written) and the voices' amount, without the engine
// lock. The release closes the pop-up, and with it this slider.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ConnectionAmountPopup;
class ZEKPopupDisplayComponent;

class AmountSlider : public juce::Component
{
public:
    AmountSlider (ConnectionAmountPopup* popup, juce::Colour colour);
    ~AmountSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // One drag step's value from the current one and the pointer's move.
    double stepValue (float y) const;

    ConnectionAmountPopup* const popup;
    double value = 0.0;
    float lastY = 0.0f;
    float minimum = -1.0f;
    float maximum = 1.0f;
    float interval = 0.001f;
    bool showValueBubble = false;
    juce::Component* bubbleParent = nullptr;
    std::unique_ptr<ZEKPopupDisplayComponent> valueBubble;
    int numDecimalPlaces = 3;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmountSlider)
};
