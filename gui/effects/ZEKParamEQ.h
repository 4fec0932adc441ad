#pragma once

// The parametric equaliser's graph: two peaking bands. A left drag moves a
// band's frequency and gain; the band's Q follows the pointer's height with
// the right button on band 2, or with ctrl and either button on both bands.
// Drags write through an asynchronous update inside host gestures for the
// band's frequency and gain; a double-click on a handle resets its
// frequency and gain (not its Q).

#include "framework/ModuleParameters.h"
#include "gui/effects/ZEKEQBase.h"

class ZEKParamEQ : public ZEKEQBase, public juce::AsyncUpdater
{
public:
    // insertSlot 1 or 2: the equaliser of INSERTFX1 or INSERTFX2.
    ZEKParamEQ (ZEKEditorInterface* owner, int insertSlot);
    ~ZEKParamEQ() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void handleAsyncUpdate() override;

    int frequencyIndex (int band) const override
    {
        return rowOf (band == 0 ? ParamEqParameter::Band1Freq : ParamEqParameter::Band2Freq);
    }
    int gainIndex (int band) const override
    {
        return rowOf (band == 0 ? ParamEqParameter::Band1Level : ParamEqParameter::Band2Level);
    }
    int widthIndex (int band) const override
    {
        return rowOf (band == 0 ? ParamEqParameter::Band1Q : ParamEqParameter::Band2Q);
    }
    bool isPeaking() const noexcept override { return true; }

    // The row of band 1's frequency; the bands' other rows follow it.
    int firstRow = 0;
    int rowOf (int indexInModule) const noexcept { return firstRow + indexInModule - ParamEqParameter::Band1Freq; }
    int dragMode = -1; // -1 none, 0 frequency and gain, 1 Q

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKParamEQ)
};
