/*
 * Keeps a local copy of two five-point curves in step with the note-voice parameters.
 * parameterChanged and refreshParameters write the copy through setPointX/setPointY, and
 * updatePointPosition turns each point's note into a dot position using the keyboard's key X. A
 * press selects the dot under the cursor, and a drag clamps X between the neighbours and updates
 * the copy. handleAsyncUpdate then writes the selected point to both the note and program voices.
 * Only note-voice indexes are listened to; release flushes pending writes and clears the selection
 * and bubble.
 */
#include "gui/editor/ZEKKFEditor.h"

#include "framework/ModuleParameters.h"
#include "gui/editor/KeyboardComponent.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"

#include <cmath>

namespace
{
// The points' parameters follow each other in the module: x then y, point
// by point, the first curve's before the second's.
constexpr int pointParameter (int moduleId, int curve, int point, int axis) noexcept
{
    // Example: curve 1, point 2, Y gives Glide1_X1 + 2 * (5 * 1 + 2) + 1, which is Glide1_X1 + 15.
    return getParameterIndex (moduleId, KeyboardFollowParameter::Glide1_X1
                                            + 2 * (ZEKKFEditor::numPoints * curve + point) + axis);
}
// The formula assumes the second curve's block starts right after the first curve's ten
// parameters.
static_assert (KeyboardFollowParameter::Glide2_X1 == KeyboardFollowParameter::Glide1_X1 + 2 * ZEKKFEditor::numPoints);
// The plot is the editor less 6 px each side and 7 px top and bottom, matching resized and paint.
constexpr int margin = 6;
constexpr int plotTop = 7;
} // namespace

ZEKKFEditor::ZEKKFEditor (KeyboardComponent* keyboardBelow, ZEKEditorInterface* editorInterface)
    : keyboard (keyboardBelow), editor (editorInterface)
{
    curveColours[0] = ZEKPalette::colour (ZEKPalette::slotKeyboardFollow);
    curveColours[1] = ZEKPalette::colour (ZEKPalette::keyboardFollowOut1);

    // With no editor interface, nothing is listened to, and the points keep their zero defaults
    // until set directly.
    if (editor != nullptr)
        for (int c = 0; c < numCurves; ++c)
            for (int p = 0; p < numPoints; ++p)
                for (int axis = 0; axis < 2; ++axis)
                    editor->addParameterListener (noteVoiceIndex (c, p, axis), this);
}

ZEKKFEditor::~ZEKKFEditor()
{
    // Cancels a pending write so that handleAsyncUpdate cannot run during destruction; the bubble
    // goes before the listeners are removed.
    cancelPendingUpdate();
    popup.reset();
    if (editor != nullptr)
        for (int c = 0; c < numCurves; ++c)
            for (int p = 0; p < numPoints; ++p)
                for (int axis = 0; axis < 2; ++axis)
                    editor->removeParameterListener (noteVoiceIndex (c, p, axis), this);
}

int ZEKKFEditor::noteVoiceIndex (int curve, int point, int axis) noexcept
{
    return pointParameter (ModuleId::noteKeyboardFollow, curve, point, axis);
}

int ZEKKFEditor::programVoiceIndex (int curve, int point, int axis) noexcept
{
    return pointParameter (ModuleId::programKeyboardFollow, curve, point, axis);
}

juce::String ZEKKFEditor::noteName (int note)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Octaves are numbered so that note 0 is "C-1"; for example, 60 gives 60 % 12 = 0, "C", and 60
    // / 12 - 1 = 4, "C4".
    if (note < 0 || note > 131)
        return {};
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

float ZEKKFEditor::resetValue (int curve, int point, int axis) noexcept
{
    // X resets to notes 0, 32, 64, 96 and 127; Y makes curve 0 the diagonal Y = X and curve 1 flat
    // at 0.5, which is note 63 after truncation.
    static constexpr float x[numPoints] = { 0.0f, 32.0f / 127.0f, 64.0f / 127.0f, 96.0f / 127.0f, 1.0f };
    if (axis == 0)
        return x[point];
    return curve == 0 ? x[point] : 0.5f;
}

void ZEKKFEditor::setPopupSettings (bool enabled, juce::Component* parent)
{
    popupEnabled = enabled;
    popupParent = parent;
}

