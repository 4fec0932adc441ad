#pragma once

#include "engine/OrvaneSynthesizer.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <memory>

// The real processor with the test editor, the level knob's zones and the
// source dots inside the stand-in main panel on the desktop, and a log of
// the synthesizer's connection reports.
class SlotsFixture : public guitest::RealProcessorFixture
{
public:
    static constexpr int vca = guitest::LevelKnobPanel::vcaModule;
    static constexpr int level = guitest::LevelKnobPanel::levelInput;
    static constexpr int lfo1 = 46;
    static constexpr int noise = 56;
    static constexpr int keyFollow = 1;
    static constexpr int programKeyFollow = 45;   // no bus carries it into the note voice

    void SetUp() override
    {
        auto outputs = guitest::SourcesPanel::defaultOutputs();
        outputs.push_back ({ programKeyFollow, 0 });
        area = std::make_unique<guitest::SlotsTestArea> (editor(), outputs);
        editor().refreshAll();
        host = std::make_unique<guitest::DesktopHost> (*area->main);
        log = std::make_unique<guitest::ConnectionLog> (synth());
    }

    void TearDown() override
    {
        if (area != nullptr)
            guitest::waitForDragEnd (*area->main);
        log.reset();
        host.reset();
        area.reset();
        deliver();
    }

    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }
    ModuleIdentifierBase* id (int moduleId) { return synth().getModuleIdentifier (moduleId); }

    ConnectionTarget& zone (int slot) { return area->zone (slot); }
    ConnectionSource& source (int moduleId, int output = 0) { return area->source (moduleId, output); }
    guitest::StandInMainPanel& mainPanel() { return *area->main; }

    std::vector<guitest::ConnectionKey> levelConnections() { return guitest::connectionsInto (synth(), vca, level); }

    // Adds straight through the engine, as a preset load does.
    ConnectionRecord* connect (int sourceModule, int pin, int slot, float amount)
    {
        return synth().addConnection (id (sourceModule), pin, id (vca), level, slot, amount);
    }

    void removeAllLevelConnections()
    {
        for (bool found = true; found;)
        {
            found = false;
            for (auto* r : synth().getConnectionRecords())
                if (guitest::ConnectionKey::of (*r).module == vca && r->destinationInput == level)
                {
                    synth().removeConnection (r);
                    found = true;
                    break;
                }
        }
    }

    // A point of the main panel far from every zone and dot.
    juce::Point<float> emptySpot() const { return { 380.0f, 60.0f }; }

    static juce::Point<float> centre (const juce::Component& c) { return guitest::InputDriver::centreOf (c); }

    std::unique_ptr<guitest::SlotsTestArea> area;
    std::unique_ptr<guitest::DesktopHost> host;
    std::unique_ptr<guitest::ConnectionLog> log;
    guitest::InputDriver mouse;
};
