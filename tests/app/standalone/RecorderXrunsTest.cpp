// The recorder's account of xruns, on a JACK dummy server of the test's own
// with a client of the test playing a steady tone: a cycle the tone sleeps
// through is a real xrun of the server, and a period the recorder drops is
// one as the recording meets it. A take an xrun hit is made again; a clean
// take is the one judged.

#include "tests/app/standalone/EndToEndFixture.h"
#include "tests/support/RowName.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace standalonetest;

namespace recorder_xruns_test
{
// 480 Hz at 48 kHz: a period of exactly 100 samples.
constexpr double toneHz = 480.0;

// A JACK client with two outputs playing a sine without a break; asked to,
// it sleeps through one cycle, far past its 5.3 ms, and keeps the frame
// time of that cycle.
class StallingTone
{
public:
    explicit StallingTone (const std::string& name)
    {
        jack_status_t status {};
        client = jack_client_open (name.c_str(), JackNoStartServer, &status);
        if (client == nullptr)
            return;
        step = 2.0 * M_PI * toneHz / (double) jack_get_sample_rate (client);
        outputs[0] = jack_port_register (client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        outputs[1] = jack_port_register (client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        if (outputs[0] == nullptr || outputs[1] == nullptr || jack_activate (client) != 0)
        {
            jack_client_close (client);
            client = nullptr;
        }
    }

    ~StallingTone()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const { return client != nullptr; }
    std::string port (int i) const { return jack_port_name (outputs[i]); }

    // Sleeps through its next cycle; the frame time of that cycle, or -1
    // when no cycle came within a minute.
    int64_t stall (int ms)
    {
        const int before = stalls.load();
        stallMs.store (ms);
        if (! pollUntil ([&] { return stalls.load() > before; }, 60000, 5))
            return -1;
        return stalledAt.load();
    }

    StallingTone (const StallingTone&) = delete;
    StallingTone& operator= (const StallingTone&) = delete;

private:
    static int process (jack_nframes_t numFrames, void* self)
    {
        auto& t = *static_cast<StallingTone*> (self);
        auto* left = static_cast<float*> (jack_port_get_buffer (t.outputs[0], numFrames));
        auto* right = static_cast<float*> (jack_port_get_buffer (t.outputs[1], numFrames));
        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            left[i] = right[i] = (float) (0.5 * std::sin (t.phase));
            t.phase = std::fmod (t.phase + t.step, 2.0 * M_PI);
        }
        if (const int ms = t.stallMs.exchange (0); ms > 0)
        {
            t.stalledAt.store (jack_last_frame_time (t.client));
            sleepMs (ms);
            t.stalls.fetch_add (1);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* outputs[2] = { nullptr, nullptr };
    double phase = 0.0, step = 0.0;
    std::atomic<int> stallMs { 0 }, stalls { 0 };
    std::atomic<uint32_t> stalledAt { 0 };
};

class RecorderXruns : public ::testing::Test
{
protected:
    // The server, the tone and the recorder on it, recording.
    void startRecording (bool serverWaitsForClients)
    {
        server = std::make_unique<JackDummyServer> (uniqueName ("orvane-xruns"), std::string(), 2, serverWaitsForClients);
        ASSERT_TRUE (server->isRunning()) << "jackd did not start";
        tone = std::make_unique<StallingTone> ("orvane_tone");
        ASSERT_TRUE (tone->isOpen());
        recorder = std::make_unique<JackRecorder> ("orvane_recorder", 60.0);
        ASSERT_TRUE (recorder->isOpen());
        rate = recorder->getSampleRate();
        ASSERT_TRUE (recorder->waitForPorts (tone->port (0), tone->port (1), 30000));
        ASSERT_TRUE (recorder->start (tone->port (0), tone->port (1)));
        waitForRecorded (0.3);
    }

    void TearDown() override
    {
        recorder.reset();
        tone.reset();
        server.reset();
    }

    int64_t frames (double seconds) const { return (int64_t) (seconds * rate); }

    // Waits until `seconds` more are recorded than now, up to a minute.
    void waitForRecorded (double seconds)
    {
        const auto target = recorder->numRecorded() + frames (seconds);
        pollUntil ([&] { return recorder->numRecorded() >= target; }, 60000, 5);
    }

    // The first position in (from, to) where the recorded tone does not go
    // on from the two samples before it, or -1 when it is whole.
    int64_t firstBreak (int64_t from, int64_t to) const
    {
        const auto x = recorder->channel (0);
        const double c = 2.0 * std::cos (2.0 * M_PI * toneHz / rate);
        for (auto i = std::max<int64_t> (from, 2); i < std::min<int64_t> (to, (int64_t) x.size()); ++i)
            if (std::abs (c * x[(size_t) (i - 1)] - x[(size_t) (i - 2)] - x[(size_t) i]) > 1.0e-3)
                return i;
        return -1;
    }

    std::unique_ptr<JackDummyServer> server;
    std::unique_ptr<StallingTone> tone;
    std::unique_ptr<JackRecorder> recorder;
    double rate = 0.0;
};

struct ServerRow
{
    const char* name;
    bool serverWaitsForClients;
    bool periodLost;
};

void PrintTo (const ServerRow& row, std::ostream* out)
{
    *out << row.name;
}

class RecorderXrunsOnAServer : public RecorderXruns, public ::testing::WithParamInterface<ServerRow>
{
};

// A late client is an xrun either way. The server the tests run waits for it
// and loses nothing; one that runs on without it loses the tone a period,
// and the recorder marks the hit where the tone breaks.
TEST_P (RecorderXrunsOnAServer, ALateClientCostsTimeOrAPeriodAndAHitIsMarkedWhereItIs)
{
    const auto& row = GetParam();
    ASSERT_NO_FATAL_FAILURE (startRecording (row.serverWaitsForClients));

    const int xrunsBefore = recorder->numXruns();
    const auto hitsBefore = recorder->xrunHits().size();
    const auto stalledFrameTime = tone->stall (60);
    ASSERT_GE (stalledFrameTime, 0) << "the tone did not run";
    waitForRecorded (0.3);
    pollUntil ([&] { return recorder->numXruns() > xrunsBefore; }, 10000, 5);
    EXPECT_GT (recorder->numXruns(), xrunsBefore) << "the server told of no xrun";

    const auto stalled = recorder->toIndex ((uint32_t) stalledFrameTime);
    const auto hits = recorder->xrunHits();
    int64_t hit = -1;
    for (auto i = hitsBefore; i < hits.size() && hit < 0; ++i)
        if (hits[i] >= stalled && hits[i] <= stalled + 4 * 256)
            hit = hits[i];

    if (row.periodLost)
    {
        ASSERT_GE (hit, 0) << "no hit marked after the late cycle at " << stalled;
        EXPECT_TRUE (recorder->xrunHit (hit - 1, hit + 1));
        // Where the tone breaks, a hit is marked. The tone need not break at
        // every hit: on a loaded machine the recorder can miss the very
        // cycles the tone missed, and the tone then goes on whole.
        // The sample after a break is judged by samples across it.
        const auto to = stalled + frames (0.25);
        for (auto at = firstBreak (stalled - frames (0.2), to); at >= 0; at = firstBreak (at + 2, to))
            EXPECT_TRUE (recorder->xrunHit (at - 1, at + 1)) << "the tone breaks at " << at << " where no hit is marked";
    }
    else
    {
        EXPECT_LT (hit, 0) << "a hit at " << hit << " after the late cycle at " << stalled;
        EXPECT_EQ (firstBreak (stalled - frames (0.2), stalled + frames (0.25)), -1) << "the tone broke";
    }
}

INSTANTIATE_TEST_SUITE_P (Servers, RecorderXrunsOnAServer,
                          ::testing::Values (ServerRow { "waiting_for_clients", true, false },
                                             ServerRow { "running_on_without_them", false, true }),
                          testsupport::RowName());

struct EstimateRow
{
    const char* name;
    double secondsAhead;   // of JACK's estimate of the frame time, past the last period recorded
};

void PrintTo (const EstimateRow& row, std::ostream* out)
{
    *out << row.name;
}

class RecorderXrunsPosition : public RecorderXruns, public ::testing::WithParamInterface<EstimateRow>
{
};

// A moment's position stays within the last period recorded whatever JACK
// estimates: after the dummy driver's overruns on a loaded machine the
// estimate lagged the recording by up to 0.6 s, and keys seemed that much
// earlier than they were sent.
TEST_P (RecorderXrunsPosition, AMomentLiesWithinTheLastPeriodRecorded)
{
    ASSERT_NO_FATAL_FAILURE (startRecording (true));
    waitForRecorded (1.0);
    const auto recorded = recorder->numRecorded();
    const auto estimate = (uint32_t) ((int64_t) recorder->now() + frames (GetParam().secondsAhead));
    const auto at = recorder->positionFor (estimate);
    EXPECT_LE (at, recorder->numRecorded());
    EXPECT_GE (at, recorded - 256) << "a moment " << (double) (recorded - at) / rate << " s before the recording's end";
}

INSTANTIATE_TEST_SUITE_P (Estimates, RecorderXrunsPosition,
                          ::testing::Values (EstimateRow { "lagging_half_a_second", -0.5 },
                                             EstimateRow { "running_a_second_ahead", 1.0 }),
                          testsupport::RowName());

struct TakesRow
{
    const char* name;
    std::vector<bool> dropped;   // per take: whether an xrun takes a period of it
    bool clean;                  // whether a clean take comes within three
};

void PrintTo (const TakesRow& row, std::ostream* out)
{
    *out << row.name;
}

class RecorderXrunsTakes : public RecorderXruns, public ::testing::WithParamInterface<TakesRow>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (startRecording (true)); }

    // A take of half a second, a period of it dropped when asked: its span.
    Span take (bool dropped)
    {
        const auto from = recorder->numRecorded();
        waitForRecorded (0.25);
        if (dropped)
            recorder->dropNextPeriod();
        waitForRecorded (0.25);
        return { from, recorder->numRecorded() };
    }
};

TEST_P (RecorderXrunsTakes, ATakeAnXrunHitIsTakenAgainAndOnlyACleanOneIsJudged)
{
    const auto& row = GetParam();
    std::vector<Span> spans;
    const auto takeNext = [&]
    {
        spans.push_back (take (spans.size() < row.dropped.size() && row.dropped[spans.size()]));
        return spans.back();
    };

    bool clean = ! row.clean;
    if (row.clean)
        clean = takeWithoutXruns (*recorder, 3, takeNext);
    else
        EXPECT_NONFATAL_FAILURE (clean = takeWithoutXruns (*recorder, 3, takeNext), "no xrun-free take in 3 tries");
    EXPECT_EQ (clean, row.clean);

    // One take per hit take and one clean one, at most three.
    ASSERT_EQ (spans.size(), std::min<std::size_t> (row.dropped.size(), 3u));
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
        SCOPED_TRACE ("take " + std::to_string (i));
        const bool dropped = row.dropped[i];
        EXPECT_EQ (recorder->xrunHit (spans[i].from, spans[i].to), dropped);
        // The hit is real: the tone lacks a period there.
        EXPECT_EQ (firstBreak (spans[i].from, spans[i].to) >= 0, dropped);
    }
}

INSTANTIATE_TEST_SUITE_P (Takes, RecorderXrunsTakes,
                          ::testing::Values (TakesRow { "clean_at_once", { false }, true },
                                             TakesRow { "hit_then_clean", { true, false }, true },
                                             TakesRow { "hit_every_time", { true, true, true }, false }),
                          testsupport::RowName());
} // namespace recorder_xruns_test
