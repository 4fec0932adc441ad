// Golden screenshots of the modulation panels built so far: MOD1 with its
// envelope and MOD5 with its sequencer, from set parameter values.

#include "gui/slots/OrvaneModSeq.h"
#include "gui/slots/OrvaneModulationSlot.h"
#include "gui/slots/SeqModulationModule.h"
#include "tests/gui/slots/SlotTestSupport.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/gui/RealProcessorFixture.h"

namespace panels_golden_test
{
namespace
{
// Adds nothing to the real-processor fixture; it gives the golden test its suite name.
class PanelsGolden : public guitest::RealProcessorFixture
{
};

TEST_F (PanelsGolden, EnvelopeInMod1AndSequencerInMod5)
{
    slottest::RecordingMainPanel main;
    // The height holds both slots: MOD1 at y 0 with height 120, a 2-pixel gap, then MOD5 at y 122
    // with height 122, so 122 + 122 = 244.
    main.setSize (380, 244);
    for (auto [index, value] : std::initializer_list<std::pair<int, float>> { { 3, 0.2f }, { 4, 0.35f }, { 5, 0.6f },
                                                                            { 6, 0.5f }, { 7, 1.0f } })
        editor().setParameter (index, value);
    // seqBase is 88, so the loops below write step parameters 350..365 and the two values at 347
    // and 348.
    const int seqBase = 22 * 4;
    for (int i = 0; i < 16; ++i)
        editor().setParameter (262 + seqBase + i, (float) ((i * 5) % 16) / 15.0f);
    editor().setParameter (259 + seqBase, 2.0f / 15.0f);
    editor().setParameter (260 + seqBase, 11.0f / 15.0f);
    // Slot 11 is channel 0 and slot 15 is channel 4 (slot = 11 + channel); kind 0 is the envelope
    // and kind 2 the sequencer, matching setActiveModule below.
    real.library().setSlotKind (11, 0);
    real.library().setSlotState (11, true);
    real.library().setSlotKind (15, 2);
    real.library().setSlotState (15, true);
    deliver();

    OrvaneModulationSlot mod1 (&editor(), &main, 0, 11), mod5 (&editor(), &main, 4, 15);
    mod1.setBounds (0, 0, 380, 120);
    mod5.setBounds (0, 122, 380, 122);
    main.addAndMakeVisible (mod1);
    main.addAndMakeVisible (mod5);
    mod1.setActiveModule (0, true);
    mod5.setActiveModule (2, true);
    editor().refreshAll();
    // Nothing is rendered here, so the playing step is set by hand after the refresh; step 4
    // carries the highlight in the snapshot.
    dynamic_cast<SeqModulationModule&> (*mod5.panels[2]).sequencer->setPlayingStep (4);

    expectMatchesGolden (guitest::snapshot (main), "modulation_envelope_sequencer", guitest::GoldenTolerance { 3, 12 });
}
} // namespace
} // namespace panels_golden_test
