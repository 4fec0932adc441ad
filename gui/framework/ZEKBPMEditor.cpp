/*
 * Shows the preset tempo as a whole number in a rounded box and changes it with vertical drags.
 * The constructor registers with the editor for its parameter and the destructor removes that
 * registration. mouseDown records the starting tempo and picks coarse or fine steps from the half
 * that was pressed. mouseDrag computes a new tempo from that start and the total pixel offset,
 * then sends it to the editor. The box changes only when parameterChanged brings the stored value
 * back and repaints.
 */
#include "gui/framework/ZEKBPMEditor.h"

#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

ZEKBPMEditor::ZEKBPMEditor (ZEKEditorInterface* e, int index)
    : editor (e), parameterIndex (index)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    editor->addParameterListener (parameterIndex, this);
    font = getDefaultFontManager().getLabelFont().withHeight (11.0f);
    // Shown right away, before the editor's first refresh.
    displayedValue = (float) widgetvalues::clamped (editor->getParameter (parameterIndex), 0.0, maximumTempo);
    dragStartValue = displayedValue;
}

ZEKBPMEditor::~ZEKBPMEditor()
{
    editor->removeParameterListener (parameterIndex, this);
}

float ZEKBPMEditor::tempoForDrag (float start, int dy, bool fine) noexcept
{
    // Dragging down (positive dy) lowers the tempo and dragging up raises it, by one BPM per pixel
    // or a hundredth of that when fine.
    const double d = fine ? dy / 100.0 : (double) dy;
    // Snaps to a 0.01 grid: from 120, a fine drag of dy 3 gives d 0.03, floor(11997 + 0.5) * 0.01
    // = 119.97; a coarse dy of -5 gives 125.
    double t = std::floor (((double) start - d) / (double) 0.01f + 0.5) * (double) 0.01f;
    t = widgetvalues::clamped (t, 0.0, maximumTempo);
    return (float) t;
}

juce::String ZEKBPMEditor::textFor (float tempo)
{
    // Far outside the tempo range a float has no int; the store may hold anything.
    return juce::String ((int) widgetvalues::clamped (tempo, -1.0e9, 1.0e9));
}

void ZEKBPMEditor::refreshParameters()
{
    displayedValue = editor->getParameter (parameterIndex);
}

void ZEKBPMEditor::parameterChanged (int, float normalised, float)
{
    // For this parameter the normalised argument carries the tempo itself, so it is shown as it
    // comes.
    displayedValue = normalised;
    repaint();
}

void ZEKBPMEditor::mouseDown (const juce::MouseEvent& e)
{
    dragStartValue = (float) widgetvalues::finiteOrZero (displayedValue);
    // A press in the right half selects fine steps for the whole drag.
    fineDrag = e.x > getWidth() / 2;
}

void ZEKBPMEditor::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the press point rather than the last event, so each drag event recomputes the
    // tempo from the start and no error builds up.
    const int dy = e.y - juce::roundToInt (e.mouseDownPosition.y);
    editor->setParameter (parameterIndex, tempoForDrag (dragStartValue, dy, fineDrag));
}

void ZEKBPMEditor::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (isMouseOver() ? juce::Colour (0xFF565656) : juce::Colour (0xFF353535));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 3.0f);
    g.setColour (ZEKPalette::colour (ZEKPalette::text));
    g.drawFittedText (textFor (displayedValue), 0, 1, getWidth(), getHeight(), juce::Justification::centred, 1);
}
