// Every drop zone of the master-effect panels reaches the sound: with the
// panel's effect chosen and on, a constant source (the first sequencer with
// every step at the top) connected at amount 1 to the zone's input and slot
// changes what a held note renders through the real processor.

#include "MasterFxFixture.h"

#include "framework/ModuleNames.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/dsp/kit/Measurements.h"

#include <algorithm>
#include <cmath>

namespace master_zones_heard_test
{
namespace
{
using namespace masterfx;

// MODULATION2's sequencer: its slot's envelope feeds nothing in the blank preset.
constexpr int sequencer2 = 52;
constexpr int modulation2Slot = 12;
constexpr int sampleRate = 44100;
constexpr int blockSize = 256;
// Long enough for a 0.2 s echo with feedback to come back a few times.
constexpr int noteLength = 3 * sampleRate / 2;

// One processor per set; its nine effects take turns.
class MasterZonesHeard : public guitest::RealProcessorFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        auto& library = real.library();
        // The second sequencer, every step at the top: a constant source.
        library.setSlotKind (modulation2Slot, 2);
        library.setSlotState (modulation2Slot, true);
        for (int step = 1; step <= 16; ++step)
            editor().setParameter (proctest::parameterIndex (ProgramType::ProgramVoice, ModuleType::Sequencer, 2,
                                                             ("StepLevel" + std::to_string (step)).c_str()),
                                   1.0f);

        deliver();

        slot = std::make_unique<OrvaneMasterFxSlot> (&editor(), slotId(), set());
        processor().prepareToPlay (sampleRate, blockSize);
    }

    // Effect k chosen and on in the set's slot, with its middle values.
    void use (int k)
    {
        effectIndex = k;
        real.library().setSlotKind (slotId(), k);
        real.library().setSlotState (slotId(), true);
        setMiddleValues();
        deliver();
    }

    void TearDown() override
    {
        slot.reset();
        deliver();
    }

    int set() const { return GetParam(); }
    int slotId() const { return firstSlotId + set(); }
    const Effect& effect() const { return effects()[(size_t) effectIndex]; }

    // Every value of the effect mid-way, so that a push of any input moves
    // it; short times, low cuts low, sync off.
    void setMiddleValues()
    {
        const int set = this->set();
        editor().setParameter (rowIn (set, effect().mix), 0.7f);
        editor().setParameter (rowIn (set, effect().out), 0.5f);
        for (const auto& c : effect().controls)
        {
            switch (c.kind)
            {
                case Kind::timeSlider:  editor().setParameter (rowIn (set, c.parameter), 0.2f); break;
                case Kind::syncToggle:  editor().setParameter (rowIn (set, c.parameter), 0.0f); break;
                case Kind::modKnob:
                case Kind::bipolarKnob:
                case Kind::syncKnob:
                case Kind::plainKnob:
                case Kind::driveSlider:
                {
                    // The cuts keep a wide band, so that the wet sound has body.
                    const juce::String name (c.name);
                    const float value = name.containsIgnoreCase ("low") ? 0.45f : name.containsIgnoreCase ("high") ? 0.7f : 0.5f;
                    editor().setParameter (rowIn (set, c.parameter), value);
                    break;
                }
                default: break;
            }
        }
    }

    // A held note from a cleared effect: the slot is switched off and on
    // again, which resets the effect, after the last note has died away.
    using Features = std::vector<double>;

    Features renderNote()
    {
        proctest::render (processor(), sampleRate / 2, blockSize);
        real.library().setSlotState (slotId(), false);
        deliver();
        proctest::render (processor(), blockSize, blockSize);
        real.library().setSlotState (slotId(), true);
        deliver();
        const auto out = proctest::render (processor(), noteLength, blockSize,
                                           { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                             { noteLength - 1, juce::MidiMessage::noteOff (1, 60) } });
        return features (out);
    }

