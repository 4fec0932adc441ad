/*
 * Edits the 16 step parameters of a sequencer as bipolar bars around a centre line and mirrors the
 * host's values back into them. A press or drag maps the pointer to a step and a bar value, fills
 * any steps skipped between two drag events, and marks the changed steps as pending. The
 * AsyncUpdater writes the pending steps later as normalised (bar + 1) / 2, and mouseUp flushes
 * whatever is still queued. Parameter callbacks write stepValues without notifying, so host
 * changes are never written back. Loop bounds, note mode and MIDI-learn overlays follow their own
 * parameters and callbacks.
 */
#include "gui/slots/OrvaneModSeq.h"

#include "engine/MidiMessageProcessorInterface.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKLoopSelection.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKPopupDisplayComponent.h"

#include <cmath>

SeqStepHighlight::SeqStepHighlight (juce::Colour c)
{
    // Moves each channel five sixths of the way to white while keeping alpha: 0 becomes 212 and
    // 255 stays 255.
    auto lift = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0 - (255.0 - v) * 0.16666667); };
    highlightColour = juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
    setInterceptsMouseClicks (false, false);
}

void SeqStepHighlight::paint (juce::Graphics& g)
{
    g.fillAll (highlightColour);
}

OrvaneModSeq::OrvaneModSeq (ZEKEditorInterface* e, int loopStart, int loopEnd, int firstStep, int note,
                            juce::Colour colour)
    : editor (e), loopStartIndex (loopStart), loopEndIndex (loopEnd), moduleColour (colour),
      firstStepIndex (firstStep), noteIndex (note)
{
    refuseKeyboardFocus (*this);
    // A controller of -1 means the step has no CC assigned.
    midiCCs.fill (-1);
    setSize ((int) gridWidth, (int) gridHeight);

    stepHighlight = new SeqStepHighlight (moduleColour);
    addChildComponent (stepHighlight);

    loopSelection = new ZEKLoopSelection (moduleColour, editor, loopStartIndex, loopEndIndex);
    addAndMakeVisible (loopSelection);
    loopSelection->setBounds (1, 1, 192, 11);

    if (editor != nullptr)
    {
        // Step infos stay null without a parameter manager; the listeners below are still
        // registered, and later code checks each info for null.
        if (auto* parameters = editor->getParameterManager())
            for (int i = 0; i < numSteps; ++i)
                stepInfos[(size_t) i] = parameters->getParameterInfo (firstStepIndex + i);
        for (int i = 0; i < numSteps; ++i)
            editor->addParameterListener (firstStepIndex + i, this);
        editor->addParameterListener (noteIndex, this);
        editor->addParameterListener (loopStartIndex, this);
        editor->addParameterListener (loopEndIndex, this);
    }
}

OrvaneModSeq::~OrvaneModSeq()
{
    // Drops any queued drag writes so that no update runs on a half-destroyed object.
    cancelPendingUpdate();
    if (editor != nullptr)
    {
        for (int i = 0; i < numSteps; ++i)
            editor->removeParameterListener (firstStepIndex + i, this);
        editor->removeParameterListener (noteIndex, this);
        editor->removeParameterListener (loopStartIndex, this);
        editor->removeParameterListener (loopEndIndex, this);
    }
    // The popup may sit under popupParent or on the desktop rather than among this component's
    // children, so it is deleted on its own before deleteAllChildren removes the highlight, loop
    // selection and overlays.
    closeValuePopup();
    deleteAllChildren();
}

int OrvaneModSeq::stepAt (int mx) const noexcept
{
    // One step is 12 px wide after a 1 px border: mx = 25 gives (25 - 1) / 12 = 2. Positions left
    // or right of the grid clamp to step 0 or 15.
    return juce::jlimit (0, numSteps - 1, (mx - 1) / stepWidth);
}

float OrvaneModSeq::valueAt (int my) const noexcept
{
    // h = 70 - 14 = 56 and centre = 28 + 13 = 41, so my = 13 gives +1, my = 41 gives 0 and my = 69
    // gives -1.
    const double h = gridHeight - 13.0 - 1.0;
    const int centre = (int) (0.5 * h + 13.0);
    double v = (centre - my) * 2.0 / h;
    // Note mode snaps to 2 / 24, one twelfth, which bubbleText shows as one semitone; otherwise
    // 0.01 is used. A value of 0.37 in note mode becomes 0.333.
    const double q = noteMode ? (maxValue - minValue) / 24.0 : valueQuantum;
    if (q > 0.0)
        v = std::floor (v / q + 0.5) * q;
    return (float) juce::jlimit ((double) minValue, (double) maxValue, v);
}

