// The slots window: the application's window, computer keyboard and real
// preset library, with an editor that holds the modulation test panels (the
// VCA's level knob, a row of source dots) and the OSC1, MODULATION1 and MIXER
// slots inside the stand-in main panel. The end-to-end tests drive it with the real
// pointer before these classes reach the product editor. Built with the
// tests, never installed.

#include "app/OrvaneAudioProcessor.h"
#include "app/standalone/OrvaneStandaloneWindowApplication.h"
#include "presets/PresetLibraryInstaller.h"
#include "tests/gui/slots/window/SlotsWindowLayout.h"
#include "tests/support/gui/SlotsTestPanels.h"
#include "tests/support/gui/TestEditor.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/slots/OrvaneMixerSlot.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/ModuleControlComponent.h"
#include "gui/slots/ModuleEnableButton.h"
#include "gui/slots/OrvaneOscillatorModule.h"
#include "framework/ModuleIdentifier.h"

#include <cstdio>

namespace
{
// Test editor that puts the three real slots in the area's main panel at the fixed layout bounds
// and prints where their parts landed, so the tests can aim the real pointer at them.
class SlotsWindowEditor final : public guitest::TestEditor
{
public:
    explicit SlotsWindowEditor (ZEKAudioProcessor& processor)
        : TestEditor (processor),
          area (*this, { { 1, 0 }, { 1, 1 }, { slotswindow::lfoModule, 0 }, { 56, 0 } })
    {
        // The main panel gets the full editor size before the slots go in, so the fixed bounds
        // below fall inside it.
        auto& main = *area.main;
        main.setSize (slotswindow::editorWidth, slotswindow::editorHeight);

        // The oscillator and modulation slots take index 0 and the slot ids from the layout
        // header; the mixer slot takes only the editor and the panel.
        oscillator = std::make_unique<OrvaneOscillatorModule> (this, &main, 0, slotswindow::oscillatorSlotId);
        modulation = std::make_unique<OrvaneModulationSlot> (this, &main, 0, slotswindow::modulationSlotId);
        mixer = std::make_unique<OrvaneMixerSlot> (this, &main);
        main.addAndMakeVisible (*oscillator);
        main.addAndMakeVisible (*modulation);
        main.addAndMakeVisible (*mixer);
        oscillator->setBounds (slotswindow::oscillatorBounds);
        modulation->setBounds (slotswindow::modulationBounds);
        mixer->setBounds (slotswindow::mixerBounds);

        // The slots show the kind and state the library holds, as the
        // product's module area primes them.
        auto* library = getPresetManager();
        // Without a preset library each slot falls back to kind 0, switched on; every panel's
        // value popups open inside the main panel.
        for (auto* slot : slots())
        {
            slot->slotAlpha = getDefaultAlpha();
            for (auto* panel : slot->panels)
            {
                panel->updateSubpresetButton();
                panel->setValuePopupParent (true, &main);
            }
            slot->setActiveModule (library != nullptr ? library->getSlotKind (slot->slotId) : 0,
                                   library != nullptr ? library->getSlotState (slot->slotId) : true);
        }

        // Order matters: the panel is registered and added, everything refreshed and the editor
        // sized before the landmarks print, so the printed rectangles are the final ones.
        setMainComponent (&main, false);
        addAndMakeVisible (main);
        refreshAll();
        setSize (slotswindow::editorWidth, slotswindow::editorHeight);
        printLandmarks();
    }

    ~SlotsWindowEditor() override
    {
        // The slots before the area's main panel they sit in.
        mixer.reset();
        modulation.reset();
        oscillator.reset();
    }

    // The main panel always fills the editor from its origin, so main-panel and editor coordinates
    // coincide.
    void resized() override { area.main->setBounds (getLocalBounds()); }

private:
    std::vector<ModuleSlot*> slots() const { return { oscillator.get(), modulation.get(), mixer.get() }; }

    // getLocalArea turns the component's own bounds into editor coordinates; with the main panel
    // at the origin, OSC1 prints as "landmark slot1 400 0 320 100".
    void printLandmark (const juce::String& name, juce::Component& component)
    {
        const auto r = getLocalArea (&component, component.getLocalBounds());
        std::printf ("%s%s %d %d %d %d\n", slotswindow::landmarkPrefix, name.toRawUTF8(), r.getX(), r.getY(),
                     r.getWidth(), r.getHeight());
    }

    void printLandmarks()
    {
        for (int i = 0; i < area.knobPanel->knob->numTargets; ++i)
            printLandmark ("levelZone" + juce::String (i), area.zone (i));
        // Each dot is named by its module id and output index, so output 0 of module 47 prints as
        // source47.0; a dot with no module prints -1 as its id.
        for (auto& dot : area.sourcesPanel->sources)
            printLandmark ("source" + juce::String (dot->sourceModule != nullptr ? dot->sourceModule->moduleId : -1) + "."
                               + juce::String (dot->outputIndex),
                           *dot);
        for (auto* slot : slots())
        {
            const juce::String name = "slot" + juce::String (slot->slotId);
            printLandmark (name, *slot);
            printLandmark (name + ".header", *slot->header);
            // The power landmark prints only when the enable button exists and has a parent, so a
            // header without a power symbol, such as the mixer's, gives no power line.
            if (slot->header->titleButton != nullptr)
                printLandmark (name + ".title", *slot->header->titleButton);
            if (slot->header->enableButton != nullptr && slot->header->enableButton->getParentComponent() != nullptr)
                printLandmark (name + ".power", *slot->header->enableButton);
        }
        // stdout is block-buffered when it goes to a pipe; flushing lets the test read the
        // landmarks while the window stays open.
        std::fflush (stdout);
    }

    guitest::SlotsTestArea area;
    std::unique_ptr<OrvaneOscillatorModule> oscillator;
    std::unique_ptr<OrvaneModulationSlot> modulation;
    std::unique_ptr<OrvaneMixerSlot> mixer;
};

juce::AudioProcessorEditor* makeSlotsWindowEditor (OrvaneAudioProcessor& processor)
{
    return new SlotsWindowEditor (processor);
}

// The library is installed and the editor factory set before the base initialise runs, so whatever
// that step builds sees both.
class SlotsWindowApplication final : public OrvaneStandaloneWindowApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        installPresetLibrary();
        OrvaneAudioProcessor::setEditorFactory (&makeSlotsWindowEditor);
        OrvaneStandaloneWindowApplication::initialise (commandLine);
    }
};
} // namespace

START_JUCE_APPLICATION (SlotsWindowApplication)
