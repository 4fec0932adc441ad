// Golden screenshots of the wave-shape selectors, the wavetable display and
// its chooser, and the LFO wave display, as our own build draws them.

#include "dsp/WavetableEntry.h"
#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/WaveformComponent.h"
#include "gui/slots/WaveformSelector.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace display_golden_test
{
namespace
{
// Thirty-seven tables fill the chooser; entries owns each one and list holds the same pointers,
// which the display gets as its bank, so entries must outlive wave.
TEST (DisplayGolden, WaveDisplaysAndChooser)
{
    guitest::RecordingEditorInterface editor;
    guitest::HostPanel main (760, 460);
    main.background = juce::Colour (0xFF1E1E1E);
    editor.mainComponent = &main;

    juce::OwnedArray<WavetableEntry> entries;
    juce::Array<WavetableEntry*> list;
    for (int i = 0; i < 37; ++i)
    {
        auto* e = entries.add (new WavetableEntry());
        e->displayName = "table " + juce::String (i);
        // As the loader reads "001 table 0.wdf".
        e->number = i + 1;
        e->numberText = juce::String (i + 1).paddedLeft ('0', 3);
        for (int s = 0; s < WavetableEntry::level0Size; ++s)
        {
            const double t = s / 2048.0;
            // Each table blends a sine with a rising ramp from -1 to 1, the ramp's weight i / 40
            // growing with the index: table 0 is a pure sine, table 20 is half of each (0.5 sine
            // plus 0.5 ramp), and table 36 is 0.1 sine and 0.9 ramp.
            e->levels[0][(size_t) s] = (float) (std::sin (2.0 * juce::MathConstants<double>::pi * t) * (1.0 - i / 40.0)
                                                + (i / 40.0) * (2.0 * t - 1.0));
        }
        list.add (e);
    }

    // Normalised values keyed by parameter index, read through the editor: 28, 29 and 30 are the
    // indices given to the wave display below, 204, 205, 208, 202 and 203 those given to the LFO
    // selector, and 56 and 501 those of the two shape selectors.
    editor.values = { { 28, 3.0f / 8191.0f }, { 29, 30.0f / 8191.0f }, { 30, 0.35f },
                      { 204, 9.0f / 8191.0f }, { 205, 5.0f / 8191.0f }, { 208, 0.6f }, { 202, 0.1f }, { 203, 0.4f },
                      { 56, 1.0f / 3.0f }, { 501, 1.0f } };
    WaveformComponent wave (&editor, 0, juce::Colour (0xFFFA0043), 28, 29, 30);
    wave.bank = &list;
    LFOWavetableSelector lfo (&editor, juce::Colour (0xFF7AFD00), 0, 204, 205, 208, 202, 203);
    ZEKWaveformSelectComponent four (&editor, 56, true), three (&editor, 501, false);
    main.addAndMakeVisible (wave);
    main.addAndMakeVisible (lfo);
    main.addAndMakeVisible (four);
    main.addAndMakeVisible (three);
    wave.setBounds (8, 27, 114, 70);
    four.setBounds (12, 110, 35, 65);
    three.setBounds (60, 110, 35, 65);
    lfo.setBounds (10, 190, 192, 70);
    // Every component reads the values set above from the editor before the snapshot is taken.
    for (ZEKGUIParameterListener* l : std::initializer_list<ZEKGUIParameterListener*> { &wave, &lfo, &four, &three })
        l->refreshParameters();
    // The marker is placed by hand after the refresh so the image shows it at x 50.
    lfo.mixDisplay->markerX = 50;
    // Opening chooser 1 may return null; the assertion stops the test before the hover would
    // dereference it.
    auto* chooser = wave.openChooser (1);
    ASSERT_NE (chooser, nullptr);
    // A hovered cell puts the chooser's hover drawing into the golden image as well.
    chooser->hoverCell (12);
    expectMatchesGolden (guitest::snapshot (main), "displays_waves_chooser", { 3, 60 });
    // The chooser is closed and the children are detached before the stack components they point
    // to are destroyed at scope end.
    wave.closeChooser();
    main.removeAllChildren();
}
} // namespace
} // namespace display_golden_test
