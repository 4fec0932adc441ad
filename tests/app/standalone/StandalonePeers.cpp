/*
 * Gives the standalone tests their outside peers: commands spawned with a timeout, a dummy JACK
 * server, a JACK client recording two inputs, simple level and period measures over recorded
 * samples, X11 and xdotool helpers to find, inspect, capture and close windows, and checks on the
 * JUCE single-instance lock. JackDummyServer starts jackd and sets the environment so that later
 * JACK clients in this process, and the children it spawns, reach that server. JackRecorder opens
 * a client there; start connects two ports and then sets the recording flag, and the process
 * callback appends samples and a period record for each block. toIndex and positionFor map JACK
 * frame times to sample indices, and channel copies samples out for rms, peak, firstAbove and
 * findPeriod. Each X11 helper opens and closes its own display connection.
 */
#include "tests/app/standalone/StandalonePeers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>

// posix_spawnp is given this process's environment, so the JACK variables set by
// makeDefaultForThisProcess reach every spawned child.
extern char** environ;

namespace standalonetest
{
namespace
{
using Clock = std::chrono::steady_clock;

// Whole milliseconds since start on the steady clock, truncated toward zero; every deadline in
// this file is measured this way.
int elapsedMs (Clock::time_point start)
{
    return (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

void sleepMs (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

// posix_spawnp needs mutable char*, so the arguments are copied and a null-terminated argv is
// built over the copies; argv[0] is looked up on PATH. Returns the child's pid, or -1 when
// spawning fails. The close-from action is added to the caller's actions, and the caller still
// destroys them.
int spawn (const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions)
{
    std::vector<std::string> copies (arguments);
    std::vector<char*> argv;
    for (auto& a : copies)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // The child keeps none of this process's descriptors (X connection,
    // JACK sockets) beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    pid_t child = -1;
    if (posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    return child;
}
} // namespace

//==============================================================================
Process::Process (const std::vector<std::string>& arguments, const std::string& logFile,
                  const std::string& stdinFile)
    : ChildProcess (arguments, Options { false, logFile.empty() ? "/dev/null" : logFile,
                                         stdinFile.empty() ? "/dev/null" : stdinFile, true, 5000 })
{
}

//==============================================================================
CommandResult runCommand (const std::vector<std::string>& arguments, int timeoutMs)
{
    // On a failed pipe or spawn the result is returned as it was constructed.
    CommandResult result;

    int fds[2];
    // Both ends are close-on-exec; the child gets the write end only as its stdout through dup2,
    // because dup2 clears that flag on the new descriptor.
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Only stdout is captured, while stderr is inherited; stdin is /dev/null, so a command that
    // reads input sees end of file and does not block.
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int child = spawn (arguments, actions);
    posix_spawn_file_actions_destroy (&actions);
    // The parent's write end must be closed, or read would never see end of file, since this
    // process would still hold the pipe open.
    close (fds[1]);

    // spawn returns -1 on failure, so no child exists to wait for.
    if (child <= 0)
    {
        close (fds[0]);
        return result;
    }

    const auto start = Clock::now();
    bool open = true;
    while (open)
    {
        // Reads until end of file or the deadline, waiting at most 50 ms per poll so the deadline
        // is checked often.
        const int left = timeoutMs - elapsedMs (start);
        if (left <= 0)
            break;

        pollfd p { fds[0], POLLIN, 0 };
        if (poll (&p, 1, std::min (left, 50)) > 0)
        {
            char chunk[4096];
            const auto n = read (fds[0], chunk, sizeof (chunk));
            // Both zero (end of file, including after a hang-up) and an error end the reading.
            if (n > 0)
                result.output.append (chunk, (size_t) n);
            else
                open = false;
        }
    }
    close (fds[0]);

    int status = 0;
    // Reaps the child every 2 ms against the same deadline, so the whole call takes about
    // timeoutMs at most. A normal exit gives its status; death by a signal gives -1; a failing
    // waitpid leaves the exit code as it was.
    for (;;)
    {
        const auto r = waitpid (child, &status, WNOHANG);
        if (r == child)
        {
            result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            break;
        }
        if (r < 0)
            break;
        if (elapsedMs (start) >= timeoutMs)
        {
            // The blocking waitpid after SIGKILL reaps the child so it does not linger as a
            // zombie.
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            result.exitCode = -1;
            break;
        }
        sleepMs (2);
    }

    return result;
}

// The pid keeps names apart across concurrent test processes and the counter keeps them apart
// within one, e.g. "jack-4242-0", then "jack-4242-1".
std::string uniqueName (const std::string& prefix)
{
    static std::atomic<int> counter { 0 };
    return prefix + "-" + std::to_string (getpid()) + "-" + std::to_string (counter++);
}

// Checks before the first sleep, so a condition already true costs no wait. At the deadline it
// asks once more, so a condition met during the last sleep still counts; with 10000 and 100 that
// is about a hundred checks.
bool pollUntil (const std::function<bool()>& condition, int timeoutMs, int stepMs)
{
    const auto start = Clock::now();
    while (! condition())
    {
        if (elapsedMs (start) >= timeoutMs)
            return condition();
        sleepMs (stepMs);
    }
    return true;
}

// Success is reached once at least numPlaybackPorts ports match ^system:playback_. The do-while
// checks at least once even with a zero timeout, and JackNoStartServer keeps the probe from
// starting a server of its own.
bool waitForJackServer (int timeoutMs, int numPlaybackPorts, Process* server)
{
    // A server takes clients before its driver's ports are all registered.
    const auto start = Clock::now();
    do
    {
        jack_status_t status {};
        if (auto* probe = jack_client_open ("orvane_probe", JackNoStartServer, &status))
        {
            int found = 0;
            if (const char** ports = jack_get_ports (probe, "^system:playback_", nullptr, 0))
            {
                while (ports[found] != nullptr)
                    ++found;
                jack_free (ports);
            }
            jack_client_close (probe);
            if (found >= numPlaybackPorts)
                return true;
        }

        // A server that has gone will not come.
        if (server != nullptr && ! server->isRunning())
            return false;

        sleepMs (50);
    } while (elapsedMs (start) < timeoutMs);

    return false;
}

//==============================================================================
JackDummyServer::JackDummyServer (const std::string& serverName, const std::string& logFile, int numPlaybackPorts,
                                  bool waitForClients)
{
    // A server that gives up at once (the machine's JACK server slots are
    // taken by other test runs for a moment) is started again under a fresh
    // name until the deadline.
    const auto start = Clock::now();
    // Attempt 0 uses serverName, later attempts serverName-1, serverName-2 and so on. Each attempt
    // may wait up to 60 s, and no new attempt starts after 90 s. A process that fails to start
    // ends the constructor at once.
    for (int attempt = 0; ! ready && elapsedMs (start) < 90000; ++attempt)
    {
        name = attempt == 0 ? serverName : serverName + "-" + std::to_string (attempt);
        // The dummy driver runs at 48000 Hz with 256-frame periods, no capture ports and
        // numPlaybackPorts playback ports, without realtime scheduling.
        std::vector<std::string> arguments { "jackd", "--no-realtime", "-n", name, "-t", "10000",
                                             "-d", "dummy", "-r", "48000", "-p", "256",
                                             "-C", "0", "-P", std::to_string (numPlaybackPorts) };
        // Inserted right after the program name, because jackd passes the options after -d to the
        // driver.
        if (waitForClients)
            arguments.insert (arguments.begin() + 1, "--sync");
        process = std::make_unique<Process> (arguments, logFile);
        if (! process->isStarted())
            return;

        // Set on each attempt, because the name changes and the probe in waitForJackServer opens
        // its client on the default server.
        makeDefaultForThisProcess();
        ready = waitForJackServer (60000, numPlaybackPorts, process.get());
        if (! ready)
        {
            // One second passes before the next name is tried.
            process->stop();
            sleepMs (1000);
        }
    }
}

// SIGTERM lets jackd shut down by itself; the wait is bounded at 20 s before the Process is
// released.
JackDummyServer::~JackDummyServer()
{
    if (process != nullptr && process->isRunning())
    {
        process->sendSignal (SIGTERM);
        process->waitForExit (20000);
    }
    process.reset();
}

// Overwrites both variables for the whole process. JACK_NO_START_SERVER keeps libjack from
// starting a server of its own when a client opens.
void JackDummyServer::makeDefaultForThisProcess() const
{
    ::setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
}

//==============================================================================
JackRecorder::JackRecorder (const std::string& clientName, double maxSeconds)
{
    // Every buffer is sized here, so the process callback never allocates: capacity is maxSeconds
    // * rate frames per channel, e.g. 60 s at 48000 Hz is 2,880,000 floats each. periods holds
    // capacity / 16 + 1 entries and hits holds 4096. On any failure client stays null, and start,
    // waitForPorts and now then return false or 0.
    jack_status_t status {};
    client = jack_client_open (clientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
        return;

    sampleRate = (double) jack_get_sample_rate (client);
    const auto capacity = (std::size_t) (maxSeconds * sampleRate);
    for (auto& s : samples)
        s.assign (capacity, 0.0f);
    periods.resize (capacity / 16 + 1);
    hits.resize (4096);

    inputs[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    inputs[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Callbacks are set before jack_activate, as JACK requires.
    jack_set_process_callback (client, processCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);

    if (inputs[0] == nullptr || inputs[1] == nullptr || jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackRecorder::~JackRecorder()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

// Runs on JACK's thread. Nothing is kept until start sets the flag, and dropNext discards exactly
// one block. Once the sample buffer or the period table is full, later blocks are dropped without
// notice. numSamples is stored last, so a reader that loads it finds those samples already
// written.
int JackRecorder::processCallback (jack_nframes_t numFrames, void* self)
{
    auto& r = *static_cast<JackRecorder*> (self);
    if (! r.recording.load())
        return 0;

    if (r.dropNext.exchange (false))
        return 0;

    const auto index = r.numSamples.load();
    const auto p = r.numPeriods.load();
    const auto capacity = (int64_t) r.samples[0].size();
    if (p >= r.periods.size() || index + (int64_t) numFrames > capacity)
        return 0;

    for (int c = 0; c < 2; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (r.inputs[c], numFrames));
        std::copy (in, in + numFrames, r.samples[c].begin() + index);
    }

    // jack_last_frame_time is the frame time at the start of this block. A block that does not
    // begin where the previous one ended means the server skipped frames: after a period at 1000
    // of length 256, a block at 1768 leaves 512 frames out, and the sample index of that seam is
    // kept as a hit.
    const auto frameTime = jack_last_frame_time (r.client);
    if (p > 0 && frameTime != r.periods[p - 1].frameTime + r.periods[p - 1].length)
    {
        const auto k = r.numHits.load();
        if (k < r.hits.size())
        {
            r.hits[k] = index;
            r.numHits.store (k + 1);
        }
        else
            r.hitsOverflowed.store (true);
    }
    // Each period ties a frame time to the sample index where its block starts; toIndex relies on
    // these records.
    r.periods[p] = { frameTime, index, numFrames };
    r.numPeriods.store (p + 1);
    r.numSamples.store (index + numFrames);
    return 0;
}

// Counts xruns the server reports; this count is separate from the gaps found in the callback.
int JackRecorder::xrunCallback (void* self)
{
    static_cast<JackRecorder*> (self)->xruns.fetch_add (1);
    return 0;
}

// Only the hits published through numHits are copied.
std::vector<int64_t> JackRecorder::xrunHits() const
{
    return std::vector<int64_t> (hits.begin(), hits.begin() + (std::ptrdiff_t) numHits.load());
}

// The bounds are exclusive: with from 1000 and to 2000, a hit at 1000 or at 2000 does not count.
bool JackRecorder::xrunHit (int64_t from, int64_t to) const
{
    // More hits than were kept: any span may hold one.
    if (hitsOverflowed.load())
        return true;
    const auto found = xrunHits();
    return std::any_of (found.begin(), found.end(), [&] (int64_t p) { return p > from && p < to; });
}

// Polls every 50 ms until both ports exist, checking at least once.
bool JackRecorder::waitForPorts (const std::string& port1, const std::string& port2, int timeoutMs)
{
    if (client == nullptr)
        return false;

    const auto start = Clock::now();
    do
    {
        if (jack_port_by_name (client, port1.c_str()) != nullptr && jack_port_by_name (client, port2.c_str()) != nullptr)
            return true;
        sleepMs (50);
    } while (elapsedMs (start) < timeoutMs);

    return false;
}

namespace
{
// A client's ports appear before it is activated, and the server refuses to
// connect an inactive client's ports: under load that gap is long enough to
// be hit, so a refused connection is asked for again for a while.
bool connectWhenActive (jack_client_t* client, const std::string& from, const char* to)
{
    // EEXIST means the ports are already connected, which counts as success; a refusal is retried
    // every 100 ms for up to 30 s.
    return pollUntil ([&]
                      {
                          const int result = jack_connect (client, from.c_str(), to);
                          return result == 0 || result == EEXIST;
                      },
                      30000, 100);
}
} // namespace

// port1 feeds in_1 and port2 feeds in_2; the recording flag is set only after both connections are
// accepted.
bool JackRecorder::start (const std::string& port1, const std::string& port2)
{
    if (client == nullptr)
        return false;

    if (! connectWhenActive (client, port1, jack_port_name (inputs[0]))
        || ! connectWhenActive (client, port2, jack_port_name (inputs[1])))
        return false;

    recording.store (true);
    return true;
}

// The server's current estimate of the frame time, which positionFor turns into a sample index.
uint32_t JackRecorder::now() const
{
    return client != nullptr ? jack_frame_time (client) : 0;
}

// A time before the first period maps to 0; a time inside period i maps to its index plus the
// offset; a time in a gap before period i maps to that period's first sample. Past the last period
// it extrapolates: with the last period at frame time 5000 and index 2048, frame time 5600 maps to
// 2648. The search is linear in the number of periods.
int64_t JackRecorder::toIndex (uint32_t frameTime) const
{
    const auto count = numPeriods.load();
    if (count == 0)
        return 0;

    // Frame times wrap; differences are taken as signed.
    const auto since = [&] (const Period& period) { return (int32_t) (frameTime - period.frameTime); };

    if (since (periods[0]) < 0)
        return 0;

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto d = since (periods[i]);
        if (d < 0)
            return periods[i].index;                       // in frames the server skipped
        if (d < (int32_t) periods[i].length)
            return periods[i].index + d;
    }

    // Not recorded yet: as if the periods went on without a gap.
    const auto& last = periods[count - 1];
    return last.index + since (last);
}

// The result is clamped from the start of the last period to numSamples, so an estimate from now()
// never falls back into older blocks or past what has been recorded.
int64_t JackRecorder::positionFor (uint32_t estimatedFrameTime) const
{
    // This moment lies at or after the start of the last period recorded.
    const auto count = numPeriods.load();
    const auto earliest = count > 0 ? periods[count - 1].index : 0;
    return std::clamp (toIndex (estimatedFrameTime), earliest, numSamples.load());
}

// Looks at both channels, strictly above threshold; a negative from is read as 0, and -1 means no
// such sample.
int64_t JackRecorder::firstAbove (int64_t from, float threshold) const
{
    const auto n = numSamples.load();
    for (auto i = std::max<int64_t> (from, 0); i < n; ++i)
        if (std::abs (samples[0][(size_t) i]) > threshold || std::abs (samples[1][(size_t) i]) > threshold)
            return i;
    return -1;
}

// A snapshot of the first numSamples of channel 0 or 1; recording may go on afterwards.
std::vector<float> JackRecorder::channel (int index) const
{
    const auto n = (std::size_t) numSamples.load();
    return std::vector<float> (samples[index].begin(), samples[index].begin() + (std::ptrdiff_t) n);
}

//==============================================================================
double rms (const std::vector<float>& x, int64_t from, int64_t to)
{
    // The span is clipped to the vector, and an empty span gives 0; the samples 0.5 and -0.5 give
    // 0.5.
    from = std::max<int64_t> (from, 0);
    to = std::min<int64_t> (to, (int64_t) x.size());
    if (to <= from)
        return 0.0;

    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (double) (to - from));
}

float peak (const std::vector<float>& x, int64_t from, int64_t to)
{
    // The largest absolute sample in the clipped span, or 0 when the span is empty.
    from = std::max<int64_t> (from, 0);
    to = std::min<int64_t> (to, (int64_t) x.size());
    float p = 0.0f;
    for (auto i = from; i < to; ++i)
        p = std::max (p, std::abs (x[(size_t) i]));
    return p;
}

double dBFS (double level)
{
    // 20 log10 of the level, so 0.5 gives about -6.02 dB; 0 gives -400 as a floor, so silence
    // passes tests such as < -60.
    return level > 0.0 ? 20.0 * std::log10 (level) : -400.0;
}

int64_t firstAbove (const std::vector<float>& x, int64_t from, int64_t to, float threshold)
{
    // Checks one channel, strictly above threshold, in the span [from, to); -1 when nothing
    // qualifies.
    from = std::max<int64_t> (from, 0);
    to = std::min<int64_t> (to, (int64_t) x.size());
    for (auto i = from; i < to; ++i)
        if (std::abs (x[(size_t) i]) > threshold)
            return i;
    return -1;
}

Periodicity findPeriod (const std::vector<float>& x, int64_t from, int64_t to, double minLag, double maxLag)
{
    // Finds the lag in [minLag, maxLag] with the highest normalised autocorrelation and refines it
    // with a parabola. A span not longer than hi + 2 returns the default Periodicity.
    Periodicity best;
    from = std::max<int64_t> (from, 0);
    to = std::min<int64_t> (to, (int64_t) x.size());

    const auto lo = std::max<int64_t> (1, (int64_t) std::floor (minLag));
    const auto hi = (int64_t) std::ceil (maxLag);
    if (to - from <= hi + 2)
        return best;

    auto correlation = [&] (int64_t lag)
    {
        // Normalised by the energies of the two overlapping parts, so the result lies in [-1, 1];
        // larger lags compare fewer samples.
        double cross = 0.0, energyA = 0.0, energyB = 0.0;
        for (auto i = from; i + lag < to; ++i)
        {
            const double a = x[(size_t) i], b = x[(size_t) (i + lag)];
            cross += a * b;
            energyA += a * a;
            energyB += b * b;
        }
        const double norm = std::sqrt (energyA * energyB);
        return norm > 0.0 ? cross / norm : 0.0;
    };

    // r covers lags lo-1 to hi+1, so the peak always has two neighbours for the parabola; lag 0 is
    // set to 1, the correlation of the signal with itself.
    std::vector<double> r ((size_t) (hi - lo + 3), 0.0);
    for (auto lag = lo - 1; lag <= hi + 1; ++lag)
        r[(size_t) (lag - lo + 1)] = lag > 0 ? correlation (lag) : 1.0;

    int64_t bestLag = -1;
    for (auto lag = lo; lag <= hi; ++lag)
    {
        const double v = r[(size_t) (lag - lo + 1)];
        if (bestLag < 0 || v > best.strength)
        {
            best.strength = v;
            bestLag = lag;
        }
    }

    // A parabola through the peak and its neighbours.
    const double a = r[(size_t) (bestLag - lo)], b = best.strength, c = r[(size_t) (bestLag - lo + 2)];
    // With neighbours 0.8 and 0.9 around a peak of 1.0 the denominator is -0.3 and the shift is
    // 0.5 * -0.1 / -0.3 ≈ 0.167 toward the higher side; the shift is clamped to half a lag.
    const double denominator = a - 2.0 * b + c;
    const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    best.period = (double) bestLag + std::clamp (shift, -0.5, 0.5);
    return best;
}
//==============================================================================
namespace
{
// One connection per call: the helpers are used rarely and from one thread.
struct DisplayConnection
{
    // XOpenDisplay(nullptr) uses the DISPLAY variable; without a display the pointer is null,
    // which every caller checks.
    DisplayConnection() : display (XOpenDisplay (nullptr)) {}
    ~DisplayConnection() { if (display != nullptr) XCloseDisplay (display); }
    Display* display;
};

// Looks only at direct children of parent that are viewable and whose 8-bit WM_NAME matches title
// byte for byte; the first match in XQueryTree's order wins.
Window findIn (Display* display, Window parent, const std::string& title)
{
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // WM_NAME may be UTF8_STRING, which XFetchName refuses; the bytes
        // are compared as they are.
        XTextProperty name {};
        if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            if (name.format == 8 && title == std::string (reinterpret_cast<const char*> (name.value), name.nitems))
                found = children[i];
            XFree (name.value);
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

// Looks only at the root's direct children, so it finds windows placed at the top level, retrying
// every 50 ms until the deadline and checking at least once; 0 means not found.
unsigned long findWindowByTitle (const std::string& title, int timeoutMs)
{
    DisplayConnection connection;
    if (connection.display == nullptr)
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        if (auto w = findIn (connection.display, DefaultRootWindow (connection.display), title))
            return w;
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

namespace
{
// A window without children has depth 0 and one with children has 1 plus its deepest child's
// depth; a failing query gives -1.
int depthBelow (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return -1;
    int depth = 0;
    for (unsigned int i = 0; i < count; ++i)
        depth = std::max (depth, 1 + depthBelow (display, children[i]));
    if (children != nullptr)
        XFree (children);
    return depth;
}
} // namespace

// True when the focused window is window or lies below it; the walk stops with false at a
// top-level window or on a failed query, and the focus values None and PointerRoot give false.
bool hasInputFocus (unsigned long window)
{
    DisplayConnection connection;
    if (connection.display == nullptr || window == 0)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus (connection.display, &focus, &revert);
    // Up from the focus window to the root.
    while (focus != 0 && focus != PointerRoot)
    {
        if (focus == window)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (connection.display, focus, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return false;
        focus = parent;
    }
    return false;
}

// Reads at most 4096 four-byte units and keeps only 8-bit formats; the type is the atom's name,
// such as UTF8_STRING. A missing property leaves both fields empty.
TextProperty readTextProperty (unsigned long window, const std::string& property)
{
    TextProperty read;
    DisplayConnection connection;
    if (connection.display == nullptr || window == 0)
        return read;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (connection.display, window, XInternAtom (connection.display, property.c_str(), False), 0, 4096,
                            False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != 0 && format == 8 && data != nullptr)
    {
        if (char* name = XGetAtomName (connection.display, type))
        {
            read.type = name;
            XFree (name);
        }
        read.value.assign (reinterpret_cast<const char*> (data), count);
    }
    if (data != nullptr)
        XFree (data);
    return read;
}

// A running window manager sets _NET_SUPPORTING_WM_CHECK on the root to a window; only that one
// value on the root is checked.
bool windowManagerIsRunning()
{
    DisplayConnection connection;
    if (connection.display == nullptr)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (connection.display, DefaultRootWindow (connection.display),
                                           XInternAtom (connection.display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                           XA_WINDOW, &type, &format, &count, &after, &data)
                           == Success
                       && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}

namespace
{
// Windows of other clients (a frame, a menu) may go between two requests:
// the errors that makes are expected while the tree is walked.
class IgnoredXErrors
{
public:
    // The handler is process-wide for the object's lifetime. The destructor calls XSync first, so
    // errors from requests still queued reach ignore before the previous handler returns.
    explicit IgnoredXErrors (Display* d) : display (d), previous (XSetErrorHandler (&ignore)) {}
    ~IgnoredXErrors()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
    }

private:
    static int ignore (Display*, XErrorEvent*) { return 0; }
    Display* display;
    XErrorHandler previous;
};

// Depth-first search through the tree, at most five levels below the root, checking each window
// before its children, so a client reparented into a frame is found even though findIn sees only
// top-level windows.
Window findClientIn (Display* display, Window parent, const std::string& title, int depth)
{
    if (depth > 4)
        return 0;
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        XTextProperty name {};
        if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            if (name.format == 8 && title == std::string (reinterpret_cast<const char*> (name.value), name.nitems))
                found = children[i];
            XFree (name.value);
        }
        if (found == 0)
            found = findClientIn (display, children[i], title, depth + 1);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

// A single pass without waiting; 0 when no window matches.
unsigned long findClientWindow (const std::string& title)
{
    DisplayConnection connection;
    if (connection.display == nullptr)
        return 0;
    const IgnoredXErrors ignored (connection.display);
    return findClientIn (connection.display, DefaultRootWindow (connection.display), title, 0);
}

// x and y are the window's origin in root coordinates, so a frame around it shifts them; width and
// height are the window's own size. Any failure returns the default place.
ClientPlace clientPlace (unsigned long window)
{
    ClientPlace place;
    DisplayConnection connection;
    if (connection.display == nullptr || window == 0)
        return place;
    const IgnoredXErrors ignored (connection.display);
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes (connection.display, window, &attributes) == 0
        || ! XTranslateCoordinates (connection.display, window, DefaultRootWindow (connection.display), 0, 0, &x, &y, &child))
        return place;
    place.viewable = attributes.map_state == IsViewable;
    place.x = x;
    place.y = y;
    place.width = attributes.width;
    place.height = attributes.height;
    return place;
}

// EWMH _NET_CLOSE_WINDOW goes to the root with substructure masks so the window manager receives
// it; XSync waits until the server has handled the send before the connection closes.
bool askWindowManagerToClose (unsigned long window)
{
    DisplayConnection connection;
    if (connection.display == nullptr || window == 0)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (connection.display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;   // a pager or wmctrl asks
    const bool sent = XSendEvent (connection.display, DefaultRootWindow (connection.display), False,
                                  SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XSync (connection.display, False);
    return sent;
}

int windowTreeDepth (unsigned long window)
{
    DisplayConnection connection;
    if (connection.display == nullptr || window == 0)
        return -1;
    // Returns the depth of the tree below window, or -1 without a display or window.
    return depthBelow (connection.display, window);
}

// Captures the whole viewable window as 0xAARRGGBB, rows top to bottom, with alpha always opaque;
// an unviewable window or failed grab gives an empty capture.
WindowCapture captureWindow (unsigned long window)
{
    WindowCapture capture;
    DisplayConnection connection;
    if (connection.display == nullptr || window == 0)
        return capture;

    XWindowAttributes attributes;
    if (XGetWindowAttributes (connection.display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return capture;

    XImage* image = XGetImage (connection.display, window, 0, 0, (unsigned int) attributes.width,
                               (unsigned int) attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return capture;

    capture.width = attributes.width;
    capture.height = attributes.height;
    capture.argb.reserve ((size_t) capture.width * (size_t) capture.height);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
        {
            const unsigned long p = XGetPixel (image, x, y);
            // Shifts each channel mask down to its lowest set bit and keeps 8 bits: a red mask of
            // 0xFF0000 shifts by 16. Masks narrower than 8 bits are not scaled up.
            const auto channel = [p] (unsigned long mask)
            {
                if (mask == 0)
                    return 0u;
                int shift = 0;
                while (((mask >> shift) & 1u) == 0)
                    ++shift;
                return (unsigned) ((p & mask) >> shift) & 0xFFu;
            };
            capture.argb.push_back (0xFF000000u | (channel (image->red_mask) << 16)
                                    | (channel (image->green_mask) << 8) | channel (image->blue_mask));
        }
    XDestroyImage (image);
    return capture;
}

//==============================================================================
int xdotool (std::vector<std::string> arguments, int timeoutMs)
{
    // Only the exit code is returned, and it is -1 when xdotool is killed or dies by a signal.
    arguments.insert (arguments.begin(), "xdotool");
    return runCommand (arguments, timeoutMs).exitCode;
}

std::map<std::string, int> windowGeometry (const std::string& window)
{
    std::map<std::string, int> values;
    // Each KEY=value line of --shell output becomes one entry, e.g. X=120 gives values["X"] = 120;
    // atoi turns text that is not a number into 0.
    const auto result = runCommand ({ "xdotool", "getwindowgeometry", "--shell", window });
    std::istringstream lines (result.output);
    std::string line;
    while (std::getline (lines, line))
    {
        const auto equals = line.find ('=');
        if (equals != std::string::npos)
            values[line.substr (0, equals)] = std::atoi (line.c_str() + equals + 1);
    }
    return values;
}

std::vector<std::string> findWindows (const std::string& namePattern)
{
    std::vector<std::string> windows;
    // One visible window id per line, kept as the text xdotool printed.
    std::istringstream lines (runCommand ({ "xdotool", "search", "--onlyvisible", "--name", namePattern }).output);
    for (std::string line; std::getline (lines, line);)
        if (! line.empty())
            windows.push_back (line);
    return windows;
}

std::string machineLockFolder()
{
    struct stat info {};
    // /var/tmp when it exists as a directory, else /tmp.
    return stat ("/var/tmp", &info) == 0 && S_ISDIR (info.st_mode) ? "/var/tmp" : "/tmp";
}

bool singleInstanceLockIsHeld (const std::string& folder, const std::string& applicationName)
{
    // F_GETLK asks whether a write lock on the whole file could be placed; a lock held by another
    // process makes l_type something other than F_UNLCK. A missing file counts as not held.
    const auto path = folder + "/juceAppLock_" + applicationName;
    const int fd = open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = fcntl (fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close (fd);
    return held;
}

bool waitUntilNoOtherInstance (const std::string& folder, int timeoutMs, const std::string& applicationName)
{
    // Checks every 200 ms; waited counts sleeps, so time spent in the checks themselves is not
    // counted against the timeout.
    for (int waited = 0; singleInstanceLockIsHeld (folder, applicationName); waited += 200)
    {
        if (waited >= timeoutMs)
            return false;
        sleepMs (200);
    }
    return true;
}

std::vector<std::string> ownVarTmpCommand (const std::string& folder, std::string& whyNot)
{
    // The result is a prefix: the caller appends a program and its arguments, which become "$@"
    // after the shift, so that program sees folder mounted at /var/tmp in its own mount namespace.
    std::vector<std::string> command { "unshare", "--mount" };
    // The mount is made by the shell unshare starts: a user that is not root
    // keeps the namespace's capabilities across that start only when asked.
    if (geteuid() != 0)
        command.insert (command.end(), { "--map-current-user", "--keep-caps" });
    command.insert (command.end(), { "sh", "-c", "mount --bind \"$1\" /var/tmp && shift && exec \"$@\"", "sh", folder });

    // Tried once with a program that does nothing, its messages kept.
    std::vector<std::string> probe { "sh", "-c", "exec \"$@\" 2>&1", "sh" };
    // The probe runs the prefix with true as the program, inside a shell that merges stderr into
    // the captured stdout, so the messages of a failed mount end up in whyNot; on failure an empty
    // command is returned.
    probe.insert (probe.end(), command.begin(), command.end());
    probe.push_back ("true");
    const auto result = runCommand (probe);
    if (result.exitCode == 0)
        return command;

    whyNot = "exit code " + std::to_string (result.exitCode) + ": " + result.output;
    return {};
}

} // namespace standalonetest