    // What the ear follows and the oscillators' free-running phases do not
    // move: per channel, the long-term spectrum of the held note in
    // third-octave bands from 50 Hz to 16 kHz, in dB.
    static Features features (const proctest::Rendered& out)
    {
        Features f;
        constexpr size_t n = 32768;
        const auto window = dspkit::blackmanHarris (n);
        for (const auto* channel : { &out.channel0, &out.channel1 })
        {
            const size_t from = channel->size() - n;
            std::vector<std::complex<double>> bins (n);
            for (size_t i = 0; i < n; ++i)
                bins[i] = (double) (*channel)[from + i] * window[i];
            dspkit::fft (bins);
            for (double low = 50.0; low < 16000.0; low *= std::pow (2.0, 1.0 / 3.0))
            {
                const auto first = (size_t) std::ceil (low * n / sampleRate);
                const auto last = (size_t) std::floor (low * std::pow (2.0, 1.0 / 3.0) * n / sampleRate);
                double energy = 0.0;
                for (size_t k = first; k <= last && k < n / 2; ++k)
                    energy += std::norm (bins[k]);
                f.push_back (10.0 * std::log10 (energy + 1.0e-9));
            }
        }
        return f;
    }

    // The mean distance of two renders' spectra, in dB, over the bands of
    // the reference within 40 dB of its strongest (the weak ones are noise).
    static double distanceDb (const Features& a, const Features& reference)
    {
        const double top = *std::max_element (reference.begin(), reference.end());
        double sum = 0.0;
        int count = 0;
        for (size_t i = 0; i < a.size() && i < reference.size(); ++i)
            if (reference[i] > top - 40.0)
            {
                sum = std::max (sum, std::abs (a[i] - reference[i]));
                ++count;
            }
        return count > 0 ? sum : 0.0;
    }

    std::unique_ptr<OrvaneMasterFxSlot> slot;
    int effectIndex = 0;
};

// Set 1 on every zone; sets 2 and 3, whose modules are the same kinds (their
// zones' keys are pinned by the drop tables), on the first zone of every input.
TEST_P (MasterZonesHeard, AConstantSourceOnEveryInputOfEveryEffectChangesTheSound)
{
    auto& synth = *editor().getSynthesizer();
    auto* source = synth.getModuleIdentifier (sequencer2);
    ASSERT_NE (source, nullptr);

    for (int k = 0; k < (int) effects().size(); ++k)
    {
        SCOPED_TRACE (effects()[(size_t) k].name);
        use (k);
        const auto reference = renderNote();
        const double level = *std::max_element (reference.begin(), reference.end());
        ASSERT_GT (level, 0.0) << "the note sounds through the effect";
        const double floorDb = distanceDb (renderNote(), reference);

        const auto zones = zonesOf (*slot->panels[k]);
        ASSERT_EQ (zones.size(), expectedZones (effect()).size());
        for (auto* zone : zones)
        {
            if (set() > 0 && zone->connectionSlot != 0)
                continue;
            SCOPED_TRACE ("input " + std::to_string (zone->inputIndex) + " slot " + std::to_string (zone->connectionSlot));
            auto* record = synth.addConnection (source, 0, zone->destinationModule, zone->inputIndex,
                                                zone->connectionSlot, 1.0f);
            ASSERT_NE (record, nullptr);
            deliver();
            const double changed = distanceDb (renderNote(), reference);
            synth.removeConnection (record);
            deliver();
            // The weakest, the double echo's low cut (one semitone, in its feedback
            // path only), moves a band by 0.04 to 0.07 dB; repeating the render
            // moves the bands by at most half that.
            EXPECT_GT (changed, 2.0 * floorDb) << "repeat floor " << floorDb;
            EXPECT_GT (changed, 0.02);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Sets, MasterZonesHeard, ::testing::Values (0, 1, 2),
                          [] (const auto& info) { return "set" + std::to_string (info.param + 1); });
} // namespace
} // namespace master_zones_heard_test
