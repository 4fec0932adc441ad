/*
 * Edits the low and high shelves from the graph. mouseDown passes the press to the base, and a
 * left drag turns the pointer into a frequency and a gain snapped to 0.01. The values are stored
 * locally and written to the owner in handleAsyncUpdate, which then rebuilds the filters and
 * repaints. mouseUp flushes a pending update before the drag is released.
 */
#include "gui/effects/ZEKShelvingEQ.h"

#include "gui/framework/ZEKEditorInterface.h"

#include <cmath>

ZEKShelvingEQ::ZEKShelvingEQ (ZEKEditorInterface* ownerIn, int insertSlot)
    : ZEKEQBase (ownerIn),
      firstRow (getParameterIndex (ModuleId::insertEffect (insertSlot == 2 ? 2 : 1, ModuleType::ShelvingEq),
                                   ShelvingEqParameter::LowFreq))
{
    refreshAllowance = 1;
    const int learnOrder[4] = { frequencyIndex (0), gainIndex (0), frequencyIndex (1), gainIndex (1) };
    setUpLearn (learnOrder, 4, 10, 65);
    const int registration[4] = { frequencyIndex (0), frequencyIndex (1), gainIndex (0), gainIndex (1) };
    registerAll (registration, 4);
}

ZEKShelvingEQ::~ZEKShelvingEQ()
{
    cancelPendingUpdate();
    unregisterAll();
}

void ZEKShelvingEQ::mouseDown (const juce::MouseEvent& e)
{
    pressAt (e.getPosition(), 2);
}

void ZEKShelvingEQ::mouseDrag (const juce::MouseEvent& e)
{
    // Only a left-button drag changes a shelf; other buttons are ignored.
    if (draggedBand < 0 || ! e.mods.isLeftButtonDown())
        return;
    const int band = draggedBand;
    const float f = frequencyValueAt (band, (float) e.x);
    // Steps of 0.01, as the gain knob of the panel moves.
    const float g = juce::jlimit (0.0f, 1.0f, std::floor (gainValueAt (band, (float) e.y) / 0.01f + 0.5f) * 0.01f);
    // Identical values schedule no update.
    if (f == frequency[band] && g == gain[band])
        return;
    frequency[band] = f;
    gain[band] = g;
    triggerAsyncUpdate();
}

void ZEKShelvingEQ::handleAsyncUpdate()
{
    if (draggedBand < 0 || owner == nullptr)
        return;
    // Frequency and gain are always written as a pair for the dragged band.
    owner->setParameter (frequencyIndex (draggedBand), frequency[draggedBand]);
    owner->setParameter (gainIndex (draggedBand), gain[draggedBand]);
    updateFilters();
    repaint();
}

void ZEKShelvingEQ::mouseUp (const juce::MouseEvent&)
{
    // The last step is written before the gestures close.
    handleUpdateNowIfNeeded();
    // Released after the flush, because handleAsyncUpdate returns early once no band is dragged.
    releaseDrag();
}
