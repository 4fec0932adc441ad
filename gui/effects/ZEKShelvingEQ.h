#pragma once

// The shelving equaliser's graph: a low and a high shelf, each dragged by its
// handle (frequency across, gain up and down in steps of 0.01). Drags write
// through an asynchronous update inside host gestures for the band's
// frequency and gain; a double-click on a handle resets its band.

#include "gui/effects/ZEKEQBase.h"

class ZEKShelvingEQ : public ZEKEQBase, public juce::AsyncUpdater
{
public:
    // insertSlot 1 (rows 125-128) or 2 (175-178).
    ZEKShelvingEQ (ZEKEditorInterface* owner, int insertSlot);
    ~ZEKShelvingEQ() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void handleAsyncUpdate() override;

    int frequencyIndex (int band) const override { return firstRow + (band == 0 ? 0 : 2); }
    int gainIndex (int band) const override { return firstRow + (band == 0 ? 1 : 3); }

    int firstRow = 125;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKShelvingEQ)
};
