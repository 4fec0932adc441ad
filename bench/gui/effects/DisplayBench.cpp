// The filter and equaliser displays: what one parameter change recomputes,
// and one paint at scale 1. A change must stay well inside a 60 Hz frame.

#include "bench/gui/effects/DisplayBenchEditor.h"
#include "gui/effects/ZEKFilterResponse.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "gui/effects/ZEKParamEQ.h"
#include "gui/effects/ZEKShelvingEQ.h"

namespace
{
// The editor's parameter map is left empty, so it answers 0.5 for every index. The state the
// display starts from is whatever refreshParameters builds from those answers.
void BM_FilterResponseDualChange (benchmark::State& state)
{
    // Declared before the display so that it is destroyed after it. Its constructor installs the
    // product look-and-feel as the default, and its destructor clears the default again.
    displaybench::ProductLook look;
    displaybench::Editor editor;
    ZEKFilterResponse d (&editor, 1);
    d.setBounds (0, 0, 327, 95);
    d.refreshParameters();
    float v = 0.2f;
    for (auto _ : state)
    {
        // The value climbs by 0.013 and wraps back to 0.2 once it passes 0.9. For example, 0.2 +
        // 54 × 0.013 = 0.902 is followed by 0.2. Each call therefore carries a different value
        // from the one before.
        v = v > 0.9f ? 0.2f : v + 0.013f;
        d.parameterChanged (146, v, 0.0f); // coefficients and 350 levels of filter 1
        // Reading one level back and handing it to DoNotOptimize keeps the recomputation from
        // being discarded as unused.
        benchmark::DoNotOptimize (d.getPoint (0, 100).level);
    }
}
BENCHMARK (BM_FilterResponseDualChange)->Unit (benchmark::kMicrosecond);

template <typename Display>
void BM_EqRecompute (benchmark::State& state)
{
    displaybench::ProductLook look;
    displaybench::Editor editor;
    Display d (&editor, 1);
    d.setBounds (0, 0, 258, 47);
    d.refreshParameters();
    for (auto _ : state)
    {
        // gain[0] starts from what refreshParameters set and climbs by 0.01 per iteration. After
        // passing 0.9 it wraps to 0.1, so every recompute sees a changed gain.
        d.gain[0] = d.gain[0] > 0.9f ? 0.1f : d.gain[0] + 0.01f;
        d.updateFilters(); // both sections and 260 levels
        benchmark::DoNotOptimize (d.levelAt (100));
    }
}
BENCHMARK_TEMPLATE (BM_EqRecompute, ZEKParamEQ)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_EqRecompute, ZEKShelvingEQ)->Unit (benchmark::kMicrosecond);

void BM_PaintFilterResponseDual (benchmark::State& state)
{
    displaybench::ProductLook look;
    displaybench::Editor editor;
    ZEKFilterResponse d (&editor, 1);
    d.setBounds (0, 0, 327, 95);
    d.refreshParameters();
    // The shared helper paints the display and its children into one image of the display's size,
    // which is created once before timing starts.
    displaybench::paintRepeatedly (state, d);
}
BENCHMARK (BM_PaintFilterResponseDual)->Unit (benchmark::kMicrosecond);

template <typename Display>
void BM_PaintEq (benchmark::State& state)
{
    displaybench::ProductLook look;
    displaybench::Editor editor;
    Display d (&editor, 1);
    d.setBounds (0, 0, 258, 47);
    d.refreshParameters();
    displaybench::paintRepeatedly (state, d);
}
BENCHMARK_TEMPLATE (BM_PaintEq, ZEKParamEQ)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_PaintEq, ZEKShelvingEQ)->Unit (benchmark::kMicrosecond);

void BM_PaintFilterTypeSelector (benchmark::State& state)
{
    displaybench::ProductLook look;
    displaybench::Editor editor;
    ZEKFilterTypeSelectComponent s (&editor, 145, false, juce::Colours::yellow);
    s.setSize (103, 33);
    // The selector is sized with setSize before painting because the helper takes its image
    // dimensions from the component's width and height.
    s.refreshParameters();
    displaybench::paintRepeatedly (state, s);
}
BENCHMARK (BM_PaintFilterTypeSelector)->Unit (benchmark::kMicrosecond);
} // namespace
