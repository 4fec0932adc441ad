/*
 * Edits the two-band peaking equaliser from its graph. mouseDown passes the press to the base,
 * which selects the dragged band. mouseDrag turns the pointer position into normalised values,
 * stores them locally and schedules an asynchronous update. handleAsyncUpdate then writes them to
 * the owner and redraws. dragMode records which values the drag changed, so only those are
 * written. mouseUp flushes a pending update before releasing the drag.
 */
#include "gui/effects/ZEKParamEQ.h"

#include "gui/framework/ZEKEditorInterface.h"

ZEKParamEQ::ZEKParamEQ (ZEKEditorInterface* ownerIn, int insertSlot)
    : ZEKEQBase (ownerIn),
      firstRow (getParameterIndex (ModuleId::insertEffect (insertSlot == 2 ? 2 : 1, ModuleType::ParamEq),
                                   ParamEqParameter::Band1Freq))
{
    refreshAllowance = -1;
    const int learnOrder[6] = { frequencyIndex (0), gainIndex (0), widthIndex (0),
                                frequencyIndex (1), gainIndex (1), widthIndex (1) };
    setUpLearn (learnOrder, 6, 3, 42);
    const int registration[6] = { frequencyIndex (0), frequencyIndex (1), gainIndex (0),
                                  gainIndex (1), widthIndex (0), widthIndex (1) };
    registerAll (registration, 6);
}

ZEKParamEQ::~ZEKParamEQ()
{
    cancelPendingUpdate();
    unregisterAll();
}

void ZEKParamEQ::mouseDown (const juce::MouseEvent& e)
{
    pressAt (e.getPosition(), 3);
}

void ZEKParamEQ::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedBand < 0)
        return;
    const int band = draggedBand;
    const bool left = e.mods.isLeftButtonDown(), right = e.mods.isRightButtonDown(), ctrl = e.mods.isCtrlDown();

    // A plain left drag sets frequency and gain together. Unchanged values return early, so
    // repeated pointer positions schedule no update.
    if (left && ! ctrl)
    {
        const float f = frequencyValueAt (band, (float) e.x);
        const float g = gainValueAt (band, (float) e.y);
        dragMode = 0;
        if (f == frequency[band] && g == gain[band])
            return;
        frequency[band] = f;
        gain[band] = g;
        triggerAsyncUpdate();
        return;
    }

    // Band 0 needs ctrl with either button. Band 1 also takes the right button alone, or left with
    // ctrl.
    const bool qDrag = band == 0 ? (ctrl && (left || right)) : (right || (left && ctrl));
    if (! qDrag)
        return;
    const float h = (float) getHeight();
    // Q follows the pointer's share of the height, clamped to 0..1. At y = 50 of 200 it is 0.25,
    // and a zero height gives 0.
    const float q = h > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) e.y / h) : 0.0f;
    // dragMode is set before the unchanged check, so a pending update still writes Q.
    dragMode = 1;
    if (q == width[band])
        return;
    width[band] = q;
    triggerAsyncUpdate();
}

void ZEKParamEQ::handleAsyncUpdate()
{
    // Returns early when no band is dragged, for example when the update arrives after the drag
    // was released.
    if (draggedBand < 0 || owner == nullptr)
        return;
    if (dragMode == 0)
    {
        owner->setParameter (frequencyIndex (draggedBand), frequency[draggedBand]);
        // Frequency is written before gain, from the locally stored values.
        owner->setParameter (gainIndex (draggedBand), gain[draggedBand]);
    }
    else if (dragMode == 1)
    {
        owner->setParameter (widthIndex (draggedBand), width[draggedBand]);
    }
    updateFilters();
    repaint();
}

void ZEKParamEQ::mouseUp (const juce::MouseEvent&)
{
    // The last step is written before the gestures close.
    handleUpdateNowIfNeeded();
    // The flush above has to run first, because handleAsyncUpdate does nothing once no band is
    // dragged.
    releaseDrag();
    // Resetting dragMode makes a later update write nothing for either pair.
    dragMode = -1;
}
