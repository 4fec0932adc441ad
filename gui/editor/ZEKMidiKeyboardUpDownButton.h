#pragma once

// One of the on-screen keyboard's two scroll buttons: a click moves the
// lowest visible key an octave down (delta -1) or up (+1). Hidden while the
// whole range fits, which it does on the keyboard page.

#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardComponent;

class ZEKMidiKeyboardUpDownButton : public juce::Button
{
public:
    ZEKMidiKeyboardUpDownButton (KeyboardComponent& owner, int delta);

    void clicked() override;
    void paintButton (juce::Graphics& g, bool over, bool down) override;

    // The first key a click moves to from `firstKey`, kept in [start, end].
    static int targetKey (int firstKey, int delta, int start, int end) noexcept;

private:
    KeyboardComponent& owner;
    const int delta;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKMidiKeyboardUpDownButton)
};
