/*
 * Drives prepared processors through processBlock and checks how each block is cut into engine
 * slices, when MIDI events are dispatched relative to those slices, what the rendered audio sounds
 * like, which output layouts are accepted, what rate the engine runs at, and how a host play
 * head's tempo and position reach the engine. The fixture hands out processors prepared at 48 kHz
 * with blocks of 64. DispatchRecorder hooks a direct listener onto the MIDI processor and logs
 * each pitch-wheel event together with the engine's slice count at that moment. Shared helpers
 * render blocks and measure peaks, RMS levels and periods.
 */
#include "engine/MidiMessageProcessor.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/VoiceBase.h"
#include "framework/ModuleNames.h"
#include "framework/ParameterManagerBase.h"
#include "tests/app/ProcessorTestSupport.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <cmath>

namespace processor_audio_test
{
using namespace proctest;

namespace
{
// The rate every test prepares with; the engine itself runs at twice this, as
// PrepareToPlaySetsTwiceTheDeviceRate checks.
constexpr double deviceRate = 48000.0;

class ProcessorAudio : public ::testing::Test
{
protected:
    // Runs before each test, so every processor is built from the same application files.
    void SetUp() override { resetApplicationFiles(); }

    // When standalone is true, the processor never asks the play head (see
    // TheStandaloneProcessorNeverAsksThePlayHead).
    static Processor preparedProcessor (bool standalone = false)
    {
        auto p = makeProcessor (standalone);
        p->prepareToPlay (deviceRate, 64);
        return p;
    }

    // About a second of silence, so the output gain has reached its target.
    static void warmUp (OrvaneAudioProcessor& p) { render (p, 48000, 64); }
};

// Pitch-wheel events carry their own sample position as the value, so each
// dispatched event tells where it was in the block.
juce::MidiMessage positionMarker (int position)
{
    // A pitch-wheel value spans 0..16383, so any position these tests use (at most 1000) fits
    // without clipping.
    return juce::MidiMessage::pitchWheel (1, position);
}

struct Dispatch
{
    int position;
    // Subtracting the count taken before processBlock gives how many slices had finished when the
    // event went out, e.g. before + 2 means the event came after two slices.
    uint64_t slicesRenderedBefore;   // engine slices rendered when it was dispatched
};

// Records the pitch-wheel events the MIDI processor dispatches, with the
// engine's slice count at that moment.
class DispatchRecorder
{
public:
    // The recorder holds a reference and registers a raw pointer, so it must not outlive the
    // processor; the destructor unregisters before the listener is destroyed.
    explicit DispatchRecorder (OrvaneAudioProcessor& p) : processor (p)
    {
        listener.onMessage = [this] (ZEKMessage* m)
        {
            // Only pitch-wheel events are kept, so note messages in the same block cannot shift
            // the indices the tests check; intParam2 carries the wheel value, which is the
            // position.
            if (m->type == ZEKMessageType::msgPitchWheel)
                seen.push_back ({ m->intParam2, processor.getSynthesizerObject()->getNumSlices() });
        };
        processor.getMidiProcessorObject()->addDirectListener (&listener);
    }

    ~DispatchRecorder() { processor.getMidiProcessorObject()->removeDirectListener (&listener); }