juce::String OrvaneModSeq::bubbleText (int step) const
{
    const float value = stepValues[(size_t) step];
    // A bar of ±1 reads as ±12 semitones.
    if (noteMode)
        return " " + juce::String ((int) std::nearbyint (value * 12.0f)) + " Semitones";
    auto* info = stepInfos[(size_t) step];
    return "\n" + juce::String (value, 2) + " " + (info != nullptr ? info->unitLabel : juce::String());
}

void OrvaneModSeq::setStepValue (int step, float value, bool notify, bool immediate)
{
    if (step < 0 || step >= numSteps)
        return;
    // NaN becomes 0 before the value is clamped to minValue..maxValue.
    value = juce::jlimit (minValue, maxValue, std::isnan (value) ? 0.0f : value);
    stepValues[(size_t) step] = value;
    if (notify)
    {
        if (immediate)
        {
            if (editor != nullptr)
                editor->setParameter (firstStepIndex + step, value);
        }
        else
        {
            // Only a flag is set per step, so several changes to one step before the updater runs
            // produce a single write of its latest value.
            pending[(size_t) step] = true;
            triggerAsyncUpdate();
        }
    }
    // While the popup is open, every value change re-targets its name and text to the changed step
    // and moves it.
    if (valuePopup != nullptr)
    {
        if (auto* info = stepInfos[(size_t) step])
            valuePopup->nameText = info->displayName;
        const auto text = bubbleText (step);
        if (text != valuePopup->valueText)
        {
            valuePopup->valueText = text;
            valuePopup->repaint();
        }
        valuePopup->setPosition (this, ZEKPopupDisplayComponent::distance, ZEKPopupDisplayComponent::arrowLength);
        valuePopup->repaint();
    }
}

void OrvaneModSeq::writeStepNow (int step, float normalised)
{
    if (step < 0 || step >= numSteps)
        return;
    // A normalised p of 0.5 shows a bar of 0; p is clamped to 0..1 first.
    const float p = juce::jlimit (0.0f, 1.0f, normalised);
    stepValues[(size_t) step] = 2.0f * p - 1.0f;
    // Clears the pending flag so the next async pass does not write this step a second time.
    pending[(size_t) step] = false;
    if (editor != nullptr)
        editor->setParameter (firstStepIndex + step, p);
    repaint();
}

void OrvaneModSeq::dragTo (int step, float value)
{
    // Interpolation applies only after an earlier event of the same gesture and only when at least
    // one step lies between the two events.
    if (lastDragStep >= 0 && std::abs (step - lastDragStep) > 1)
    {
        // Steps passed over within one event take the line between the two.
        const int direction = step > lastDragStep ? 1 : -1;
        const int distance = std::abs (step - lastDragStep);
        const double q = noteMode ? (maxValue - minValue) / 24.0 : valueQuantum;
        for (int j = 1; j < distance; ++j)
        {
            // From step 2 at 0.5 to step 5 at -0.1, step 3 gets 0.3 and step 4 gets 0.1, each
            // rounded to the same quantum as valueAt.
            double v = lastDragValue + (value - lastDragValue) * (double) j / distance;
            if (q > 0.0)
                v = std::floor (v / q + 0.5) * q;
            setStepValue (lastDragStep + direction * j, (float) v, true, false);
        }
    }
    setStepValue (step, value, true, false);
    editStep = step;
    lastDragStep = step;
    lastDragValue = value;
}

void OrvaneModSeq::mouseDown (const juce::MouseEvent& e)
{
    const int step = stepAt (e.x);
    // A new press never interpolates from the previous gesture's last step.
    lastDragStep = -1;
    dragTo (step, valueAt (e.y));
    if (editor != nullptr)
        if (auto* info = stepInfos[(size_t) step])
            editor->sendOscControlName (info->identifier);
    if (showValuePopup)
    {
        // A popup left over from an earlier press is deleted before a new one is built.
        closeValuePopup();
        valuePopup = new ZEKPopupDisplayComponent (this);
        if (popupParent != nullptr)
            popupParent->addChildComponent (valuePopup);
        else
            valuePopup->addToDesktop (0);
        valuePopup->setVisible (true);
    }
    mouseIsDown = true;
}

