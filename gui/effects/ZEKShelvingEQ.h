#pragma once

// The shelving equaliser's graph: a low and a high shelf, each dragged by its
// handle (frequency across, gain up and down in steps of 0.01). Drags write
// through an asynchronous update inside host gestures for the band's
// frequency and gain; a double-click on a handle resets its band.

#include "framework/ModuleParameters.h"
#include "gui/effects/ZEKEQBase.h"

class ZEKShelvingEQ : public ZEKEQBase, public juce::AsyncUpdater
{
public:
    // insertSlot 1 or 2: the equaliser of INSERTFX1 or INSERTFX2.
    ZEKShelvingEQ (ZEKEditorInterface* owner, int insertSlot);
    ~ZEKShelvingEQ() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void handleAsyncUpdate() override;

    int frequencyIndex (int band) const override
    {
        return rowOf (band == 0 ? ShelvingEqParameter::LowFreq : ShelvingEqParameter::HighFreq);
    }
    int gainIndex (int band) const override
    {
        return rowOf (band == 0 ? ShelvingEqParameter::LowLevel : ShelvingEqParameter::HighLevel);
    }

    // The row of the low shelf's frequency; the bands' other rows follow it.
    int firstRow = 0;
    int rowOf (int indexInModule) const noexcept { return firstRow + indexInModule - ShelvingEqParameter::LowFreq; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKShelvingEQ)
};
