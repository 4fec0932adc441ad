#pragma once

// An insert-effect slot on the real processor: the slot at (0, 0) of the
// stand-in main panel with a row of source dots below it, on the desktop,
// and the way to hear what the slot's module does to a held note.

#include "engine/OrvaneSynthesizer.h"
#include "gui/effects/OrvaneInsertFxSlot.h"
#include "gui/slots/ConnectionTarget.h"
#include "presets/OrvanePresetManager.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/dsp/kit/Measurements.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/SlotPanelFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace insertfxtest
{
// The note's velocity (keyboard follow, output 3): a constant 1 for a note
// struck at full velocity.
constexpr int constantSource = 1;
constexpr int constantPin = 3;

inline int slotIdOf (int which) { return 8 + which; }
inline int moduleOf (int which, int kind) { return OrvaneInsertFxSlot::firstModule (which) + kind; }

// Every drop zone of a component, depth first in child order.
inline void collectZones (juce::Component& c, std::vector<ConnectionTarget*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (auto* zone = dynamic_cast<ConnectionTarget*> (child))
            out.push_back (zone);
        collectZones (*child, out);
    }
}

class InsertFxArea : public guitest::SlotPanelFixture<OrvaneInsertFxSlot>
{
protected:
    // The slot of set `which` showing panel `kind`, switched on in the library.
    void build (int which, int kind, bool on = true)
    {
        slotId = slotIdOf (which);
        showSlot (std::make_unique<OrvaneInsertFxSlot> (&editor(), makeMain (400, 170), slotId, which), { 0, 0, 351, 100 });
        real.library().setSlotKind (slotId, kind);
        real.library().setSlotState (slotId, on);
        slot->setActiveModule (kind, on);

        showSources ({ { constantSource, constantPin } }, 120);
        deliver();
    }

    OrvaneModuleComponent& panel() { return *slot->getShownPanel(); }
    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }

    std::vector<guitest::ConnectionKey> connectionsFromSource()
    {
        std::vector<guitest::ConnectionKey> found;
        for (const auto& k : guitest::connectionsOf (synth()))
            if (k.source == constantSource && k.pin == constantPin)
                found.push_back (k);
        return found;
    }

    void removeConnectionsFromSource()
    {
        for (bool again = true; again;)
        {
            again = false;
            for (auto* r : synth().getConnectionRecords())
                if (guitest::ConnectionKey::of (*r).source == constantSource && guitest::ConnectionKey::of (*r).pin == constantPin)
                {
                    synth().removeConnection (r);
                    again = true;
                    break;
                }
        }
        deliver();
    }

    // A note held for 0.4 s from silence, then released and rung out for a
    // quarter second, so that each call starts from the same state.
    static constexpr int noteLength = 17640;
    std::vector<float> renderNote()
    {
        const int length = noteLength;
        auto out = proctest::render (processor(), length, 64,
                                     { { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127) },
                                       { length - 64, juce::MidiMessage::noteOff (1, 48) } });
        proctest::render (processor(), 11025, 512);
        return out.channel0;
    }

    // The spectrum of the held note as the amplitude below 60 Hz and those of
    // sixth-octave bands from 60 Hz to 16 kHz: what the note sounds like,
    // whatever phase its oscillators started at.
    static std::vector<double> bandAmplitudes (const std::vector<float>& x)
    {
        constexpr std::size_t n = 16384, from = 0;
        const auto window = dspkit::blackmanHarris (n);
        std::vector<std::complex<double>> bins (n);
        for (std::size_t i = 0; i < n; ++i)
            bins[i] = from + i < x.size() ? x[from + i] * window[i] : 0.0;
        dspkit::fft (bins);
        std::vector<double> bands;
        double low = 0.0;
        for (std::size_t k = 0; (double) k < 60.0 * n / 44100.0; ++k)
            low += std::norm (bins[k]);
        bands.push_back (std::sqrt (low));
        const double step = std::pow (2.0, 1.0 / 6.0);
        for (double lo = 60.0; lo < 16000.0; lo *= step)
        {
            double energy = 0.0;
            for (auto k = (std::size_t) std::ceil (lo * n / 44100.0); (double) k < lo * step * n / 44100.0; ++k)
                energy += std::norm (bins[k]);
            bands.push_back (std::sqrt (energy));
        }
        return bands;
    }

    // How far one render's band amplitudes are from the reference's, relative
    // to the reference: 0 the same sound, 1 as far as silence.
    static double distance (const std::vector<float>& a, const std::vector<float>& reference)
    {
        const auto x = bandAmplitudes (a), y = bandAmplitudes (reference);
        double diff = 0.0, ref = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            diff += (x[i] - y[i]) * (x[i] - y[i]);
            ref += y[i] * y[i];
        }
        return ref > 0.0 ? std::sqrt (diff / ref) : 0.0;
    }

    int slotId = 8;
};
} // namespace insertfxtest