void OrvaneModSeq::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (stepAt (e.x), valueAt (e.y));
}

void OrvaneModSeq::mouseUp (const juce::MouseEvent&)
{
    // The last steps are written before the edit ends.
    handleUpdateNowIfNeeded();
    closeValuePopup();
    mouseIsDown = false;
    editStep = -1;
    lastDragStep = -1;
}

// Writes at once with normalised 0.5, which puts the bar on the centre line.
void OrvaneModSeq::mouseDoubleClick (const juce::MouseEvent& e)
{
    writeStepNow (stepAt (e.x), 0.5f);
}

// Writes in ascending step order, each pending step once, converting the bar value back to 0..1.
void OrvaneModSeq::writePending()
{
    for (int i = 0; i < numSteps; ++i)
        if (pending[(size_t) i])
        {
            pending[(size_t) i] = false;
            if (editor != nullptr)
                editor->setParameter (firstStepIndex + i, (stepValues[(size_t) i] + 1.0f) * 0.5f);
        }
}

void OrvaneModSeq::handleAsyncUpdate()
{
    writePending();
    repaint();
}

void OrvaneModSeq::closeValuePopup()
{
    delete valuePopup;
    valuePopup = nullptr;
}

void OrvaneModSeq::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button->getName() == "random")
        randomiseSteps();
    else if (button->getName() == "Reset")
        resetSteps();
}

void OrvaneModSeq::randomiseSteps()
{
    // Seeded from the clock, so each click gives a different pattern; the first number drawn is
    // discarded.
    juce::Random random (juce::Time::currentTimeMillis());
    random.nextFloat();
    const float q = (maxValue - minValue) / 24.0f;
    for (int i = 0; i < numSteps; ++i)
    {
        float r = random.nextFloat();
        // r is a normalised value in 0..1; in note mode it is snapped to multiples of 2 / 24
        // before being written.
        if (noteMode)
            r = juce::jlimit (minValue, maxValue, std::floor (r / q + 0.5f) * q);
        writeStepNow (i, r);
    }
}

void OrvaneModSeq::resetSteps()
{
    for (int i = 0; i < numSteps; ++i)
        writeStepNow (i, 0.5f);
}

void OrvaneModSeq::setPlayingStep (unsigned step)
{
    // Steps above 15 are ignored; unsigned input also rules out negative steps.
    if (step > 15)
        return;
    // Uses the same geometry as paint: a bar of 0.5 gives d = -14, so the highlight runs from y 27
    // to the centre at 41.
    const int d = (int) (56.0f * -0.5f * stepValues[step]);
    stepHighlight->setBounds (12 * (int) step + 1, 28 + 13 + juce::jmin (d, 0), 11, std::abs (d) + 1);
    stepHighlight->repaint();
}

void OrvaneModSeq::refreshParameters()
{
    if (editor == nullptr)
        return;
    for (int i = 0; i < numSteps; ++i)
        setStepValue (i, 2.0f * editor->getParameter (firstStepIndex + i) - 1.0f, false, false);
    noteMode = editor->getParameter (noteIndex) == 1.0f;
    // Loop bounds map 0..1 onto steps 0..15 with truncation, so 0.5 gives step 7.
    loopStartStep = (int) (editor->getParameter (loopStartIndex) * 15.0f);
    loopEndStep = (int) (editor->getParameter (loopEndIndex) * 15.0f);
}

void OrvaneModSeq::parameterChanged (int index, float normalised, float)
{
    if (index == noteIndex)
    {
        noteMode = normalised == 1.0f;
        return;
    }
    if (index == loopStartIndex || index == loopEndIndex)
    {
        (index == loopStartIndex ? loopStartStep : loopEndStep) = (int) (normalised * 15.0f);
        // While the mouse is down, the async handler repaints the whole grid anyway.
        if (! mouseIsDown)
            repaint();
        return;
    }
    const int i = index - firstStepIndex;
    if (i < 0 || i >= numSteps)
        return;
    setStepValue (i, 2.0f * normalised - 1.0f, false, false);
    if (! mouseIsDown)
    {
        // Repaints only the column of step i, from y 13 over the 56 px display area.
        const int x0 = juce::jmax (12 * i + 1, 0), x1 = juce::jmin (12 * i + 12, getWidth());
        const int y1 = juce::jmin ((int) (gridHeight - 14.0f) + 13, getHeight());
        repaint (x0, 13, x1 - x0, y1 - 13);
    }
}

