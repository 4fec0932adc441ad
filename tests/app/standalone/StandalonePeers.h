#pragma once

#include "tests/support/ChildProcess.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Real peers of the standalone application's tests: child processes, a JACK
// dummy server of the test's own, a JACK recorder and the signal measures the
// recordings are checked with.
namespace standalonetest
{
// A peer started without a shell, its output going to a log file (or
// nowhere); it ends with the test process, also one that is killed.
class Process final : public testsupport::ChildProcess
{
public:
    // stdinFile: what the child reads (a FIFO keeps a console host waiting);
    // /dev/null when empty.
    Process (const std::vector<std::string>& arguments, const std::string& logFile = {},
             const std::string& stdinFile = {});
};

// Runs a command to its end and returns its exit code (-1 on time-out, when
// it is killed) and standard output.
struct CommandResult
{
    int exitCode = -1;
    std::string output;
};
CommandResult runCommand (const std::vector<std::string>& arguments, int timeoutMs = 10000);

// A name no other test process uses at the same time.
std::string uniqueName (const std::string& prefix);

// jackd with the dummy driver (no real time, 48 kHz, 256 frames, no capture,
// two playback ports unless asked), under a name of its own (the given one,
// or that name with a suffix when a first server gave up). It waits for every
// client in each cycle (up to 10 s), so a client that is late, as any may be
// on a busy machine without real-time scheduling, makes the cycle late rather
// than lose it a period of sound; `waitForClients` false runs the cycles on
// without a late client, as JACK does by default. The constructor returns
// once a client can connect; the destructor stops the server.
class JackDummyServer
{
public:
    explicit JackDummyServer (const std::string& name, const std::string& logFile = {}, int numPlaybackPorts = 2,
                              bool waitForClients = true);
    ~JackDummyServer();

    bool isRunning() const noexcept { return ready; }
    const std::string& getName() const noexcept { return name; }

    // Sets JACK_DEFAULT_SERVER (and JACK_NO_START_SERVER) for this process
    // and the children it starts from now on.
    void makeDefaultForThisProcess() const;

private:
    std::string name;
    std::unique_ptr<Process> process;
    bool ready = false;
};

// A JACK client of the test: two input ports fed from the application's
// ports, recorded as 32-bit floats, one period after the other. Each period's
// JACK frame time is kept with it, so a moment read from JACK's clock maps to
// a position in the recording, and a period that does not follow the one
// before (a cycle the recorder missed or got twice) marks where an xrun hit.
// Memory is reserved before the client is activated.
class JackRecorder
{
public:
    JackRecorder (const std::string& clientName, double maxSeconds);
    ~JackRecorder();

    bool isOpen() const noexcept { return client != nullptr; }
    double getSampleRate() const noexcept { return sampleRate; }

    // True once both ports exist (polled up to timeoutMs).
    bool waitForPorts (const std::string& port1, const std::string& port2, int timeoutMs);

    // Connects port1 -> in_1 and port2 -> in_2 and records from the next
    // period on.
    bool start (const std::string& port1, const std::string& port2);

    // JACK's estimate of the current frame time.
    uint32_t now() const;

    // The position in the recording of a frame time: within the period that
    // holds it, or the start of the first period after it.
    int64_t toIndex (uint32_t frameTime) const;

    // The position of this moment: JACK's current frame time, held within
    // the last period recorded. When the dummy driver's cycles come late (no
    // real-time scheduling on a busy machine) JACK's estimate runs ahead of
    // them, and sound made after this moment would seem to come before it;
    // after its overruns the estimate lags them by up to half a second, and
    // a moment would seem that much earlier than it is.
    int64_t position() const { return positionFor (now()); }

    // The same from a given estimate of the current frame time.
    int64_t positionFor (uint32_t estimatedFrameTime) const;

    // Cycles the server reported as late: a client or the driver overran.
    // Most cost time, not sound (see JackDummyServer).
    int numXruns() const noexcept { return xruns.load(); }

    // Where xruns hit the recording: the positions of the periods that do not
    // follow the one before in JACK's frame time, where the sound may lack or
    // repeat a period.
    std::vector<int64_t> xrunHits() const;

    // Whether an xrun hit the recording inside (from, to).
    bool xrunHit (int64_t from, int64_t to) const;

    // The next period goes unrecorded, as if an xrun took it (for the tests
    // of this bookkeeping).
    void dropNextPeriod() noexcept { dropNext.store (true); }

    // Samples recorded so far.
    int64_t numRecorded() const noexcept { return numSamples.load(); }

    // The first position from `from` on where either channel exceeds the
    // threshold in magnitude, or -1 (polled while recording, without a copy).
    int64_t firstAbove (int64_t from, float threshold) const;

    // A copy of one channel (0, 1) as recorded so far.
    std::vector<float> channel (int index) const;

    JackRecorder (const JackRecorder&) = delete;
    JackRecorder& operator= (const JackRecorder&) = delete;

private:
    static int processCallback (jack_nframes_t numFrames, void* self);
    static int xrunCallback (void* self);

