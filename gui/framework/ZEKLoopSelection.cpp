/*
 * Binds a 16-step loop bracket to two editor parameters, the start step and the end step. The
 * constructor reads both and subscribes to them, and the destructor unsubscribes, so the editor
 * has to stay valid for the component's whole life. Incoming values are converted by stepForValue
 * into startStep and endStep, which paint reads. Mouse drags go through moveStart and moveEnd,
 * which send step / 15 back to the editor. Drags have no effect until resized has given stepWidth
 * a value.
 */
#include "gui/framework/ZEKLoopSelection.h"

#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"

ZEKLoopSelection::ZEKLoopSelection (juce::Colour c, ZEKEditorInterface* e, int startIndex, int endIndex)
    : colour (c), editor (e), startParameterIndex (startIndex), endParameterIndex (endIndex)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    refreshParameters();
    // Both steps have already been read at this point, so the first paint is correct even before
    // any change arrives.
    editor->addParameterListener (startParameterIndex, this);
    editor->addParameterListener (endParameterIndex, this);
}

ZEKLoopSelection::~ZEKLoopSelection()
{
    editor->removeParameterListener (startParameterIndex, this);
    editor->removeParameterListener (endParameterIndex, this);
}

int ZEKLoopSelection::stepForValue (float value) noexcept
{
    // The cast truncates, so a unit value of 0.5 gives step 7 (7.5 rounded down), and only 1.0
    // reaches step 15.
    return (int) (widgetvalues::unit (value) * lastStep);
}

void ZEKLoopSelection::resized()
{
    // Integer division: a 200-pixel width gives 12-pixel steps, and the last 8 pixels lie beyond
    // step 15.
    stepWidth = (float) (getWidth() / 16);
}

void ZEKLoopSelection::refreshParameters()
{
    startStep = stepForValue (editor->getParameter (startParameterIndex));
    endStep = stepForValue (editor->getParameter (endParameterIndex));
}

void ZEKLoopSelection::parameterChanged (int index, float normalised, float)
{
    // An index that matches neither parameter changes no step but still repaints.
    if (index == startParameterIndex)
        startStep = stepForValue (normalised);
    else if (index == endParameterIndex)
        endStep = stepForValue (normalised);
    repaint();
}

void ZEKLoopSelection::mouseEnter (const juce::MouseEvent&)
{
    isMouseOver = true;
    repaint();
}

void ZEKLoopSelection::mouseExit (const juce::MouseEvent&)
{
    isMouseOver = false;
    repaint();
}

// Each handle is a zone h pixels wide just inside its end of the bracket, and the zone edges are
// exclusive. Example: steps 2 to 5 with 12-pixel steps give s 24 and e 72, so 25 to 35 grabs the
// start, 61 to 71 the end, and 37 to 59 the whole loop.
int ZEKLoopSelection::modeForPress (float x) const noexcept
{
    const float s = (float) startStep * stepWidth;
    const float e = (float) (endStep + 1) * stepWidth;
    const float h = startStep == endStep ? 7.0f : 12.0f;
    if (s < x && x < s + h)
        return 1;
    if (e - h < x && x < e)
        return 2;
    if (s + h < x && x < e - h)
        return 3;
    return 0;
}

void ZEKLoopSelection::mouseDown (const juce::MouseEvent& e)
{
    // The steps at press time are the base from which a whole-loop drag takes its offset.
    dragMode = modeForPress ((float) e.x);
    dragStartStart = startStep;
    dragStartEnd = endStep;
}

void ZEKLoopSelection::moveStart (int step)
{
    // Skipping an unchanged step stops a drag from sending the same value to the editor again on
    // every mouse move.
    if (step == startStep)
        return;
    startStep = step;
    editor->setParameter (startParameterIndex, (float) step / (float) lastStep);
}

void ZEKLoopSelection::moveEnd (int step)
{
    if (step == endStep)
        return;
    endStep = step;
    editor->setParameter (endParameterIndex, (float) step / (float) lastStep);
}

void ZEKLoopSelection::mouseDrag (const juce::MouseEvent& e)
{
    // Before the first layout there are no steps to drag over.
    if (stepWidth <= 0.0f || dragMode == 0)
        return;

    if (dragMode == 1 || dragMode == 2)
    {
        // The pointer's step is x / stepWidth truncated and clamped to 0..15. A move that would
        // carry the start past the end, or the end before the start, is ignored.
        const int t = juce::jlimit (0, lastStep, (int) widgetvalues::clamped ((float) e.x / stepWidth, -1.0e6, 1.0e6));
        if (dragMode == 1 && t <= endStep)
            moveStart (t);
        else if (dragMode == 2 && t >= startStep)
            moveEnd (t);
        return;
    }

    // The horizontal offset since the press is turned into whole steps (truncated toward zero) and
    // added to both snapshot ends, which keeps the loop length n. Example: loop 3 to 6 dragged +12
    // steps would end at 18, so it is pinned at 12 to 15.
    const float distance = (float) juce::roundToInt ((float) e.x - e.mouseDownPosition.x);
    const int d = (int) (distance / stepWidth);
    const int n = endStep - startStep;
    int start = dragStartStart + d;
    int end = dragStartEnd + d;
    if (d >= 0 && dragStartEnd + d > lastStep)
    {
        start = lastStep - n;
        end = lastStep;
    }
    else if (d < 0 && dragStartStart + d < 0)
    {
        start = 0;
        end = n;
    }
    moveStart (start);
    moveEnd (end);
}

void ZEKLoopSelection::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
}

void ZEKLoopSelection::paint (juce::Graphics& g)
{
    // The fill covers every step from start to end, less 1 pixel, and is brighter while hovered.
    // The two triangles point outward from each end.
    const float s = (float) startStep * stepWidth;
    const float e = (float) (endStep + 1) * stepWidth;
    const float h = (float) getHeight();
    const float middle = (float) (getHeight() / 2);

    if (moduleEnabled)
        g.setColour (colour.withAlpha ((juce::uint8) (isMouseOver ? 0x7F : 0x66)));
    else
        g.setColour (juce::Colour (0xFF303030));
    g.fillRect (juce::Rectangle<float> (s, 0.0f, (float) (endStep + 1 - startStep) * stepWidth - 1.0f, h));

    juce::Path triangles;
    triangles.addTriangle (s + 2.0f, middle, s + 5.0f, 2.0f, s + 5.0f, h - 2.0f);
    triangles.addTriangle (e - 3.0f, middle, e - 6.0f, 2.0f, e - 6.0f, h - 2.0f);
    g.setColour (juce::Colours::black);
    g.fillPath (triangles);
}
