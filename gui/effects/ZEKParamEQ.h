#pragma once

// The parametric equaliser's graph: two peaking bands. A left drag moves a
// band's frequency and gain; the band's Q follows the pointer's height with
// the right button on band 2, or with ctrl and either button on both bands.
// Drags write through an asynchronous update inside host gestures for the
// band's frequency and gain; a double-click on a handle resets its
// frequency and gain (not its Q).

#include "gui/effects/ZEKEQBase.h"

class ZEKParamEQ : public ZEKEQBase, public juce::AsyncUpdater
{
public:
    // insertSlot 1 (rows 117-122) or 2 (167-172).
    ZEKParamEQ (ZEKEditorInterface* owner, int insertSlot);
    ~ZEKParamEQ() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void handleAsyncUpdate() override;

    // Band 1: frequency, Q, gain at first row + 0..2; band 2 at + 3..5.
    int frequencyIndex (int band) const override { return firstRow + (band == 0 ? 0 : 3); }
    int gainIndex (int band) const override { return firstRow + (band == 0 ? 2 : 5); }
    int widthIndex (int band) const override { return firstRow + (band == 0 ? 1 : 4); }
    bool isPeaking() const noexcept override { return true; }

    int firstRow = 117;
    int dragMode = -1; // -1 none, 0 frequency and gain, 1 Q

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKParamEQ)
};
