/*
 * An on-screen MIDI keyboard covering notes rangeStart to rangeEnd. getKeyPosition lays keys out
 * by octave in pixels; getDrawnKeyX subtracts rangeStart's key and the scroll offset, and keyAt
 * maps a pixel back to a note. resized derives the black-key length, the scroll buttons, firstKey
 * and xOffset. Every mouse event goes through updateNoteUnderMouse, which keeps at most one mouse
 * note, mouseDownNote, sounding through the MIDI processor. While a press is held, a timer
 * re-checks the mouse. Loss of focus, hiding and destruction release the held note. Note messages
 * from the broadcaster only light or unlight keys.
 */
#include "gui/editor/KeyboardComponent.h"

#include "dsp/MathConstants.h"
#include "framework/ZEKMessage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include "gui/editor/EditorMidiAccess.h"
#include "gui/editor/ZEKMidiKeyboardUpDownButton.h"

#include <cmath>

namespace
{
// Key positions and widths within an octave, in white-key widths.
constexpr float keyOffsets[12] = { 0.0f, 0.58f, 1.0f, 1.72f, 2.0f, 3.0f, 3.51f, 4.0f, 4.65f, 5.0f, 5.79f, 6.0f };
constexpr float keyWidths[12] = { 1.0f, 0.7f, 1.0f, 0.7f, 1.0f, 1.0f, 0.7f, 1.0f, 0.7f, 1.0f, 0.7f, 1.0f };
// Semitone steps of the white and black keys within an octave, from left to right.
constexpr int whiteSteps[7] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackSteps[5] = { 1, 3, 6, 8, 10 };

// std::lround rounds halves away from zero: 2.5 becomes 3.
int roundHalfAway (float v) noexcept { return (int) std::lround (v); }
} // namespace

KeyboardComponent::KeyboardComponent (ZEKEditorInterface* editorInterface)
    : editor (editorInterface),
      midi (editorInterface != nullptr ? editorInterface->getMidiMessageProcessor() : nullptr),
      broadcaster (editorpages::midiBroadcaster (editorInterface))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    setColour (whiteNoteColourId, juce::Colour (0xFFFFFFFF));
    setColour (blackNoteColourId, juce::Colour (0xFF000000));
    setColour (keySeparatorLineColourId, juce::Colour (0xFF959595));
    setColour (mouseOverKeyOverlayColourId, juce::Colour (0x80FFFF00));
    setColour (keyDownOverlayColourId, juce::Colour (0xFFB6B600));
    setColour (textLabelColourId, juce::Colour (0xFF000000));
    setColour (upDownButtonBackgroundColourId, juce::Colour (0xFFD3D3D3));
    setColour (upDownButtonArrowColourId, juce::Colour (0xFF000000));

    // -1 scrolls down and +1 up. Both buttons stay hidden until resized decides to show them.
    scrollDown = std::make_unique<ZEKMidiKeyboardUpDownButton> (*this, -1);
    scrollUp = std::make_unique<ZEKMidiKeyboardUpDownButton> (*this, 1);
    addChildComponent (*scrollDown);
    addChildComponent (*scrollUp);

    if (broadcaster != nullptr)
        broadcaster->addListener (this);
}

KeyboardComponent::~KeyboardComponent()
{
    // The timer stops before the held note gets its note-off, so a key held at destruction does
    // not keep sounding.
    stopTimer();
    releaseMouseNote();
    if (broadcaster != nullptr)
        broadcaster->removeListener (this);
}

void KeyboardComponent::setKeyWidth (float width)
{
    // Widths of zero or less are ignored. Any real change lays the keys out again.
    if (width > 0.0f && width != keyWidth)
    {
        keyWidth = width;
        resized();
    }
}

juce::Range<int> KeyboardComponent::getKeyPosition (int note, float width) const
{
    // Note must be 0 or above, since a negative note gives a negative step index. For note 61 at
    // width 10: octave 5, step 1, x = round (35.58 * 10) = 356, length 7.
    const int octave = note / 12;
    const int step = note % 12;
    const int x = roundHalfAway ((7.0f * (float) octave + keyOffsets[step]) * width);
    return juce::Range<int>::withStartAndLength (x, roundHalfAway (keyWidths[step] * width));
}

int KeyboardComponent::getDrawnKeyX (int note) const
{
    // Measured from rangeStart's key and shifted left by the scroll offset.
    return getKeyPosition (note, keyWidth).getStart() - getKeyPosition (rangeStart, keyWidth).getStart() - xOffset;
}

