// The modulation panels' displays read what the render publishes: a note
// rendered by the real engine moves them, and a value no render should make
// (NaN, an infinity) in place of what they read leaves each as it was.

#include "app/OrvaneAudioProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "gui/slots/EnvelopeComponent.h"
#include "gui/slots/EnvelopeModule.h"
#include "gui/slots/LFOWavetableSelector.h"
#include "gui/slots/OrvaneModSeq.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/OrvaneWavetableLFO.h"
#include "gui/slots/SeqModulationModule.h"
#include "tests/support/EngineTestSeams.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/StandInMainPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace published_values_test
{
namespace
{
constexpr int envelopeKind = 0, lfoKind = 1, sequencerKind = 2;
// MOD1 envelope, MOD2 sequencer, MOD3 LFO; slot k is channel k.
constexpr int envelopeSlot = 0, sequencerSlot = 1, lfoSlot = 2;

class PublishedValues : public guitest::RealProcessorFixture
{
protected:
    void SetUp() override
    {
        main = std::make_unique<guitest::StandInMainPanel> (400, 400);
        for (const auto& [k, kind] : { std::pair { envelopeSlot, envelopeKind }, std::pair { sequencerSlot, sequencerKind },
                                      std::pair { lfoSlot, lfoKind } })
        {
            real.library().setSlotKind (11 + k, kind);
            real.library().setSlotState (11 + k, true);
            auto slot = std::make_unique<OrvaneModulationSlot> (&editor(), main.get(), k, 11 + k);
            slot->setBounds (0, 122 * (int) slots.size(), 380, 120);
            main->addAndMakeVisible (*slot);
            slot->setActiveModule (kind, true);
            slots.push_back (std::move (slot));
        }
        editor().refreshAll();
        deliver();
    }

    void TearDown() override
    {
        real.play ({ juce::MidiMessage::allNotesOff (1) });
        slots.clear();
        main.reset();
        deliver();
    }

    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }
    EnvelopeComponent& envelope() { return *dynamic_cast<EnvelopeModule&> (*slots[0]->getShownPanel()).envelopeComponent; }
    SeqModulationModule& sequencerPanel() { return dynamic_cast<SeqModulationModule&> (*slots[1]->getShownPanel()); }
    OrvaneWavetableLFO& lfo() { return dynamic_cast<OrvaneWavetableLFO&> (*slots[2]->getShownPanel()); }

    // Renders blocks of 64 samples on this thread (the processor is prepared by play).
    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer none;
        for (int b = 0; b < blocks; ++b)
            real->processBlock (buffer, none);
    }

    // One poll of each display, as their clock ticks do.
    void poll()
    {
        envelope().updateVoiceDots();
        sequencerPanel().displayTick();
        lfo().displayTick();
    }

    int visibleDots()
    {
        int n = 0;
        for (auto* dot : envelope().voiceDots)
            n += dot->isVisible() ? 1 : 0;
        return n;
    }

    int lfoMarker() { return lfo().waveSelector->mixDisplay->markerX; }
    float publishedLfoPhase() { return synth().getPublishedValue (12 + lfoSlot, 1); }

    std::unique_ptr<guitest::StandInMainPanel> main;
    std::vector<std::unique_ptr<OrvaneModulationSlot>> slots;
};

struct Injected
{
    const char* name;
    float value;
};

TEST_F (PublishedValues, ValuesNoRenderMakesLeaveTheDisplaysAsTheyWere)
{
    real.play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) });
    render (40);
    poll();
    const int dots = visibleDots();   // the sounding voices'
    ASSERT_GT (dots, 0);
    const auto sequencerHighlight = sequencerPanel().sequencer->stepHighlight->getBounds();
    const float phase = publishedLfoPhase();
    ASSERT_TRUE (std::isfinite (phase));
    ASSERT_EQ (lfoMarker(), OrvaneWavetableLFO::markerXFor (phase, lfo().waveSelector->mixDisplay->getWidth()));

    for (const auto& row : { Injected { "NaN", std::numeric_limits<float>::quiet_NaN() },
                             Injected { "+inf", std::numeric_limits<float>::infinity() },
                             Injected { "-inf", -std::numeric_limits<float>::infinity() } })
    {
        SCOPED_TRACE (row.name);
        const int marker = lfoMarker();
        const int lfoMarkerField = lfo().markerX;
        const auto highlight = sequencerPanel().sequencer->stepHighlight->getBounds();
        OrvaneSynthesizer::TestSeam::putEveryPublishedValue (synth(), row.value);
        poll();
        poll();
        EXPECT_EQ (visibleDots(), 0);   // a voice's dot goes: there is no place to put it
        EXPECT_EQ (sequencerPanel().sequencer->stepHighlight->getBounds(), highlight);
        EXPECT_EQ (lfoMarker(), marker);
        EXPECT_EQ (lfo().markerX, lfoMarkerField);

        // The next slice publishes real values again, and the displays follow them.
        render (2);
        poll();
        EXPECT_EQ (visibleDots(), dots);
        EXPECT_EQ (lfoMarker(), OrvaneWavetableLFO::markerXFor (publishedLfoPhase(), lfo().waveSelector->mixDisplay->getWidth()));
    }
    EXPECT_FALSE (sequencerHighlight.isEmpty());

    // Only the sequencer's own value, out of its sixteen steps or not finite:
    // the highlight stays where the last real step put it.
    for (const float odd : { std::numeric_limits<float>::quiet_NaN(), 16.0f, -1.0f, 1.0e9f })
    {
        const auto highlight = sequencerPanel().sequencer->stepHighlight->getBounds();
        OrvaneSynthesizer::TestSeam::putPublishedValue (synth(), 17 + sequencerSlot, 1, odd);
        sequencerPanel().displayTick();
        EXPECT_EQ (sequencerPanel().sequencer->stepHighlight->getBounds(), highlight) << odd;
    }
}

TEST_F (PublishedValues, TheLfoMarkerMovesWhileANoteRenders)
{
    // A quick LFO ("Rate1" of LFO k is 199 + 12 k): the marker crosses the
    // display several times in a second.
    editor().setParameter (199 + 12 * lfoSlot, 0.7f);
    deliver();
    real.play ({ juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) });
    const int width = lfo().waveSelector->mixDisplay->getWidth();
    ASSERT_GT (width, 0);

    std::vector<int> markers;
    std::vector<float> phases;
    for (int tick = 0; tick < 40; ++tick)
    {
        render (17);   // about 25 ms at 44.1 kHz, the panel's tick period
        lfo().displayTick();
        markers.push_back (lfoMarker());
        phases.push_back (publishedLfoPhase());
        EXPECT_EQ (markers.back(), OrvaneWavetableLFO::markerXFor (phases.back(), width)) << tick;
    }
    // The phase runs: the marker takes many places, and from tick to tick
    // the phase (0..256) moves forward by less than half a cycle, or wraps.
    const std::set<int> places (markers.begin(), markers.end());
    EXPECT_GT (places.size(), 5u);
    for (std::size_t i = 1; i < phases.size(); ++i)
    {
        const float step = std::fmod (phases[i] - phases[i - 1] + 256.0f, 256.0f);
        EXPECT_GT (step, 0.0f) << i;
        EXPECT_LT (step, 128.0f) << i;
    }
}
} // namespace
} // namespace published_values_test
