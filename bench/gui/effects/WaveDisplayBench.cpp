// The wave displays of the oscillator and LFO panels (gui/slots; here beside
// the other displays): the LFO mix render, and one paint of the wavetable
// chooser's grid with 110 tables.

#include "bench/gui/effects/DisplayBenchEditor.h"
#include "dsp/WavetableEntry.h"
#include "gui/slots/LFOMixComponent.h"
#include "gui/slots/LfoWaveDrawing.h"
#include "gui/slots/WaveformComponent.h"
#include "gui/slots/WaveformSelector.h"

#include <cmath>

namespace
{
void BM_LfoRenderMix (benchmark::State& state)
{
    LFOMixComponent mix (juce::Colours::green);
    mix.setSize (84, 58);
    const float* a = lfowave::shape (9);
    const float* b = lfowave::shape (5);
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase = phase > 0.99f ? 0.0f : phase + 0.01f;
        mix.renderMix (a, b, phase, 0.25f, 0.4f, 84, 54);
        // Reading one pixel of the rendered curve image keeps the render from being optimised
        // away.
        benchmark::DoNotOptimize (mix.curveImage.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_LfoRenderMix)->Unit (benchmark::kMicrosecond);

void BM_PaintChooserGrid110 (benchmark::State& state)
{
    displaybench::ProductLook look;
    displaybench::Editor editor;
    // entries owns the tables, while list holds only raw pointers that the display reads through
    // bank. Both are declared before the display, so they outlive it.
    juce::OwnedArray<WavetableEntry> entries;
    juce::Array<WavetableEntry*> list;
    for (int i = 0; i < 110; ++i)
    {
        auto* e = entries.add (new WavetableEntry());
        e->displayName = "table " + juce::String (i);
        // Each table gets 1 to 7 sine cycles over 2048 samples, chosen by i % 7. For example,
        // table 9 gets 9 % 7 + 1 = 3 cycles.
        for (int s = 0; s < WavetableEntry::level0Size; ++s)
            e->levels[0][(size_t) s] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (1 + i % 7) * s / 2048.0);
        list.add (e);
    }
    juce::Component main;
    main.setSize (1069, 682);
    // The editor returns this component from getMainComponent; left unset, it would return null.
    editor.mainComponent = &main;
    WaveformComponent display (&editor, 0, juce::Colours::red, 28, 29, 30);
    display.bank = &list;
    display.setBounds (8, 27, 114, 70);
    auto* chooser = display.openChooser (0);
    displaybench::paintRepeatedly (state, *chooser->grid);
    // Closed after timing; the chooser pointer is not used past this point.
    display.closeChooser();
}
BENCHMARK (BM_PaintChooserGrid110)->Unit (benchmark::kMillisecond);
} // namespace