    std::vector<Dispatch> seen;

private:
    OrvaneAudioProcessor& processor;
    testsupport::RecordingListener listener;
};
} // namespace

// Each row: a block of n samples holding an event at every position; the
// windows are the groups of positions dispatched before the same slice.
TEST_F (ProcessorAudio, BlocksAreRenderedInSlicesWithTheirEventsFirst)
{
    struct Row
    {
        int n;
        std::vector<std::pair<int, int>> windows;   // [first, last] positions
        int slicesRendered;                          // engine slices the block completes
    };

    // Worked case n = 100: slices are 32 samples long, so positions 0..31 go out before any slice,
    // 32..63 after one, 64..95 after two and 96..99 after three; the 4-sample tail completes no
    // slice, so 3 slices are counted. For n = 31 nothing completes, yet every sample must still be
    // written.
    const Row rows[] = {
        { 100, { { 0, 31 }, { 32, 63 }, { 64, 95 }, { 96, 99 } }, 3 },
        { 64, { { 0, 31 }, { 32, 63 } }, 2 },
        { 31, { { 0, 30 } }, 0 },
        { 32, { { 0, 31 } }, 1 },
        { 0, {}, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("n = " + std::to_string (row.n));
        auto processor = preparedProcessor();
        DispatchRecorder recorder (*processor);
        auto* synthesizer = processor->getSynthesizerObject();
        const auto before = synthesizer->getNumSlices();

        // 9.0 is a sentinel that the final loop expects never to survive in the output.
        juce::AudioBuffer<float> buffer (2, row.n);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 9.0f, row.n);
        juce::MidiBuffer midi;
        for (int p = 0; p < row.n; ++p)
            midi.addEvent (positionMarker (p), p);

        processor->processBlock (buffer, midi);

        EXPECT_EQ (synthesizer->getNumSlices() - before, static_cast<uint64_t> (row.slicesRendered));
        // ASSERT rather than EXPECT, so the indexing of seen below stays in bounds; events must
        // also arrive in position order, because seen[p] is compared with p.
        ASSERT_EQ (recorder.seen.size(), static_cast<std::size_t> (row.n));

        for (std::size_t w = 0; w < row.windows.size(); ++w)
            for (int p = row.windows[w].first; p <= row.windows[w].second; ++p)
            {
                EXPECT_EQ (recorder.seen[static_cast<std::size_t> (p)].position, p);
                // Window w means exactly w slices were rendered before this event was dispatched.
                EXPECT_EQ (recorder.seen[static_cast<std::size_t> (p)].slicesRenderedBefore, before + w) << "position " << p;
            }

        // Every sample of both channels was written (the sentinel is gone).
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < row.n; ++i)
                ASSERT_NE (buffer.getSample (c, i), 9.0f) << "channel " << c << " sample " << i;
    }
}

// A zero-length block holds on to its events instead of dropping them. Position 1000 lies outside
// every block here, yet it is dispatched ahead of the next block's event at 5.
TEST_F (ProcessorAudio, EventsOfAnEmptyBlockAreDispatchedFirstInTheNext)
{
    auto processor = preparedProcessor();
    DispatchRecorder recorder (*processor);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (positionMarker (1000), 0);
    processor->processBlock (empty, midi);
    EXPECT_TRUE (recorder.seen.empty());

    juce::AudioBuffer<float> buffer (2, 64);
    midi.clear();
    midi.addEvent (positionMarker (5), 5);
    processor->processBlock (buffer, midi);
    ASSERT_EQ (recorder.seen.size(), 2u);
    EXPECT_EQ (recorder.seen[0].position, 1000);
    EXPECT_EQ (recorder.seen[1].position, 5);
}

TEST_F (ProcessorAudio, ANoteIsHeardOneSliceAfterItsSlice)
{
    auto processor = preparedProcessor();
    warmUp (*processor);

    // The note-on at 40 is dispatched before samples 32..63 are rendered;
    // those samples leave the engine one slice later, in the next block.
    const auto first = render (*processor, 64, 64, { { 40, juce::MidiMessage::noteOn (1, 60, 1.0f) } });
    // Exactly zero: after warm-up, nothing of the note may leak into the block in which it
    // arrives.
    EXPECT_EQ (peak (first.channel0, 0, 64), 0.0f);
    EXPECT_EQ (peak (first.channel1, 0, 64), 0.0f);

    const auto next = render (*processor, 64, 64);
    // Checking only samples 0..31 of the next block pins the delay to exactly one 32-sample slice.
    EXPECT_GT (peak (next.channel0, 0, 32), 1.0e-3f);
    EXPECT_GT (peak (next.channel1, 0, 32), 1.0e-3f);
}

