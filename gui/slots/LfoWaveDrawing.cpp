/*
 * Draws one cycle of an LFO shape as a stroked path with one point per horizontal pixel, reading
 * the table from the phase's position onward.
 */
#include "gui/slots/LfoWaveDrawing.h"

#include "gui/framework/WidgetValues.h"

void drawLfoWave (juce::Graphics& g, const float* table, float phase, float x0, float yTop, float w, float h)
{
    if (table == nullptr || ! (w > 0.0f))
        return;
    const float p = (float) widgetvalues::unit (phase);
    // Spreads the 256 table points over w pixels. For w = 128, step is 2, so pixel 10 reads offset
    // 20 plus 256 times the phase.
    const double step = 256.0 / (double) w;
    const float half = h * 0.5f;
    const int centre = (int) (yTop + half);
    juce::Path path;
    for (int i = 0; (float) i < w; ++i)
    {
        const int idx = lfowave::indexAt (step * i, p);
        const float y = (float) centre - 0.95f * lfowave::at (table, idx) * half;
        if (i == 0)
            path.startNewSubPath (x0 + (float) i, y);
        else
            path.lineTo (x0 + (float) i, y);
    }
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
