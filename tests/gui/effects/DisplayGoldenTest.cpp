// Golden screenshots of the filter and equaliser displays and the
// filter-type selectors, as our own build draws them.

#include "catalogue/OrvaneParameterInfo.h"
#include "engine/OrvaneSynthesizer.h"
#include "gui/effects/ZEKFilterResponse.h"
#include "gui/effects/ZEKFilterTypeSelectComponent.h"
#include "gui/effects/ZEKParamEQ.h"
#include "gui/effects/ZEKShelvingEQ.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/ParameterStoreDouble.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

namespace display_golden_test
{
namespace
{
// Shared setup for both golden comparisons. The parameter infos, the editor's links, the
// synthesizer rate and the panel background are all set before any display is built.
class EffectDisplayGolden : public ::testing::Test
{
protected:
    EffectDisplayGolden()
    {
        // Fills the catalogue infos for indices 110 to 179, which covers every index the displays
        // below read (117 to 151).
        for (int i = 110; i < 180; ++i)
            OrvaneParameterInfo().getParameterInfo (i, &store.infos[i]);
        editor.parameterManager = &store;
        editor.synthesizer = &synth;
        // The rate is set before the displays exist, so the curves computed in refreshParameters
        // use 88200 Hz.
        synth.setSampleRate (88200.0);
        panel.background = juce::Colour (0xFF1E1E1E);
    }

    guitest::ParameterStoreDouble store;
    guitest::RecordingEditorInterface editor;
    OrvaneSynthesizer synth;
    guitest::HostPanel panel { 360, 330 };
};

TEST_F (EffectDisplayGolden, FilterAndEqualiserDisplays)
{
    // Values go into the editor before the displays are built and refreshed, so each display reads
    // them on its first refresh. Indices 145, 148 and 151 are the ones the three type selectors
    // are built on.
    editor.values = { { 143, 0.62f }, { 144, 0.55f }, { 145, 0.0f },
                      { 146, 0.45f }, { 147, 0.3f }, { 148, 0.8f }, { 149, 0.75f }, { 150, 0.7f }, { 151, 0.4f },
                      { 117, 0.35f }, { 118, 0.4f }, { 119, 0.85f }, { 120, 0.78f }, { 121, 0.8f }, { 122, 0.2f },
                      { 125, 0.3f }, { 126, 0.8f }, { 127, 0.8f }, { 128, 0.3f } };
    ZEKFilterResponse single (&editor, 0), dual (&editor, 1);
    ZEKParamEQ bell (&editor, 1);
    ZEKShelvingEQ shelf (&editor, 1);
    ZEKFilterTypeSelectComponent types (&editor, 145, false, juce::Colours::red);
    ZEKFilterTypeSelectComponent types1 (&editor, 148, true, juce::Colour (0xFFFED114));
    ZEKFilterTypeSelectComponent types2 (&editor, 151, true, juce::Colour (0xFFFF9924));
    for (juce::Component* c : std::initializer_list<juce::Component*> { &single, &dual, &bell, &shelf, &types, &types1, &types2 })
        panel.addAndMakeVisible (c);
    single.setBounds (13, 5, 327, 95);
    dual.setBounds (13, 105, 327, 95);
    bell.setBounds (13, 205, 258, 47);
    shelf.setBounds (13, 257, 258, 47);
    types.setBounds (13, 300 + 8, 103, 33);
    types1.setBounds (275, 205, 69, 49);
    types2.setBounds (275, 257, 69, 49);
    // The panel grows from 330 to 345 pixels because the single type selector spans y 308 to 341.
    panel.setSize (360, 345);
    // Bounds are set first, so the refresh computes each curve or selection at the final size
    // shown in the snapshot.
    for (ZEKGUIParameterListener* l : std::initializer_list<ZEKGUIParameterListener*> { &single, &dual, &bell, &shelf, &types, &types1, &types2 })
        l->refreshParameters();
    expectMatchesGolden (guitest::snapshot (panel), "displays_filter_eq", { 3, 40 });

    // The second golden image uses the same layout with every component disabled and drawn at half
    // alpha.
    for (ZEKComponent* z : std::initializer_list<ZEKComponent*> { &single, &dual, &bell, &shelf, &types, &types1, &types2 })
    {
        z->setModuleEnabled (false);
        z->setModuleAlpha (0.5f);
    }
    expectMatchesGolden (guitest::snapshot (panel), "displays_filter_eq_off", { 3, 40 });
    // Detaches the stack-allocated children so the panel no longer refers to them when they go out
    // of scope.
    panel.removeAllChildren();
}
} // namespace
} // namespace display_golden_test
