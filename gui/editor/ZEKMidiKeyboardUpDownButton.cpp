/*
 * A thin Button that scrolls its keyboard by delta octaves on click and lets the keyboard draw it;
 * targetKey is the octave-aligned key a scroll lands on.
 */
#include "gui/editor/ZEKMidiKeyboardUpDownButton.h"

#include "gui/editor/KeyboardComponent.h"

ZEKMidiKeyboardUpDownButton::ZEKMidiKeyboardUpDownButton (KeyboardComponent& keyboard, int direction)
    : juce::Button ({}), owner (keyboard), delta (direction)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

int ZEKMidiKeyboardUpDownButton::targetKey (int firstKey, int direction, int start, int end) noexcept
{
    // Down goes to the C at or below firstKey - 1 and up to the next C; for example, 36 gives 24
    // or 48, and 30 down gives 24, before clamping.
    const int f = direction < 0 ? ((firstKey - 1) / 12) * 12 : (firstKey / 12 + 1) * 12;
    return juce::jlimit (start, end, f);
}

void ZEKMidiKeyboardUpDownButton::clicked()
{
    owner.scrollBy (delta);
}

void ZEKMidiKeyboardUpDownButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    owner.drawUpDownButton (g, getWidth(), getHeight(), over, down, delta > 0);
}