bool ZEKKFEditor::hasSelection() const noexcept
{
    return selectedCurve >= 0 && selectedCurve < numCurves && selectedPoint >= 0 && selectedPoint < numPoints;
}

void ZEKKFEditor::showPointInPopup (int curve, int point)
{
    // The bubble exists only from mouseDown to mouseUp, so outside a press this does nothing.
    if (popup == nullptr)
        return;
    const auto& p = points[curve][point];
    const juce::String number (point + 1);
    // Y is shown as a note name too; for example, point index 1 at note 32 reads "Point 2 X G#1".
    popup->nameText = "Point " + number + " X " + noteName ((int) p.xNote);
    popup->valueText = "Point " + number + " Y " + noteName ((int) p.yNote);
    popup->setPosition (this, ZEKPopupDisplayComponent::distance, ZEKPopupDisplayComponent::arrowLength);
    popup->repaint();
}

void ZEKKFEditor::setPointX (int curve, int point, bool reposition, float x)
{
    // Bad indexes and values, including NaN (which fails both comparisons), are dropped silently.
    if (curve < 0 || curve >= numCurves || point < 0 || point >= numPoints)
        return;
    if (! (x >= 0.0f && x <= 1.0f))
        return;

    auto& p = points[curve][point];
    // End points ignore x: point 0 stays at note 0 and the last point at 127, whatever the
    // parameter holds.
    if (point == 0)
    {
        p.xNorm = 0.0f;
        p.xNote = 0.0f;
    }
    else if (point == numPoints - 1)
    {
        p.xNorm = 1.0f;
        p.xNote = 127.0f;
    }
    else
    {
        p.xNorm = x;
        // Truncation rounds down: x = 0.5 gives 63.5, so note 63, while xNorm keeps 0.5 exactly.
        p.xNote = std::trunc (x * 127.0f);
    }

    showPointInPopup (curve, point);
    if (reposition)
        updatePointPosition (curve, point);
}

void ZEKKFEditor::setPointY (int curve, int point, bool reposition, float y)
{
    if (curve < 0 || curve >= numCurves || point < 0 || point >= numPoints)
        return;
    if (! (y >= 0.0f && y <= 1.0f))
        return;

    auto& p = points[curve][point];
    p.yNote = std::trunc (127.0f * y);
    p.yNorm = y;

    showPointInPopup (curve, point);
    if (reposition)
        updatePointPosition (curve, point);
}

void ZEKKFEditor::updatePointPosition (int curve, int point)
{
    if (curve < 0 || curve >= numCurves || point < 0 || point >= numPoints)
        return;

    auto& p = points[curve][point];
    const float r = dotRadius;

    if (point == 0)
    {
        // End dots sit one radius inside the plot edges rather than on a key.
        p.px = r + (float) margin;
    }
    else if (point == numPoints - 1)
    {
        p.px = (float) (getWidth() - margin) - r;
    }
    else
    {
        const int n = (int) p.xNote;
        // Without a keyboard, X is estimated as 7 white keys per 12 notes; for example, note 12
        // gives 12 * 7 * 7 / 12 = 49.
        const int kx = keyboard != nullptr ? keyboard->getDrawnKeyX (n) : juce::roundToInt (n * keyWidth * 7.0f / 12.0f);
        const int step = n % 12;
        // The offset depends on the step within the octave: 0 and 5 get r, 4 and 11 get r + 6, and
        // others get r + 2; with r = 7/3 these truncate to 2, 8 and 4.
        int offset = (int) (r + 2.0f);
        if (step == 0 || step == 5)
            offset = (int) r;
        else if (step == 4 || step == 11)
            offset = (int) (r + 6.0f);
        p.px = (float) (kx + offset + margin);
    }

    // Note 127 maps to plotTop; for example, height 140 and note 63 give (1 - 63/127) * 126 + 7,
    // about 70.5.
    p.py = (1.0f - std::trunc (p.yNote) / 127.0f) * (float) (getHeight() - 14) + (float) plotTop;
}

