// The displays inside the oscillator and LFO panels: where they sit among the
// children, their place in the fade order, their parameters, and the value
// bubble and play marker the panels hand to them.

#include "gui/framework/OrvaneDualToggleButton_V2.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEK3DArrowButton.h"
#include "gui/slots/ConnectionSource.h"
#include "gui/slots/LFOMixComponent.h"
#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/OrvaneOscillatorModule.h"
#include "gui/slots/OrvaneWavetableLFO.h"
#include "gui/slots/WaveformComponent.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include <cstdlib>
#include <memory>

namespace panel_displays_placed_test
{
namespace
{
// With ORVANE_PANEL_SNAPSHOTS set to a folder, the panels are written there to be looked at.
void keepSnapshot (juce::Component& c, const juce::String& name)
{
    // Does nothing unless the environment variable is set, so normal runs write no files.
    const char* folder = std::getenv ("ORVANE_PANEL_SNAPSHOTS");
    if (folder == nullptr)
        return;
    juce::File file (juce::File (folder).getChildFile (name + ".png"));
    // The old image is deleted first because juce::FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (guitest::snapshot (c), out);
}

// The test parameter is the oscillator number k, from 0 to 3.
class PlacedDisplays : public guitest::RealProcessorFixture, public ::testing::WithParamInterface<int>
{
protected:
    // The slots are destroyed before pending messages are delivered, so no queued update reaches a
    // deleted component.
    void TearDown() override
    {
        osc.reset();
        mod.reset();
        deliver();
    }

    // No main panel is given; library slot k + 1 is set before setActiveModule, and refreshAll
    // makes every control read its current parameter.
    void buildOscillator (int k, int kind)
    {
        osc = std::make_unique<OrvaneOscillatorModule> (&editor(), nullptr, k, k + 1);
        osc->setBounds (0, 0, 320, 100);
        real.library().setSlotKind (k + 1, kind);
        real.library().setSlotState (k + 1, true);
        osc->setActiveModule (kind, true);
        editor().refreshAll();
    }

    // The modulation slot for k is library slot 11 + k, and kind 1 shows panels[1], the wavetable
    // LFO.
    void buildLfo (int k)
    {
        mod = std::make_unique<OrvaneModulationSlot> (&editor(), nullptr, k, 11 + k);
        mod->setBounds (0, 0, 380, 122);
        real.library().setSlotKind (11 + k, 1);
        real.library().setSlotState (11 + k, true);
        mod->setActiveModule (1, true);
        editor().refreshAll();
    }

    static int childIndex (juce::Component& parent, juce::Component* child) { return parent.getIndexOfChildComponent (child); }

    std::unique_ptr<OrvaneOscillatorModule> osc;
    std::unique_ptr<OrvaneModulationSlot> mod;
};

// For k = 2 the selector is bound to 56 + 12 = 68; its four buttons select the stored shape, and a
// click writes the parameter and so drives the width lock.
TEST_P (PlacedDisplays, AnalogWaveShapeSelectorFollowsTheSourceAndFadesAfterTheToggle)
{
    const int k = GetParam();
    buildOscillator (k, 0);
    auto& panel = dynamic_cast<AnalogOscillatorModule&> (*osc->panels[0]);
    auto* selector = panel.waveShapeSelector;
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (12, 29, 35, 65));
    EXPECT_EQ (selector->parameterIndex, 56 + 6 * k);
    EXPECT_EQ (selector->numButtons, 4);
    // The selector must come right after the connection source among the panel's children.
    EXPECT_EQ (childIndex (panel, selector), childIndex (panel, panel.connectionSource) + 1);

    const auto& fades = panel.getFadeComponents();
    ASSERT_EQ (fades.size(), 8);
    // Even k uses the sync/LFO toggle and odd k the single toggle, matching the toggle rule of the
    // slot tests.
    ZEKComponent* toggle = k % 2 == 0 ? static_cast<ZEKComponent*> (panel.syncLfoToggle) : static_cast<ZEKComponent*> (panel.lfoToggle);
    EXPECT_EQ (fades[0], toggle);
    EXPECT_EQ (fades[1], static_cast<ZEKComponent*> (selector));
    EXPECT_EQ (fades[2], static_cast<ZEKComponent*> (panel.widthKnob));

