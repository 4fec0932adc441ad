/*
 * Owns the two arrow buttons, the mix fader and the mix display, and listens to the five
 * parameters it is built with. takeValue routes a stored value into the matching wave's table or
 * phase, or into the mix. It mirrors that value into the mix display and re-renders it. A
 * horizontal drag in a wave display changes that wave's phase locally and writes it through the
 * async updater inside one host gesture. An arrow opens the shape grid on the main component; the
 * grid calls back chooseShape or closeShapeGrid, and either deletes it.
 */
#include "gui/slots/LFOWavetableSelector.h"

#include "engine/MidiMessageProcessorInterface.h"
#include "framework/ParameterInfo.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ChoiceIndex.h"
#include "gui/framework/WidgetLearnOverlay.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/LfoWaveDrawing.h"

#include <cmath>

LFOWavetableSelector::LFOWavetableSelector (ZEKEditorInterface* editorIn, juce::Colour colourIn, int channelIn,
                                            int waveType1, int waveType2, int waveMix, int phase1, int phase2)
    : editor (editorIn), colour (colourIn), channel (channelIn), waveMixParameter (waveMix)
{
    ZEKComponent::refuseKeyboardFocus (*this);
    waveTypeParameter[0] = waveType1;
    waveTypeParameter[1] = waveType2;
    phaseParameter[0] = phase1;
    phaseParameter[1] = phase2;

    const char* names[2] = { "Wave 1", "Wave 2" };
    for (int w = 0; w < 2; ++w)
    {
        nameButtons[w] = std::make_unique<LFOWavetableNameButton> (names[w]);
        addAndMakeVisible (*nameButtons[w]);
        nameButtons[w]->addListener (this);
    }
    fader = std::make_unique<OrvaneSlider> ("fader", editor, waveMixParameter, true, juce::Slider::LinearVertical, colour);
    addAndMakeVisible (*fader);

    if (editor != nullptr)
        for (int index : { waveType1, waveType2, phase1, phase2, waveMix })
            editor->addParameterListener (index, this);

    mixDisplay = std::make_unique<LFOMixComponent> (colour);
    addAndMakeVisible (*mixDisplay);
}

LFOWavetableSelector::~LFOWavetableSelector()
{
    // The grid holds a pointer back to this, so it goes first. A pending update is cancelled so
    // handleAsyncUpdate cannot run on a destroyed object.
    closeShapeGrid();
    cancelPendingUpdate();
    // Unregisters the same five indices the constructor registered.
    if (editor != nullptr)
        for (int index : { waveTypeParameter[0], waveTypeParameter[1], phaseParameter[0], phaseParameter[1], waveMixParameter })
            editor->removeParameterListener (index, this);
    midiLearnOverlay[1].reset();
    midiLearnOverlay[0].reset();
    mixDisplay.reset();
    fader.reset();
    nameButtons[1].reset();
    nameButtons[0].reset();
}

float LFOWavetableSelector::draggedPhase (float p, int dx, int areaWidth) noexcept
{
    if (areaWidth <= 0)
        return (float) widgetvalues::unit (p);
    // Dragging right lowers the phase: phase 0.1, dx 30 and width 100 give -0.2, which the wrap
    // below turns into 0.8.
    const double moved = (double) widgetvalues::finiteOrZero (p) - (double) dx / (double) areaWidth;
    // trunc keeps the sign, so a negative fraction needs 1 added to land in 0..1.
    double fraction = moved - std::trunc (moved);
    if (fraction < 0.0)
        fraction += 1.0;
    return (float) fraction;
}

void LFOWavetableSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    // The 16 pixels between the halves hold the fader. Width 300 gives 142, which puts the fader
    // at x 145 and the mix display at x 160, 138 wide.
    waveAreaWidth = (w - 16) / 2;
    fader->setBounds (waveAreaWidth + 3, 3, 11, h - 3);
    nameButtons[0]->setBounds (waveAreaWidth - 20, 3, 20, 10);
    nameButtons[1]->setBounds (waveAreaWidth - 20, h / 2 + 3, 20, 10);
    mixDisplay->setBounds (w + 2 - waveAreaWidth, 6, waveAreaWidth - 4, h - 12);
    // Setting the bounds can reallocate the display's image blank, so the curve is rendered again
    // here.
    mixDisplay->render();
}

