#pragma once

// The filter slot's response graph: the magnitude of the single filter, or
// of both filters of the dual filter side by side, computed here from their
// frequency, resonance and type with a biquad model at 44100 Hz. It never
// reads the engine. Eleven octaves from 5 Hz across the width, +-30 dB over
// the height; the curves are recomputed on a parameter change and paint
// only draws the stored levels. Message thread.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZEKEditorInterface;

class ZEKFilterResponse : public juce::Component,
                          public ZEKGUIParameterListener,
                          public ZEKComponent
{
public:
    // mode 0: the single filter; 1: the dual filter's two filters.
    ZEKFilterResponse (ZEKEditorInterface* owner, int mode);
    ~ZEKFilterResponse() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool) override {}
    void midiCcAssigned (int, int, bool) override {}
    void midiCcRemoved (int, int, bool) override {}
    void refreshMidiCcAssignments() override {}

    static constexpr int maxPoints = 800;
    static constexpr double modelRate = 44100.0;
    static constexpr double octavesFrom5Hz = 12.106562940444883; // log2 (4410)

    struct Point
    {
        float x = 0.0f;
        float level = 0.0f;     // y in pixels, 0 = top edge
        double frequency = 0.0; // Hz
    };

    struct Coefficients
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // The cutoff of a normalised frequency, in single precision as the model has it.
    static float cutoffFor (float normalised) noexcept;
    // The plotted point count of a width, at most maxPoints.
    static int pointCountFor (int width) noexcept;

    void computeCoefficients (int filter) noexcept;
    void updateLevels (int filter) noexcept;
    // The model's magnitude of a filter at f Hz.
    double magnitudeAt (int filter, double f) const noexcept;

    const Point& getPoint (int filter, int k) const noexcept { return points[filter & 1][k]; }

    ZEKEditorInterface* owner = nullptr;  // not owned
    int mode = 0;
    int filterCount = 1;
    int pointCount = 0;
    float frequency[2] {};
    float resonance[2] {};
    int type[2] {};
    Coefficients direct[2];
    Coefficients mirrored[2];

private:
    int parameterOf (int filter, int which) const noexcept;
    void takeValue (int index, float normalised);

    Point points[2][maxPoints];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKFilterResponse)
};
