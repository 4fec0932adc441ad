#pragma once

// The on-screen keyboard of the "keyboard" page: all 128 notes as piano keys
// on an integer geometry (an octave is 7 key widths), played with the mouse
// through the MIDI processor's locked note entry points at a fixed velocity,
// and lit for every note the MIDI processor reports, whoever played it. The
// computer keyboard never plays it: the main window does that, so key
// events are left to the window.
//
// A note the mouse holds is always released: on the mouse leaving the keys,
// on release, on focus loss, when the keyboard stops showing and when it is
// deleted. Message thread only.

#include "framework/ZEKMessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiMessageProcessorInterface;
class ZEKEditorInterface;
class ZEKMessageBroadcaster;
class ZEKMidiKeyboardUpDownButton;

class KeyboardComponent : public juce::Component,
                          public juce::Timer,
                          public ZEKMessageListener
{
public:
    // Set on the component itself by the constructor, so the look-and-feel's
    // own keyboard colours (renumbered in JUCE 7) never show.
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,
        upDownButtonBackgroundColourId = 0x1005006,
        upDownButtonArrowColourId = 0x1005007
    };

    static constexpr int numNotes = 128;
    static constexpr int mouseHoldCheckMs = 500;

    explicit KeyboardComponent (ZEKEditorInterface* editor);
    ~KeyboardComponent() override;

    // The width of a white key; the keyboard lays itself out again.
    void setKeyWidth (float width);
    float getKeyWidth() const noexcept { return keyWidth; }

    // The key's x and width in the keyboard's own layout (note 0 at x 0).
    virtual juce::Range<int> getKeyPosition (int note, float width) const;

    // Where a key is drawn: x measured from the first key of the range, minus the scroll offset.
    int getDrawnKeyX (int note) const;

    // The note of the key under a point of the keyboard; -1 outside the
    // keyboard, where there is no key, or where another component covers it.
    int xyToNote (juce::Point<float> position);

    // The key at x (measured from the first key of the range) and y; -1 for none.
    int keyAt (int x, int y) const;

    int getRangeStart() const noexcept { return rangeStart; }
    int getRangeEnd() const noexcept { return rangeEnd; }
    int getFirstKey() const noexcept { return firstKey; }
    int getXOffset() const noexcept { return xOffset; }
    int getBlackNoteLength() const noexcept { return blackNoteLength; }
    int getNoteUnderMouse() const noexcept { return noteUnderMouse; }
    int getMouseDownNote() const noexcept { return mouseDownNote; }
    bool isKeyDown (int note) const noexcept { return note >= 0 && note < numNotes && keysDown[note]; }
    bool areScrollButtonsVisible() const;

    // Drawing, overridable as in the framework's keyboard.
    virtual void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<int> area, bool down, bool over,
                                juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<int> area, bool down, bool over,
                                juce::Colour fill);
    virtual juce::String getWhiteNoteText (int note);
    virtual void drawUpDownButton (juce::Graphics& g, int w, int h, bool over, bool pressed, bool up);
    virtual bool mouseDownOnKey (int note) { return true; }
    virtual void mouseDraggedToKey (int note) {}

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void focusLost (FocusChangeType cause) override;
    void colourChanged() override { repaint(); }
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void timerCallback() override;

    // -20106 lights a key, -20107 unlights it; other notes and types change nothing. 0.
    long handleZEKMessage (ZEKMessage* message) override;

    // Ends the note the mouse holds, if any.
    void releaseMouseNote();

    // Scrolling by the buttons: the lowest visible key.
    void scrollBy (int delta);

    static constexpr float defaultKeyWidth = 16.0f;

private:
    void updateNoteUnderMouse (juce::Point<float> position);
    void repaintNote (int note);
    void releaseWhenHidden();

    ZEKEditorInterface* editor = nullptr;            // not owned
    MidiMessageProcessorInterface* midi = nullptr;   // not owned
    ZEKMessageBroadcaster* broadcaster = nullptr;    // the same object's message list

    bool keysDown[numNotes] {};
    int xOffset = 0;
    int blackNoteLength = 1;
    float keyWidth = defaultKeyWidth;
    int midiChannel = 1;
    float velocity = 1.0f;
    int noteUnderMouse = -1;
    int mouseDownNote = -1;
    bool dragging = false;
    int rangeStart = 0;
    int rangeEnd = 127;
    int firstKey = 48;
    bool canScroll = true;
    int octaveForMiddleC = 3;

    std::unique_ptr<ZEKMidiKeyboardUpDownButton> scrollDown, scrollUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardComponent)
};