TEST_F (ProcessorAudio, Note69SoundsAt440HzAndReleasesBelowMinus60dB)
{
    auto processor = preparedProcessor();
    warmUp (*processor);

    const int onLength = 48000;
    const auto held = render (*processor, onLength, 64, { { 0, juce::MidiMessage::noteOn (1, 69, 1.0f) } });

    // 261.62 × 2^(9/12) ≈ 440 Hz, a period of about 109.1 samples at 48 kHz. The search spans ±10
    // % in frequency, about 99..121 samples, over 12000..36000, which skips the attack; the
    // tolerance of 0.5 % is about 2.2 Hz.
    const double expected = 261.62 * std::pow (2.0, 9.0 / 12.0);
    const double period = autocorrelationPeriod (held.channel0, 12000, 36000, deviceRate / (expected * 1.1),
                                                 deviceRate / (expected * 0.9));
    const double frequency = deviceRate / period;
    EXPECT_NEAR (frequency, expected, expected * 0.005);

    // Level over the last quarter second of the held note, which is also the first reference for
    // the falling check below.
    const double heldLevel = rms (held.channel0, 36000, 48000);
    EXPECT_GT (dBFS (heldLevel), -50.0);

    // The plain "Release" of envelope 1 is its time in seconds.
    const int release = parameterIndex (ProgramType::Voice, ModuleType::AdsrEnvelope, 1, "Release");
    float releaseSeconds = 0.0f;
    processor->getParameterStore()->getParameterValue (release, &releaseSeconds);
    // Bounding the release also bounds the render below, which is at most 480000 + 9600 samples.
    ASSERT_GT (releaseSeconds, 0.0f);
    ASSERT_LT (releaseSeconds, 10.0f);

    // For example, 0.5 s gives 24000 samples, and the render runs 9600 samples (0.2 s) past the
    // end of the release.
    const int releaseSamples = static_cast<int> (std::ceil (releaseSeconds * deviceRate));
    const auto after = render (*processor, releaseSamples + 9600, 64, { { 0, juce::MidiMessage::noteOff (1, 69) } });

    // Falling: each tenth of the release is quieter than the one before.
    double previous = heldLevel;
    for (int k = 0; k < 10; ++k)
    {
        // The multiplication happens before the integer division: with 24000 release samples,
        // tenth k covers samples k·2400 to (k+1)·2400.
        const auto from = static_cast<std::size_t> (k * releaseSamples / 10);
        const auto to = static_cast<std::size_t> ((k + 1) * releaseSamples / 10);
        const double level = rms (after.channel0, from, to);
        EXPECT_LT (level, previous) << "tenth " << k;
        previous = level;
    }

    // Once the release time has passed, both channels must peak below -60 dBFS.
    EXPECT_LT (dBFS (peak (after.channel0, static_cast<std::size_t> (releaseSamples), after.channel0.size())), -60.0);
    EXPECT_LT (dBFS (peak (after.channel1, static_cast<std::size_t> (releaseSamples), after.channel1.size())), -60.0);
}

TEST_F (ProcessorAudio, EngineOutputsAreCrossedOntoTheDevice)
{
    auto processor = preparedProcessor();
    auto* synthesizer = processor->getSynthesizerObject();

    // A panner in master slot 1, fully wet and hard to the engine's left
    // output (output 0).
    synthesizer->setModuleActive (synthesizer->getModuleIdentifier (68), 0);   // slot bypass off
    synthesizer->setModuleActive (synthesizer->getModuleIdentifier (65), 1);
    processor->setParameter (parameterIndex (ProgramType::ProgramEffect, ModuleType::Panner, 1, "InputMix"), 1.0f);
    processor->setParameter (parameterIndex (ProgramType::ProgramEffect, ModuleType::Panner, 1, "Pan"), 1.0f);
    warmUp (*processor);

    const auto out = render (*processor, 24000, 64, { { 0, juce::MidiMessage::noteOn (1, 60, 1.0f) } });
    // Starting at 4800 skips the first 0.1 s after the note-on.
    const double channel0 = rms (out.channel0, 4800, 24000);
    const double channel1 = rms (out.channel1, 4800, 24000);
    EXPECT_GT (dBFS (channel1), -60.0);
    // Channel 0 must sit at least 60 dB below channel 1.
    EXPECT_LT (channel0, channel1 * 1.0e-3);
}