void OrvaneModSeq::paint (juce::Graphics& g)
{
    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    // The display area runs from y 13 to 69, and its centre line is at 41.
    g.fillRoundedRectangle (1.0f, 13.0f, (float) getWidth() - 2.0f, 56.0f, 1.0f);
    for (int i = 0; i < numSteps; ++i)
    {
        const int x = 12 * i + 1;
        // Steps from loopStartStep to loopEndStep inclusive get a tinted background and a brighter
        // bar.
        const bool inLoop = loopStartStep <= i && i <= loopEndStep;
        if (inLoop)
        {
            g.setColour (moduleEnabled ? moduleColour.withAlpha (alphaByte (0.05f + 0.05f * moduleAlpha))
                                       : juce::Colour (0xFF222222u));
            g.fillRect (x, 13, 11, 56);
        }
        if (moduleEnabled)
            g.setColour (moduleColour.withAlpha (alphaByte (inLoop ? 0.8f + 0.2f * moduleAlpha
                                                                   : 0.3f + 0.2f * moduleAlpha)));
        else
            g.setColour (juce::Colour (inLoop ? 0xFF303030u : 0xFF282828u));
        // A positive value draws upward: 1.0 gives d = -28 and fills y 13 to 41. A value of 0
        // draws a single line.
        const int d = (int) (-stepValues[(size_t) i] * 28.0f);
        if (d == 0)
            g.drawLine ((float) x, 41.0f, (float) (12 * i + 12), 41.0f);
        else if (d < 0)
            g.fillRect (x, 41 + d, 11, 1 - d);
        else
            g.fillRect (x, 41, 11, d + 1);
    }
}

void OrvaneModSeq::setModuleEnabled (bool on)
{
    // The loop selection gets the same enabled flag, because it paints its own disabled look.
    ZEKComponent::setModuleEnabled (on);
    if (loopSelection != nullptr)
    {
        loopSelection->moduleEnabled = on;
        loopSelection->repaint();
    }
}

void OrvaneModSeq::midiLearnModeChanged (bool on)
{
    for (int i = 0; i < numSteps; ++i)
    {
        auto* info = stepInfos[(size_t) i];
        // Steps without parameter info, or hidden from the host, get no MIDI-learn overlay.
        if (info == nullptr || info->hostVisible == 0)
            continue;
        // An overlay is created only once per step while learn mode stays on; it is labelled with
        // the 1-based step number.
        if (on && midiLearnOverlays[(size_t) i] == nullptr)
        {
            auto* overlay = new MidiLearnToggleButton (editor, firstStepIndex + i, midiCCs[(size_t) i], juce::String (i + 1));
            overlay->setBounds (12 * i + 2, 13, 10, 56);
            overlay->font = overlay->font.withHeight (8.0f);
            addAndMakeVisible (overlay);
            midiLearnOverlays[(size_t) i] = overlay;
            midiLearnShown[(size_t) i] = true;
        }
        else if (! on)
        {
            // Deleting the overlay also detaches it from this component.
            delete midiLearnOverlays[(size_t) i];
            midiLearnOverlays[(size_t) i] = nullptr;
            midiLearnShown[(size_t) i] = false;
        }
    }
}

void OrvaneModSeq::midiCcAssigned (int index, int controller, bool repaintNow)
{
    const int i = index - firstStepIndex;
    if (i < 0 || i >= numSteps)
        return;
    midiCCs[(size_t) i] = controller;
    if (auto* overlay = midiLearnOverlays[(size_t) i])
        overlay->setCC (controller, repaintNow);
}

void OrvaneModSeq::midiCcRemoved (int index, int, bool repaintNow)
{
    // A removed controller is stored as -1, the same as no assignment.
    midiCcAssigned (index, -1, repaintNow);
}

void OrvaneModSeq::refreshMidiCcAssignments()
{
    auto* midi = editor != nullptr ? editor->getMidiMessageProcessor() : nullptr;
    if (midi == nullptr)
        return;
    for (int i = 0; i < numSteps; ++i)
    {
        int controller = -1;
        // Any non-zero return means the parameter has no mapping, which is recorded as -1.
        if (midi->getCCForParam (firstStepIndex + i, &controller) != 0)
            controller = -1;
        midiCCs[(size_t) i] = controller;
        if (auto* overlay = midiLearnOverlays[(size_t) i])
            overlay->setCC (controller, true);
    }
}
