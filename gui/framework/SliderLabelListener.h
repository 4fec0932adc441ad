#pragma once

class ZEKSliderLabel;

// Told when a slider label takes a new value from a drag or a lowered limit.
class SliderLabelListener
{
public:
    virtual void sliderLabelValueChanged (ZEKSliderLabel* label) = 0;

protected:
    ~SliderLabelListener() = default;
};