TEST_F (ProcessorAudio, AMonoOutputCarriesEngineOutput1ForTheWholeBlock)
{
    auto stereo = preparedProcessor();
    auto mono = preparedProcessor();

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (mono->setBusesLayout (layout));
    ASSERT_EQ (mono->getTotalNumOutputChannels(), 1);

    // Blocks of 100 end in a short slice of 4.
    const std::vector<TimedMidi> events = { { 300, juce::MidiMessage::noteOn (1, 64, 0.9f) },
                                            { 9000, juce::MidiMessage::noteOff (1, 64) } };
    const auto fromStereo = render (*stereo, 12000, 100, events, 2);
    const auto fromMono = render (*mono, 12000, 100, events, 1);

    ASSERT_EQ (fromMono.channel0.size(), fromStereo.channel0.size());
    // Exact equality, not a tolerance: the mono channel must be the stereo channel 0, sample for
    // sample, across the 32/32/32/4 slicing.
    for (std::size_t i = 0; i < fromMono.channel0.size(); ++i)
        ASSERT_EQ (fromMono.channel0[i], fromStereo.channel0[i]) << "sample " << i;
    // Guards against both renders being silent, which would make the comparison above pass for
    // nothing.
    EXPECT_GT (rms (fromMono.channel0, 600, 9000), 1.0e-3);
}

TEST_F (ProcessorAudio, LayoutsWithOneOrTwoOutputChannelsAreAccepted)
{
    auto processor = makeProcessor();

    struct Row
    {
        const char* what;
        std::vector<juce::AudioChannelSet> outputs;
        bool accepted;
    };

    const Row rows[] = {
        { "mono", { juce::AudioChannelSet::mono() }, true },
        { "stereo", { juce::AudioChannelSet::stereo() }, true },
        { "three channels", { juce::AudioChannelSet::createLCR() }, false },
        { "discrete three", { juce::AudioChannelSet::discreteChannels (3) }, false },
        { "no output bus", {}, false },
        { "disabled output", { juce::AudioChannelSet::disabled() }, false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : row.outputs)
            layout.outputBuses.add (set);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), row.accepted) << row.what;
    }

    EXPECT_FALSE (processor->canAddBus (true));
    EXPECT_FALSE (processor->canAddBus (false));
    EXPECT_FALSE (processor->canRemoveBus (true));
    EXPECT_FALSE (processor->canRemoveBus (false));
    // The bus set is fixed: no input bus and a single output bus named "Output", stereo by
    // default.
    EXPECT_EQ (processor->getBusCount (true), 0);
    EXPECT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorAudio, PrepareToPlaySetsTwiceTheDeviceRate)
{
    auto processor = makeProcessor();
    // Before any prepareToPlay, the engine already runs at 2 × 44100.
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getSampleRate(), 88200.0);
    processor->prepareToPlay (44100.0, 512);
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getSampleRate(), 88200.0);
    processor->prepareToPlay (48000.0, 512);
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getSampleRate(), 96000.0);
    // The effect voice runs at the device rate, not at the doubled rate.
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getEffectVoice()->sampleRate, 48000.0);
    processor->releaseResources();
    // releaseResources leaves the rate as it was.
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getSampleRate(), 96000.0);
}

namespace
{
// Leaving bpm empty yields a position that carries no tempo, which exercises the path where only
// the transport moves.
juce::AudioPlayHead::PositionInfo positionAt (int64_t samples, bool playing, std::optional<double> bpm)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (samples);
    info.setIsPlaying (playing);
    if (bpm.has_value())
        info.setBpm (*bpm);
    return info;
}