    struct Period
    {
        uint32_t frameTime;
        int64_t index;
        uint32_t length;
    };

    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] = { nullptr, nullptr };
    double sampleRate = 0.0;
    std::vector<float> samples[2];
    std::vector<Period> periods;
    std::atomic<bool> recording { false };
    std::atomic<int64_t> numSamples { 0 };
    std::atomic<std::size_t> numPeriods { 0 };
    std::atomic<int> xruns { 0 };
    std::vector<int64_t> hits;   // reserved; the first numHits are written
    std::atomic<std::size_t> numHits { 0 };
    std::atomic<bool> hitsOverflowed { false }, dropNext { false };
};

// Polls `condition` every `stepMs` until it holds or `timeoutMs` have passed;
// its last value.
bool pollUntil (const std::function<bool()>& condition, int timeoutMs, int stepMs = 20);

// Waits until a JACK server of the current default name accepts a client and
// has that many playback ports; false at once when the given server process
// has ended.
bool waitForJackServer (int timeoutMs, int numPlaybackPorts, Process* server = nullptr);

//=======================================================================
double rms (const std::vector<float>& x, int64_t from, int64_t to);
float peak (const std::vector<float>& x, int64_t from, int64_t to);
double dBFS (double level);

// The first index from `from` on whose magnitude exceeds the threshold, or -1.
int64_t firstAbove (const std::vector<float>& x, int64_t from, int64_t to, float threshold);

// The strongest normalised autocorrelation peak of x[from, to) between two
// lags, refined between lags: its lag in samples and its value.
struct Periodicity
{
    double period = 0.0;
    double strength = 0.0;
};
Periodicity findPeriod (const std::vector<float>& x, int64_t from, int64_t to, double minLag, double maxLag);

// A top-level window of the X display in $DISPLAY, read back with XGetImage:
// what another process really shows on the screen. Pixels are opaque ARGB,
// row by row.
struct WindowCapture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// The first mapped top-level window whose title (WM_NAME) is `title`, polled
// for up to timeoutMs; 0 when none appears.
unsigned long findWindowByTitle (const std::string& title, int timeoutMs);

// The window's current contents; empty when it cannot be read.
WindowCapture captureWindow (unsigned long window);

// Whether the X input focus is on the window or one of its descendants.
bool hasInputFocus (unsigned long window);

// A text property of a window (WM_NAME, _NET_WM_NAME, ...) as another
// client reads it: its type's name ("STRING", "UTF8_STRING") and its bytes;
// both empty when the window has none.
struct TextProperty
{
    std::string type;
    std::string value;
};
TextProperty readTextProperty (unsigned long window, const std::string& property);

// How many levels of windows the window holds: 0 for none, 1 for children
// without children of their own, and so on; -1 when it cannot be read.
int windowTreeDepth (unsigned long window);

// Under a window manager: whether one runs on the display (it names its
// check window on the root, _NET_SUPPORTING_WM_CHECK).
bool windowManagerIsRunning();

// The first viewable application window whose WM_NAME is `title`, at any
// depth (a window manager puts it inside a frame of its own); 0 when none.
unsigned long findClientWindow (const std::string& title);

// Where a window's inside is on the screen (root coordinates), its size, and
// whether it is viewable; all 0 when it cannot be read.
struct ClientPlace
{
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;

    bool operator== (const ClientPlace& o) const
    {
        return viewable == o.viewable && x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
ClientPlace clientPlace (unsigned long window);

// Asks the window manager to close the window, as its close button and
// wmctrl -c do (_NET_CLOSE_WINDOW to the root); false when it cannot be sent.
bool askWindowManagerToClose (unsigned long window);

//=======================================================================
// xdotool on the display in $DISPLAY (XTEST keys and pointer): its exit code.
int xdotool (std::vector<std::string> arguments, int timeoutMs = 20000);

// A window's X, Y, WIDTH and HEIGHT as xdotool reports them (X and Y of the
// frame on the screen); empty when the window is gone.
std::map<std::string, int> windowGeometry (const std::string& window);

// The ids of the visible windows whose name matches the pattern.
std::vector<std::string> findWindows (const std::string& namePattern);

// Where JUCE keeps an application's single-instance lock: /var/tmp, else
// /tmp, which every user of the machine shares.
std::string machineLockFolder();

// True while another process holds the application's single-instance lock
// kept in `folder`.
bool singleInstanceLockIsHeld (const std::string& folder, const std::string& applicationName = "Orvane2");

// Waits while another process holds that lock; false when it is still held
// at the deadline.
bool waitUntilNoOtherInstance (const std::string& folder, int timeoutMs,
                               const std::string& applicationName = "Orvane2");

// The command to put before a program's arguments so that it runs in a
// mount namespace of its own with `folder` mounted on /var/tmp, where it
// keeps its single-instance lock and meets no other process's. Not as root,
// a user namespace that maps the user to itself comes with it, so JACK and
// the X server see the same user. Empty when this machine allows neither;
// `whyNot` then says why.
std::vector<std::string> ownVarTmpCommand (const std::string& folder, std::string& whyNot);

} // namespace standalonetest
