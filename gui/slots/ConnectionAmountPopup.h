#pragma once

// The 16 x 75 black bubble that edits one connection's amount: its one
// child, AmountSlider, writes the zone's record and the voices at every drag
// step. It runs modally while letting every event through, and closes on the
// slider's release or when anyone asks the zones to hide their pop-ups.

#include <juce_gui_basics/juce_gui_basics.h>

class AmountSlider;
class ConnectionTarget;

class ConnectionAmountPopup : public juce::Component
{
public:
    ConnectionAmountPopup (ConnectionTarget* target, bool showValueBubble, juce::Component* bubbleParent);
    ~ConnectionAmountPopup() override;

    void paint (juce::Graphics& g) override;
    bool canModalEventBeSentToComponent (const juce::Component*) override { return true; }
    void inputAttemptWhenModal() override;

    // The top of the pop-up for a zone whose top is `d` (parent's unzoomed
    // coordinates), by side 0..3.
    static int topForSide (int d, int side, float amount);

    ConnectionTarget* const target;
    AmountSlider* slider = nullptr;   // owned, as a child
    const bool showValueBubble;
    juce::Component* const bubbleParent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionAmountPopup)
};