float ZEKKFEditor::xForMouse (float mx) const
{
    // Left of x 7 snaps to 0 and at or past the plot's right edge to 1; between these, X is the
    // key's note divided by 127.
    if (mx < 7.0f)
        return 0.0f;
    if (mx >= plotWidth + (float) margin)
        return 1.0f;
    // Without a keyboard the result is -1/127; mouseDrag's clamp lifts it to the lower neighbour
    // bound.
    const int note = keyboard != nullptr ? keyboard->xyToNote ({ mx - (float) margin, 0.0f }) : -1;
    return (float) note / 127.0f;
}

int ZEKKFEditor::yNoteForMouse (float my) const
{
    // Y is inverted; for example, plotHeight 126 and my 70 give (126 - 63) * 127 / 126 = 127, so
    // note 127, truncated.
    if (my < 8.0f)
        return 127;
    if (my >= plotHeight + (float) plotTop || plotHeight <= 0.0f)
        return 0;
    return (int) std::trunc ((plotHeight - (my - (float) plotTop)) * 127.0f / plotHeight);
}

//==============================================================================
void ZEKKFEditor::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;

    // The bubble goes only into the page's parent, never onto the desktop.
    if (popupEnabled && popupParent != nullptr)
    {
        // A new bubble is made on each press; assigning to the unique_ptr destroys any earlier
        // one.
        popup = std::make_unique<ZEKPopupDisplayComponent> (this);
        popupParent->addChildComponent (*popup);
        popup->toFront (false);
        popup->setVisible (true);
    }

    const float mx = e.position.x;
    const float my = e.position.y;
    // The hit square reaches two radii from the dot centre on each side, so it is larger than the
    // drawn dot.
    const float reach = 2.0f * dotRadius;

    for (int c = 0; c < numCurves; ++c)
        for (int i = 0; i < numPoints; ++i)
        {
            const auto& p = points[c][i];
            if (p.px - reach <= mx && mx <= p.px + reach && p.py - reach <= my && my <= p.py + reach)
            {
                // No break: of overlapping dots the last one tested wins.
                selectedCurve = c;
                selectedPoint = i;
                hit = true;
                showPointInPopup (c, i);
            }
        }

    if (hit)
        repaint();
}

void ZEKKFEditor::mouseDrag (const juce::MouseEvent& e)
{
    // A press that missed every dot leaves no selection, so the drag does nothing.
    if (! hasSelection())
        return;

    const int c = selectedCurve;
    const int i = selectedPoint;
    const float x = xForMouse (e.position.x);
    const int yNote = yNoteForMouse (e.position.y);
    bool changed = false;

    // End points have fixed X, so only their Y can be dragged.
    if (i > 0 && i < numPoints - 1)
    {
        // X stays one note clear of each neighbour, so points never meet or swap; for example,
        // neighbours at 32 and 64 allow notes 33 to 63.
        const float lower = std::trunc (points[c][i - 1].xNote + 1.0f) / 127.0f;
        const float upper = std::trunc (points[c][i + 1].xNote - 1.0f) / 127.0f;
        const float value = x <= lower ? lower : juce::jmin (x, upper);
        if (value != points[c][i].xNorm)
        {
            // Positions are not moved here; parameterChanged repositions the dots.
            setPointX (c, i, false, value);
            changed = true;
        }
    }

    if ((float) yNote != points[c][i].yNote)
    {
        setPointY (c, i, false, (float) yNote / 127.0f);
        changed = true;
    }

    // Many drag events coalesce into one write of whatever values are current when the update
    // runs.
    if (changed)
        triggerAsyncUpdate();
}

void ZEKKFEditor::mouseUp (const juce::MouseEvent&)
{
    // The last drag step is written before the selection goes.
    handleUpdateNowIfNeeded();

    mouseIsDown = false;
    selectedCurve = -1;
    selectedPoint = -1;
    popup.reset();
    hit = false;
    repaint();
}

void ZEKKFEditor::handleAsyncUpdate()
{
    // Without a selection or editor nothing is written, so a write that arrives after the
    // selection is cleared is lost.
    if (! hasSelection() || editor == nullptr)
        return;

    const auto& p = points[selectedCurve][selectedPoint];
    editor->setParameter (noteVoiceIndex (selectedCurve, selectedPoint, 0), p.xNorm);
    editor->setParameter (noteVoiceIndex (selectedCurve, selectedPoint, 1), p.yNorm);
    // The program voice receives the same values as the note voice, so the two keyboard-follow
    // modules match.
    editor->setParameter (programVoiceIndex (selectedCurve, selectedPoint, 0), p.xNorm);
    editor->setParameter (programVoiceIndex (selectedCurve, selectedPoint, 1), p.yNorm);
    repaint();
}