    // The selector shows the stored shape and a choice there reaches the width rule.
    editor().setParameter (56 + 6 * k, 1.0f);
    deliver();
    // A stored 1.0 selects the last of the four buttons, index 3.
    EXPECT_EQ (selector->getSelectedButton(), 3);
    EXPECT_FALSE (panel.widthKnob->locked);
    selector->buttonClicked (selector->buttons[0]);
    deliver();
    EXPECT_FLOAT_EQ (editor().getParameter (56 + 6 * k), 0.0f);
    EXPECT_TRUE (panel.widthKnob->locked);
    keepSnapshot (*osc, "osc" + juce::String (k + 1) + "_analog");
}

// For k = 3 the display reads tables 49 and 50 and fader 51; it is child 0, so it paints beneath
// the other controls.
TEST_P (PlacedDisplays, WavetableDisplayIsTheFirstChildAndTakesTheBubble)
{
    const int k = GetParam();
    buildOscillator (k, 1);
    auto& panel = dynamic_cast<WavetableOscillatorModule&> (*osc->panels[1]);
    auto* display = panel.waveform;
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (childIndex (panel, display), 0);
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (8, 27, 114, 70));
    EXPECT_EQ (display->oscillator, k);
    EXPECT_EQ (display->tableParameter[0], 28 + 7 * k);
    EXPECT_EQ (display->tableParameter[1], 29 + 7 * k);
    EXPECT_EQ (display->faderParameter, 30 + 7 * k);
    for (auto& button : display->nameButtons)
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());

    const auto& fades = panel.getFadeComponents();
    ZEKComponent* toggle = k % 2 == 0 ? static_cast<ZEKComponent*> (panel.syncLfoToggle) : static_cast<ZEKComponent*> (panel.lfoToggle);
    EXPECT_EQ (fades[0], toggle);
    EXPECT_EQ (fades[1], static_cast<ZEKComponent*> (display));
    EXPECT_EQ (fades[2], static_cast<ZEKComponent*> (panel.coarseKnob));

    // setValuePopupParent is passed on to the display's fader, both when turning the bubble on and
    // when clearing it.
    juce::Component bubbles;
    panel.setValuePopupParent (true, &bubbles);
    EXPECT_TRUE (display->fader->showValuePopup);
    EXPECT_EQ (display->fader->valuePopupParent, &bubbles);
    panel.setValuePopupParent (false, nullptr);
    EXPECT_FALSE (display->fader->showValuePopup);
    EXPECT_EQ (display->fader->valuePopupParent, nullptr);

    // The slot's switch-off fade reaches the display.
    osc->setActiveModule (1, false);
    EXPECT_FLOAT_EQ (display->moduleAlpha, 0.0f);
    osc->setActiveModule (1, true);
    EXPECT_FLOAT_EQ (display->moduleAlpha, 1.0f);
    keepSnapshot (*osc, "osc" + juce::String (k + 1) + "_wavetable");
}

// Parameter 3 is swapped for LFO 4, so this runs for LFOs 0, 1, 2 and 4; for k = 4 the parameters
// are 252, 253, 256, 250 and 251.
TEST_P (PlacedDisplays, LfoWaveSelectorFollowsTheSourceFadesFirstAndTakesTheBubble)
{
    const int k = GetParam() == 3 ? 4 : GetParam();
    buildLfo (k);
    auto& panel = dynamic_cast<OrvaneWavetableLFO&> (*mod->panels[1]);
    auto* selector = panel.waveSelector;
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (13, 28, 192, 70));
    EXPECT_EQ (childIndex (panel, selector), childIndex (panel, panel.connectionSource) + 1);
    EXPECT_EQ (selector->channel, k);
    EXPECT_EQ (selector->waveTypeParameter[0], 204 + 12 * k);
    EXPECT_EQ (selector->waveTypeParameter[1], 205 + 12 * k);
    EXPECT_EQ (selector->waveMixParameter, 208 + 12 * k);
    EXPECT_EQ (selector->phaseParameter[0], 202 + 12 * k);
    EXPECT_EQ (selector->phaseParameter[1], 203 + 12 * k);
    EXPECT_EQ (panel.getFadeComponents()[0], static_cast<ZEKComponent*> (selector));
    EXPECT_EQ (panel.getFadeComponents()[1], static_cast<ZEKComponent*> (panel.rateLabel));

    juce::Component bubbles;
    panel.setValuePopupParent (true, &bubbles);
    EXPECT_TRUE (selector->fader->showValuePopup);
    EXPECT_EQ (selector->fader->valuePopupParent, &bubbles);

    // A tick hands its marker to the mix display.
    ASSERT_NE (selector->mixDisplay, nullptr);
    // 7 is a marker value that displayTick must overwrite with the panel's own markerX, which has
    // to lie within the mix display's width.
    selector->mixDisplay->markerX = 7;
    panel.displayTick();
    EXPECT_EQ (selector->mixDisplay->markerX, panel.markerX);
    EXPECT_GE (panel.markerX, 0);
    EXPECT_LE (panel.markerX, selector->mixDisplay->getWidth());
    keepSnapshot (*mod, "mod" + juce::String (k + 1) + "_lfo");
}

// Test names are k0 to k3, after the parameter value, even where the LFO test maps 3 to 4.
INSTANTIATE_TEST_SUITE_P (Oscillators, PlacedDisplays, ::testing::Values (0, 1, 2, 3),
                          [] (const auto& info) { return "k" + std::to_string (info.param); });
} // namespace
} // namespace panel_displays_placed_test
