// A preview is a real connection: with a note held, an LFO resting over the
// level knob's zone modulates the sound, leaving takes it away, a drop keeps it.

#include "SlotsFixture.h"
#include "presets/OrvanePresetManager.h"
#include "tests/app/ProcessorTestSupport.h"

#include <algorithm>

namespace preview_heard_test
{
namespace
{
constexpr int lfo2 = 47;
constexpr int modulation2Slot = 12;

class PreviewHeard : public SlotsFixture
{
public:
    void SetUp() override
    {
        // LFO 2 takes MODULATION2 (its envelope feeds nothing in the blank preset).
        real.library().setSlotKind (modulation2Slot, 1);
        real.library().setSlotState (modulation2Slot, true);
        deliver();
        area = std::make_unique<guitest::SlotsTestArea> (editor(), std::vector<guitest::SourcesPanel::Output> { { lfo2, 0 } });
        editor().refreshAll();
        host = std::make_unique<guitest::DesktopHost> (*area->main);
        log = std::make_unique<guitest::ConnectionLog> (synth());
        processor().prepareToPlay (44100.0, 64);
    }

    // How much the level of the sound moves: (max - min) / max of the RMS of
    // 441-sample windows over a second.
    double levelMovement (const std::vector<juce::MidiMessage>& startWith = {})
    {
        std::vector<proctest::TimedMidi> events;
        for (auto& m : startWith)
            events.push_back ({ 0, m });
        const auto out = proctest::render (processor(), 44100, 64, events);
        double lo = 1.0e9, hi = 0.0;
        for (std::size_t from = 4410; from + 441 <= out.channel0.size(); from += 441)
        {
            const double r = proctest::rms (out.channel0, from, from + 441);
            lo = std::min (lo, r);
            hi = std::max (hi, r);
        }
        return hi > 1.0e-6 ? (hi - lo) / hi : 0.0;
    }
};

TEST_F (PreviewHeard, TheRestingPreviewModulatesLeavingRemovesItAndADropKeepsIt)
{
    const double held = levelMovement ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    const double steady = levelMovement();

    auto& dot = source (lfo2);
    mouse.move (dot, centre (dot));
    mouse.down (dot, centre (dot));
    mouse.dragTo (zone (1), centre (zone (1)), 4);
    const double resting = levelMovement();

    mouse.dragTo (mainPanel(), emptySpot(), 4);
    const double left = levelMovement();

    mouse.dragTo (zone (1), centre (zone (1)), 4);
    mouse.up (zone (1), centre (zone (1)));
    EXPECT_TRUE (guitest::waitForDragEnd (mainPanel()));
    const double dropped = levelMovement();

    EXPECT_GT (held, 0.0) << "the note sounds";
    EXPECT_LT (steady, 0.1);
    EXPECT_GT (resting, 0.3) << "steady " << steady;
    EXPECT_LT (left, 0.1);
    EXPECT_GT (dropped, 0.3);
    EXPECT_EQ (levelConnections().size(), 2u);
}
} // namespace
} // namespace preview_heard_test