void ZEKKFEditor::parameterChanged (int index, float normalised, float)
{
    bool matched = false;
    for (int c = 0; c < numCurves; ++c)
        for (int i = 0; i < numPoints; ++i)
        {
            // Each index is compared with all ten note-voice indexes; any other index changes
            // nothing.
            if (index == noteVoiceIndex (c, i, 0))
            {
                setPointX (c, i, true, normalised);
                matched = true;
            }
            else if (index == noteVoiceIndex (c, i, 1))
            {
                setPointY (c, i, true, normalised);
                matched = true;
            }
        }

    // While the mouse is down, repaints come from the mouse handlers and handleAsyncUpdate
    // instead.
    if (matched && ! mouseIsDown)
        repaint();
}

void ZEKKFEditor::refreshParameters()
{
    if (editor == nullptr)
        return;

    for (int c = 0; c < numCurves; ++c)
        for (int i = 0; i < numPoints; ++i)
        {
            setPointX (c, i, false, editor->getParameter (noteVoiceIndex (c, i, 0)));
            setPointY (c, i, false, editor->getParameter (noteVoiceIndex (c, i, 1)));
        }

    for (int c = 0; c < numCurves; ++c)
        for (int i = 0; i < numPoints; ++i)
            updatePointPosition (c, i);
}

void ZEKKFEditor::resetCurve (int curve)
{
    if (curve < 0 || curve >= numCurves || editor == nullptr)
        return;

    // The note voice is written first, then the program voice; only the note-voice writes match
    // this editor's listened indexes.
    for (int i = 0; i < numPoints; ++i)
        for (int axis = 0; axis < 2; ++axis)
            editor->setParameter (noteVoiceIndex (curve, i, axis), resetValue (curve, i, axis));
    for (int i = 0; i < numPoints; ++i)
        for (int axis = 0; axis < 2; ++axis)
            editor->setParameter (programVoiceIndex (curve, i, axis), resetValue (curve, i, axis));
}

void ZEKKFEditor::resized()
{
    plotWidth = (float) getWidth() - 12.0f;
    plotHeight = (float) getHeight() - 14.0f;
}

//==============================================================================
void ZEKKFEditor::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (ZEKPalette::colour (ZEKPalette::controlBackground));

    g.setColour (juce::Colour (0xFF111111));
    g.fillRect (0, 0, 1, 1);
    g.fillRect (w - 1, 0, 1, 1);
    g.fillRect (0, h - 1, 1, 1);
    g.fillRect (w - 1, h - 1, 1, 1);

    g.setColour (juce::Colour (0xFF2D2D2D));
    g.drawRect (margin, plotTop, w - 12, h - 14, 1);
    // Eleven octave lines, seven white keys apart and a quarter key right; with keyWidth 7 the
    // first is at (int) (6 + 49 + 1.75) = 56.
    for (int k = 1; k <= 11; ++k)
        g.fillRect ((int) (6.0f + (float) k * 7.0f * keyWidth + keyWidth / 4.0f), plotTop, 1, h - 14);

    for (int c = 0; c < numCurves; ++c)
    {
        juce::Path path;
        path.startNewSubPath (points[c][0].px, points[c][0].py);
        for (int i = 1; i < numPoints; ++i)
            path.lineTo (points[c][i].px, points[c][i].py);
        g.setColour (curveColours[c]);
        g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // The guide line appears only for inner points 1 to 3, the ones whose X can move.
    if (hit && hasSelection() && selectedPoint >= 1 && selectedPoint <= 3)
    {
        g.setColour (curveColours[selectedCurve].withAlpha ((juce::uint8) 0x7F));
        g.fillRect (juce::Rectangle<float> (points[selectedCurve][selectedPoint].px - 1.0f, (float) plotTop, 2.0f, plotHeight));
    }

    const float r = dotRadius;
    for (int c = 0; c < numCurves; ++c)
    {
        g.setColour (curveColours[c]);
        for (int i = 0; i < numPoints; ++i)
            g.fillEllipse (points[c][i].px - r, points[c][i].py - r, 2.0f * r, 2.0f * r);
    }
}