int KeyboardComponent::keyAt (int x, int y) const
{
    // Width 10 gives a 70-pixel octave.
    const int octaveWidth = roundHalfAway (7.0f * keyWidth);
    if (x < 0 || octaveWidth <= 0)
        return -1;

    // The candidates are base plus each step. Each one is tested against its real pixel range, so
    // only a key that contains x is returned.
    const int base = (x / octaveWidth) * 12 + rangeStart;
    const int origin = getKeyPosition (rangeStart, keyWidth).getStart();

    auto find = [&] (const int* steps, int count) {
        for (int i = 0; i < count; ++i)
        {
            const int n = base + steps[i];
            if (n < rangeStart || n > rangeEnd)
                continue;
            const auto key = getKeyPosition (n, keyWidth) - origin;
            if (key.contains (x))
                return n;
        }
        return -1;
    };

    // Black keys lie over the whites, so above blackNoteLength they are checked first. Below it,
    // only white keys can match.
    if (y < blackNoteLength)
        if (const int n = find (blackSteps, 5); n >= 0)
            return n;

    // -1 when no key in range contains x, for example past the last key.
    return find (whiteSteps, 7);
}

int KeyboardComponent::xyToNote (juce::Point<float> position)
{
    const auto p = position.toInt();
    // Outside the bounds the result is -1, so leaving the keyboard while dragging releases the
    // note.
    if (! getLocalBounds().contains (p))
        return -1;

    // Another component of the window on top of the key hides it (asked of
    // the component tree, not of the window system, whose idea of a window
    // just shown may lag behind).
    if (getParentComponent() != nullptr)
    {
        auto* top = getTopLevelComponent();
        if (top->getComponentAt (top->getLocalPoint (this, p)) != this)
            return -1;
    }

    // Adding xOffset turns view x into keyboard x.
    return keyAt (p.x + xOffset, p.y);
}

bool KeyboardComponent::areScrollButtonsVisible() const
{
    return scrollDown->isVisible() || scrollUp->isVisible();
}

//==============================================================================
void KeyboardComponent::paint (juce::Graphics& g)
{
    // Overlaying on opaque white keeps the fill opaque even with a translucent white-note colour,
    // as setOpaque (true) needs.
    g.fillAll (juce::Colours::white.overlaidWith (findColour (whiteNoteColourId)));

    const int h = getHeight();
    const auto lineColour = findColour (keySeparatorLineColourId);
    const auto textColour = findColour (textLabelColourId);
    const auto blackColour = findColour (blackNoteColourId);

    // All white keys are drawn first, then the black ones over them.
    for (int octave = 0; octave < numNotes; octave += 12)
        for (int step : whiteSteps)
        {
            const int n = octave + step;
            if (n < rangeStart || n > rangeEnd)
                continue;
            const auto key = getKeyPosition (n, keyWidth);
            drawWhiteNote (n, g, { getDrawnKeyX (n), 0, key.getLength(), h }, keysDown[n], n == noteUnderMouse,
                           lineColour, textColour);
        }

    for (int octave = 0; octave < numNotes; octave += 12)
        for (int step : blackSteps)
        {
            const int n = octave + step;
            if (n < rangeStart || n > rangeEnd)
                continue;
            const auto key = getKeyPosition (n, keyWidth);
            drawBlackNote (n, g, { getDrawnKeyX (n), 0, key.getLength(), blackNoteLength }, keysDown[n],
                           n == noteUnderMouse, blackColour);
        }
}

void KeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<int> area, bool down, bool over,
                                       juce::Colour lineColour, juce::Colour textColour)
{
    // Transparent when up, so the background white shows through.
    auto c = down ? findColour (keyDownOverlayColourId) : juce::Colour (0x00FFFFFFu);
    if (over)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    const auto text = getWhiteNoteText (note);
    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (juce::Font (juce::jmin (12.0f, keyWidth * 0.9f)).withHorizontalScale (0.8f));
        g.drawFittedText (text, area.reduced (2), juce::Justification::centredBottom, 1);
    }

    g.setColour (lineColour);
    // Each white key draws its own left separator. Only the last key also draws a right edge.
    g.fillRect (area.getX(), area.getY(), 1, area.getHeight());
    if (note == rangeEnd)
        g.fillRect (area.getRight(), area.getY(), 1, area.getHeight());
}

void KeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<int> area, bool down, bool over,
                                       juce::Colour fill)
{
    auto c = fill;
    if (down)
        c = c.overlaidWith (findColour (keyDownOverlayColourId));
    if (over)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    // A pressed black key gets the overlay fill and a plain outline, without the bevel.
    if (down)
    {
        g.setColour (fill);
        g.drawRect (area, 1);
        return;
    }

    const int w = area.getWidth();
    const int h = area.getHeight();
    // A 7 by 49 key gives 7 / 8 = 0, raised to 1. The inner face is 5 wide and 49 * 7 / 9 = 38
    // high.
    const int xi = juce::jmax (1, juce::jmin (w, h) / 8);
    const juce::Rectangle<int> inner (area.getX() + xi, area.getY(), w - 2 * xi, h * 7 / 9);

    if (over)
    {
        g.setColour (c.brighter());
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF313131), 0.0f, (float) area.getY(),
                                                 juce::Colour (0xFF1C1C1C), 0.0f, (float) (area.getY() + h * 7 / 9),
                                                 false));
    }
    g.fillRect (inner);
}

juce::String KeyboardComponent::getWhiteNoteText (int note)
{
    // Only C keys, and only when keys are wider than 14, get a label. Note 60 with
    // octaveForMiddleC 3 gives "C" + (5 + 3 - 5) = "C3".
    if (note % 12 == 0 && keyWidth > 14.0f)
        return juce::MidiMessage::getMidiNoteName (note, true, false, 0) + juce::String (note / 12 + octaveForMiddleC - 5);
    return {};
}

void KeyboardComponent::drawUpDownButton (juce::Graphics& g, int w, int h, bool over, bool pressed, bool up)
{
    g.fillAll (findColour (upDownButtonBackgroundColourId));

    juce::Path arrow;
    // The triangle points right for up. Turning it by pi about its centre makes it point left for
    // down.
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrow.applyTransform (juce::AffineTransform::rotation (up ? 0.0f : static_cast<float> (maths::pi), 0.5f, 0.5f));

    g.setColour (findColour (upDownButtonArrowColourId).withAlpha (pressed ? 1.0f : (over ? 0.6f : 0.4f)));
    // Scaled to fit w - 2 by h - 2, keeping its proportions.
    g.fillPath (arrow, arrow.getTransformToScaleToFit (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, true));
}

//==============================================================================
void KeyboardComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    // Ties to even, the rounding mode in force.
    blackNoteLength = (int) std::nearbyint ((double) h * 0.7);

    const auto origin = getKeyPosition (rangeStart, keyWidth).getStart();
    // This still uses the previous xOffset.
    const int end = getKeyPosition (rangeEnd, keyWidth).getEnd() - origin - xOffset;

    // When the whole span fits, scrolling is dropped and the first key reset.
    if (firstKey != rangeStart && end + xOffset <= w)
    {
        firstKey = rangeStart;
        repaint();
    }

    // The buttons show while scrolled or while the span is wider than the view.
    const bool show = canScroll && (firstKey > rangeStart || end > w + 2 * xOffset);
    scrollDown->setVisible (show);
    scrollUp->setVisible (show);
    // Reset, so without scrolling the keys are drawn from x = 0.
    xOffset = 0;

    if (show)
    {
        // Each button is 12 wide, or half the width when the component is narrower than 24.
        const int bw = juce::jmin (12, w / 2);
        scrollDown->setBounds (0, 0, bw, h);
        scrollUp->setBounds (w - bw, 0, bw, h);

        // The latest key that can come first while the last key still ends at the up button. A
        // firstKey beyond it is pulled back, so no empty space follows the last key.
        const int last = keyAt (getKeyPosition (rangeEnd, keyWidth).getEnd() - origin - (w - 2 * bw), 0) + 1;
        if (last < firstKey)
            firstKey = juce::jlimit (rangeStart, rangeEnd, last);
        // Shifts drawing so firstKey starts just right of the down button.
        xOffset = getKeyPosition (firstKey, keyWidth).getStart() - origin - bw;
    }
    else
    {
        firstKey = rangeStart;
    }

    // The keys moved under a still mouse, so the hovered note, and while dragging the sounding
    // note, is rechecked.
    updateNoteUnderMouse (getMouseXYRelative().toFloat());
    repaint();
}

void KeyboardComponent::scrollBy (int delta)
{
    const int f = ZEKMidiKeyboardUpDownButton::targetKey (firstKey, delta, rangeStart, rangeEnd);
    // The layout is redone only when the target key differs.
    if (f != firstKey)
    {
        firstKey = f;
        resized();
    }
}

