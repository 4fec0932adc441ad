#pragma once

// The keyboard-follow curve editor above the on-screen keyboard: two curves
// of five points each map the played note (X) to an output note (Y), both in
// note units 0..127. X of a point sits on the key of its note, so the editor
// asks the keyboard for its key geometry. A drag changes the editor's copy
// at once and writes the selected point's four parameters (X and Y of the
// note voice and of the program voice) from one deferred update, however
// many drag events came before it; the release flushes a pending update, so
// the parameters end where the dots are drawn.

#include "framework/ZEKGUIParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KeyboardComponent;
class ZEKEditorInterface;
class ZEKPopupDisplayComponent;

class ZEKKFEditor : public juce::Component,
                    public ZEKGUIParameterListener,
                    public juce::AsyncUpdater
{
public:
    struct KFPoint
    {
        float xNote = 0.0f, yNote = 0.0f;   // whole notes 0..127
        float xNorm = 0.0f, yNorm = 0.0f;   // 0..1
        float px = 0.0f, py = 0.0f;         // dot centre in the editor
    };

    static constexpr int numCurves = 2;
    static constexpr int numPoints = 5;

    ZEKKFEditor (KeyboardComponent* keyboard, ZEKEditorInterface* editor);
    ~ZEKKFEditor() override;

    void setPopupSettings (bool enabled, juce::Component* parent);

    // Writes the curve's reset values to both voices; the dots follow the changes.
    void resetCurve (int curve);

    // The only writers of a point; values outside 0..1 are ignored. X of the
    // end points is pinned to notes 0 and 127.
    void setPointX (int curve, int point, bool reposition, float x);
    void setPointY (int curve, int point, bool reposition, float y);
    void updatePointPosition (int curve, int point);

    // Parameter indexes of a point's X (axis 0) or Y (axis 1).
    static int noteVoiceIndex (int curve, int point, int axis) noexcept;
    static int programVoiceIndex (int curve, int point, int axis) noexcept;

    // "C-1" .. "G9" .. "B9" for 0..131; empty outside.
    static juce::String noteName (int note);

    // The mouse position as X (0..1, or -1/127 off the keys) and as a Y note.
    float xForMouse (float mx) const;
    int yNoteForMouse (float my) const;

    // The reset constants, [curve][point][axis].
    static float resetValue (int curve, int point, int axis) noexcept;

    const KFPoint& getPoint (int curve, int point) const { return points[curve][point]; }
    int getSelectedCurve() const noexcept { return selectedCurve; }
    int getSelectedPoint() const noexcept { return selectedPoint; }
    ZEKPopupDisplayComponent* getPopup() const noexcept { return popup.get(); }
    float getDotRadius() const noexcept { return dotRadius; }
    float getPlotHeight() const noexcept { return plotHeight; }

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}
    void handleAsyncUpdate() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool hasSelection() const noexcept;
    void showPointInPopup (int curve, int point);

    KeyboardComponent* keyboard = nullptr;   // not owned
    ZEKEditorInterface* editor = nullptr;    // not owned
    int selectedCurve = -1;
    int selectedPoint = -1;
    bool mouseIsDown = false;
    juce::Colour curveColours[numCurves];
    KFPoint points[numCurves][numPoints] {};
    float keyWidth = 7.0f;
    float dotRadius = 7.0f / 3.0f;
    float plotWidth = 0.0f;
    float plotHeight = 0.0f;
    std::unique_ptr<ZEKPopupDisplayComponent> popup;
    juce::Component* popupParent = nullptr;  // not owned
    bool popupEnabled = false;
    bool hit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKKFEditor)
};