void LFOWavetableSelector::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::displayBackground));
    g.fillRoundedRectangle (0.0f, 4.0f, (float) (w / 2 - 8), (float) (h / 2 - 4), 4.0f);
    g.fillRoundedRectangle (0.0f, (float) (h / 2 + 4), (float) (w / 2 - 8), (float) (h / 2 - 4), 4.0f);
    g.fillRoundedRectangle ((float) (w / 2 + 9), 4.0f, (float) (w / 2 - 8), (float) (h - 4), 4.0f);

    const auto arrowColour = moduleEnabled ? juce::Colour (0xFF505050) : juce::Colour (0xFF2C2C2C);
    for (const float y0 : { 7.0f, (float) (h / 2) + 7.0f })
    {
        juce::Path arrows;
        arrows.addTriangle (4.5f, y0, 4.5f, y0 + 5.0f, 2.0f, y0 + 2.5f);
        arrows.addTriangle (10.0f, y0, 12.5f, y0 + 2.5f, 10.0f, y0 + 5.0f);
        g.setColour (arrowColour);
        g.fillPath (arrows);
        g.strokePath (arrows, juce::PathStrokeType (1.0f));
        g.drawLine (4.5f, y0 + 2.5f, 10.0f, y0 + 2.5f, 1.0f);
    }

    // moduleAlpha 0 gives half opacity and 1 gives full opacity.
    g.setColour (moduleEnabled ? colour.withAlpha (alphaByte (moduleAlpha * 0.5f + 0.5f)) : juce::Colour (0xFF2C2C2C));
    const float waveHeight = (float) (h - 20) * 0.5f - 4.0f;
    drawLfoWave (g, waveTable[0], phase[0], 2.0f, 12.0f, (float) (waveAreaWidth - 4), waveHeight);
    drawLfoWave (g, waveTable[1], phase[1], 2.0f, (float) (h / 2 + 12), (float) (waveAreaWidth - 4), waveHeight);
}

void LFOWavetableSelector::takeValue (int index, float normalised)
{
    for (int w = 0; w < 2; ++w)
    {
        if (index == waveTypeParameter[w])
        {
            // A negative k leaves the previous wave in place and skips both the render and the mix
            // check below.
            const int k = choiceindex::ofTable (normalised, lfowave::numShapes);
            if (k < 0)
                return; // the previous wave stays
            waveTable[w] = lfowave::shape (k);
            mixDisplay->waveTable[w] = waveTable[w];
        }
        else if (index == phaseParameter[w])
        {
            phase[w] = (float) widgetvalues::unit (normalised);
            mixDisplay->phase[w] = phase[w];
        }
        else
            continue;
        // Only the first matching index is handled; the mix is checked only when no wave index
        // matched.
        mixDisplay->render();
        return;
    }
    if (index == waveMixParameter)
    {
        mixDisplay->waveMix = (float) widgetvalues::unit (normalised);
        mixDisplay->render();
    }
}

void LFOWavetableSelector::refreshParameters()
{
    if (editor == nullptr)
        return;
    for (int index : { waveTypeParameter[0], waveTypeParameter[1], waveMixParameter, phaseParameter[0], phaseParameter[1] })
        takeValue (index, editor->getParameter (index));
}

void LFOWavetableSelector::parameterChanged (int index, float normalised, float)
{
    takeValue (index, normalised);
    // During a drag, handleAsyncUpdate does the repaint instead.
    if (dragWave == -1)
        repaint();
}

void LFOWavetableSelector::mouseDown (const juce::MouseEvent& e)
{
    // Only presses within the wave displays start a drag. The upper half picks wave 1 and the
    // lower half wave 2, and a gesture opens on that phase. Elsewhere dragWave is -1 and drags do
    // nothing.
    if (e.x < 0 || e.x > waveAreaWidth)
        dragWave = -1;
    else
    {
        dragWave = e.y <= getHeight() / 2 ? 0 : 1;
        if (editor != nullptr)
            editor->beginParameterGesture (phaseParameter[dragWave]);
    }
    // Drags are measured from here, then from each previous drag position.
    lastMouseX = e.x;
}

void LFOWavetableSelector::mouseDrag (const juce::MouseEvent& e)
{
    if (dragWave != 0 && dragWave != 1)
        return;
    phase[dragWave] = draggedPhase (phase[dragWave], e.x - lastMouseX, waveAreaWidth);
    mixDisplay->phase[dragWave] = phase[dragWave];
    mixDisplay->render();
    lastMouseX = e.x;
    // Several drag steps in one message-loop turn give a single store write.
    triggerAsyncUpdate();
}

void LFOWavetableSelector::handleAsyncUpdate()
{
    if ((dragWave != 0 && dragWave != 1) || editor == nullptr)
        return;
    editor->setParameter (phaseParameter[dragWave], phase[dragWave]);
    repaint();
}

void LFOWavetableSelector::mouseUp (const juce::MouseEvent&)
{
    // The last drag step is written before the gesture closes.
    handleUpdateNowIfNeeded();
    // dragWave is cleared first so later parameter changes repaint again; the gesture ends only if
    // mouseDown began one.
    const int w = dragWave;
    dragWave = -1;
    if (w != -1 && editor != nullptr)
        editor->endParameterGesture (phaseParameter[w]);
}