// Checks the tempo in the engine, in every note voice, in the program and effect voices, and in
// the arpeggiator, which holds it as a float; the ASSERT stops at the first wrong voice.
void expectTempoEverywhere (OrvaneAudioProcessor& p, double tempo)
{
    auto* s = p.getSynthesizerObject();
    EXPECT_DOUBLE_EQ (s->getEngineTempo(), tempo);
    for (int v = 0; v < s->getNumNoteVoices(); ++v)
        ASSERT_DOUBLE_EQ (s->getNoteVoice (v)->tempo, tempo) << "voice " << v;
    EXPECT_DOUBLE_EQ (s->getProgramVoice()->tempo, tempo);
    EXPECT_DOUBLE_EQ (s->getEffectVoice()->tempo, tempo);
    EXPECT_FLOAT_EQ (s->getArpeggiator()->getTempo(), static_cast<float> (tempo));
}
} // namespace

TEST_F (ProcessorAudio, AHostsTempoAndPositionReachTheEngine)
{
    auto processor = preparedProcessor();
    FakePlayHead head;
    processor->setPlayHead (&head);
    auto* programVoice = processor->getSynthesizerObject()->getProgramVoice();

    // Below 5 BPM is raised to 5.
    head.position = positionAt (12345, true, 3.0);
    render (*processor, 64, 64);
    expectTempoEverywhere (*processor, 5.0);
    EXPECT_EQ (programVoice->hostPosition, 12345);
    EXPECT_TRUE (programVoice->hostPlaying);

    head.position = positionAt (20000, false, 140.0);
    render (*processor, 64, 64);
    expectTempoEverywhere (*processor, 140.0);

    // A position without a tempo moves the transport only.
    head.position = positionAt (999, true, std::nullopt);
    render (*processor, 64, 64);
    expectTempoEverywhere (*processor, 140.0);
    EXPECT_EQ (programVoice->hostPosition, 999);

    // No position: nothing at all.
    head.position.reset();
    render (*processor, 64, 64);
    EXPECT_EQ (programVoice->hostPosition, 999);
    expectTempoEverywhere (*processor, 140.0);

    // An empty block still takes the tempo.
    head.position = positionAt (1, true, 77.0);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    expectTempoEverywhere (*processor, 77.0);

    // Detaching the play head keeps the last tempo the host gave.
    processor->setPlayHead (nullptr);
    render (*processor, 64, 64);
    expectTempoEverywhere (*processor, 77.0);
}

TEST_F (ProcessorAudio, TheStandaloneProcessorNeverAsksThePlayHead)
{
    auto processor = preparedProcessor (true);
    ASSERT_TRUE (processor->isStandalone());
    const double tempoBefore = processor->getSynthesizerObject()->getProgramVoice()->tempo;

    FakePlayHead head;
    head.position = positionAt (5000, true, 3.0);
    processor->setPlayHead (&head);
    render (*processor, 640, 64);

    // asks counts the calls to the play head; none may happen, so hostPosition stays 0 and the
    // tempo stays unchanged even with 3 BPM on offer.
    EXPECT_EQ (head.asks.load(), 0);
    EXPECT_EQ (processor->getSynthesizerObject()->getProgramVoice()->hostPosition, 0);
    EXPECT_DOUBLE_EQ (processor->getSynthesizerObject()->getProgramVoice()->tempo, tempoBefore);
    processor->setPlayHead (nullptr);
}