//==============================================================================
void KeyboardComponent::repaintNote (int note)
{
    if (note < rangeStart || note > rangeEnd)
        return;
    const auto key = getKeyPosition (note, keyWidth);
    repaint (getDrawnKeyX (note), 0, key.getLength(), getHeight());
}

void KeyboardComponent::releaseMouseNote()
{
    if (mouseDownNote < 0)
        return;

    const int note = mouseDownNote;
    // Cleared before the note-off is sent, so a second call does nothing.
    mouseDownNote = -1;
    keysDown[note] = false;
    if (midi != nullptr)
        midi->noteOffLocked (midiChannel, note);
    repaintNote (note);
}

void KeyboardComponent::updateNoteUnderMouse (juce::Point<float> position)
{
    const int n = xyToNote (position);

    // Dragging onto another key ends the old note and starts the new one, giving one note at a
    // time.
    if (n != noteUnderMouse)
    {
        // The old note ends before the new one starts.
        releaseMouseNote();

        if (n >= 0 && dragging)
        {
            keysDown[n] = true;
            if (midi != nullptr)
                midi->noteOnLocked (midiChannel, n, velocity);
            mouseDownNote = n;
        }

        // Both the old and new hovered keys are repainted. repaintNote ignores -1.
        repaintNote (noteUnderMouse);
        noteUnderMouse = n;
        repaintNote (n);
    }
    else if (mouseDownNote >= 0 && ! dragging)
    {
        releaseMouseNote();
    }
}

void KeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    const int n = xyToNote (e.position);
    // A press that mouseDownOnKey refuses plays nothing.
    dragging = false;

    if (n >= 0 && mouseDownOnKey (n))
    {
        repaintNote (noteUnderMouse);
        // Clearing the hover forces updateNoteUnderMouse to see a change and start the note, even
        // when the pressed key was already hovered.
        noteUnderMouse = -1;
        dragging = true;
        updateNoteUnderMouse (e.position);
        // While held, the timer keeps checking the key under a still mouse, for example after
        // scrolling.
        startTimer (mouseHoldCheckMs);
    }
}

void KeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    const int n = xyToNote (e.position);
    if (n >= 0)
        mouseDraggedToKey (n);
    updateNoteUnderMouse (e.position);
}

void KeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    // Cleared first, so the update below releases the held note.
    dragging = false;
    updateNoteUnderMouse (e.position);
    stopTimer();
}

void KeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.position);
    stopTimer();
}

void KeyboardComponent::mouseEnter (const juce::MouseEvent& e) { updateNoteUnderMouse (e.position); }
void KeyboardComponent::mouseExit (const juce::MouseEvent& e) { updateNoteUnderMouse (e.position); }

void KeyboardComponent::timerCallback()
{
    // Hidden during a press: the timer stops and the note is released, since no mouse-up may
    // arrive.
    if (! isShowing())
    {
        stopTimer();
        dragging = false;
        releaseMouseNote();
        return;
    }
    updateNoteUnderMouse (getMouseXYRelative().toFloat());
}

void KeyboardComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Horizontal movement wins over vertical. Each wheel unit moves five keys: a delta of 0.2
    // moves one key, clamped to the range.
    const float a = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
    const int f = juce::jlimit (rangeStart, rangeEnd, firstKey + juce::roundToInt (5.0f * a));
    if (f != firstKey)
    {
        firstKey = f;
        resized();
    }
}

void KeyboardComponent::focusLost (FocusChangeType)
{
    // Any held note, note 0 included: a lost mouse-up must not leave it sounding.
    dragging = false;
    releaseMouseNote();
}

void KeyboardComponent::releaseWhenHidden()
{
    if (mouseDownNote >= 0 && ! isShowing())
    {
        stopTimer();
        dragging = false;
        releaseMouseNote();
    }
}

void KeyboardComponent::parentHierarchyChanged() { releaseWhenHidden(); }
void KeyboardComponent::visibilityChanged() { releaseWhenHidden(); }

//==============================================================================
long KeyboardComponent::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

    // Only the note in intParam2 matters. Out-of-range notes and other message types are ignored.
    const int note = message->intParam2;
    if (note < 0 || note >= numNotes)
        return 0;

    if (message->type == ZEKMessageType::msgNoteOn)
        keysDown[note] = true;
    else if (message->type == ZEKMessageType::msgNoteOff)
        keysDown[note] = false;
    else
        return 0;

    // This only lights or unlights the key and sends no MIDI. The result is 0 in every case.
    repaintNote (note);
    return 0;
}