void LFOWavetableSelector::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (editor == nullptr)
        return;
    // Resets a phase to 0 or the mix to 0.5; the fader strip between them does nothing.
    if (e.x < waveAreaWidth)
        editor->setParameter (e.y < getHeight() / 2 ? phaseParameter[0] : phaseParameter[1], 0.0f);
    else if (e.x > waveAreaWidth + 16)
        editor->setParameter (waveMixParameter, 0.5f);
}

LFOTableSelector* LFOWavetableSelector::openShapeGrid (int w)
{
    // At most one grid is open at a time.
    closeShapeGrid();
    auto* main = editor != nullptr ? editor->getMainComponent() : nullptr;
    if (main == nullptr)
        return nullptr;
    tablePopup = new LFOTableSelector (this, w, colour);
    // Channels 0 to 2 stack 116 pixels apart, with wave 2 placed 30 lower, so channel 1 wave 2
    // sits at y 206. Other channels use y 370.
    const int y = channel <= 2 ? (w == 0 ? 60 : 90) + 116 * channel : 370;
    tablePopup->setBounds (760, y, 240, 240);
    main->addAndMakeVisible (tablePopup);
    return tablePopup;
}

void LFOWavetableSelector::buttonClicked (juce::Button* button)
{
    // Any button but the second arrow opens wave 1's grid.
    auto* grid = openShapeGrid (button == nameButtons[1].get() ? 1 : 0);
    if (grid == nullptr)
        return;
    // Modal without taking the focus: held notes keep sounding.
    grid->enterModalState (false);
#if JUCE_MODAL_LOOPS_PERMITTED
    // The loop blocks here until the grid's modal state ends.
    grid->runModalLoop();
#endif
}

void LFOWavetableSelector::chooseShape (int w, int k)
{
    // A bad k or w changes nothing, but the grid still closes. The table is set locally before the
    // store write, so the display does not wait on it.
    if (const float* table = lfowave::shape (k); table != nullptr && (w == 0 || w == 1))
    {
        waveTable[w] = table;
        mixDisplay->waveTable[w] = table;
        mixDisplay->render();
        if (editor != nullptr)
            editor->setParameter (waveTypeParameter[w], choiceindex::tableValue (k));
    }
    closeShapeGrid();
}

void LFOWavetableSelector::closeShapeGrid()
{
    // Taking ownership deletes the grid at scope end; with no grid open the pointer is null and
    // nothing happens.
    std::unique_ptr<LFOTableSelector> closing (tablePopup);
    tablePopup = nullptr;
}

void LFOWavetableSelector::midiLearnModeChanged (bool on)
{
    for (int w = 0; w < 2; ++w)
    {
        // Turning learn mode off removes both overlays. Turning it on creates only missing ones,
        // so repeated calls add none.
        if (! on)
        {
            midiLearnOverlay[w].reset();
            continue;
        }
        if (midiLearnOverlay[w] != nullptr)
            continue;
        midiLearnOverlay[w] = std::make_unique<MidiLearnToggleButton> (editor, phaseParameter[w], midiCC[w], juce::String());
        // Each overlay covers its wave display and binds that wave's phase with its current
        // controller.
        midiLearnOverlay[w]->setBounds (0, w == 0 ? 3 : 38, waveAreaWidth, 32);
        addAndMakeVisible (*midiLearnOverlay[w]);
    }
}

void LFOWavetableSelector::midiCcAssigned (int index, int controller, bool repaintNow)
{
    // Only the two phase parameters carry learned controllers here.
    for (int w = 0; w < 2; ++w)
        if (index == phaseParameter[w])
        {
            midiCC[w] = controller;
            widgetlearn::showController (midiLearnOverlay[w].get(), controller, repaintNow);
        }
}

void LFOWavetableSelector::midiCcRemoved (int index, int, bool repaintNow)
{
    for (int w = 0; w < 2; ++w)
        if (index == phaseParameter[w])
        {
            midiCC[w] = -1;
            widgetlearn::showController (midiLearnOverlay[w].get(), -1, repaintNow);
        }
}

void LFOWavetableSelector::refreshMidiCcAssignments()
{
    for (int w = 0; w < 2; ++w)
    {
        midiCC[w] = widgetlearn::currentController (editor, phaseParameter[w]);
        widgetlearn::showController (midiLearnOverlay[w].get(), midiCC[w], true);
    }
}

void LFOWavetableSelector::setModuleEnabled (bool enabled)
{
    ZEKComponent::setModuleEnabled (enabled);
    fader->setModuleEnabled (enabled);
    mixDisplay->setModuleEnabled (enabled);
    for (auto& b : nameButtons)
        b->setModuleEnabled (enabled);
}

// The arrow buttons take the enabled state but, unlike the fader and the display, not the alpha.
void LFOWavetableSelector::setModuleAlpha (float alpha)
{
    ZEKComponent::setModuleAlpha (alpha);
    fader->setModuleAlpha (alpha);
    mixDisplay->setModuleAlpha (alpha);
}