namespace
{
// Starts of the arpeggiator's steps in a render: the 1 ms windows where the
// level rises through a tenth of the render's peak.
std::vector<int> arpeggiatorOnsets (const std::vector<float>& samples)
{
    // 48 samples is 1 ms at 48 kHz; any tail shorter than one window is ignored.
    constexpr int window = 48;
    float loudest = 0.0f;
    for (float x : samples)
        loudest = std::max (loudest, std::abs (x));
    const float threshold = 0.1f * loudest;
    std::vector<int> onsets;
    bool above = false;
    for (size_t start = 0; start + window <= samples.size(); start += window)
    {
        float level = 0.0f;
        for (size_t i = start; i < start + window; ++i)
            level = std::max (level, std::abs (samples[i]));
        if (! above && level > threshold)
            onsets.push_back (static_cast<int> (start));
        // Hysteresis: a new onset needs the level to have dropped below half the threshold first,
        // so one step wobbling around the threshold is counted once.
        above = level > 0.5f * threshold;
    }
    return onsets;
}

// One held key through the arpeggiator synced at half a beat with the
// shortest gate, a play head at 90 BPM; the mean step length in samples.
double syncedStepWithAHostAt90 (bool standalone)
{
    auto processor = makeProcessor (standalone);
    processor->prepareToPlay (deviceRate, 256);
    auto arp = [] (const char* name) { return parameterIndex (ProgramType::Synthesizer, ModuleType::Arpeggiator, 1, name); };
    processor->setParameter (arp ("Enabled"), 1.0f);
    // Normalized parameter values; 0.1 is the rate that the test below expects to mean half a
    // beat.
    processor->setParameter (arp ("Mode"), 0.25f);
    processor->setParameter (arp ("Sync"), 1.0f);
    processor->setParameter (arp ("Rate"), 0.1f);
    processor->setParameter (arp ("NoteLength"), 0.0f);

    FakePlayHead head;
    head.position = positionAt (0, true, 90.0);
    processor->setPlayHead (&head);
    // 3 s is 144000 samples; the note-on lands at the start of the second 256-sample block and the
    // note-off on the last sample.
    const int total = static_cast<int> (deviceRate) * 3;
    const auto out = render (*processor, total, 256,
                             { { 256, juce::MidiMessage::noteOn (1, 60, 0.8f) },
                               { total - 1, juce::MidiMessage::noteOff (1, 60) } });
    processor->setPlayHead (nullptr);

    const auto onsets = arpeggiatorOnsets (out.channel0);
    EXPECT_GE (onsets.size(), 4u);
    // Avoids dividing by zero; the EXPECT above has already reported the failure.
    if (onsets.size() < 2)
        return 0.0;
    // Mean spacing is the span divided by the count minus one, e.g. onsets at 0, 16000 and 32000
    // give 16000.
    return static_cast<double> (onsets.back() - onsets.front()) / static_cast<double> (onsets.size() - 1);
}
} // namespace

// Hosted, the steps follow the host's 90 BPM; standalone the play head is
// never asked and the engine's own 120 BPM holds.
TEST_F (ProcessorAudio, TheSyncedArpeggiatorFollowsTheHostTempoOnlyWhenHosted)
{
    // At 90 BPM, half a beat is 48000 × 60 / 90 / 2 = 16000 samples, and at 120 BPM it is 12000;
    // the tolerance of 48 is one onset window.
    EXPECT_NEAR (syncedStepWithAHostAt90 (false), deviceRate * 60.0 / 90.0 / 2.0, 48.0);
    EXPECT_NEAR (syncedStepWithAHostAt90 (true), deviceRate * 60.0 / 120.0 / 2.0, 48.0);
}

// A fresh processor, prepared, with a note at the very first sample: the
// arpeggiator's first tick (which releases every key) is not allowed to come
// after that note.
TEST_F (ProcessorAudio, ANoteAtTheFirstSampleOfAFreshProcessorSounds)
{
    // Both variants are checked, since only the hosted one asks the play head before its first
    // tick.
    for (const bool standalone : { false, true })
    {
        auto processor = preparedProcessor (standalone);
        const auto out = render (*processor, 24000, 256, { { 0, juce::MidiMessage::noteOn (1, 60, 0.8f) } });
        double sum = 0.0;
        // Skips the first 2400 samples (50 ms), then requires an RMS above 0.01 over the rest, so
        // the note must still be sounding.
        for (size_t i = 2400; i < out.channel0.size(); ++i)
            sum += static_cast<double> (out.channel0[i]) * out.channel0[i];
        EXPECT_GT (std::sqrt (sum / static_cast<double> (out.channel0.size() - 2400)), 0.01)
            << (standalone ? "standalone" : "hosted");
    }
}
} // namespace processor_audio_test
